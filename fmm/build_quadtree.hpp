// The adaptive quad-tree over the collocation points: tree order of the
// elements, the cell table, the leaf list with each leaf's block position,
// and the capacity checks of ncellmx, nleafmx and nwksz.
#pragma once

#include <cmath>

#include "common/array.hpp"

namespace crackbem {

// Sorts the N collocation points into the tree over the root box (given
// largest value first). A cell of level 2 or deeper is split while it holds
// more than max_leaf_elems elements, its level is below max_level and each
// of its elements (end nodes from xy_node and nconn) is no longer than
// kSplitLengthPerSide times a side of its children; every other cell of
// level 2 or deeper is a leaf.
// Capacity arrays are sized by the caller:
// elem_perm (N), cell_pos/cell_first/cell_count/cell_parent (ncellmx),
// level_start (indices 0 .. max(max_level, 1) + 1, lower bound 0),
// leaf_list (3 nleafmx + 2N + 1). Writes leaf_list(1) and the leaf triples
// only. A capacity that is too small ends the run with " ncellmx error",
// " nleafmx error" or " nwksz error", then a line with the value this tree
// needs and one naming the setting of input.fmm, each to the console, then
// output.dat.
void BUILD_QUADTREE(int N, View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                    double xmax, double xmin, double ymax, double ymin, View1<int> elem_perm, View1<int> cell_pos,
                    View1<int> level_start, View1<int> cell_first, View1<int> cell_count, View1<int> cell_parent,
                    int& num_levels, int max_leaf_elems, int max_level, int ncellmx, int nleafmx, int nwksz,
                    View1<int> leaf_list);

// What the tree of BUILD_QUADTREE over a model needs: its cells (the root
// included, the least ncellmx), its leaves (the least nleafmx) and the
// reals of its leaf blocks, the sum of 4 Q^2 (the least nwksz).
struct QuadtreeNeeds {
    long long cells = 0;
    long long leaves = 0;
    long long block_reals = 0;
};

// Builds that tree in scratch arrays of its own and counts what it needs;
// the arguments mean what they mean for BUILD_QUADTREE.
QuadtreeNeeds count_quadtree(int N, View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                             double xmax, double xmin, double ymax, double ymin, int max_leaf_elems, int max_level);

// Longest element, per side of the children, that lets a cell be split:
// 3.6 - 2 sqrt(2) = 0.77, which holds the ratio of every conversion series
// to 0.9 (the derivation is beside the rule).
inline const double kSplitLengthPerSide = 3.6 - 2.0 * std::sqrt(2.0);

// Width and height of the cells of one level: the box extents, divided by 2^level.
struct LevelSize {
    double w = 0.0;
    double h = 0.0;
};

inline LevelSize level_size(double xmax, double xmin, double ymax, double ymin, int level)
{
    const double dx = xmax - xmin;
    const double dy = ymax - ymin;
    const double cells = static_cast<double>(1LL << level);
    return {dx / cells, dy / cells};
}

// The unit of length of the fast multipole passes: the side of the root
// box, so that the box has side 1 in the passes and the range of their
// coefficients depends on the level and the orders alone (the limits of
// CHECK_FMM_SETTINGS). A box of side 0 (all midpoints in one point) takes
// the reference length instead.
inline double pass_length_unit(double xmax, double xmin, double ref_length)
{
    const double side = xmax - xmin;
    return std::isfinite(side) && side > 0.0 ? side : ref_length;
}

// Whether every element of elem_perm(first .. first + count - 1) is no
// longer than length_per_side times the smaller side of cells of the given
// size: the test of the size rule, and with convert_length_per_side that
// of the conversions (conversion_rule).
bool elements_fit_cells(View2<const double> xy_node, View2<const int> nconn, View1<const int> elem_perm, int first,
                        int count, LevelSize size, double length_per_side = kSplitLengthPerSide);

// Row, column and centre of the cell of the given level at position
// row * 2^level + col: xc = (col + 0.5) w + xmin, yc = (row + 0.5) h + ymin.
struct CellPlace {
    int row = 0;
    int col = 0;
    double xc = 0.0;
    double yc = 0.0;
};

inline CellPlace cell_place(int pos, int level, LevelSize s, double xmin, double ymin)
{
    CellPlace c;
    c.row = pos >> level;
    c.col = pos & ((1 << level) - 1);
    c.xc = (c.col + 0.5) * s.w + xmin;
    c.yc = (c.row + 0.5) * s.h + ymin;
    return c;
}

// Whether cell c of the given level has children. A cell of level 2 or
// deeper is a leaf exactly when it has none. The cells of the next level
// are created in increasing parent number, so they are found by bisection.
inline bool cell_has_children(View1<const int> level_start, View1<const int> cell_parent, int num_levels, int c,
                              int level)
{
    if (level >= num_levels) return false;
    int lo = level_start(level + 1);
    const int end = level_start(level + 2);
    int hi = end;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (cell_parent(mid) < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < end && cell_parent(lo) == c;
}

}  // namespace crackbem
