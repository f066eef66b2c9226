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

// A system whose estimated reciprocal condition number (1-norm) lies below
// this is singular to working precision. A model whose supports leave a
// rigid-body motion free gives about 1e-18; constrained models, graded
// 500:1 or slender 100:1 included, 1e-8 and above.
inline constexpr double kSingularRcond = 1.0e-12;

// What the last dense solve of the process found: the status of DGESV and,
// when it is 0, the estimate of the reciprocal condition number of the
// matrix in the 1-norm (DGECON from the factors and the norm taken before).
struct DenseSolveReport {
    int info = 0;
    double rcond = 0.0;
};
const DenseSolveReport& last_dense_solve_report();

// A system singular to working precision: the estimate, then that the
// displacements are not determined, to output.dat, then to the console.
// The run is marked as by write_lapack_info.
void write_singular_system(double rcond);

}  // namespace crackbem
