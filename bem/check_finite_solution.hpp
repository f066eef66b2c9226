// The check, made by both solvers right after their solve, that the solved
// boundary values are finite.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// When an entry of the raw solution (a displacement or, where one is
// prescribed, a traction) is NaN or infinite: a message with the count of
// such entries, to output.dat then the console, and the run is marked so
// that its normal end exits with the failed-solve status.
void check_finite_solution(View1<const double> x_sol);

}  // namespace crackbem
