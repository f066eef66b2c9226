// Clock and median of the benchmark programs.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace crackbem::bench {

// Seconds on the steady clock, from an arbitrary origin.
inline double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The middle of the values (the upper one of the two middle values of an
// even count); v must not be empty.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace crackbem::bench
