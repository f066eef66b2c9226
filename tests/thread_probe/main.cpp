// Sets up the parallel runtime as a run does, then shows what came of it:
// on standard output "fit=<0|1> work=<fork threshold in ns> wait=<OMP_WAIT_POLICY
// or unset>", and on
// standard error the settings the OpenMP runtime itself took when it was
// loaded (omp_display_env).
#include <omp.h>

#include <cstdio>
#include <cstdlib>

#include "common/parallel_runtime.hpp"

int main()
{
    crackbem::restart_with_thread_set_up();
    crackbem::set_up_parallel_runtime();
    const char* wait = std::getenv("OMP_WAIT_POLICY");
    std::printf("fit=%d work=%.0f wait=%s\n", crackbem::fork_policy().fit_free_cores ? 1 : 0,
                crackbem::fork_policy().min_work, wait ? wait : "unset");
    std::fflush(stdout);
    omp_display_env(1);
    return 0;
}
