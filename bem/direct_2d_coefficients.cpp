// Dense composite system of the conventional solver.
//
// Row 2(l-1)+a is the equation of direction a at the midpoint of element l,
// column 2(j-1)+k the unknown of direction k of element j: the traction
// where the displacement is prescribed (type exactly 1.0), the displacement
// otherwise. The prescribed values go to the right-hand side, followed by
// the remote-stress terms alpha u_inf - beta t_inf.
#include "bem/direct_2d_coefficients.hpp"

#include <omp.h>

#include "common/parallel_runtime.hpp"

namespace crackbem {

namespace {

// Models from this size on run the remote-stress loop in parallel.
constexpr int kParallelRemoteStress = 50;
// The first forked loop caps the runtime's thread count for the rest of the run.
constexpr int kThreadCap = 8;

// A region may be forked when we are not already inside an active parallel
// region and the runtime would give it more than one thread.
bool fork_allowed() { return !omp_in_parallel() && omp_get_max_threads() > 1; }

}  // namespace

void DIRECT_2D_COEFFICIENTS(View2<double> a_coeff, View1<double> x_sol, View2<const double> xy_col,
                            View2<const double> xy_node, View3<const double> bc, View2<const int> nconn,
                            View2<const double> dnorm, int N, double mu, double nu, double alpha,
                            View1<const double> beta_ele, const RemoteStress& sigma_inf,
                            double ref_length)
{
    if (N <= 0) return;
    const int n2 = 2 * N;

    for (int c = 1; c <= n2; ++c)
        for (int r = 1; r <= n2; ++r) a_coeff(r, c) = 0.0;
    for (int r = 1; r <= n2; ++r) x_sol(r) = 0.0;

    // Coefficient loop: source element outer, so that one source element
    // fills its two adjacent columns.
    ElementBlocks blocks;
    for (int j = 1; j <= N; ++j) {
        const Vec2 A = column_of(xy_node, nconn(1, j));
        const Vec2 B = column_of(xy_node, nconn(2, j));
        const Vec2 n = column_of(dnorm, j);
        const Vec2 Pj = column_of(xy_col, j);
        const double type_x = bc(1, 1, j);
        const double type_y = bc(2, 1, j);
        const double value[2] = {bc(1, 2, j), bc(2, 2, j)};
        const bool prescribed_u[2] = {type_x == 1.0, type_y == 1.0};
        const int col0 = 2 * (j - 1);

        for (int l = 1; l <= N; ++l) {
            const Vec2 P = column_of(xy_col, l);
            const std::array<Vec2, 2> directions{column_of(dnorm, l), Vec2{}};
            ELEMENT_INTEGRALS(P, A, B, n, directions, 1, mu, nu, UForm::real, ref_length, blocks);
            apply_free_terms(l == j, P, Pj, ref_length, blocks);
            const CompositeBlocks c = composite_blocks(blocks, alpha, beta_ele(l));
            const Block2 coef = system_coefficients(c, type_x, type_y);

            const int row0 = 2 * (l - 1);
            for (int k = 1; k <= 2; ++k) {
                const double v = value[k - 1];
                for (int a = 1; a <= 2; ++a) {
                    a_coeff(row0 + a, col0 + k) = coef(a, k);
                    if (prescribed_u[k - 1])
                        x_sol(row0 + a) -= c.Hc(a, k) * v;
                    else
                        x_sol(row0 + a) += c.Gc(a, k) * v;
                }
            }
        }
    }

    // Remote-stress loop; every iteration touches only its own two rows.
    auto add_remote = [&](int i) {
        const Vec2 term =
            remote_stress_term(sigma_inf, column_of(xy_col, i), column_of(dnorm, i), beta_ele(i), mu, nu, alpha);
        x_sol(2 * i - 1) += term.x;
        x_sol(2 * i) += term.y;
    };
    if (N >= kParallelRemoteStress && fork_allowed()) {
        if (omp_get_max_threads() > kThreadCap) omp_set_num_threads(kThreadCap);
        const int team = fork_team(N * ForkCost::element);
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
        for (int i = 1; i <= N; ++i) add_remote(i);
    } else {
        for (int i = 1; i <= N; ++i) add_remote(i);
    }
}

}  // namespace crackbem
