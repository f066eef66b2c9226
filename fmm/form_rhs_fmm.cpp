// Right-hand side of the fast multipole solve by one application of the
// operator with flipped boundary-condition types.
#include "fmm/form_rhs_fmm.hpp"

#include "fmm/pass_frame.hpp"
#include "fmm/displacement_constant.hpp"
#include "fmm/dwnwrd.hpp"
#include "fmm/upward.hpp"

namespace crackbem {

namespace {

// Both types of element i flipped, each on its own: 1.0 becomes 2.0, any
// other value 1.0.
void flip_types(View3<double> bc, int i)
{
    // Only the types in bc(k, 1, i) change, not the values in bc(k, 2, i). Types (1, 2) become (2,
    // 1), and a second call restores them.
    for (int k = 1; k <= 2; ++k) bc(k, 1, i) = bc(k, 1, i) == 1.0 ? 2.0 : 1.0;
}

}  // namespace

// The types in bc decide which coefficients each entry of x meets, so the same routine serves the
// right-hand side with flipped types and the GMRES products with the original ones.
void APPLY_FMM_OPERATOR(double mu, double nu, View1<const double> x, View1<double> y, int N,
                        View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                        View2<const double> dnorm, View3<const double> bc, ExpansionView moment1,
                        ExpansionView moment2, ExpansionView local1, ExpansionView local2, double xmax,
                        double xmin, double ymax, double ymin, View1<const int> elem_perm,
                        View1<const int> cell_pos, View1<const int> level_start, View1<const int> cell_first,
                        View1<const int> cell_count, View1<const int> cell_parent, int num_terms,
                        int num_local_terms, int ncellmx, int num_levels, int max_leaf_elems,
                        View1<double> precond_work, View1<const int> leaf_list, double alpha,
                        View1<const double> beta_ele, double ref_length, const InteractionLists& lists)
{
    // Both passes must share one frame: the moments formed going up are converted going down, and
    // their positions are measured in it.
    const PassFrame frame = pass_frame(xmax, xmin, ymax, ymin, ref_length);
    UPWARD(mu, nu, x, N, xy_node, nconn, dnorm, bc, moment1, moment2, xmax, xmin, ymax, ymin, elem_perm, cell_pos,
           level_start, cell_first, cell_count, cell_parent, num_terms, ncellmx, num_levels, max_leaf_elems, frame);
    DWNWRD(mu, nu, x, y, N, xy_col, xy_node, nconn, dnorm, bc, moment1, moment2, local1, local2, xmax, xmin, ymax,
           ymin, elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, num_terms, num_local_terms,
           ncellmx, num_levels, max_leaf_elems, precond_work, leaf_list, alpha, beta_ele, ref_length, frame, lists);
    // This adds to y, so it has to follow the downward pass that forms y.
    add_displacement_constant(mu, nu, x, y, N, xy_node, nconn, bc, elem_perm, alpha);
}

// The sign is turned at the end: sol_tree first holds A_f p, then A_f p - r, and the last loop
// stores its negative. With a product of 5 and a remote term of 2, 5 - 2 = 3 becomes -3 = 2 - 5.
void FORM_RHS_FMM(double mu, double nu, int N, View2<const double> xy_col, View2<const double> xy_node,
                  View2<const int> nconn, View2<const double> dnorm, View3<double> bc, View1<double> x_sol,
                  View1<double> sol_tree, ExpansionView moment1, ExpansionView moment2, ExpansionView local1,
                  ExpansionView local2, double xmax, double xmin, double ymax, double ymin,
                  View1<const int> elem_perm, View1<const int> cell_pos, View1<const int> level_start,
                  View1<const int> cell_first, View1<const int> cell_count, View1<const int> cell_parent,
                  int num_terms, int num_local_terms, int ncellmx, int num_levels, int max_leaf_elems,
                  View1<double> precond_work, View1<int> leaf_list, double alpha, View1<const double> beta_ele,
                  const RemoteStress& sigma_inf, double ref_length, const InteractionLists& lists)
{
    // The prescribed values in tree order, with the types flipped so that
    // each value meets the coefficients of its own kind.
    for (int i = 1; i <= N; ++i) {
        // The flip runs in element order while the values below are read through elem_perm. One
        // loop can do both because the flip leaves the values alone, and all N elements are
        // flipped before the product starts.
        flip_types(bc, i);
        sol_tree(2 * i - 1) = 0.0;
        sol_tree(2 * i) = 0.0;
        const int e = elem_perm(i);
        // Tree position i takes the values of element e: with elem_perm(1) = 7, x_sol(1) and
        // x_sol(2) come from element 7.
        x_sol(2 * i - 1) = bc(1, 2, e);
        x_sol(2 * i) = bc(2, 2, e);
    }

    APPLY_FMM_OPERATOR(mu, nu, x_sol, sol_tree, N, xy_col, xy_node, nconn, dnorm, bc, moment1, moment2, local1,
                       local2, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first, cell_count,
                       cell_parent, num_terms, num_local_terms, ncellmx, num_levels, max_leaf_elems, precond_work,
                       leaf_list, alpha, beta_ele, ref_length, lists);

    // Remote-stress terms, subtracted here and negated with the rest below.
    for (int i = 1; i <= N; ++i) {
        // Coordinates, normal and beta_ele are stored by element, the product by tree position,
        // hence e on the right and i on the left.
        const int e = elem_perm(i);
        const Vec2 term = remote_stress_term(sigma_inf, Vec2{xy_col(1, e), xy_col(2, e)},
                                             Vec2{dnorm(1, e), dnorm(2, e)}, beta_ele(e), mu, nu, alpha);
        sol_tree(2 * i - 1) -= term.x;
        sol_tree(2 * i) -= term.y;
    }

    for (int i = 1; i <= N; ++i) {
        // The prescribed values in x_sol are no longer needed once the product is done, so the
        // right-hand side replaces them, still in tree order as FMM_GMRES_SOLVE expects.
        x_sol(2 * i - 1) = -sol_tree(2 * i - 1);
        x_sol(2 * i) = -sol_tree(2 * i);
        // The types must be back before GMRES starts, since its products read them from the same
        // bc.
        flip_types(bc, i);
    }
}

}  // namespace crackbem
