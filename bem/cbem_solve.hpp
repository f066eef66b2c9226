// The conventional solver: dense composite system, LU solve, field-point
// results, boundary stresses and the step's output.
#pragma once

#include "common/array.hpp"

namespace crackbem {

void CBEM_SOLVE(int N, View2<double> xy_col, View2<double> xy_node, View2<int> nconn, View2<double> dnorm,
                View3<double> bc, View1<double> x_sol, double mu, double nu, double alpha, View1<double> beta_ele,
                int NF, int istep, int outflag, View2<double> xy_field);

// A non-zero status of the dense solve: "   LAPACK solver info =   " and the
// status as one free-format record, to output.dat, then to the console. The
// run is marked so that its normal end exits with the failed-solve status.
void write_lapack_info(int info);

}  // namespace crackbem
