// Every parallel loop forks, whatever its work, for the lifetime of the
// object: the tests that compare results across thread counts need the
// threaded paths to run on their small models.
#pragma once

#include "common/parallel_runtime.hpp"

namespace crackbem::test {

struct ForkEveryLoop {
    const ForkPolicy saved = fork_policy();
    ForkEveryLoop()
    {
        fork_policy().min_work = 0.0;
        fork_policy().fit_free_cores = false;
    }
    ~ForkEveryLoop() { fork_policy() = saved; }
    ForkEveryLoop(const ForkEveryLoop&) = delete;
    ForkEveryLoop& operator=(const ForkEveryLoop&) = delete;
};

}  // namespace crackbem::test
