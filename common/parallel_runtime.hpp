// The OpenMP runtime of a run and the fork decision of every parallel loop.
//
// Start-up: unless the environment holds one of OpenMP's own settings of
// the thread team or of idle waiting (kUserThreadSettings), the run's idle
// threads spin for about a millisecond before they sleep (kSpinCount), so
// that the many small forks of one solver iteration find them awake, and
// each forked loop takes a team fitted to the cores that other work leaves
// free (the process's own spinning threads are not other work). libgomp
// reads the waiting settings only when it is loaded, so the program sets
// them in its environment and starts its own image again.
//
// Every loop: it forks only when the runtime allows a fork (not inside a
// parallel region, more than one thread) and its work pays for waking the
// team. The work is given as an estimate of the loop's serial time in
// nanoseconds, from the per-item costs of ForkCost.
#pragma once

#include <array>
#include <chrono>
#include <string_view>

namespace crackbem {

// The environment variables by which a user takes the thread team or the
// waiting of idle threads into their own hands.
inline constexpr std::array<std::string_view, 5> kUserThreadSettings = {
    "OMP_NUM_THREADS", "OMP_DYNAMIC", "OMP_THREAD_LIMIT", "OMP_WAIT_POLICY", "GOMP_SPINCOUNT"};

// Serial time of one item of a loop's work, in nanoseconds, from a profile
// of a 32000-element model with p = q = 24 on the development machine.
struct ForkCost {
    static constexpr double element = 5.0;           // geometry of one element
    static constexpr double coefficient = 1.0;       // zeroing one coefficient of both expansions
    static constexpr double leaf_term = 20.0;        // one term of one element's leaf moments
    static constexpr double translation_term = 8.0;  // one term product of a translation
    static constexpr double conversion_term = 3.0;   // one term product of a moment-to-local conversion
    static constexpr double element_pair = 60.0;     // one element seen from one collocation point
    static constexpr double blas_term = 0.5;         // one multiply-add of a matrix-vector product
};

// Work below which a loop runs on the calling thread, unless the program set
// the threads up itself: waking a team of sleeping threads and joining it
// again costs some tenths of a millisecond (bench_fork_threshold).
inline constexpr double kMinForkWork = 1000000.0;

// Spin count of idle threads in the program's own set-up (about a
// millisecond here), and the work from which a loop forks a team that is
// still spinning.
inline constexpr const char* kSpinCount = "30000";
inline constexpr double kMinHotForkWork = 100000.0;

// Age after which a fork reads the free cores again: reading the process's
// own threads costs some tens of microseconds.
inline constexpr std::chrono::milliseconds kFreeCoresAge{5};

// Work a thread beyond the free cores must get before a loop takes it.
inline constexpr double kBusyThreadWork = 1000000.0;

// How the loops decide; one record for the whole process.
struct ForkPolicy {
    double min_work = kMinForkWork;  // estimated serial nanoseconds a loop needs to fork
    bool fit_free_cores = false;     // teams fitted to the cores free at the fork
};
ForkPolicy& fork_policy();

// Threads for a loop of the given work: 1 runs it on the calling thread.
// Never more than the runtime's maximum thread count; when fitting, no more
// than the free cores, or than one thread per kBusyThreadWork if that is more.
int fork_team(double work);

// For its lifetime, the runtime's thread count is the team that fork_team
// gives the work. An OpenMP-threaded BLAS takes its threads from that
// count at each call, so a small BLAS call in the iteration runs on the
// calling thread instead of waking the team.
class BlasTeam {
public:
    explicit BlasTeam(double work);
    ~BlasTeam();
    BlasTeam(const BlasTeam&) = delete;
    BlasTeam& operator=(const BlasTeam&) = delete;

private:
    int saved_;
    int team_;
};

// For its lifetime, a BLAS or LAPACK call runs on the calling thread, so
// that its result does not depend on the runtime's thread count.
class SerialBlas {
public:
    SerialBlas();
    ~SerialBlas();
    SerialBlas(const SerialBlas&) = delete;
    SerialBlas& operator=(const SerialBlas&) = delete;

private:
    int saved_;
};

// Cores that other work leaves free, from the count of runnable tasks in a
// /proc/loadavg line ("0.50 0.40 0.30 3/250 1234"; the count includes the
// caller) less the `own` runnable threads of this process (at least the
// caller). At least 1, at most procs; procs when the line cannot be read.
int free_cores(std::string_view loadavg_line, int procs, int own = 1);

// Threads of this process that are running or ready to run, from the state
// field of /proc/self/task/<id>/stat; 0 when it cannot be read.
int own_runnable_threads();

// Process start, before anything else: unless the user set the threads
// (kUserThreadSettings) or this image was already started again, asks for
// idle threads that spin kSpinCount times and starts the program's image again with the same
// command line. It does so only when /proc/self/exe holds the program's own
// code (not under a launcher such as valgrind). On any failure to do so it
// returns and the run goes on with the runtime as it is. The image started
// again takes back the process name the first one was started with.
void restart_with_thread_set_up();

// Start-up of the run, before any file is opened: in an image started again
// by restart_with_thread_set_up, teams are fitted to the free cores and
// loops fork from kMinHotForkWork. Removes the restart's mark from the
// environment, whoever set it.
// Starts no image itself, so a caller that embeds the run (a test) keeps
// its process.
void set_up_parallel_runtime();

}  // namespace crackbem
