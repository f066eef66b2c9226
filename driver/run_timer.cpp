/*
 * Reads two independent clocks in seconds; the steady clock's epoch is arbitrary, so a wall-clock
 * reading means something only as a difference of two.
 */
#include "driver/run_timer.hpp"

#include <chrono>
#include <ctime>

namespace crackbem {

double process_cpu_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double wall_clock_seconds()
{
    const auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(t).count();
}

}  // namespace crackbem
