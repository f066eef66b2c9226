// Stress tensor at every element's collocation point from its traction,
// the change of displacement to its neighbour on the same face and the
// elastic law.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// s_bound out (3, N): sigma_x, sigma_y, tau_xy of each element.
void BOUNDARY_STRESSES(int N, View2<double> s_bound, View1<const double> x_sol, View1<const double> t_bound,
                       View2<const double> xy_node, View2<const int> nconn, View2<const double> dnorm, double mu,
                       double nu);

}  // namespace crackbem
