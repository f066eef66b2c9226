// crackbem: two-dimensional crack propagation analysis by the boundary
// element method. Runs in the working directory that holds input.dat and
// input.fmm; takes no command-line arguments.
#include "common/parallel_runtime.hpp"
#include "driver/command_line.hpp"
#include "driver/run_analysis.hpp"

int main(int argc, char**)
{
    crackbem::refuse_arguments(argc);
    crackbem::restart_with_thread_set_up();
    crackbem::RUN_ANALYSIS();
    return 0;
}
