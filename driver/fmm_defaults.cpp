/*
 * Fills in the fast multipole capacities for the current element count, and ends the run with the
 * exact figure when the solver needs one beyond 32 bits. Each size is held in 128 bits, then
 * refused or clamped on its way into the settings. The order matters: marks first, then the
 * divisor check, then the divisions, and last nwksz and the leaf list, which both build on
 * nleafmx.
 */
#include "driver/fmm_defaults.hpp"

#include <climits>
#include <string>

#include "common/run_end.hpp"

namespace crackbem {

namespace {

// A size formed without overflow: the largest one, nleafmx times
// max_leaf_elems squared, stays below 2^93.
using Wide = __int128;

struct Size {
    Wide value = 0;

    bool fits_int() const { return value >= INT_MIN && value <= INT_MAX; }
    std::string text() const
    {
        std::string digits;
        Wide v = value < 0 ? -value : value;
        // The do-while yields the digit 0 for a zero value, which a plain while would leave empty.
        do {
            digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
            v /= 10;
        } while (v != 0);
        return value < 0 ? "-" + digits : digits;
    }
    // The value kept when the solver never uses it.
    int saturated() const { return fits_int() ? static_cast<int>(value) : INT_MAX; }
};

// A capacity default of input.fmm that the fast multipole solver cannot
// hold in 32 bits.
[[noreturn]] void refuse_default(const char* what, const std::string& formula, const Size& v, const char* remedy)
{
    fail_run(std::string("input.fmm: the default ") + what + " = " + formula + " = " + v.text() +
             " does not fit a 32-bit integer; " + remedy);
}

// The leaf list (3 nleafmx + 2 N + 1 entries) beyond 32 bits: a model-size
// problem when N alone passes the limit, else too large an nleafmx.
[[noreturn]] void refuse_leaf_list(int N, int nleafmx, const Size& v)
{
    const long long n_part = 2LL * N + 1;
    const std::string need = "its leaf list needs 3*nleafmx + 2*N + 1 = " + v.text() + " entries, more than " +
                             std::to_string(INT_MAX);
    // Even nleafmx = 1 takes 3 entries, so past this point no nleafmx can help; the largest N that
    // passes is (2147483647 - 4)/2 = 1073741821.
    if (n_part + 3 > INT_MAX) {
        fail_run("input.dat: the model of N = " + std::to_string(N) +
                 " elements is too large for the fast multipole solver: " + need + " (at most " +
                 std::to_string((INT_MAX - 4LL) / 2) + " elements)");
    }
    fail_run("input.fmm: nleafmx = " + std::to_string(nleafmx) +
             " is too large for the fast multipole solver with N = " + std::to_string(N) + " elements: " + need +
             "; set nleafmx (second record, value 3) to at most " + std::to_string((INT_MAX - n_part) / 3));
}

}  // namespace

void check_fmm_default_divisor(const FmmSettings& s)
{
    // The marks are tested too, because a capacity filled in by an earlier step is positive but
    // still gets divided out again.
    if (s.max_leaf_elems <= 0 && (s.ncellmx <= 0 || s.nleafmx <= 0 || s.ncellmx_sized || s.nleafmx_sized)) {
        fail_run("input.fmm: max_leaf_elems = " + std::to_string(s.max_leaf_elems) +
                 " must be at least 1 when ncellmx or nleafmx asks for its default (a value <= 0)");
    }
}

void SET_FMM_DEFAULTS(int N, FmmSettings& s, bool fast_multipole)
{
    const long long m = s.max_leaf_elems;
    // The default overwrites the value <= 0, so only the mark tells later steps to size it again
    // for their N.
    if (s.ncellmx <= 0) s.ncellmx_sized = true;
    if (s.nleafmx <= 0) s.nleafmx_sized = true;
    if (s.nwksz <= 0) s.nwksz_sized = true;
    check_fmm_default_divisor(s);
    if (s.ncellmx_sized) {
        const long long q = (4LL * N + 2) / 3;
        // Rounds q/m up, with a floor of 100: N = 3000 and m = 20 give q = 4000 and c = 4019/20 =
        // 200, while N = 1000 gives 67 and so 100.
        const long long c = (m + q - 1) / m;
        const Size v{c > 100 ? c : 100};
        if (fast_multipole && !v.fits_int())
            refuse_default("ncellmx", "max(100, ((4*N + 2)/3 + max_leaf_elems - 1)/max_leaf_elems)", v,
                           "set ncellmx in the second record");
        s.ncellmx = v.saturated();
    }
    if (s.nleafmx_sized) {
        const long long c = (N + m - 1) / m;
        const Size v{c > 100 ? c : 100};
        if (fast_multipole && !v.fits_int())
            refuse_default("nleafmx", "max(100, (N + max_leaf_elems - 1)/max_leaf_elems)", v,
                           "set nleafmx in the second record");
        s.nleafmx = v.saturated();
    }
    if (s.nwksz_sized) {
        // The cast comes first so that the whole product is formed in 128 bits; m * m * nleafmx
        // can pass 64.
        const Size v{static_cast<Wide>(s.nleafmx) * m * m};
        if (fast_multipole && !v.fits_int())
            refuse_default("nwksz", "nleafmx*max_leaf_elems^2", v,
                           "set nwksz in the second record or lower max_leaf_elems");
        s.nwksz = v.saturated();
    }
    const Size leaf_list{leaf_list_entries(s.nleafmx, N)};
    if (fast_multipole && !leaf_list.fits_int()) refuse_leaf_list(N, s.nleafmx, leaf_list);
    s.leaf_list_size = leaf_list.saturated();
}

}  // namespace crackbem
