// The boundary-condition swap both solvers make after the solve: where a
// displacement is prescribed (type exactly 1.0) the solved value is a
// traction, which moves to t_bound, and x_sol takes the prescribed value;
// elsewhere t_bound takes the prescribed traction.
#pragma once

#include "common/array.hpp"

namespace crackbem {

void swap_boundary_conditions(int N, View3<const double> bc, View1<double> x_sol, View1<double> t_bound);

}  // namespace crackbem
