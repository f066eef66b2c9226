#include "fmm/build_quadtree.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "common/model.hpp"
#include "common/run_end.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"

namespace crackbem {

namespace {

// Size rule of the tree. A cell is split only while every element whose
// midpoint it holds is no longer than kSplitLengthPerSide times a side of
// its children; a cell that may not be split is a leaf, whatever its count.
//
// Why this keeps every expansion inside its radius of convergence, for
// square cells of side w at one level (the root box is a square):
// - a collocation point (target) of cell A lies in A's closed square, so
//   |z - zA| <= w / sqrt(2); the local expansion of A reaches the points of
//   A's descendants, which lie in the same square;
// - a point zeta of an element e of cell B lies within L_e / 2 of e's
//   midpoint, which lies in B's square: |zeta - zB| <= w / sqrt(2) + L_e / 2;
// - a conversion joins two well separated cells, two columns or two rows
//   apart at least, so |zA - zB| >= 2w.
// The series of the moment-to-local conversion followed by the shifts down
// the tree is a double power series of log(z0 + (z - zA) - (zeta - zB)),
// z0 = zA - zB, which converges when |z - zA| + |zeta - zB| < |z0|; its
// ratio is at most rho = (sqrt(2) w + L_e / 2) / 2w, below 1 for
// L_e < (4 - 2 sqrt(2)) w = 1.17 w. The rule asks for rho <= 0.9
// (0.71 for point sources), that is L_e <= (3.6 - 2 sqrt(2)) w = 0.77 w:
// every cell of level 3 or deeper is the child of a cell that was split,
// so its elements meet this. The translations of the moments to the
// parents and of the local expansions to the children shift polynomials and
// are exact. Levels 0 and 1 are always split, so the rule cannot bound the
// elements of level 2 cells: a level 2 cell whose elements do not meet it
// (a model with fewer than about five elements along a side of its box) is
// a leaf, and the downward pass takes it by the near field wherever it
// would have been converted.
class SizeRule {
public:
    SizeRule(View2<const double> xy_node, View2<const int> nconn, double xmax, double xmin, double ymax,
             double ymin, int max_leaf_elems, int max_level)
        : xy_node_(xy_node), nconn_(nconn), xmax_(xmax), xmin_(xmin), ymax_(ymax), ymin_(ymin),
          max_leaf_elems_(max_leaf_elems), max_level_(max_level)
    {
    }

