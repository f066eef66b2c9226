// Start-up check of the settings the fast multipole solver cannot use.
#include "fmm/check_fmm_settings.hpp"

#include <string>

#include "common/run_end.hpp"

namespace crackbem {

namespace {

[[noreturn]] void refuse(const char* setting, int value, const char* why)
{
    fail_run(std::string("input.fmm: ") + setting + " = " + std::to_string(value) + " " + why);
}

}  // namespace

void CHECK_FMM_SETTINGS(int max_level, int num_terms, int num_local_terms, int restart)
{
    if (max_level < 2)
        refuse("max_level", max_level, "is too small for the fast multipole solver: no leaf would exist (need at least 2)");
    if (max_level > 15)
        refuse("max_level", max_level, "is too large for the fast multipole solver: cell positions would overflow (at most 15)");
    if (num_terms < 0)
        refuse("num_terms", num_terms, "is negative; the multipole expansions need at least term 0");
    if (num_local_terms < 1)
        refuse("num_local_terms", num_local_terms, "is too small; the local expansions need at least 1 term");
    if (restart < 1) refuse("restart", restart, "is too small; the GMRES restart length must be at least 1");
}

}  // namespace crackbem
