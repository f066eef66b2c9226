/*
 * Builds the solver's texts as lists of finished lines and, as a separate step, sends such lists
 * to one of the run's streams. The builder functions only return text; the two write functions are
 * the sole users of run_files(), so a text can be made without an open run. Errors and warnings
 * pass through message(), which frames them with empty lines, while the header, history and
 * summary set their own spacing. Nothing is kept between calls.
 */
#include "gmres/gmres_messages.hpp"

#include <initializer_list>

#include "common/run_log.hpp"

namespace crackbem {

namespace {

// A message: an empty line, its records, an empty line.
Lines message(std::initializer_list<Lines> records)
{
    // Each record is itself a list of lines, so whole lists are appended. Three records of one
    // line each give five lines with the frame.
    Lines out = FreeRecord().lines();
    for (const Lines& r : records) out.insert(out.end(), r.begin(), r.end());
    const Lines empty = FreeRecord().lines();
    out.insert(out.end(), empty.begin(), empty.end());
    return out;
}

// Text and number go into one record. The wide integer type lets a workspace length through
// without narrowing.
Lines record_with_number(std::string_view text, long long value)
{
    return FreeRecord().text(text).integer(value).lines();
}

// Every real number in the header, history and summary takes this one format, so changing it
// shifts all of them together.
std::string exponent8(double value) { return fixed_exponent(value, 8, 2); }

// Both constants end in a blank. Some messages below spell their first line out instead, without
// that blank or with two blanks inside, so replacing those literals by a constant would change the
// output.
constexpr const char* kWarning = " WARNING GMRES : ";
constexpr const char* kError = " ERROR GMRES : ";

}  // namespace

void write_gmres_lines(int unit, const Lines& lines)
{
    // Stream numbers of the settings: 0 is standard error, 6 is output.dat
    // (written only once the run has opened it), every other number goes to
    // the console (standard output).
    RunFiles& f = run_files();
    // Nothing is suppressed here: unit 0 writes to standard error, although gmres_header_lines
    // reports a warning unit of 0 as warnings not displayed. A negative unit such as -1 falls
    // through to the console.
    TextOut& out = unit == 0 ? f.error : unit == 6 ? f.log : f.console;
    write_lines(out, lines);
}

void write_gmres_history_line(int unit, const std::string& line)
{
    // For a unit other than 0 or 6 this call already reaches the console, so the line then appears
    // there twice.
    write_gmres_lines(unit, Lines{line});
    write_lines(run_files().console, Lines{line});
}

Lines gmres_error_lines(GmresError error)
{
    switch (error) {
    case GmresError::n_below_one: return message({free_text(kError), free_text("     N < 1 ")});
    case GmresError::m_below_one: return message({free_text(" ERROR GMRES :"), free_text("     M < 1 ")});
    case GmresError::undefined_preconditioner:
        return message({free_text(kError), free_text("     Undefined preconditioner ")});
    case GmresError::not_enough_space:
        return message({free_text(kError), free_text("     Not enough space for the problem")});
    // Shares its first two lines with the case above; only the last line tells the two apart.
    case GmresError::no_restart_length_fits:
        return message({free_text(kError), free_text("     Not enough space for the problem"),
                        free_text("     the space does not permit any m")});
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    // Without a default label, compilers can warn when a new enumerator has no text.
    return {};
}

Lines gmres_warning_lines(GmresWarning warning, long long value, long long value2)
{
    switch (warning) {
    case GmresWarning::orthogonalisation:
        return message({free_text(" WARNING  GMRES : "), free_text("       Undefined orthogonalisation "),
                        free_text("       Default MGS ")});
    // The only case that shows both integers: value = 10 and value2 = 1652 put 10 in the middle of
    // the second line and 1652 at the end of the third.
    case GmresWarning::workspace_note:
        return message({free_text(kWarning),
                        FreeRecord().text("       For M = ").integer(value).text(" optimal value ").lines(),
                        record_with_number("       for LWORK =  ", value2)});
    case GmresWarning::initial_guess:
        return message({free_text(kWarning), free_text("       Undefined intial guess "),
                        free_text("       Default x0 = 0 ")});
    case GmresWarning::iteration_limit:
        return message({free_text(" WARNING GMRES :"), free_text("       Negative max number of iterations"),
                        free_text("       Default N ")});
    case GmresWarning::residual_strategy:
        return message({free_text(" WARNING GMRES :"), free_text("       Undefined strategy for the residual"),
                        free_text("       at restart"), free_text("       Default 1 ")});
    case GmresWarning::m_bigger_than_n:
        return message({free_text(kWarning), free_text("       Parameter M bigger than N"),
                        record_with_number("       New value for M ", value)});
    case GmresWarning::workspace_too_small:
        return message({free_text(kWarning), free_text("       Workspace too small for M"),
                        record_with_number("       New value for M ", value)});
    case GmresWarning::null_rhs:
        return message({free_text(kWarning), free_text("       Null right hand side"),
                        free_text("       solution set to zero")});
    case GmresWarning::zero_residual:
        return message({free_text(kWarning), free_text("       Intial residual is zero"),
                        free_text("       initial guess is solution")});
    }
    return {};
}

Lines gmres_no_convergence_lines(int iterations, bool history_copy)
{
    // The two forms differ only in the blank that ends kWarning.
    return message({free_text(history_copy ? " WARNING GMRES :" : kWarning),
                    free_text("       No convergence after "),
                    FreeRecord().integer(iterations).text(" iterations ").lines()});
}

Lines gmres_header_lines(const GmresHeaderData& h)
{
    // Indexed directly by precond_side with no range check, so the setting must already be 0 to 3;
    // 2 selects right preconditioning.
    static const char* const sides[4] = {"No preconditioning", "Left preconditioning",
                                          "Right preconditioning", "Left and right preconditioning"};
    // Indexed the same way by orthogonalisation. Values 2 and 3 are the classical variants, the
    // same split that GmresWorkspace uses to size its dot products.
    static const char* const variants[4] = {"Modified Gram-Schmidt", "Iterative modified Gram-Schmidt",
                                            "Classical Gram-Schmidt", "Iterative classical Gram-Schmidt"};
    // One empty line, taken once and used twice below; front() relies on an empty record giving at
    // least one line.
    const std::string empty = FreeRecord().lines().front();
    Lines l;
    l.push_back(std::string(10, ' ') + fixed_text("CONVERGENCE HISTORY FOR GMRES", 39));
    l.push_back(empty);
    l.push_back("Errors are displayed in unit: " + fixed_integer(h.error_unit, 2));
    l.push_back(h.warning_unit != 0 ? "Warnings are displayed in unit: " + fixed_integer(h.warning_unit, 2)
                                    : std::string("Warnings are not displayed:"));
    l.push_back("Matrix size: " + fixed_integer(h.n, 7));
    l.push_back("Local matrix size: " + fixed_integer(h.nl, 7));
    l.push_back("Restart: " + fixed_integer(h.m, 7));
    l.push_back(sides[h.precond_side]);
    l.push_back(variants[h.orthogonalisation]);
    // Only the value 1 counts as a supplied guess; any other value is described as the default.
    // The next line treats restart_residual likewise.
    l.push_back(h.initial_guess == 1 ? "User supplied initial guess" : "Default initial guess x_0 = 0");
    l.push_back(h.restart_residual == 1 ? "True residual computed at restart" : "Recurrence residual at restart");
    l.push_back("Maximum number of iterations: " + fixed_integer(h.max_iterations, 5));
    l.push_back("Tolerance for convergence: " + exponent8(h.tolerance));
    l.push_back("Backward error on the unpreconditioned system Ax = b:");
    // The norm of b is named only when both factors are exactly zero. With s_ux = 0 and s_u0 = 2
    // the full formula is printed, including its zero factor. The preconditioned pair below
    // follows the same rule.
    if (h.s_ux == 0.0 && h.s_u0 == 0.0)
        l.push_back("    the residual is normalised by ||b||");
    else
        l.push_back("    the residual is normalised by         " + exponent8(h.s_ux) + " * ||x|| + " +
                    exponent8(h.s_u0));
    l.push_back(std::string("Backward error on the preconditioned system") + " (P1)A(P2)y = (P1)b:");
    if (h.s_px == 0.0 && h.s_p0 == 0.0)
        l.push_back(std::string("    the preconditioned residual is normalised ") + "by ||(P1)b||");
    else
        l.push_back("    the preconditioned residual is normalised by " + exponent8(h.s_px) +
                    " * ||(P2)y|| + " + exponent8(h.s_p0));
    l.push_back("Optimal size for the local workspace:" + fixed_integer(h.lwork_min, 7));
    l.push_back(empty);
    l.push_back("Convergence history: b.e. on the preconditioned system");
    // These titles stand above the fields of the two history line functions below, so their
    // spacing must change together.
    l.push_back(" Iteration   Arnoldi b.e.    True b.e.");
    return l;
}

// The dashes fill the last column, because this line carries no true backward error.
std::string gmres_estimate_line(int iteration, double arnoldi_be)
{
    return fixed_integer(iteration, 5) + std::string(11, ' ') + exponent8(arnoldi_be) + std::string(7, ' ') + "--";
}

// Keeps the spacing of gmres_estimate_line, so both kinds of line can alternate in one table.
std::string gmres_true_residual_line(int iteration, double arnoldi_be, double true_be)
{
    return fixed_integer(iteration, 5) + std::string(11, ' ') + exponent8(arnoldi_be) + std::string(7, ' ') +
           exponent8(true_be);
}

// Gives the same text as gmres_true_residual_line(0, 0.0, 0.0).
std::string gmres_zero_line()
{
    // Written in two pieces that make one line.
    const std::string opened = fixed_integer(0, 5) + std::string(11, ' ') + exponent8(0.0);
    return opened + std::string(7, ' ') + exponent8(0.0);
}

Lines gmres_converged_lines()
{
    // Starts from an empty record rather than message(), so no empty line follows the text.
    Lines l = FreeRecord().lines();
    l.push_back("Convergence achieved");
    return l;
}

Lines gmres_summary_lines(double be_preconditioned, double be_unpreconditioned, int status, int iterations)
{
    // The extra blanks in the first label make both backward errors start in the same column.
    return Lines{"B.E. on the preconditioned system:   " + exponent8(be_preconditioned),
                 "B.E. on the unpreconditioned system: " + exponent8(be_unpreconditioned),
                 "info(1) = " + fixed_integer(status, 2),
                 "Number of iterations (info(2)): " + fixed_integer(iterations, 5)};
}

}  // namespace crackbem
