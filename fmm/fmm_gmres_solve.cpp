// The GMRES request loop of the fast multipole solve.
#include "fmm/fmm_gmres_solve.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "common/run_end.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"
#include "fmm/form_rhs_fmm.hpp"
#include "gmres/row_block_products.hpp"
#include "fmm/precond_apply.hpp"
#include "gmres/gmres.hpp"

namespace crackbem {

namespace {

// The static local lasts for the whole process and starts from the member defaults, so a reader
// before the first solve sees zeros. Each later solve overwrites the same object, and a reference
// kept from last_fmm_gmres_report then shows the newer figures.
FmmGmresReport& report_record()
{
    static FmmGmresReport report;
    return report;
}

}  // namespace

const FmmGmresReport& last_fmm_gmres_report() { return report_record(); }

// With n = 2N unknowns, N = 100 and m = 50 give 2500 + 50 * 206 + 1000 + 1 = 13801 reals. The sum
// is formed in 64 bits because the product of m and n can pass the int range; the caller tests it
// before narrowing.
long long fmm_gmres_lwork(int N, int m)
{
    const long long n = 2LL * N;
    const long long mm = m;
    return mm * mm + mm * (n + 6) + 5 * n + 1;
}

void FMM_GMRES_SOLVE(double mu, double nu, int N, View2<const double> xy_col, View2<const double> xy_node,
                     View2<const int> nconn, View2<const double> dnorm, View3<const double> bc,
                     View1<const double> x_sol, View1<double> sol_tree, ExpansionView moment1,
                     ExpansionView moment2, ExpansionView local1, ExpansionView local2, double xmax, double xmin,
                     double ymax, double ymin, View1<const int> elem_perm, View1<const int> cell_pos,
                     View1<const int> level_start, View1<const int> cell_first, View1<const int> cell_count,
                     View1<const int> cell_parent, int num_terms, int num_local_terms, int ncellmx,
                     int num_levels, int max_leaf_elems, View1<double> precond_work, View1<int> leaf_list,
                     double alpha, View1<const double> beta_ele, int restart, double tol, double ref_length,
                     const InteractionLists& lists)
{
    Array1<int> int_settings("gmres int_settings", 8);
    Array1<double> real_settings("gmres real_settings", 5);
    // The defaults go in first: the eight integers are all replaced below, but of the reals only
    // the tolerance is, so the other four keep what this call gives them.
    GMRES_DEFAULTS(int_settings, real_settings);
    // Errors to standard error, no warnings, no history, right
    // preconditioning, iterative classical Gram-Schmidt, start vector
    // supplied, at most 10000 iterations, true residual at each restart.
    const int settings[8] = {0, 0, 0, 2, 3, 1, 10000, 1};
    for (int i = 1; i <= 8; ++i) int_settings(i) = settings[i - 1];
    real_settings(1) = tol;

    const int n = 2 * N;
    int m = restart;
    const long long lwork_min = fmm_gmres_lwork(N, m);
    if (lwork_min > INT_MAX)
        fail_run("the GMRES workspace of " + std::to_string(lwork_min) +
                 " reals does not fit a 32-bit length; lower restart in input.fmm");
    // The iterator is told lwork_min even where the array is longer. The maximum below matters for
    // a restart such as -5, where the formula gives 25 - 5(n + 6) + 5n + 1 = -4.
    const int LWORK = static_cast<int>(lwork_min);
    // Never fewer reals than the two vectors copied in below.
    Array1<double> work("gmres work", std::max<long long>(lwork_min, 2LL * n));

    // The right-hand side serves twice: entries 1..n are the start vector, n+1..2n the right-hand
    // side itself. The first residual is therefore b - A b, not b.
    for (int j = 1; j <= n; ++j) {
        work(j) = x_sol(j);
        work(n + j) = x_sol(j);
    }

    Array1<int> request("gmres request", 5);
    Array1<int> info("gmres info", 3);
    Array1<double> error_estimates("gmres error_estimates", 2);

    FmmGmresReport report;
    // Reverse communication: GMRES_ENTRY returns whenever it needs an operation, with the kind in
    // request(1) and positions in work of the operands and the result in the other entries. The
    // result must be in place, and the rest of work untouched, before the next call.
    for (;;) {
        GMRES_ENTRY(n, n, m, LWORK, work, request, int_settings, real_settings, info, error_estimates);
        const int kind = request(1);
        if (kind == kGmresProduct) {
            ++report.products;
            APPLY_FMM_OPERATOR(mu, nu, View1<const double>(work.view().ptr(request(2)), n),
                               View1<double>(work.view().ptr(request(4)), n), N, xy_col, xy_node, nconn, dnorm, bc,
                               moment1, moment2, local1, local2, xmax, xmin, ymax, ymin, elem_perm, cell_pos,
                               level_start, cell_first, cell_count, cell_parent, num_terms, num_local_terms,
                               ncellmx, num_levels, max_leaf_elems, precond_work, leaf_list, alpha, beta_ele,
                               ref_length, lists);
        } else if (kind == kGmresRightPrecond) {
            ++report.preconditionings;
            // The blocks used here must belong to the types in bc as they stand. FORM_RHS_FMM
            // leaves those of the flipped types in precond_work; the products of this loop run
            // after bc has been flipped back.
            PRECOND_APPLY(View1<const double>(work.view().ptr(request(2)), n),
                          View1<double>(work.view().ptr(request(4)), n), precond_work, leaf_list, cell_first,
                          cell_count);
        } else if (kind == kGmresDotProducts) {
            // The transposed product of the basis columns with a vector, in
            // a summation order that no team of threads changes.
            const int count = request(5);
            // request(5) columns of length n start at request(2), the vector is at request(3), and
            // one dot product per column goes to request(4) onwards.
            column_dots(View2<const double>(work.view().ptr(request(2)), n, count),
                        View1<const double>(work.view().ptr(request(3)), n),
                        View1<double>(work.view().ptr(request(4)), count));
        } else {
            // The iterator asks for nothing more, converged or not; info(1) tells which.
            break;
        }
    }

    for (int j = 1; j <= n; ++j) sol_tree(j) = work(j);
    report.status = info(1);
    report.iterations = info(2);
    report.backward_error_preconditioned = error_estimates(1);
    report.backward_error = error_estimates(2);
    // The counts were gathered in a fresh local report, so they cover this solve alone and do not
    // add up over the steps.
    report_record() = report;
    if (report.status != 0) write_gmres_failure(report);
}

void write_gmres_failure(const FmmGmresReport& report)
{
    // The figure printed is error_estimates(1), for the preconditioned system; error_estimates(2)
    // is kept in the record only.
    write_log(LogTo::console_then_file, FreeRecord()
                                            .text("   GMRES solve failed, status =")
                                            .integer(report.status)
                                            .text("iterations =")
                                            .integer(report.iterations)
                                            .text("backward error =")
                                            .real(report.backward_error_preconditioned));
    // This only sets a mark and returns, so the caller still gets its iterate and the step
    // continues.
    run_outcome().solve_failed = true;
}

}  // namespace crackbem
