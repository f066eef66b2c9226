// Every line the GMRES solver writes: errors, warnings, the header, the
// convergence history and the closing lines, on the output streams that the
// settings name.
#pragma once

#include <string>

#include "common/text_record.hpp"

namespace crackbem {

// Writes lines to the output with the given stream number: 0 is the
// standard error stream, 6 is output.dat, and any other number is the
// console (standard output).
void write_gmres_lines(int unit, const Lines& lines);

// A history line: to the history stream, then the same line to the console.
void write_gmres_history_line(int unit, const std::string& line);

enum class GmresError {
    n_below_one,              // status -1
    m_below_one,              // status -2
    undefined_preconditioner, // status -5
    not_enough_space,         // status -3, nl != n
    no_restart_length_fits,   // status -3, not even m = 1 fits
};
Lines gmres_error_lines(GmresError error);

// Warnings of the first call, of a zero right-hand side and of a zero
// initial residual; `value` and `value2` are the integers a warning shows
// (the workspace note: m and lwork_min; the two M warnings: the new m).
enum class GmresWarning {
    orthogonalisation,
    workspace_note,
    initial_guess,
    iteration_limit,
    residual_strategy,
    m_bigger_than_n,
    workspace_too_small,
    null_rhs,
    zero_residual,
};
Lines gmres_warning_lines(GmresWarning warning, long long value = 0, long long value2 = 0);

// The no-convergence warning after `iterations` steps; the copy for the
// history stream has a warning line without the trailing blank.
Lines gmres_no_convergence_lines(int iterations, bool history_copy);

// What the header describes, with every setting after the first call's
// corrections.
struct GmresHeaderData {
    int error_unit;  // after a negative value was replaced by 6
    int warning_unit;
    int n, nl, m;
    int precond_side, orthogonalisation, initial_guess, restart_residual, max_iterations;
    double tolerance, s_ux, s_u0, s_px, s_p0;
    long long lwork_min;
};
Lines gmres_header_lines(const GmresHeaderData& h);

std::string gmres_estimate_line(int iteration, double arnoldi_be);
std::string gmres_true_residual_line(int iteration, double arnoldi_be, double true_be);
std::string gmres_zero_line();

// "Convergence achieved" with its empty line before it.
Lines gmres_converged_lines();
// The summary: both backward errors, info(1), info(2).
Lines gmres_summary_lines(double be_preconditioned, double be_unpreconditioned, int status,
                          int iterations);

}  // namespace crackbem
