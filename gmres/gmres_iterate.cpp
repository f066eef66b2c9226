#include "gmres/gmres_iterate.hpp"

#include <cmath>

#include "gmres/gmres.hpp"
#include "common/lapack.hpp"
#include "gmres/row_block_products.hpp"
#include "gmres/gmres_messages.hpp"
#include "gmres/gmres_state.hpp"

namespace crackbem {

namespace {

constexpr int kOne = 1;

// ------------------------------------------------------------ vector work

// y := x
void copy(View1<const double> x, View1<double> y)
{
    const int n = static_cast<int>(x.size());
    dcopy_(&n, x.data(), &kOne, y.data(), &kOne);
}

// y := y + a x
void axpy(double a, View1<const double> x, View1<double> y)
{
    const int n = static_cast<int>(x.size());
    daxpy_(&n, &a, x.data(), &kOne, y.data(), &kOne);
}

// y := a x: y is cleared, then DAXPY adds a x.
void scaled_copy(double a, View1<const double> x, View1<double> y)
{
    y.fill(0.0);
    axpy(a, x, y);
}

// y := alpha V(:, 1 ... k) z + beta y, with the same bits whatever the
// team that forms it.
void basis_times(double alpha, const GmresWorkspace& wk, int k, View1<const double> z, double beta,
                 View1<double> y)
{
    columns_times(alpha, View2<const double>(wk.basis().data(), wk.nl(), k), View1<const double>(z.data(), k), beta,
                  y);
}

// (x, y) := (c x + s y, c y - s x) for one pair
void rotate(double& x, double& y, double c, double s) { drot_(&kOne, &x, &kOne, &y, &kOne, &c, &s); }

// r := b - r, element by element
void subtract_from(View1<const double> b, View1<double> r)
{
    for (long long i = 1; i <= r.size(); ++i) r(i) = b(i) - r(i);
}

// ------------------------------------------------------------- the call

// One call of the iterator: the regions, the request block, the settings
// (read again at every call) and the saved state.
struct Call {
    const GmresWorkspace& wk;
    View1<int> request;
    View1<const int> int_settings;
    View1<const double> real_settings;
    View1<int> info;
    View1<double> error_estimates;
    GmresSavedState& s;

