#include "gmres/gmres.hpp"

#include <climits>
#include <cmath>

#include "common/run_log.hpp"
#include "gmres/gmres_iterate.hpp"
#include "gmres/gmres_messages.hpp"
#include "gmres/gmres_state.hpp"
#include "gmres/gmres_workspace.hpp"

namespace crackbem {

namespace {

// Largest m' >= 1 whose workspace need fits in lwork, 0 when none does.
// The need is a quadratic in m' that grows with m', so start from the
// positive root and settle the integer exactly.
int largest_fitting_m(int nl, int lwork, int orthogonalisation, int restart_residual)
{
    auto fits = [&](long long mm) {
        return gmres_lwork_need(mm, nl, orthogonalisation, restart_residual) <= lwork;
    };
    // need(m') = m'^2 + p m' + q
    const long long q = gmres_lwork_need(0, nl, orthogonalisation, restart_residual);
    const long long p = gmres_lwork_need(1, nl, orthogonalisation, restart_residual) - q - 1;
    const double disc = static_cast<double>(p) * p - 4.0 * (static_cast<double>(q) - lwork);
    long long mm = disc > 0 ? static_cast<long long>((std::sqrt(disc) - p) / 2.0) : 0;
    if (mm < 0) mm = 0;
    while (mm > 0 && !fits(mm)) --mm;
    while (fits(mm + 1)) ++mm;
    return static_cast<int>(mm);
}

// The first call of a solve: checks and corrections. Returns false (with the
// error written, info(1) set and the request kind 0) when the solve cannot
// start.
bool first_call_checks(int n, int nl, int& m, int LWORK, View1<int> request, View1<int> int_settings,
                       View1<const double> real_settings, View1<int> info)
{
    const int error_unit = int_settings(1) < 0 ? 6 : int_settings(1);
    const int warning_unit = int_settings(2);

    auto fail = [&](GmresError error, int status) {
        write_gmres_lines(error_unit, gmres_error_lines(error));
        info(1) = status;
        request(1) = kGmresFinished;
        return false;
    };
    auto warn = [&](GmresWarning warning, long long value = 0, long long value2 = 0) {
        if (warning_unit != 0) write_gmres_lines(warning_unit, gmres_warning_lines(warning, value, value2));
    };

    if (n < 1 || nl < 1) return fail(GmresError::n_below_one, -1);
    if (m < 1) return fail(GmresError::m_below_one, -2);
    const int side = int_settings(4);
    if (side < 0 || side > 3) return fail(GmresError::undefined_preconditioner, -5);

    if (int_settings(5) < 0 || int_settings(5) > 3) {
        int_settings(5) = 0;
        warn(GmresWarning::orthogonalisation);
    }
    // The need is taken with restart_residual as passed: a value other than
    // 1 counts as the recurrence residual.
    const int residual_as_passed = int_settings(8);
    long long lwork_min = gmres_lwork_need(m, nl, int_settings(5), residual_as_passed);
    warn(GmresWarning::workspace_note, m, lwork_min);

    if (int_settings(6) != 0 && int_settings(6) != 1) {
        int_settings(6) = 0;
        warn(GmresWarning::initial_guess);
    }
    if (int_settings(7) <= 0) {
        int_settings(7) = n;
        warn(GmresWarning::iteration_limit);
    }
    if (int_settings(8) != 0 && int_settings(8) != 1) {
        int_settings(8) = 1;
        warn(GmresWarning::residual_strategy);
    }
    if (m > n) {
        m = n;
        warn(GmresWarning::m_bigger_than_n, m);
        lwork_min = gmres_lwork_need(m, nl, int_settings(5), residual_as_passed);
    }
    if (LWORK < lwork_min) {
        if (nl != n) return fail(GmresError::not_enough_space, -3);
        const int fitting = largest_fitting_m(nl, LWORK, int_settings(5), int_settings(8));
        if (fitting < 1) return fail(GmresError::no_restart_length_fits, -3);
        m = fitting;
        warn(GmresWarning::workspace_too_small, m);
    }

    gmres_saved_state().first_call_flag = 1;
    // A need beyond 32 bits (m lowered to fit) shows as the largest value.
    info(3) = lwork_min > INT_MAX ? INT_MAX : static_cast<int>(lwork_min);

    const int history_unit = int_settings(3);
    if (history_unit != 0) {
        const GmresHeaderData h{error_unit,       warning_unit,     n,
                                nl,               m,                side,
                                int_settings(5),  int_settings(6),  int_settings(8),
                                int_settings(7),  real_settings(1), real_settings(2),
                                real_settings(3), real_settings(4), real_settings(5),
                                lwork_min};
        Lines header = gmres_header_lines(h);
        write_gmres_lines(history_unit, header);
        write_lines(run_files().console, Lines{header.back()});  // the last line again, on the console
    }
    return true;
}

}  // namespace

void GMRES_ENTRY(int n, int n_local, int& m, int LWORK, View1<double> work, View1<int> request,
                 View1<int> int_settings, View1<const double> real_settings, View1<int> info,
                 View1<double> error_estimates)
{
    GmresSavedState& state = gmres_saved_state();
    if (state.first_call_flag == 0 &&
        !first_call_checks(n, n_local, m, LWORK, request, int_settings, real_settings, info))
        return;

    // The regions follow the current m and the orthogonalisation and
    // residual strategy in the settings.
    const GmresWorkspace wk(work, n_local, m, int_settings(5), int_settings(8));
    GMRES_ITERATE(wk, request, int_settings, real_settings, info, error_estimates);
    if (request(1) == kGmresFinished) state.first_call_flag = 0;
}

}  // namespace crackbem
