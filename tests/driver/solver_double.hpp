// Test double of the two solvers for the run-control tests: reads the
// model blocks of input.dat on step 0 as the real solvers do, computes the
// element geometry, and returns a displacement that opens every crack face
// (u = -amplitude * outward normal), so the tips get a positive K_I.
#pragma once

#include <functional>

namespace crackbem::test {

struct SolverDouble {
    // Opening amplitude of each step.
    std::function<double(int istep)> amplitude = [](int) { return 1.0e-3; };
};

SolverDouble& solver_double();

}  // namespace crackbem::test
