// The fork decision of the parallel loops, the count of free cores, and the
// start-up of the runtime as the OpenMP runtime itself reports it.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/parallel_runtime.hpp"
#include "common/proc_self.hpp"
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
// settings keep libgomp's and the threshold for sleeping threads. A mark of
// the restart that the user set is not the program's own: it is dropped and
// changes nothing. The process keeps the name the kernel gave it at the
// start (from the file started, not from argv[0]), restarted or not.
struct SetUpCase {
    std::string name;
    std::string env;
    std::string out;    // the probe's own line
    std::string shown;  // a line of the runtime's report
    std::string link = {};   // started through a symbolic link of this name
    std::string argv0 = {};  // started with this argv[0]
};

class SetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(SetUp, UserSettingsWinOverTheProgramsOwn)
{
    const SetUpCase& c = GetParam();
    test::ScratchDir dir("thread_setup_" + c.name);
    std::string probe = "'" CRACKBEM_THREAD_PROBE "'";
    if (!c.link.empty()) {
        std::filesystem::create_symlink(CRACKBEM_THREAD_PROBE, dir.path() / c.link);
        probe = "'" + (dir.path() / c.link).string() + "'";
    }
    if (!c.argv0.empty()) probe = "bash -c 'exec -a " + c.argv0 + " \"$0\"' " + probe;
    std::string command = "env";
    for (std::string_view name : kUserThreadSettings) command += " -u " + std::string(name);
    command += " -u CRACKBEM_THREADS_SET_UP " + c.env + " " + probe + " >out.txt 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(dir.read_file("out.txt"), c.out + "\n");
    const std::string shown = dir.read_file("err.txt");
    EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
}

// The probe's file name, crackbem_thread_probe, as the kernel keeps it (15
// characters).
constexpr const char* kOwnSetUp = "fit=1 work=100000 wait=unset mark=unset name=crackbem_thread";
constexpr const char* kUserSetUp = "fit=0 work=1000000 wait=unset mark=unset name=crackbem_thread";

INSTANTIATE_TEST_SUITE_P(
    Environments, SetUp,
    ::testing::Values(SetUpCase{"NothingSet", "", kOwnSetUp, "GOMP_SPINCOUNT = '30000'"},
                      SetUpCase{"OtherOpenMpSetting", "OMP_STACKSIZE=4M", kOwnSetUp, "GOMP_SPINCOUNT = '30000'"},
                      SetUpCase{"ThreadCount", "OMP_NUM_THREADS=3", kUserSetUp, "GOMP_SPINCOUNT = '300000'"},
                      SetUpCase{"Dynamic", "OMP_DYNAMIC=true", kUserSetUp, "OMP_DYNAMIC = 'TRUE'"},
                      SetUpCase{"ActiveWaiting", "OMP_WAIT_POLICY=active",
                                "fit=0 work=1000000 wait=active mark=unset name=crackbem_thread",
                                "OMP_WAIT_POLICY = 'ACTIVE'"},
                      SetUpCase{"PassiveWaiting", "OMP_WAIT_POLICY=passive",
                                "fit=0 work=1000000 wait=passive mark=unset name=crackbem_thread",
                                "GOMP_SPINCOUNT = '0'"},
                      SetUpCase{"SpinCount", "GOMP_SPINCOUNT=1000", kUserSetUp, "GOMP_SPINCOUNT = '1000'"},
                      SetUpCase{"UsersEmptyMark", "CRACKBEM_THREADS_SET_UP=", kOwnSetUp, "GOMP_SPINCOUNT = '30000'"},
                      SetUpCase{"UsersMark", "CRACKBEM_THREADS_SET_UP=1", kOwnSetUp, "GOMP_SPINCOUNT = '30000'"},
                      SetUpCase{"UsersEmptyMarkAndThreadCount", "CRACKBEM_THREADS_SET_UP= OMP_NUM_THREADS=4",
                                kUserSetUp, "OMP_NUM_THREADS = '4'"},
                      SetUpCase{"UsersMarkAndThreadCount", "'CRACKBEM_THREADS_SET_UP=12345 crackbem' OMP_NUM_THREADS=4",
                                kUserSetUp, "OMP_NUM_THREADS = '4'"},
                      SetUpCase{"ThroughALink", "", "fit=1 work=100000 wait=unset mark=unset name=bem-run",
                                "GOMP_SPINCOUNT = '30000'", "bem-run"},
                      SetUpCase{"OtherArgumentZero", "", kOwnSetUp, "GOMP_SPINCOUNT = '30000'", "", "other-name"},
                      SetUpCase{"OtherArgumentZeroUnderUserSettings", "OMP_NUM_THREADS=2", kUserSetUp,
                                "OMP_NUM_THREADS = '2'", "", "other-name"}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return info.param.name; });

// A launcher that loads the program as an image of its own leaves
// /proc/self/exe on itself: the dynamic loader started by its path is one.
// The probe then runs without the restart, with the runtime as it is.
TEST(SetUpUnderALauncher, RunsWithoutTheRestart)
{
    const char* loader = "/lib64/ld-linux-x86-64.so.2";
    if (!std::filesystem::exists(loader)) GTEST_SKIP() << "no " << loader << " on this machine";
    test::ScratchDir dir("thread_setup_loader");
    std::string command = "env";
    for (std::string_view name : kUserThreadSettings) command += " -u " + std::string(name);
    command += " -u CRACKBEM_THREADS_SET_UP " + std::string(loader) + " '" CRACKBEM_THREAD_PROBE "' >out.txt 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(dir.read_file("out.txt"), "fit=0 work=1000000 wait=unset mark=unset name=ld-linux-x86-64\n");
    const std::string shown = dir.read_file("err.txt");
    EXPECT_NE(shown.find("GOMP_SPINCOUNT = '300000'"), std::string::npos) << shown;
}

