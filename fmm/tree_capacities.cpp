/*
 * Passes positive capacities through unchanged and replaces the others with what a single count of
 * the tree gives, at least the floor a negative value sets. Every size is computed in 64 bits and
 * checked against INT_MAX before it is narrowed to int.
 */
#include "fmm/tree_capacities.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "common/model.hpp"
#include "common/run_end.hpp"
#include "fmm/build_quadtree.hpp"

namespace crackbem {

namespace {

// A sized capacity: the tree's need, at least the lower bound -value.
int sized(const char* setting, long long need, int value)
{
    // Widened before the minus, since negating INT_MIN overflows an int. With value -500, a need
    // of 320 gives 500 and a need of 800 gives 800; value 0 leaves the need alone.
    const long long v = std::max(need, -static_cast<long long>(value));
    if (v > INT_MAX)
        fail_run(std::string("the fast multipole tree of this step needs ") + setting + " = " + std::to_string(v) +
                 ", more than a 32-bit integer holds (" + std::to_string(INT_MAX) +
                 "); its leaves hold too many elements: raise max_level or refine the model");
    return static_cast<int>(v);
}

}  // namespace

TreeCapacities size_tree_capacities(int N, View2<const double> xy_col, View2<const double> xy_node,
                                    View2<const int> nconn, double xmax, double xmin, double ymax, double ymin,
                                    int max_leaf_elems, int max_level, int ncellmx, int nleafmx, int nwksz,
                                    int leaf_list_size)
{
    TreeCapacities c{ncellmx, nleafmx, nwksz, leaf_list_size};
    // leaf_list_size is not tested because it changes only along with nleafmx.
    if (ncellmx > 0 && nleafmx > 0 && nwksz > 0) return c;

    const QuadtreeNeeds needs =
        count_quadtree(N, xy_col, xy_node, nconn, xmax, xmin, ymax, ymin, max_leaf_elems, max_level);
    if (ncellmx <= 0) c.ncellmx = sized("ncellmx", needs.cells, ncellmx);
    if (nleafmx <= 0) {
        c.nleafmx = sized("nleafmx", needs.leaves, nleafmx);
        // Takes the nleafmx just sized, not the argument, which is <= 0 here: 10 leaves and N =
        // 100 need 3*10 + 2*100 + 1 = 231 entries.
        const long long list = std::max<long long>(leaf_list_entries(c.nleafmx, N), leaf_list_size);
        if (list > INT_MAX)
            fail_run("the fast multipole leaf list of this step needs 3*nleafmx + 2*N + 1 = " + std::to_string(list) +
                     " entries, more than a 32-bit integer holds (" + std::to_string(INT_MAX) + ")");
        c.leaf_list_size = static_cast<int>(list);
    }
    if (nwksz <= 0) c.nwksz = sized("nwksz", needs.block_reals, nwksz);
    return c;
}

}  // namespace crackbem
