// Interior representation at the field points: Somigliana's identity
//   u(p)  = sum_j (U t_j - T u_j)
// and its traction form on the planes with normals e_x and e_y
//   t'(p) = sum_j (K t_j - S u_j),
// each element's blocks from one evaluation of the element integrals.
#include "bem/field_point_results.hpp"

#include "bem/element_integrals.hpp"

namespace crackbem {

void FIELD_POINT_RESULTS(View2<const double> xy_field, int NF, View2<double> u_field, View2<double> s_field,
                         View2<const double> xy_node, View3<const double> bc, int N, View2<const int> nconn,
                         View2<const double> dnorm, View1<const double> x_sol, double mu, double nu,
                         double ref_length)
{
    if (NF <= 0) return;
    for (int p = 1; p <= NF; ++p) {
        for (int a = 1; a <= 2; ++a) u_field(a, p) = 0.0;
        for (int a = 1; a <= 4; ++a) s_field(a, p) = 0.0;
    }
    if (N < 1) return;

    const std::array<Vec2, 2> axes{Vec2{1.0, 0.0}, Vec2{0.0, 1.0}};
    ElementBlocks blocks;
    for (int j = 1; j <= N; ++j) {
        // Boundary values of element j: the prescribed one from bc, the other
        // from the raw solution.
        double u[2];
        double t[2];
        for (int k = 1; k <= 2; ++k) {
            const double solved = x_sol(2 * (j - 1) + k);
            const double prescribed = bc(k, 2, j);
            if (bc(k, 1, j) == 1.0) {
                u[k - 1] = prescribed;
                t[k - 1] = solved;
            } else {
                u[k - 1] = solved;
                t[k - 1] = prescribed;
            }
        }
        const Vec2 A{xy_node(1, nconn(1, j)), xy_node(2, nconn(1, j))};
        const Vec2 B{xy_node(1, nconn(2, j)), xy_node(2, nconn(2, j))};
        const Vec2 n{dnorm(1, j), dnorm(2, j)};

        for (int p = 1; p <= NF; ++p) {
            const Vec2 P{xy_field(1, p), xy_field(2, p)};
            ELEMENT_INTEGRALS(P, A, B, n, axes, 2, mu, nu, UForm::real, ref_length, blocks);
            for (int a = 1; a <= 2; ++a) {
                double du = 0.0, dsx = 0.0, dsy = 0.0;
                for (int k = 1; k <= 2; ++k) {
                    du += blocks.U(a, k) * t[k - 1] - blocks.T(a, k) * u[k - 1];
                    dsx += blocks.K[0](a, k) * t[k - 1] - blocks.S[0](a, k) * u[k - 1];
                    dsy += blocks.K[1](a, k) * t[k - 1] - blocks.S[1](a, k) * u[k - 1];
                }
                u_field(a, p) += du;
                s_field(a, p) += dsx;
                s_field(2 + a, p) += dsy;
            }
        }
    }
}

}  // namespace crackbem
