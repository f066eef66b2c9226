// Start-up check of the settings the fast multipole solver cannot use.
#include "fmm/check_fmm_settings.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "common/run_end.hpp"
#include "common/text_record.hpp"

namespace crackbem {

namespace {

[[noreturn]] void refuse(const char* setting, long long value, const std::string& why)
{
    fail_run(std::string("input.fmm: ") + setting + " = " + std::to_string(value) + " " + why);
}

}  // namespace

int largest_expansion_orders(int max_level)
{
    // g(1) = 1 / z0, g(n + 1) = g(n) n / z0 with z0 = 2 2^-max_level, the
    // closest conversion of the deepest level in units of the root side.
    const double z0 = std::ldexp(2.0, -max_level);
    const double bound = std::numeric_limits<double>::max() / kCoefficientMargin;
    double g = 1.0 / z0;
    if (!(g <= bound)) return 0;
    int n = 1;
    while (g / z0 <= bound / n) {  // g(n + 1) = g n / z0 without overflowing on the way
        g = g * n / z0;
        ++n;
    }
    return n;
}

void CHECK_FMM_SETTINGS(int max_level, int num_terms, int num_local_terms, int restart, double tol)
{
    if (max_level < 2)
        refuse("max_level", max_level, "is too small for the fast multipole solver: no leaf would exist (need at least 2)");
    if (max_level > 15)
        refuse("max_level", max_level, "is too large for the fast multipole solver: cell positions would overflow (at most 15)");
    if (num_terms < 0)
        refuse("num_terms", num_terms, "is negative; the multipole expansions need at least term 0");
    if (num_local_terms < 1)
        refuse("num_local_terms", num_local_terms, "is too small; the local expansions need at least 1 term");
    const long long orders = static_cast<long long>(num_terms) + num_local_terms;
    const int largest = largest_expansion_orders(max_level);
    if (orders > largest)
        refuse("num_terms + num_local_terms", orders,
               "is too large for max_level = " + std::to_string(max_level) +
                   ": the expansion coefficients would overflow (at most " + std::to_string(largest) + ")");
    if (restart < 1) refuse("restart", restart, "is too small; the GMRES restart length must be at least 1");
    // The backward error of the start vector is at most 1: a tolerance of 1
    // or more ends the iteration before the first step.
    if (!(tol < 1.0)) {
        fail_run("input.fmm: tol = " + shortest_real(tol) +
                 " must be below 1; the GMRES solve would stop at its start vector (a tol <= 0 iterates to the "
                 "iteration limit)");
    }
}

}  // namespace crackbem
