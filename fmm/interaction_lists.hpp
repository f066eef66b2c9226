// Interaction lists of one quad-tree: for every target cell of level 2 or
// deeper, its well separated partners (moment-to-local conversions) and its
// near partners (direct near field), each in increasing source cell number.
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

// Builds the lists of the tree (cells 1 .. level_start(num_levels + 1) - 1)
// with the pair rule of the downward pass: partners are cells of the same
// level whose parents are adjacent; well separated ones are converted, and
// adjacent ones (the cell itself included) take the near field when either
// is a leaf, that is has no children (cell_count and max_leaf_elems are not
// needed for that).
void BUILD_INTERACTION_LISTS(View1<const int> cell_pos, View1<const int> level_start,
                             View1<const int> cell_count, View1<const int> cell_parent, int num_levels,
                             int max_leaf_elems, InteractionLists& lists);

}  // namespace crackbem
