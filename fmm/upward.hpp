// Multipole moments of the fast multipole product: the leaf moments in
// closed form and their translation up the tree to level 2.
#pragma once

#include "common/array.hpp"
#include "fmm/complex_arrays.hpp"
#include "fmm/pass_frame.hpp"

namespace crackbem {

// Levels with at least this many cells form their leaf moments and their
// translations on several threads (each sum keeps its serial order).
inline constexpr int kUpwardForkCells = 64;

// Zeroes moment1/moment2 (terms 0..num_terms, cells 1..ncellmx) for every
// cell of the tree, forms the leaf moments of x (tree order) and translates
// them to the parents, deepest level first, down to level 2. Positions
// (centres, element ends, offsets) are measured in `frame` (the caller takes
// pass_frame of the root box: origin at its centre, unit its side), so that
// no unit of the input pushes powers and factorials out of range and no
// place of the model magnifies their rounding; the moments are those of the
// model in that frame, with the tractions times frame.unit (the
// displacement kernel carries one length more than the traction kernel).
void UPWARD(double mu, double nu, View1<const double> x, int N, View2<const double> xy_node,
            View2<const int> nconn, View2<const double> dnorm, View3<const double> bc, ExpansionView moment1,
            ExpansionView moment2, double xmax, double xmin, double ymax, double ymin, View1<const int> elem_perm,
            View1<const int> cell_pos, View1<const int> level_start, View1<const int> cell_first,
            View1<const int> cell_count, View1<const int> cell_parent, int num_terms, int ncellmx, int num_levels,
            int max_leaf_elems, const PassFrame& frame);

// Adds the moments of one leaf's elements about (xc, yc) to the leaf's
// columns leaf_m1, leaf_m2 (terms 0..num_terms, lower bound 0). In the two
// terms of the second set that carry the position z of the point, z is
// measured from (xc, yc), as every cell's second set is: so the truncated
// expansions do not grow with the distance of a cell from any origin. leaf_elems
// are the element numbers (elem_perm from the leaf's first position),
// leaf_x the leaf's unknown pairs (x from entry 2 cell_first - 1). The
// centre (xc, yc) is in `frame`, the nodes in the model's coordinates.
void LEAF_MOMENTS(double mu, double nu, View1<Complex> leaf_m1, View1<Complex> leaf_m2, View2<const double> xy_node,
                  View2<const int> nconn, View1<const int> leaf_elems, int leaf_count, int num_terms, double xc,
                  double yc, View1<const double> leaf_x, View3<const double> bc, View2<const double> dnorm,
                  const PassFrame& frame);

}  // namespace crackbem
