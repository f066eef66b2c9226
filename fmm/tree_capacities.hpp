// The capacities of the quad-tree of one fast multipole solve: as given, or
// sized to the tree of the step.
#pragma once

#include "common/array.hpp"

namespace crackbem {

struct TreeCapacities {
    int ncellmx = 0;
    int nleafmx = 0;
    int nwksz = 0;
    int leaf_list_size = 0;
};

// A positive ncellmx, nleafmx or nwksz is used as given. A value <= 0 asks
// for the capacity that the tree of this model needs (count_quadtree),
// and no less than -value. leaf_list_size is used as given unless nleafmx
// is sized; the leaf list then holds 3 nleafmx + 2 N + 1 entries for the
// nleafmx used, and no fewer than leaf_list_size. The tree is counted only
// when a capacity is sized. A sized capacity beyond a 32-bit integer ends
// the run.
TreeCapacities size_tree_capacities(int N, View2<const double> xy_col, View2<const double> xy_node,
                                    View2<const int> nconn, double xmax, double xmin, double ymax, double ymin,
                                    int max_leaf_elems, int max_level, int ncellmx, int nleafmx, int nwksz,
                                    int leaf_list_size);

}  // namespace crackbem
