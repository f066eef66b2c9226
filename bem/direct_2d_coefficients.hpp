// Dense composite system alpha*(displacement equation) - beta*(traction
// equation) collocated at every element midpoint, with its right-hand side.
#pragma once

#include "bem/remote_stress.hpp"
#include "common/array.hpp"

namespace crackbem {

// a_coeff out (2N, 2N); x_sol out (2N) right-hand side; the rest in.
// ref_length: the reference length of the run's displacement kernel.
void DIRECT_2D_COEFFICIENTS(View2<double> a_coeff, View1<double> x_sol, View2<const double> xy_col,
                            View2<const double> xy_node, View3<const double> bc, View2<const int> nconn,
                            View2<const double> dnorm, int N, double mu, double nu, double alpha,
                            View1<const double> beta_ele, const RemoteStress& sigma_inf,
                            double ref_length);

}  // namespace crackbem
