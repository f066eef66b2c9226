// The constant part of the displacement kernel that the complex-variable
// form of the fast multipole operator leaves out, so that the operator
// equals the dense composite matrix.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// The real form of U exceeds the complex-variable form by
// delta_ij / (16 pi mu (1 - nu)), whatever the two points: every
// collocation point sees the same sum. With t_j the traction that x (tree
// order) holds for element j where its type is exactly 1.0, and L_j the
// element's length,
//   y(2i - 1) -= alpha c sum_j L_j t_x(j),  y(2i) -= alpha c sum_j L_j t_y(j)
// for every tree position i, c = 1 / (16 pi mu (1 - nu)). One O(N) pass.
void add_displacement_constant(double mu, double nu, View1<const double> x, View1<double> y, int N,
                               View2<const double> xy_node, View2<const int> nconn, View3<const double> bc,
                               View1<const int> elem_perm, double alpha);

}  // namespace crackbem
