// The run control with the solver test double in place of both solvers:
// the program the run-control tests start in their scratch directories.
#include "driver/run_analysis.hpp"

int main()
{
    crackbem::RUN_ANALYSIS();
    return 0;
}
