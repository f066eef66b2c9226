// The fork decision of the parallel loops, the count of free cores, and the
// start-up of the runtime as the OpenMP runtime itself reports it.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/parallel_runtime.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

struct FreeCoresCase {
    std::string name;
    std::string line;
    int procs;
    int free;
    int own = 1;  // runnable threads of the caller's process
};

class FreeCores : public ::testing::TestWithParam<FreeCoresCase> {};

TEST_P(FreeCores, FromTheRunnableTaskCount)
{
    const FreeCoresCase& c = GetParam();
    EXPECT_EQ(free_cores(c.line, c.procs, c.own), c.free);
}

// The runnable count includes the caller, which holds a core of its own, and
// the process's other runnable threads (spinning idle workers), which are
// not other work.
INSTANTIATE_TEST_SUITE_P(
    Lines, FreeCores,
    ::testing::Values(FreeCoresCase{"OnlyTheCaller", "0.52 0.40 0.31 1/250 4321", 8, 8},
                      FreeCoresCase{"TwoOthers", "2.00 1.50 1.00 3/250 4321", 8, 6},
                      FreeCoresCase{"AllOthersBusy", "8.00 8.00 8.00 9/250 4321", 8, 1},
                      FreeCoresCase{"Overloaded", "40.1 30.2 20.3 56/360 29121", 15, 1},
                      FreeCoresCase{"LoadAverageIsNotUsed", "90.0 90.0 90.0 2/250 4321", 8, 7},
                      FreeCoresCase{"Unreadable", "", 8, 8}, FreeCoresCase{"TooFewFields", "0.1 0.2 0.3", 8, 8},
                      FreeCoresCase{"NoSlash", "0.1 0.2 0.3 3 4321", 8, 8},
                      FreeCoresCase{"NotANumber", "0.1 0.2 0.3 x/250 4321", 8, 8},
                      FreeCoresCase{"ZeroRunnable", "0.1 0.2 0.3 0/250 4321", 8, 8},
                      FreeCoresCase{"NoProcessors", "0.1 0.2 0.3 1/250 4321", 0, 1},
                      FreeCoresCase{"OwnSpinningThreads", "1.00 1.00 1.00 6/250 4321", 8, 7, 5},
                      FreeCoresCase{"OwnThreadsAmongBusyOthers", "16.0 16.0 16.0 20/250 4321", 15, 1, 4},
                      FreeCoresCase{"OwnCountedLater", "1.00 1.00 1.00 3/250 4321", 8, 8, 5},
                      FreeCoresCase{"OwnCountUnreadable", "2.00 1.50 1.00 3/250 4321", 8, 6, 0}),
    [](const ::testing::TestParamInfo<FreeCoresCase>& info) { return info.param.name; });