    int warning_unit() const { return int_settings(2); }
    int history_unit() const { return int_settings(3); }
    bool left() const { return int_settings(4) == 1 || int_settings(4) == 3; }
    bool right() const { return int_settings(4) == 2 || int_settings(4) == 3; }
    bool classical() const { return int_settings(5) == 2 || int_settings(5) == 3; }
    bool iterative() const { return int_settings(5) == 1 || int_settings(5) == 3; }
    bool start_vector_given() const { return int_settings(6) == 1; }
    int max_iterations() const { return int_settings(7); }
    bool recurrence_basis() const { return int_settings(8) == 0; }
    double tol() const { return real_settings(1); }
    int j() const { return s.step_index; }
    int iteration() const { return s.restart_count * wk.m() + s.step_index; }
    double dot_result() const { return wk.dots()(1); }
    // g, the rotated right-hand side, is column m + 1 of H.
    double& g(int i) const { return wk.hess()(i, wk.m() + 1); }
};

// A product or preconditioning request: work(dst ...) := op * work(src ...).
// Entries 3 and 5 keep what an earlier request left there.
void ask(Call& c, int kind, long long src, long long dst, GmresResume resume)
{
    c.request(1) = kind;
    c.request(2) = static_cast<int>(src);
    c.request(4) = static_cast<int>(dst);
    c.s.resume = resume;
}

// A request for `count` dot products into wk_dots.
void ask_dots(Call& c, long long src, long long src2, int count, GmresResume resume)
{
    c.request(1) = kGmresDotProducts;
    c.request(2) = static_cast<int>(src);
    c.request(3) = static_cast<int>(src2);
    c.request(4) = static_cast<int>(c.wk.pos_dots());
    c.request(5) = count;
    c.s.resume = resume;
}

void finish(Call& c)
{
    c.s.resume = GmresResume::start;
    c.request(1) = kGmresFinished;
}

// The right-hand side or the initial residual is zero: x is left as it is.
void finish_trivially(Call& c)
{
    c.info(1) = 0;
    c.info(2) = 0;
    c.error_estimates(1) = 0.0;
    c.error_estimates(2) = 0.0;
    finish(c);
}

void arnoldi_step(Call& c);
void next_step(Call& c);

// ------------------------------------------------------ start of a solve

void begin_solve(Call& c)
{
    c.s.restart_count = 0;
    c.s.true_residual_flag = c.int_settings(8);
    if (!c.start_vector_given()) c.wk.wk_x().fill(0.0);
    // wk_dots(1) := b . b
    ask_dots(c, c.wk.pos_b(), c.wk.pos_b(), 1, GmresResume::rhs_norm);
}

// w := P1 r0 (or r0), then its norm.
void precondition_start_residual(Call& c)
{
    if (c.left()) {
        // wk_w := P1 * wk_r
        ask(c, kGmresLeftPrecond, c.wk.pos_r(), c.wk.pos_w(), GmresResume::start_left_precond);
        return;
    }
    copy(c.wk.wk_r(), c.wk.wk_w());
    // wk_dots(1) := w . w
    ask_dots(c, c.wk.pos_w(), c.wk.pos_w(), 1, GmresResume::start_residual_norm);
}

void start_residual(Call& c)
{
    if (c.start_vector_given()) {
        // wk_r := A * wk_x
        ask(c, kGmresProduct, c.wk.pos_x(), c.wk.pos_r(), GmresResume::start_product);
        return;
    }
    copy(c.wk.wk_b(), c.wk.wk_r());
    precondition_start_residual(c);
}

void on_rhs_norm(Call& c)
{
    const double b_norm = std::sqrt(c.dot_result());
    if (b_norm == 0.0) {
        c.wk.wk_x().fill(0.0);
        if (c.warning_unit() != 0)
            write_gmres_lines(c.warning_unit(), gmres_warning_lines(GmresWarning::null_rhs));
        if (c.history_unit() != 0) write_gmres_lines(c.history_unit(), Lines{gmres_zero_line()});
        finish_trivially(c);
        return;
    }
    const double s_ux = c.real_settings(2), s_u0 = c.real_settings(3);
    const double s_px = c.real_settings(4), s_p0 = c.real_settings(5);
    c.s.be_u_xscale = s_ux;
    c.s.be_u_const = (s_ux == 0.0 && s_u0 == 0.0) ? b_norm : s_u0;
    c.s.be_p_xscale = s_px;
    c.s.be_p_const = s_p0;
    if (s_px == 0.0 && s_p0 == 0.0) {
        if (c.left()) {
            // wk_r := P1 * wk_b
            ask(c, kGmresLeftPrecond, c.wk.pos_b(), c.wk.pos_r(), GmresResume::precond_rhs);
            return;
        }
        c.s.be_p_const = b_norm;
    }
    start_residual(c);
}

void on_precond_rhs(Call& c)
{
    // wk_dots(1) := (P1 b) . (P1 b)
    ask_dots(c, c.wk.pos_r(), c.wk.pos_r(), 1, GmresResume::precond_rhs_norm);
}

void on_precond_rhs_norm(Call& c)
{
    c.s.be_p_const = std::sqrt(c.dot_result());
    start_residual(c);
}

void on_start_product(Call& c)
{
    subtract_from(c.wk.wk_b(), c.wk.wk_r());
    precondition_start_residual(c);
}

void on_start_left_precond(Call& c)
{
    // wk_dots(1) := w . w
    ask_dots(c, c.wk.pos_w(), c.wk.pos_w(), 1, GmresResume::start_residual_norm);
}

// A restart cycle: v_1 := w / beta, g := beta e_1, first step.
void start_cycle(Call& c, double beta)
{
    scaled_copy(1.0 / beta, c.wk.wk_w(), c.wk.basis_column(1));
    for (int i = 1; i <= c.wk.m() + 1; ++i) c.g(i) = 0.0;
    c.g(1) = beta;
    c.s.step_index = 1;
    arnoldi_step(c);
}

void on_start_residual_norm(Call& c)
{
    const double beta = std::sqrt(c.dot_result());
    if (beta == 0.0) {
        if (c.history_unit() != 0) write_gmres_lines(c.history_unit(), Lines{gmres_zero_line()});
        if (c.warning_unit() != 0)
            write_gmres_lines(c.warning_unit(), gmres_warning_lines(GmresWarning::zero_residual));
        finish_trivially(c);
        return;
    }
    start_cycle(c, beta);
}

// ----------------------------------------------------------- Arnoldi step

void arnoldi_step(Call& c)
{
    if (c.right()) {
        // wk_w := P2 * v_j
        ask(c, kGmresRightPrecond, c.wk.pos_basis(c.j()), c.wk.pos_w(), GmresResume::step_right_precond);
        return;
    }
    copy(c.wk.basis_column(c.j()), c.wk.wk_w());
    // wk_r := A * wk_w
    ask(c, kGmresProduct, c.wk.pos_w(), c.wk.pos_r(), GmresResume::step_product);
}

void on_step_right_precond(Call& c)
{
    // wk_r := A * wk_w
    ask(c, kGmresProduct, c.wk.pos_w(), c.wk.pos_r(), GmresResume::step_product);
}

// Modified Gram-Schmidt: one dot product per basis column, each with the w
// already reduced by the earlier columns.
void ask_mgs_dot(Call& c)
{
    // wk_dots(1) := v_i . w
    ask_dots(c, c.wk.pos_basis(c.s.column_index), c.wk.pos_w(), 1, GmresResume::mgs_dot);
}

void mgs_update(Call& c)
{
    const int i = c.s.column_index;
    const double h = c.dot_result();
    c.wk.hess()(i, c.j()) += h;
    c.s.sum_of_squares += h * h;
    axpy(-h, c.wk.basis_column(i), c.wk.wk_w());
}

// Classical Gram-Schmidt: all j dot products in one request, then
// H(1 ... j, j) += h and w := w - V(:, 1 ... j) h.
void ask_cgs_dots(Call& c)
{
    // wk_dots(k) := v_k . w, k = 1 ... j
    ask_dots(c, c.wk.pos_basis(1), c.wk.pos_w(), c.j(), GmresResume::cgs_dots);
}

void cgs_update(Call& c)
{
    const int j = c.j();
    const View1<double> h(c.wk.dots().data(), j);
    axpy(1.0, h, View1<double>(c.wk.hess().ptr(1, j), j));
    basis_times(-1.0, c.wk, j, h, 1.0, c.wk.wk_w());
    const double norm = dnrm2_(&j, h.data(), &kOne);
    c.s.sum_of_squares = norm * norm;
}

void gram_schmidt_pass(Call& c)
{
    c.s.sum_of_squares = 0.0;
    if (c.classical()) {
        ask_cgs_dots(c);
    } else {
        c.s.column_index = 1;
        ask_mgs_dot(c);
    }
}

void ask_pass_norm(Call& c)
{
    // wk_dots(1) := w . w
    ask_dots(c, c.wk.pos_w(), c.wk.pos_w(), 1, GmresResume::pass_norm);
}

void orthogonalise(Call& c)
{
    for (int i = 1; i <= c.j(); ++i) c.wk.hess()(i, c.j()) = 0.0;
    c.s.pass_count = 1;
    gram_schmidt_pass(c);
}

void on_step_product(Call& c)
{
    if (c.left()) {
        // wk_w := P1 * wk_r
        ask(c, kGmresLeftPrecond, c.wk.pos_r(), c.wk.pos_w(), GmresResume::step_left_precond);
        return;
    }
    copy(c.wk.wk_r(), c.wk.wk_w());
    orthogonalise(c);
}

void on_step_left_precond(Call& c) { orthogonalise(c); }

void on_mgs_dot(Call& c)
{
    mgs_update(c);
    if (c.s.column_index < c.j()) {
        ++c.s.column_index;
        ask_mgs_dot(c);
        return;
    }
    ask_pass_norm(c);
}

void on_cgs_dots(Call& c)
{
    cgs_update(c);
    ask_pass_norm(c);
}

// Givens update of column j: the earlier rotations, then a new rotation
// that zeroes H(j + 1, j), applied to g and to the column.
void givens_update(Call& c)
{
    const int j = c.j();
    const View2<double> h = c.wk.hess();
    for (int i = 1; i < j; ++i) rotate(h(i, j), h(i + 1, j), c.wk.cos()(i), c.wk.sin()(i));
    double a = h(j, j), b = h(j + 1, j);
    drotg_(&a, &b, &c.wk.cos()(j), &c.wk.sin()(j));
    rotate(c.g(j), c.g(j + 1), c.wk.cos()(j), c.wk.sin()(j));
    rotate(h(j, j), h(j + 1, j), c.wk.cos()(j), c.wk.sin()(j));
    h(j + 1, j) = 0.0;
}

// ------------------------------------------------------ the iterate x_j

// y := H(1 ... j, 1 ... j) \ g(1 ... j); wk_iter := V(:, 1 ... j) y.
void build_iterate_begin(Call& c)
{
    const int j = c.j();
    const int ld = c.wk.m() + 1;
    const View1<double> y(c.wk.lsq().data(), j);
    copy(View1<double>(c.wk.hess().ptr(1, c.wk.m() + 1), j), y);
    dtrsv_("U", "N", "N", &j, c.wk.hess().data(), &ld, y.data(), &kOne, 1, 1, 1);
    basis_times(1.0, c.wk, j, y, 0.0, c.wk.iter());
}

// wk_iter := x0 + wk_r, where wk_r holds P2 V y.
void build_iterate_end(Call& c)
{
    copy(c.wk.wk_x(), c.wk.iter());
    axpy(1.0, c.wk.wk_r(), c.wk.iter());
}

// Forms x_j; returns false when it waits for the right preconditioning.
bool build_iterate(Call& c, GmresResume resume)
{
    build_iterate_begin(c);
    if (c.right()) {
        // wk_r := P2 * wk_iter
        ask(c, kGmresRightPrecond, c.wk.pos_iter(), c.wk.pos_r(), resume);
        return false;
    }
    copy(c.wk.iter(), c.wk.wk_r());
    build_iterate_end(c);
    return true;
}

// ------------------------------------------------ end of an Arnoldi step

void true_residual_check(Call& c);

void step_estimate(Call& c)
{
    c.s.arnoldi_be = c.s.residual_norm_p / (c.s.be_p_xscale * c.s.x_norm + c.s.be_p_const);
    const int it = c.iteration();
    if (c.s.arnoldi_be <= c.tol() || it >= c.max_iterations()) {
        true_residual_check(c);
        return;
    }
    if (c.history_unit() != 0) write_gmres_history_line(c.history_unit(), gmres_estimate_line(it, c.s.arnoldi_be));
    next_step(c);
}

void ask_iterate_norm(Call& c)
{
    // wk_dots(1) := x_j . x_j
    ask_dots(c, c.wk.pos_iter(), c.wk.pos_iter(), 1, GmresResume::estimate_iterate_norm);
}

void on_pass_norm(Call& c)
{
    const double nw = std::sqrt(c.dot_result());
    if (c.iterative() && std::sqrt(c.s.sum_of_squares) >= 2.0 * nw && c.s.pass_count < 3) {
        ++c.s.pass_count;
        gram_schmidt_pass(c);
        return;
    }
    const int j = c.j();
    c.wk.hess()(j + 1, j) = nw;
    if (j < c.wk.m() || c.recurrence_basis()) {
        // v_(j+1) := w / nw. A w of norm 0 (breakdown) leaves the column
        // zero instead of filling it with 0 * infinity.
        const View1<double> v = c.wk.basis_column(j + 1);
        if (nw != 0.0) scaled_copy(1.0 / nw, c.wk.wk_w(), v);
        else v.fill(0.0);
    }
    givens_update(c);
    c.s.residual_norm_p = std::fabs(c.g(j + 1));
    if (c.s.be_p_xscale != 0.0) {
        if (!build_iterate(c, GmresResume::estimate_right_precond)) return;
        ask_iterate_norm(c);
        return;
    }
    c.s.x_norm = 1.0;
    step_estimate(c);
}

void on_estimate_right_precond(Call& c)
{
    build_iterate_end(c);
    ask_iterate_norm(c);
}

void on_estimate_iterate_norm(Call& c)
{
    c.s.x_norm = std::sqrt(c.dot_result());
    step_estimate(c);
}

// ----------------------------------------------- true-residual check

void ask_check_product(Call& c)
{
    copy(c.wk.iter(), c.wk.wk_r());
    // wk_w := A * wk_r
    ask(c, kGmresProduct, c.wk.pos_r(), c.wk.pos_w(), GmresResume::check_product);
}

void true_residual_check(Call& c)
{
    c.s.true_residual_flag = 1;
    if (c.s.be_p_xscale == 0.0 && !build_iterate(c, GmresResume::check_right_precond)) return;
    ask_check_product(c);
}

void on_check_right_precond(Call& c)
{
    build_iterate_end(c);
    ask_check_product(c);
}

void on_check_product(Call& c)
{
    subtract_from(c.wk.wk_b(), c.wk.wk_w());
    // wk_dots(1) := (b - A x_j) . (b - A x_j)
    ask_dots(c, c.wk.pos_w(), c.wk.pos_w(), 1, GmresResume::check_residual_norm);
}

void ask_check_precond_norm(Call& c)
{
    // wk_dots(1) := r . r
    ask_dots(c, c.wk.pos_r(), c.wk.pos_r(), 1, GmresResume::check_precond_norm);
}

void on_check_residual_norm(Call& c)
{
    c.s.residual_norm_u = std::sqrt(c.dot_result());
    if (c.left()) {
        // wk_r := P1 * wk_w
        ask(c, kGmresLeftPrecond, c.wk.pos_w(), c.wk.pos_r(), GmresResume::check_left_precond);
        return;
    }
    copy(c.wk.wk_w(), c.wk.wk_r());
    ask_check_precond_norm(c);
}

void on_check_left_precond(Call& c) { ask_check_precond_norm(c); }

// ---------------------------------------------------- end of the solve

void report_end(Call& c)
{
    const int it = c.iteration();
    c.error_estimates(1) = c.s.true_be;
    c.error_estimates(2) = c.s.residual_norm_u / (c.s.be_u_xscale * c.s.x_norm + c.s.be_u_const);
    const int history = c.history_unit();
    if (c.s.true_be <= c.tol()) {
        c.info(1) = 0;
        if (history != 0) write_gmres_lines(history, gmres_converged_lines());
    } else {
        if (c.warning_unit() != 0) write_gmres_lines(c.warning_unit(), gmres_no_convergence_lines(it, false));
        if (history != 0) write_gmres_lines(history, gmres_no_convergence_lines(it, true));
        c.info(1) = -4;
    }
    c.info(2) = it;
    if (history != 0)
        write_gmres_lines(history, gmres_summary_lines(c.error_estimates(1), c.error_estimates(2), c.info(1), it));
    finish(c);
}

void end_solve(Call& c)
{
    copy(c.wk.iter(), c.wk.wk_x());
    if (c.s.be_u_xscale != 0.0) {
        // wk_dots(1) := x . x
        ask_dots(c, c.wk.pos_x(), c.wk.pos_x(), 1, GmresResume::solution_norm);
        return;
    }
    c.s.x_norm = 1.0;
    report_end(c);
}

void on_solution_norm(Call& c)
{
    c.s.x_norm = std::sqrt(c.dot_result());
    report_end(c);
}

void on_check_precond_norm(Call& c)
{
    c.s.residual_norm_p = std::sqrt(c.dot_result());
    c.s.true_be = c.s.residual_norm_p / (c.s.be_p_xscale * c.s.x_norm + c.s.be_p_const);
    const int it = c.iteration();
    if (c.history_unit() != 0)
        write_gmres_history_line(c.history_unit(), gmres_true_residual_line(it, c.s.arnoldi_be, c.s.true_be));
    if (c.s.true_be <= c.tol() || it >= c.max_iterations()) {
        end_solve(c);
        return;
    }
    // The estimate reached the tolerance but the true residual did not;
    // every later restart of this solve takes the true residual.
    next_step(c);
}

// ---------------------------------------------------------------- restart

// The residual that would start the new cycle is exactly zero: x0, the
// iterate of the finished cycles, solves the system, and the solve ends
// with it, converged whatever the tolerance, as a zero initial residual
// does (1/beta would fill the next cycle with NaN).
void finish_exact(Call& c)
{
    c.s.step_index = 0;  // it = restart_count * m, the steps made
    const int it = c.iteration();
    c.info(1) = 0;
    c.info(2) = it;
    c.error_estimates(1) = 0.0;
    c.error_estimates(2) = 0.0;
    const int history = c.history_unit();
    if (history != 0) {
        write_gmres_lines(history, gmres_converged_lines());
        write_gmres_lines(history, gmres_summary_lines(0.0, 0.0, 0, it));
    }
    finish(c);
}

void restart_true_residual(Call& c)
{
    copy(c.wk.wk_x(), c.wk.wk_w());
    // wk_r := A * wk_w
    ask(c, kGmresProduct, c.wk.pos_w(), c.wk.pos_r(), GmresResume::restart_product);
}

// P1 times the residual of x_m from the rotations: g with only its last
// entry kept, rotated back, then w := V(:, 1 ... m + 1) g.
void restart_recurrence_residual(Call& c)
{
    const int m = c.wk.m();
    const double beta = std::fabs(c.g(m + 1));
    // A zero estimate says x_m may be exact: the true residual decides.
    if (beta == 0.0) {
        restart_true_residual(c);
        return;
    }
    for (int i = m; i >= 1; --i) {
        c.g(i) = 0.0;
        rotate(c.g(i), c.g(i + 1), c.wk.cos()(i), -c.wk.sin()(i));
    }
    basis_times(1.0, c.wk, m + 1, View1<double>(c.wk.hess().ptr(1, m + 1), m + 1), 0.0, c.wk.wk_w());
    start_cycle(c, beta);
}

// The iterate of the finished cycle becomes x0; the new residual follows.
void restart_from_iterate(Call& c)
{
    copy(c.wk.iter(), c.wk.wk_x());
    if (c.s.true_residual_flag == 1) restart_true_residual(c);
    else restart_recurrence_residual(c);
}

void restart(Call& c)
{
    ++c.s.restart_count;
    // j stays m: the iterate of the finished cycle is x_m.
    if (c.s.be_p_xscale == 0.0 && c.s.arnoldi_be > c.tol() &&
        !build_iterate(c, GmresResume::restart_right_precond))
        return;
    restart_from_iterate(c);
}

void on_restart_right_precond(Call& c)
{
    build_iterate_end(c);
    restart_from_iterate(c);
}

void ask_restart_residual_norm(Call& c)
{
    // wk_dots(1) := w . w
    ask_dots(c, c.wk.pos_w(), c.wk.pos_w(), 1, GmresResume::restart_residual_norm);
}

void on_restart_product(Call& c)
{
    subtract_from(c.wk.wk_b(), c.wk.wk_r());
    if (c.left()) {
        // wk_w := P1 * wk_r
        ask(c, kGmresLeftPrecond, c.wk.pos_r(), c.wk.pos_w(), GmresResume::restart_left_precond);
        return;
    }
    copy(c.wk.wk_r(), c.wk.wk_w());
    ask_restart_residual_norm(c);
}

void on_restart_left_precond(Call& c) { ask_restart_residual_norm(c); }

void on_restart_residual_norm(Call& c)
{
    const double beta = std::sqrt(c.dot_result());
    if (beta == 0.0) {
        finish_exact(c);
        return;
    }
    start_cycle(c, beta);
}

void next_step(Call& c)
{
    if (c.s.step_index < c.wk.m()) {
        ++c.s.step_index;
        arnoldi_step(c);
        return;
    }
    restart(c);
}

}  // namespace

void GMRES_ITERATE(const GmresWorkspace& wk, View1<int> request, View1<const int> int_settings,
                   View1<const double> real_settings, View1<int> info, View1<double> error_estimates)
{
    Call c{wk, request, int_settings, real_settings, info, error_estimates, gmres_saved_state()};
    // Continue where the last call stopped: each point takes the result of
    // the request it waits for.
    switch (c.s.resume) {
    case GmresResume::start: begin_solve(c); break;
    case GmresResume::rhs_norm: on_rhs_norm(c); break;
    case GmresResume::precond_rhs: on_precond_rhs(c); break;
    case GmresResume::precond_rhs_norm: on_precond_rhs_norm(c); break;
    case GmresResume::start_product: on_start_product(c); break;
    case GmresResume::start_left_precond: on_start_left_precond(c); break;
    case GmresResume::start_residual_norm: on_start_residual_norm(c); break;
    case GmresResume::step_right_precond: on_step_right_precond(c); break;
    case GmresResume::step_product: on_step_product(c); break;
    case GmresResume::step_left_precond: on_step_left_precond(c); break;
    case GmresResume::mgs_dot: on_mgs_dot(c); break;
    case GmresResume::cgs_dots: on_cgs_dots(c); break;
    case GmresResume::pass_norm: on_pass_norm(c); break;
    case GmresResume::estimate_right_precond: on_estimate_right_precond(c); break;
    case GmresResume::estimate_iterate_norm: on_estimate_iterate_norm(c); break;
    case GmresResume::check_right_precond: on_check_right_precond(c); break;
    case GmresResume::check_product: on_check_product(c); break;
    case GmresResume::check_residual_norm: on_check_residual_norm(c); break;
    case GmresResume::check_left_precond: on_check_left_precond(c); break;
    case GmresResume::check_precond_norm: on_check_precond_norm(c); break;
    case GmresResume::solution_norm: on_solution_norm(c); break;
    case GmresResume::restart_right_precond: on_restart_right_precond(c); break;
    case GmresResume::restart_product: on_restart_product(c); break;
    case GmresResume::restart_left_precond: on_restart_left_precond(c); break;
    case GmresResume::restart_residual_norm: on_restart_residual_norm(c); break;
    }
}

}  // namespace crackbem
