// Sets up the parallel runtime as a run does, then shows what came of it:
// on standard output "fit=<0|1> work=<fork threshold in ns> wait=<OMP_WAIT_POLICY
// or unset> mark=<set or unset: the restart's mark in the environment>
// name=<the process name>", and on standard error the settings the OpenMP
// runtime itself took when it was loaded (omp_display_env).
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/parallel_runtime.hpp"
#include "common/proc_self.hpp"

int main()
{
    crackbem::restart_with_thread_set_up();
    crackbem::set_up_parallel_runtime();
    const char* wait = std::getenv("OMP_WAIT_POLICY");
    const bool mark = std::getenv("CRACKBEM_THREADS_SET_UP") != nullptr;
    const std::string name = crackbem::own_process_name();
    std::printf("fit=%d work=%.0f wait=%s mark=%s name=%s\n", crackbem::fork_policy().fit_free_cores ? 1 : 0,
                crackbem::fork_policy().min_work, wait ? wait : "unset", mark ? "set" : "unset", name.c_str());
    std::fflush(stdout);
    omp_display_env(1);
    return 0;
}
