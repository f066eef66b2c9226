// The conventional solver of one propagation step.
#include "bem/cbem_solve.hpp"

#include "bem/boundary_condition_swap.hpp"
#include "bem/boundary_stresses.hpp"
#include "bem/check_finite_solution.hpp"
#include "bem/check_remote_stress.hpp"
#include "bem/direct_2d_coefficients.hpp"
#include "bem/field_point_results.hpp"
#include "common/lapack.hpp"
#include "bem/prep_model.hpp"
#include "common/run_end.hpp"
#include "bem/remote_stress.hpp"
#include "bem/result_output.hpp"
#include "bem/solver_run_state.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"

namespace crackbem {

namespace {

// The remote stress read on step 0 and the reference length of step 0,
// kept by this solver for the whole run.
SolverRunState& cbem_run_state()
{
    static SolverRunState state;
    return state;
}

DenseSolveReport& dense_solve_report()
{
    static DenseSolveReport report;
    return report;
}

}  // namespace

const DenseSolveReport& last_dense_solve_report() { return dense_solve_report(); }

void write_singular_system(double rcond)
{
    write_log(LogTo::file_then_console,
              FreeRecord().text("   The system is singular to working precision, rcond =").real(rcond));
    write_log(LogTo::file_then_console,
              free_text("   The displacements are not determined: a rigid-body motion is left free,"));
    write_log(LogTo::file_then_console, free_text("   or elements lie on one another"));
    run_outcome().solve_failed = true;  // the run ends with the failed-solve status
}

void write_lapack_info(int info)
{
    write_log(LogTo::file_then_console, FreeRecord().text("   LAPACK solver info =   ").integer(info));
    run_outcome().solve_failed = true;  // the run ends with the failed-solve status
}

void CBEM_SOLVE(int N, View2<double> xy_col, View2<double> xy_node, View2<int> nconn, View2<double> dnorm,
                View3<double> bc, View1<double> x_sol, double mu, double nu, double alpha, View1<double> beta_ele,
                int NF, int istep, int outflag, View2<double> xy_field)
{
    const long long n2 = 2LL * N;
    Array2<double> a_coeff("a_coeff", n2, n2);
    Array1<int> ipiv("LU pivot indices", n2);
    Array1<double> t_bound("t_bound", n2);
    Array2<double> s_bound("s_bound", 3, N);
    Array2<double> u_field("u_field", 2, NF);
    Array2<double> s_field("s_field", 4, NF);

    SolverRunState& state = cbem_run_state();
    const RemoteStress& sigma_inf = state.sigma_inf;
    if (istep == 0) read_remote_stress(state.sigma_inf);

    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // root box: the reference length
    PREP_MODEL(N, xy_col, xy_node, nconn, bc, dnorm, NF, xy_field, xmin, xmax, ymin, ymax, istep);
    SET_BETA_ELE_VALUE(N, xy_node, nconn, beta_ele, mu);
    if (istep == 0) check_remote_stress(sigma_inf, N, xy_node, nconn);
    if (istep == 0) state.ref_length = reference_length(xmin, xmax, N, xy_node, nconn);

    DIRECT_2D_COEFFICIENTS(a_coeff, x_sol, xy_col, xy_node, bc, nconn, dnorm, N, mu, nu, alpha, beta_ele,
                           sigma_inf, state.ref_length);

    const int order = static_cast<int>(n2);
    const int nrhs = 1;
    const int lda = a_coeff.view().ld();
    int info = 0;
    // The 1-norm of the matrix before it is factorised, for the condition
    // estimate from its factors.
    const double anorm = dlange_("1", &order, &order, a_coeff.data(), &lda, nullptr, 1);
    dgesv_(&order, &nrhs, a_coeff.data(), &lda, ipiv.data(), x_sol.data(), &lda, &info);
    // A failed solve is reported and the step goes on with what DGESV left.
    if (info != 0) write_lapack_info(info);
    DenseSolveReport& report = dense_solve_report();
    report = DenseSolveReport{info, 0.0};
    if (info == 0) {
        // The reciprocal condition number from the factors, O(N^2).
        Array1<double> work("condition estimate work", 4 * n2);
        Array1<int> iwork("condition estimate iwork", n2);
        int con_info = 0;
        dgecon_("1", &order, a_coeff.data(), &lda, &anorm, &report.rcond, work.data(), iwork.data(), &con_info, 1);
        if (!(report.rcond >= kSingularRcond)) write_singular_system(report.rcond);
    }
    check_finite_solution(x_sol);

    if (NF != 0) {
        FIELD_POINT_RESULTS(xy_field, NF, u_field, s_field, xy_node, bc, N, nconn, dnorm, x_sol, mu, nu,
                            state.ref_length);
        // The field points show the total field, as the boundary does.
        add_remote_field(sigma_inf, xy_field, NF, u_field, s_field, mu, nu);
    }

    swap_boundary_conditions(N, bc, x_sol, t_bound);
    BOUNDARY_STRESSES(N, s_bound, x_sol, t_bound, xy_node, nconn, dnorm, mu, nu);

    if (outflag == 1) {
        write_boundary_table(N, xy_col, x_sol, s_bound);
        write_field_zone(NF, xy_field, u_field, s_field);
    }
}

}  // namespace crackbem