// Threads of the process that compute are counted as runnable, with the
// caller; threads that wait on a condition are not.
TEST(OwnRunnableThreads, CountsThreadsThatRunAndNotThoseThatSleep)
{
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::thread> spinning;
    for (int i = 0; i < 3; ++i)
        spinning.emplace_back([&] {
            started.fetch_add(1);
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    std::mutex lock;
    std::condition_variable wake;
    bool woken = false;
    std::thread sleeping([&] {
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [&] { return woken; });
    });
    while (started.load() < 3) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int runnable = own_runnable_threads();
    stop = true;
    for (std::thread& t : spinning) t.join();
    {
        const std::lock_guard<std::mutex> hold(lock);
        woken = true;
    }
    wake.notify_one();
    sleeping.join();
    EXPECT_GE(runnable, 4);  // the caller and the three that compute
    EXPECT_LE(runnable, 4 + omp_get_max_threads());  // idle OpenMP workers may still spin
}

// Restores the policy and the thread count after each test.
class ForkTeam : public ::testing::Test {
protected:
    const ForkPolicy saved_policy = fork_policy();
    const int saved_threads = omp_get_max_threads();
    ~ForkTeam() override
    {
        fork_policy() = saved_policy;
        omp_set_num_threads(saved_threads);
    }
};

TEST_F(ForkTeam, WorkBelowTheThresholdRunsOnTheCallingThread)
{
    omp_set_num_threads(4);
    fork_policy().fit_free_cores = false;
    EXPECT_EQ(fork_policy().min_work, kMinForkWork);  // the default
    EXPECT_EQ(fork_team(kMinForkWork * 0.999), 1);
    EXPECT_EQ(fork_team(kMinForkWork), 4);
    EXPECT_EQ(fork_team(kMinForkWork * 1e6), 4);
    EXPECT_EQ(fork_team(std::nan("")), 1);
    fork_policy().min_work = 0.0;
    EXPECT_EQ(fork_team(0.0), 4);
}

TEST_F(ForkTeam, OneThreadOrANestedRegionNeverForks)
{
    fork_policy().fit_free_cores = false;
    omp_set_num_threads(1);
    EXPECT_EQ(fork_team(kMinForkWork * 10), 1);
    omp_set_num_threads(3);
    int inner = 0;
#pragma omp parallel num_threads(2)
    {
#pragma omp single
        inner = omp_in_parallel() ? fork_team(kMinForkWork * 10) : -1;
    }
    EXPECT_EQ(inner, 1);
}

// A fitted team takes no more threads than the runtime's count, nor more
// than the cores the process may use, unless its work pays one thread per
// kBusyThreadWork beyond them; on any number of cores.
TEST_F(ForkTeam, FittedTeamsStayWithinTheRuntimeAndTheCores)
{
    omp_set_num_threads(4);
    fork_policy().fit_free_cores = true;
    const int procs = omp_get_num_procs();
    for (const double busy_threads : {1.0, 2.5, 3.5, 10.0}) {
        const double work = std::max(kMinForkWork, kBusyThreadWork * busy_threads);
        const int team = fork_team(work);
        const int paid = static_cast<int>(busy_threads);
        EXPECT_GE(team, std::min(4, paid)) << busy_threads;
        EXPECT_LE(team, std::min(4, std::max(procs, paid))) << busy_threads;
    }
    EXPECT_EQ(fork_team(kMinForkWork * 0.5), 1);
}

// Work enough for every thread to wait for a core of its own takes the
// runtime's whole team, whatever the load; less work at least one thread
// per kBusyThreadWork.
TEST_F(ForkTeam, LargeWorkTakesThreadsBeyondTheFreeCores)
{
    omp_set_num_threads(4);
    fork_policy().fit_free_cores = true;
    EXPECT_EQ(fork_team(kBusyThreadWork * 4), 4);
    EXPECT_EQ(fork_team(kBusyThreadWork * 1e3), 4);
    EXPECT_GE(fork_team(kBusyThreadWork * 2.5), 2);
    EXPECT_LE(fork_team(kBusyThreadWork * 2.5), 4);
}

// An OpenMP-threaded BLAS takes its threads from the runtime's count: a
// small call sees one thread, a large one the whole team, and the count
// comes back afterwards.
TEST_F(ForkTeam, BlasCallsSeeTheTeamOfTheirWork)
{
    omp_set_num_threads(4);
    fork_policy().fit_free_cores = false;
    {
        const BlasTeam team(kMinForkWork * 0.5);
        EXPECT_EQ(omp_get_max_threads(), 1);
    }
    EXPECT_EQ(omp_get_max_threads(), 4);
    {
        const BlasTeam team(kMinForkWork * 2);
        EXPECT_EQ(omp_get_max_threads(), 4);
    }
    EXPECT_EQ(omp_get_max_threads(), 4);
}

// The probe sets the runtime up as a run does, in an environment cleared of
// OpenMP's settings but for `env`; libgomp reports the spin count that it
// took when it was loaded. The program's own set-up spins for about a
// millisecond and forks from a tenth of a millisecond of work; a user's
// settings keep libgomp's and the threshold for sleeping threads.
struct SetUpCase {
    std::string name;
    std::string env;
    std::string out;    // the probe's own line
    std::string shown;  // a line of the runtime's report
};

class SetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(SetUp, UserSettingsWinOverTheProgramsOwn)
{
    const SetUpCase& c = GetParam();
    test::ScratchDir dir("thread_setup_" + c.name);
    std::string command = "env";
    for (std::string_view name : kUserThreadSettings) command += " -u " + std::string(name);
    command += " -u CRACKBEM_THREADS_SET_UP " + c.env + " '" CRACKBEM_THREAD_PROBE "' >out.txt 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(dir.read_file("out.txt"), c.out + "\n");
    const std::string shown = dir.read_file("err.txt");
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SetUp,
    ::testing::Values(SetUpCase{"NothingSet", "", "fit=1 work=100000 wait=unset", "GOMP_SPINCOUNT = '30000'"},
                      SetUpCase{"OtherOpenMpSetting", "OMP_STACKSIZE=4M", "fit=1 work=100000 wait=unset",
                                "GOMP_SPINCOUNT = '30000'"},
                      SetUpCase{"ThreadCount", "OMP_NUM_THREADS=3", "fit=0 work=1000000 wait=unset",
                                "GOMP_SPINCOUNT = '300000'"},
                      SetUpCase{"Dynamic", "OMP_DYNAMIC=true", "fit=0 work=1000000 wait=unset",
                                "OMP_DYNAMIC = 'TRUE'"},
                      SetUpCase{"ActiveWaiting", "OMP_WAIT_POLICY=active", "fit=0 work=1000000 wait=active",
                                "OMP_WAIT_POLICY = 'ACTIVE'"},
                      SetUpCase{"PassiveWaiting", "OMP_WAIT_POLICY=passive", "fit=0 work=1000000 wait=passive",
                                "GOMP_SPINCOUNT = '0'"},
                      SetUpCase{"SpinCount", "GOMP_SPINCOUNT=1000", "fit=0 work=1000000 wait=unset",
                                "GOMP_SPINCOUNT = '1000'"}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return info.param.name; });

}  // namespace
}  // namespace crackbem
