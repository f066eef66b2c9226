// Work from which a forked loop pays, on this machine, with the threads set
// up as a run sets them up.
//
// A static loop of 1000 independent items runs serially and forked on the
// team that fork_team gives it (with no work threshold), for serial times
// from 5 microseconds to 5 milliseconds. Prints the median of each and the
// smallest serial time at which the forked loop takes at most half as long:
// the order of the work threshold of the program's loops (kMinHotForkWork in
// the program's own set-up, kMinForkWork for threads that sleep).
// The machine's load changes the figures: run it on an idle machine and
// repeat.
//
// Usage: bench_fork_threshold [repeats per size, default 200]
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_arguments.hpp"
#include "bench/bench_timing.hpp"
#include "common/parallel_runtime.hpp"

using namespace crackbem;

namespace {

constexpr int kItems = 1000;
std::vector<double> items(kItems, 1.0);

// One item: a dependent chain of multiply-adds, so that its time grows with
// reps and the compiler cannot fold it.
inline void item(int i, int reps)
{
    double x = items[i];
    for (int r = 0; r < reps; ++r) x = x * 0.9999999 + 1e-9;
    items[i] = x;
}

// Median time of the loop over all items, on `team` threads (1: serial).
double loop_time(int reps, int repeats, bool fork)
{
    std::vector<double> t;
    for (int r = 0; r < repeats; ++r) {
        const double t0 = bench::seconds();
        const int team = fork ? fork_team(1.0) : 1;
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
        for (int i = 0; i < kItems; ++i) item(i, reps);
        t.push_back(bench::seconds() - t0);
    }
    return bench::median(t);
}

}  // namespace

const char kUsage[] =
    "Usage: bench_fork_threshold [repeats per size]\n"
    "Times a loop of 1000 items serially and forked, for serial times from 5 us to 5 ms\n"
    "(default 200 repeats per size), and prints the work from which forking pays.\n";

int main(int argc, char** argv)
{
    const std::vector<int> args = bench::parse_arguments(argc, argv, kUsage, 1, 1);
    restart_with_thread_set_up();
    set_up_parallel_runtime();
    const int repeats = args.empty() ? 200 : args[0];
    fork_policy().min_work = 0.0;

    // Calibration: reps per item for 1 ns of serial work per item.
    const double per_rep = loop_time(1000, 20, false) / (1000.0 * kItems);
    std::printf("threads %d (procs %d), teams fitted to free cores: %s\n", omp_get_max_threads(),
                omp_get_num_procs(), fork_policy().fit_free_cores ? "yes" : "no");
    std::printf("%12s %12s %12s %8s\n", "serial us", "forked us", "ratio", "team");
    double pays = -1.0;
    for (double target = 5e-6; target <= 5e-3; target *= 2.0) {
        const int reps = std::max(1, static_cast<int>(target / (per_rep * kItems)));
        const double ts = loop_time(reps, repeats, false);
        const double tf = loop_time(reps, repeats, true);
        std::printf("%12.1f %12.1f %12.2f %8d\n", ts * 1e6, tf * 1e6, tf / ts, fork_team(1.0));
        if (pays < 0.0 && tf <= 0.5 * ts) pays = ts;
    }
    if (pays > 0.0)
        std::printf("forking pays (half the time) from about %.0f us of serial work\n", pays * 1e6);
    else
        std::printf("forking did not halve the time at any size\n");
    return 0;
}
