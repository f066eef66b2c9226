// Direct near field of the fast multipole product.
//
// The coefficients are those of the dense composite system, taken with the
// complex-variable form of the displacement kernel so that the near field
// and the expansions represent one and the same operator; the constant
// part that form lacks is added to the whole product at once.
#include "fmm/near_field.hpp"

#include <array>

#include "bem/element_integrals.hpp"

namespace crackbem {

void NEAR_FIELD(double mu, double nu, View1<const int> tgt_elems, View1<const int> src_elems,
                View2<const int> nconn, View2<const double> xy_col, View2<const double> xy_node, int n_tgt,
                int n_src, View2<const double> dnorm, View1<double> y_tgt, View1<const double> x_src, int cell_a,
                int cell_b, View1<double> self_block, int leaf_state, View3<const double> bc, double alpha,
                View1<const double> beta_ele, double ref_length)
{
    const bool store_block = cell_a == cell_b && leaf_state == 1;
    const long long ld = 2LL * n_tgt;
    ElementBlocks blocks;

    for (int i = 1; i <= n_src; ++i) {
        const int f = src_elems(i);
        const Vec2 A = column_of(xy_node, nconn(1, f));
        const Vec2 B = column_of(xy_node, nconn(2, f));
        const Vec2 n = column_of(dnorm, f);
        const Vec2 Pf = column_of(xy_col, f);
        const double type_x = bc(1, 1, f);
        const double type_y = bc(2, 1, f);
        const double xs[2] = {x_src(2 * i - 1), x_src(2 * i)};

        for (int j = 1; j <= n_tgt; ++j) {
            const int e = tgt_elems(j);
            const Vec2 P = column_of(xy_col, e);
            const std::array<Vec2, 2> directions{column_of(dnorm, e), Vec2{}};
            ELEMENT_INTEGRALS(P, A, B, n, directions, 1, mu, nu, UForm::complex_variable, ref_length, blocks);
            apply_free_terms(e == f, P, Pf, ref_length, blocks);
            const Block2 coef = system_coefficients(composite_blocks(blocks, alpha, beta_ele(e)), type_x, type_y);

            for (int k = 1; k <= 2; ++k) {
                for (int a = 1; a <= 2; ++a) y_tgt(2 * (j - 1) + a) += coef(a, k) * xs[k - 1];
            }
            if (store_block) {
                for (int k = 1; k <= 2; ++k) {
                    for (int a = 1; a <= 2; ++a)
                        self_block((2LL * (i - 1) + k - 1) * ld + 2 * (j - 1) + a) = coef(a, k);
                }
            }
        }
    }
}

}  // namespace crackbem
