#include "common/parallel_runtime.hpp"

#include <dirent.h>
#include <omp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/proc_self.hpp"

namespace crackbem {

namespace {

// Marks the environment of the image started again by the set-up, so that
// it knows the waiting settings it finds are the program's own:
// "<process id> <name>". An exec keeps the process id, and no other process
// has it, so a mark that a user set is not taken for the program's; the name
// is the one the process was started with.
constexpr const char* kSetUpMark = "CRACKBEM_THREADS_SET_UP";

// The name in the mark when the mark is this process's own; none otherwise.
std::optional<std::string> own_set_up_mark()
{
    const char* mark = std::getenv(kSetUpMark);
    if (mark == nullptr) return std::nullopt;
    const std::string_view text(mark);
    const char* const last = text.data() + text.size();
    long pid = 0;
    const auto [end, ec] = std::from_chars(text.data(), last, pid);
    if (ec != std::errc() || pid != static_cast<long>(::getpid())) return std::nullopt;
    if (end == last) return std::string();
    if (*end != ' ') return std::nullopt;
    return std::string(end + 1, last);
}

bool user_set_threads()
{
    for (std::string_view name : kUserThreadSettings)
        if (std::getenv(std::string(name).c_str()) != nullptr) return true;
    return false;
}

// The program's image again, with the same arguments and the environment
// as it stands. Returns only when that fails.
void exec_self()
{
    std::string cmdline = read_proc_file("/proc/self/cmdline");
    if (cmdline.empty()) return;
    std::vector<char*> argv;
    for (size_t at = 0; at < cmdline.size();) {
        argv.push_back(cmdline.data() + at);
        const size_t end = cmdline.find('\0', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    argv.push_back(nullptr);
    std::fflush(nullptr);
    ::execv("/proc/self/exe", argv.data());
}

}  // namespace

int own_runnable_threads()
{
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return 0;
    int runnable = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        const std::string stat = read_proc_file(("/proc/self/task/" + std::string(entry->d_name) + "/stat").c_str());
        const size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'R') ++runnable;
    }
    ::closedir(dir);
    return runnable;
}

namespace {

// Cores free of other work, read again when the last reading is older than
// kFreeCoresAge: the process's own threads are not other work, and spinning
// idle threads of ours are runnable.
int free_cores_now()
{
    using clock = std::chrono::steady_clock;
    // The last reading, kept for the process.
    struct FreeCoresReading {
        clock::time_point read_at;
        int free = 0;
    };
    static FreeCoresReading last;
    const clock::time_point now = clock::now();
    if (last.free == 0 || now - last.read_at > kFreeCoresAge) {
        const int procs = omp_get_num_procs();
        last.free = free_cores(read_proc_file("/proc/loadavg"), procs, own_runnable_threads());
        last.read_at = now;
    }
    return last.free;
}

}  // namespace

ForkPolicy& fork_policy()
{
    static ForkPolicy policy;
    return policy;
}

int free_cores(std::string_view line, int procs, int own)
{
    if (procs < 1) return 1;
    // Fourth field: runnable tasks / all tasks.
    size_t at = 0;
    for (int field = 0; field < 3; ++field) {
        at = line.find(' ', at);
        if (at == std::string_view::npos) return procs;
        at = line.find_first_not_of(' ', at);
        if (at == std::string_view::npos) return procs;
    }
    int runnable = 0;
    const auto [end, ec] = std::from_chars(line.data() + at, line.data() + line.size(), runnable);
    if (ec != std::errc() || end == line.data() + line.size() || *end != '/' || runnable < 1) return procs;
    const long long free = static_cast<long long>(procs) - (runnable - std::max(own, 1));
    return free < 1 ? 1 : static_cast<int>(free > procs ? procs : free);
}

int fork_team(double work)
{
    const ForkPolicy& policy = fork_policy();
    if (!(work >= policy.min_work) || omp_in_parallel()) return 1;
    int team = omp_get_max_threads();
    if (team > 1 && policy.fit_free_cores) {
        // A thread beyond the free cores shares a core with other work and
        // may wait for it; it is taken only when its part of the work
        // covers such a wait, and then it gains the run a share of that core.
        const double busy_threads = work / kBusyThreadWork;
        if (busy_threads < team) {
            team = std::min(team, std::max(free_cores_now(), static_cast<int>(busy_threads)));
        }
    }
    return team < 1 ? 1 : team;
}

BlasTeam::BlasTeam(double work) : saved_(omp_get_max_threads()), team_(fork_team(work))
{
    if (team_ != saved_) omp_set_num_threads(team_);
}

BlasTeam::~BlasTeam()
{
    if (team_ != saved_) omp_set_num_threads(saved_);
}

SerialBlas::SerialBlas() : saved_(omp_get_max_threads())
{
    if (saved_ != 1) omp_set_num_threads(1);
}

SerialBlas::~SerialBlas()
{
    if (saved_ != 1) omp_set_num_threads(saved_);
}

void restart_with_thread_set_up()
{
    if (const std::optional<std::string> name = own_set_up_mark()) {
        // Started again: an exec of /proc/self/exe names the process "exe";
        // it takes back the name it was started with.
        if (!name->empty()) ::prctl(PR_SET_NAME, name->c_str(), 0, 0, 0);
        return;
    }
    unsetenv(kSetUpMark);  // not this process's own mark
    if (user_set_threads() || !exe_holds_own_code()) return;
    setenv("GOMP_SPINCOUNT", kSpinCount, 1);
    setenv(kSetUpMark, (std::to_string(::getpid()) + ' ' + own_process_name()).c_str(), 1);
    exec_self();
    // Not started again: the runtime keeps the settings it read.
    unsetenv("GOMP_SPINCOUNT");
    unsetenv(kSetUpMark);
}

void set_up_parallel_runtime()
{
    if (own_set_up_mark()) {
        // Started again by restart_with_thread_set_up: the waiting
        // settings are ours, and the idle threads spin.
        fork_policy().fit_free_cores = true;
        fork_policy().min_work = kMinHotForkWork;
    }
    unsetenv(kSetUpMark);
    omp_get_max_threads();
}

}  // namespace crackbem
