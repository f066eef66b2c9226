// Process CPU time and elapsed wall-clock time, in seconds.
#pragma once

namespace crackbem {

double process_cpu_seconds();
double wall_clock_seconds();

}  // namespace crackbem