// Whether /proc/self/exe holds the program's code, from a /proc/self/maps
// text: the mapping that holds the code must be the file of /proc/self/exe
// by device and inode, or by the file at its path.
struct MappingCase {
    std::string name;
    std::string maps;  // "{file}" stands for a file of the scratch directory
    std::uintptr_t code;
    bool exe_is_file;  // /proc/self/exe is that file, else the id below
    bool holds;
};

class CodeMappedFrom : public ::testing::TestWithParam<MappingCase> {};

TEST_P(CodeMappedFrom, OnlyTheFileOfTheCodeIsTheOwnImage)
{
    const MappingCase& c = GetParam();
    test::ScratchDir dir("code_mapping_" + c.name);
    dir.write_file("crackbem", "image");
    const std::string file = (dir.path() / "crackbem").string();
    std::string maps = c.maps;
    for (size_t at; (at = maps.find("{file}")) != std::string::npos;) maps.replace(at, 6, file);
    const std::optional<FileId> file_exe = file_id(file.c_str());
    ASSERT_TRUE(file_exe.has_value());
    const FileId exe = c.exe_is_file ? *file_exe : FileId{0xfe, 0x01, 10954856};
    EXPECT_EQ(code_mapped_from(maps, c.code, exe), c.holds) << maps;
}

// The program's own run, then valgrind's: its tool is /proc/self/exe while
// the code comes from the program's file.
constexpr const char* kOwnMaps =
    "55d0a6c00000-55d0a6c2a000 r--p 00000000 fe:01 10954856                   /usr/bin/crackbem\n"
    "55d0a6c2a000-55d0a6d51000 r-xp 0002a000 fe:01 10954856                   /usr/bin/crackbem\n"
    "55d0a7c13000-55d0a7c34000 rw-p 00000000 00:00 0                          [heap]\n"
    "7f2b1c000000-7f2b1c021000 rw-p 00000000 00:00 0 \n"
    "7f2b1e5d1000-7f2b1e5f7000 r-xp 00028000 fe:01 3934219                    /usr/lib/libc.so.6\n";

INSTANTIATE_TEST_SUITE_P(
    Maps, CodeMappedFrom,
    ::testing::Values(
        MappingCase{"OwnCode", kOwnMaps, 0x55d0a6c30000, false, true},
        MappingCase{"FirstByteOfTheMapping", kOwnMaps, 0x55d0a6c2a000, false, true},
        MappingCase{"AddressInALibrary", kOwnMaps, 0x7f2b1e5d2000, false, false},
        MappingCase{"AnonymousMemory", kOwnMaps, 0x7f2b1c000010, false, false},
        MappingCase{"HeapNamedButNoFile", kOwnMaps, 0x55d0a7c13000, false, false},
        MappingCase{"EndIsOutside", kOwnMaps, 0x55d0a6d51000, false, false},
        MappingCase{"NoMappingHoldsTheCode", kOwnMaps, 0x1000, false, false},
        MappingCase{"ValgrindsTool",
                    "00108000-00109000 r--p 00000000 fe:01 10954856                   /usr/bin/crackbem\n"
                    "00109000-0010a000 r-xp 00001000 fe:01 10954856                   /usr/bin/crackbem\n",
                    0x00109100, true, false},
        MappingCase{"OtherInodeAtTheExesPath",
                    "00400000-00500000 r-xp 00001000 00:2f 4242                       {file}\n", 0x00400010, true,
                    true},
        MappingCase{"OtherDevice", "00400000-00500000 r-xp 00001000 fe:02 10954856 /nowhere/crackbem\n", 0x00400010,
                    false, false},
        MappingCase{"DeletedFile", "00400000-00500000 r-xp 00001000 fe:01 10954856 /usr/bin/crackbem (deleted)",
                    0x00400010, false, true},
        MappingCase{"WideDeviceNumbers", "00400000-00500000 r-xp 00001000 103:1a 10954856 /usr/bin/crackbem\n",
                    0x00400010, false, false},
        MappingCase{"RelativePathIsNotStatted", "00400000-00500000 r-xp 00001000 00:2f 4242 crackbem\n", 0x00400010,
                    true, false},
        MappingCase{"Unreadable", "", 0x00400010, false, false},
        MappingCase{"Garbage", "this is not a maps line\n00400000 r-xp\n0040-zz r-xp 0 fe:01 10954856 /x\n",
                    0x00400010, false, false}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return info.param.name; });

TEST(CodeMappedFrom, WideDeviceNumbersAreHexadecimal)
{
    EXPECT_TRUE(code_mapped_from("00400000-00500000 r-xp 00001000 103:1a 77 /usr/bin/crackbem\n", 0x00400010,
                                 FileId{0x103, 0x1a, 77}));
}

// This test program is started directly: /proc/self/exe holds its code.
TEST(CodeMappedFrom, ATestProgramStartedDirectlyRunsItsOwnImage) { EXPECT_TRUE(exe_holds_own_code()); }

}  // namespace
}  // namespace crackbem