    // Whether the cell of the given level holding elem_perm(first .. first
    // + count - 1) is split. Levels 0 and 1 split every non-empty cell.
    bool may_split(View1<const int> elem_perm, int first, int count, int level) const
    {
        if (level >= max_level_ || count == 0) return false;
        if (level <= 1) return true;
        if (count <= max_leaf_elems_) return false;
        return elements_fit_cells(xy_node_, nconn_, elem_perm, first, count,
                                  level_size(xmax_, xmin_, ymax_, ymin_, level + 1));
    }

private:
    View2<const double> xy_node_;
    View2<const int> nconn_;
    double xmax_, xmin_, ymax_, ymin_;
    int max_leaf_elems_, max_level_;
};

// In-place partition of elem_perm(first .. first + count - 1): the elements
// that pass `test` move to the front in their order, each exchanged with the
// first one that failed so far. Returns how many passed. The exact exchange
// sequence fixes the tree order, so it is kept as is.
template <class Test>
int partition_slice(View1<int> elem_perm, int first, int count, Test test)
{
    int g = first;
    for (int p = first; p < first + count; ++p) {
        if (test(elem_perm(p))) {
            if (p != g) {
                const int t = elem_perm(g);
                elem_perm(g) = elem_perm(p);
                elem_perm(p) = t;
            }
            ++g;
        }
    }
    return g - first;
}

}  // namespace

bool elements_fit_cells(View2<const double> xy_node, View2<const int> nconn, View1<const int> elem_perm, int first,
                        int count, LevelSize size, double length_per_side)
{
    const double longest = length_per_side * std::min(size.w, size.h);
    for (int p = first; p < first + count; ++p) {
        const double length = element_length(xy_node, nconn, elem_perm(p));
        if (!(length <= longest)) return false;  // a NaN length does not fit either
    }
    return true;
}

namespace {

// The capacities of one build of the tree.
struct TreeLimits {
    long long ncellmx, nleafmx, nwksz;
};

// The level loop of the tree. `short_of(setting, limit)` is called, and
// must not return, when a new child would pass a limit: "ncellmx" before
// the child is written, "nleafmx" before its leaf triple, "nwksz" once the
// block offset has passed the limit.
template <class Short>
void grow_tree(int N, View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
               double xmax, double xmin, double ymax, double ymin, View1<int> elem_perm, View1<int> cell_pos,
               View1<int> level_start, View1<int> cell_first, View1<int> cell_count, View1<int> cell_parent,
               int& num_levels, int max_leaf_elems, int max_level, TreeLimits limits, View1<int> leaf_list,
               Short short_of)
{
    for (int i = 1; i <= N; ++i) elem_perm(i) = i;

    // The root cell; it is also the first cell against ncellmx.
    if (limits.ncellmx < 1) short_of("ncellmx", limits.ncellmx);
    cell_pos(1) = 0;
    cell_first(1) = 1;
    cell_count(1) = N;
    cell_parent(1) = 1;
    level_start(0) = 1;
    level_start(1) = 2;
    num_levels = 1;

    if (max_level < 1) {
        // The root is the only cell; the passes read level_start(2).
        level_start(2) = 2;
        leaf_list(1) = 0;
        return;
    }

    const SizeRule rule(xy_node, nconn, xmax, xmin, ymax, ymin, max_leaf_elems, max_level);
    long long offset = 0;  // T: reals of precond_work used by the leaves so far
    int leaves = 0;        // L
    for (int j = 0; j < max_level; ++j) {
        level_start(j + 2) = level_start(j + 1);
        if (level_start(j + 1) == level_start(j)) break;
        const LevelSize size = level_size(xmax, xmin, ymax, ymin, j);

        for (int c = level_start(j); c < level_start(j + 1); ++c) {
            const int count = cell_count(c);
            const int first = cell_first(c);
            if (!rule.may_split(elem_perm, first, count, j)) continue;
            const CellPlace place = cell_place(cell_pos(c), j, size, xmin, ymin);

            // Lower then upper half by y <= yc; each half into left and right by x <= xc.
            // A NaN coordinate fails both tests.
            const int lower = partition_slice(elem_perm, first, count,
                                              [&](int e) { return xy_col(2, e) <= place.yc; });
            const auto left = [&](int e) { return xy_col(1, e) <= place.xc; };
            const int lower_left = partition_slice(elem_perm, first, lower, left);
            const int upper_left = partition_slice(elem_perm, first + lower, count - lower, left);
            const int quarter_count[4] = {lower_left, lower - lower_left, upper_left, count - lower - upper_left};

            int p = first;
            for (int quarter = 0; quarter < 4; ++quarter) {
                const int q = quarter_count[quarter];
                if (q == 0) continue;
                const int k = quarter / 2;  // 0 lower, 1 upper
                const int m = quarter % 2;  // 0 left, 1 right
                const int n = level_start(j + 2);
                if (n > limits.ncellmx) short_of("ncellmx", limits.ncellmx);
                cell_pos(n) = (2 * place.row + k) * (1 << (j + 1)) + 2 * place.col + m;
                cell_first(n) = p;
                cell_count(n) = q;
                cell_parent(n) = c;
                num_levels = j + 1;

                if (j >= 1 && !rule.may_split(elem_perm, p, q, j + 1)) {
                    ++leaves;
                    if (leaves > limits.nleafmx) short_of("nleafmx", limits.nleafmx);
                    leaf_list(3 * leaves - 1) = n;
                    leaf_list(3 * leaves) = static_cast<int>(offset + 2);
                    leaf_list(3 * leaves + 1) = 1;
                    offset += 4LL * q * q;
                    if (offset > limits.nwksz) short_of("nwksz", limits.nwksz);
                }
                level_start(j + 2) = n + 1;
                p += q;
            }
        }
    }
    leaf_list(1) = leaves;
}

// Where each capacity is given in input.fmm (second record).
int record_value(std::string_view setting)
{
    return setting == "ncellmx" ? 2 : setting == "nleafmx" ? 3 : 5;
}

}  // namespace

QuadtreeNeeds count_quadtree(int N, View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                             double xmax, double xmin, double ymax, double ymin, int max_leaf_elems, int max_level)
{
    // Limits the tree cannot reach: a cell of level l holds at least one
    // element and no element lies in two cells of one level, so level l has
    // at most min(4^l, N) cells; every leaf holds an element.
    long long cell_bound = 1;
    for (int l = 1; l <= max_level; ++l) cell_bound += l < 16 ? std::min(1LL << (2 * l), static_cast<long long>(N)) : N;
    cell_bound = std::min<long long>(cell_bound, INT_MAX);
    const TreeLimits limits{cell_bound, N, LLONG_MAX};

    Array1<int> elem_perm("elem_perm", N);
    Array1<int> cell_pos("cell_pos", cell_bound), cell_first("cell_first", cell_bound),
        cell_count("cell_count", cell_bound), cell_parent("cell_parent", cell_bound);
    Array1<int> level_start("level_start", std::max(max_level, 1) + 2, 0);
    Array1<int> leaf_list("leaf_list", 3LL * N + 1);
    int num_levels = 1;
    long long block_reals = 0;
    grow_tree(N, xy_col, xy_node, nconn, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first,
              cell_count, cell_parent, num_levels, max_leaf_elems, max_level, limits, leaf_list,
              [](std::string_view, long long) {
                  fail_run("the fast multipole tree has more cells than a 32-bit integer counts");
              });
    const int leaves = leaf_list(1);
    for (int k = 1; k <= leaves; ++k) {
        const long long q = cell_count(leaf_list(3 * k - 1));
        block_reals += 4 * q * q;
    }
    return {level_start(num_levels + 1) - 1LL, leaves, block_reals};
}

void BUILD_QUADTREE(int N, View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                    double xmax, double xmin, double ymax, double ymin, View1<int> elem_perm, View1<int> cell_pos,
                    View1<int> level_start, View1<int> cell_first, View1<int> cell_count, View1<int> cell_parent,
                    int& num_levels, int max_leaf_elems, int max_level, int ncellmx, int nleafmx, int nwksz,
                    View1<int> leaf_list)
{
    // An exhausted capacity: the message, what this tree needs, and where to
    // give it, each to the console and output.dat; the run ends.
    const auto short_of = [&](std::string_view setting, long long limit) {
        const QuadtreeNeeds needs =
            count_quadtree(N, xy_col, xy_node, nconn, xmax, xmin, ymax, ymin, max_leaf_elems, max_level);
        const long long need = setting == "ncellmx" ? needs.cells : setting == "nleafmx" ? needs.leaves
                                                                                          : needs.block_reals;
        const std::string name(setting);
        write_log(LogTo::console_then_file, free_text(" " + name + " error"));
        write_log(LogTo::console_then_file, free_text(" " + name + " = " + std::to_string(limit) +
                                                      " is too small for this tree: it needs " +
                                                      std::to_string(need)));
        write_log(LogTo::console_then_file,
                  free_text(" Raise " + name + " in input.fmm (second record, value " +
                            std::to_string(record_value(setting)) + "), or give 0 to size it to each step's tree"));
        stop_run(kFailureStatus);
    };
    grow_tree(N, xy_col, xy_node, nconn, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first,
              cell_count, cell_parent, num_levels, max_leaf_elems, max_level, TreeLimits{ncellmx, nleafmx, nwksz},
              leaf_list, short_of);
}

}  // namespace crackbem
