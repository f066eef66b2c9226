#include "driver/fmm_defaults.hpp"

#include <climits>
#include <string>

#include "common/run_end.hpp"

namespace crackbem {

namespace {

int fit_int(long long v, const char* what)
{
    if (v > INT_MAX || v < INT_MIN) {
        fail_run(std::string("input.fmm: the default ") + what + " (" + std::to_string(v) +
                 ") does not fit a 32-bit integer; set " + what + " in the second record");
    }
    return static_cast<int>(v);
}

}  // namespace

void check_fmm_default_divisor(const FmmSettings& s)
{
    if (s.max_leaf_elems <= 0 && (s.ncellmx <= 0 || s.nleafmx <= 0)) {
        fail_run("input.fmm: max_leaf_elems = " + std::to_string(s.max_leaf_elems) +
                 " must be at least 1 when ncellmx or nleafmx asks for its default (a value <= 0)");
    }
}

void SET_FMM_DEFAULTS(int N, FmmSettings& s)
{
    const long long m = s.max_leaf_elems;
    if (s.ncellmx <= 0 || s.nleafmx <= 0) check_fmm_default_divisor(s);
    if (s.ncellmx <= 0) {
        const long long q = (4LL * N + 2) / 3;
        const long long c = (m + q - 1) / m;
        s.ncellmx = fit_int(c > 100 ? c : 100, "ncellmx");
    }
    if (s.nleafmx <= 0) {
        const long long c = (N + m - 1) / m;
        s.nleafmx = fit_int(c > 100 ? c : 100, "nleafmx");
    }
    if (s.nwksz <= 0) s.nwksz = fit_int(static_cast<long long>(s.nleafmx) * m * m, "nwksz");
    s.leaf_list_size = fit_int(3LL * s.nleafmx + 2LL * N + 1, "leaf_list_size");
}

}  // namespace crackbem
