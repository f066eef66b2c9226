// crackbem: two-dimensional crack propagation analysis by the boundary
// element method. Runs in the working directory that holds input.dat and
// input.fmm; takes no command-line arguments.
#include "driver/run_analysis.hpp"

int main()
{
    crackbem::RUN_ANALYSIS();
    return 0;
}
