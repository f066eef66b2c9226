// The run control with the solver test double in place of both solvers:
// the program the run-control tests start in their scratch directories.
#include "driver/command_line.hpp"
#include "driver/run_analysis.hpp"

int main(int argc, char**)
{
    crackbem::refuse_arguments(argc);
    crackbem::RUN_ANALYSIS();
    return 0;
}
