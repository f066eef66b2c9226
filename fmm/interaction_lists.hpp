// Interaction lists of one quad-tree: for every target cell of level 2 or
// deeper, its well separated partners (moment-to-local conversions) and its
// near partners (direct near field), each in increasing source cell number.
// Well separated cells are converted only when both are small against their
// side (convertible_cells); other well separated pairs are near partners.
// These are exactly the pairs, in exactly the order, that a scan of every
// cell of the target's level meets; built once per tree, they make a
// product cost linear in the number of cells.
#pragma once

#include "common/array.hpp"

namespace crackbem {

struct InteractionLists {
    int num_cells = 0;
    // Well separated partners of target A: far_src(far_start(A) .. far_start(A + 1) - 1).
    Array1<int> far_start;  // (num_cells + 1)
    Array1<int> far_src;
    // Near partners of target A (A itself for a leaf): near_src(near_start(A) .. near_start(A + 1) - 1).
    Array1<int> near_start;  // (num_cells + 1)
    Array1<int> near_src;
    // Number s of A's self pair in the order the pass meets them (cell
    // number order), 0 when A has none; leaf s of leaf_list must be A.
    Array1<int> self_rank;  // (num_cells)
};

// Longest element, per side of a cell, that lets the cell's moments be
// converted and its local expansion be formed from conversions. The
// truncation error of a conversion falls with the order at a rate set by the
// geometry of the two cells, but its weight grows as the cells shrink (the
// traction kernel goes as 1 / r^2), so conversions between cells of a few
// elements would make the error grow as the leaves get smaller. Cells of at
// least 1 / 0.05 = 20 element lengths a side keep the error at a given
// order that of a tree with leaves of 50 elements; finer cells reach their
// well separated partners by the near field.
inline constexpr double kConvertLengthPerSide = 0.05;

// convertible(c) = 1 when every element of cell c (elem_perm(cell_first(c)
// .. + cell_count(c) - 1), end nodes from xy_node and nconn) is no longer
// than kConvertLengthPerSide times the smaller side of c, else 0, for the
// cells 1 .. level_start(num_levels + 1) - 1 of the tree over the root box
// (given largest value first).
void convertible_cells(View2<const double> xy_node, View2<const int> nconn, View1<const int> elem_perm, double xmax,
                       double xmin, double ymax, double ymin, View1<const int> level_start,
                       View1<const int> cell_first, View1<const int> cell_count, int num_levels,
                       View1<int> convertible);

// Builds the lists of the tree (cells 1 .. level_start(num_levels + 1) - 1)
// with the pair rule of the downward pass: partners are cells of the same
// level whose parents are adjacent; well separated ones are converted when
// both are convertible and take the near field otherwise, and adjacent ones
// (the cell itself included) take the near field when either is a leaf,
// that is has no children (max_leaf_elems is not needed for that).
void BUILD_INTERACTION_LISTS(View2<const double> xy_node, View2<const int> nconn, View1<const int> elem_perm,
                             double xmax, double xmin, double ymax, double ymin, View1<const int> cell_pos,
                             View1<const int> level_start, View1<const int> cell_first,
                             View1<const int> cell_count, View1<const int> cell_parent, int num_levels,
                             int max_leaf_elems, InteractionLists& lists);

}  // namespace crackbem
