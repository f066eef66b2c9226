// The fast multipole solve of one propagation step: model geometry, tree,
// right-hand side, preconditioned GMRES, and the same finish as the
// conventional solve.
#include "fmm/fmm_solve.hpp"

#include <algorithm>

#include "bem/boundary_condition_swap.hpp"
#include "bem/boundary_stresses.hpp"
#include "bem/check_finite_solution.hpp"
#include "bem/check_remote_stress.hpp"
#include "bem/field_point_results.hpp"
#include "bem/prep_model.hpp"
#include "bem/result_output.hpp"
#include "bem/solver_run_state.hpp"
#include "fmm/build_quadtree.hpp"
#include "fmm/complex_arrays.hpp"
#include "fmm/fmm_gmres_solve.hpp"
#include "fmm/form_rhs_fmm.hpp"
#include "fmm/interaction_lists.hpp"
#include "fmm/tree_capacities.hpp"

namespace crackbem {

namespace {

// What the fast multipole solver keeps from one step to the next: the
// remote stress read on step 0 and the reference length of step 0 (the
// conventional solver keeps its own).
SolverRunState& fmm_solve_state()
{
    // One instance serves the whole process. Its values are set in the istep 0 call, so step 0 has
    // to run before any later step, and concurrent calls would share them.
    static SolverRunState state;
    return state;
}

}  // namespace

void FMM_SOLVE(int N, int NF, double mu, double nu, int max_leaf_elems, int max_level, int num_terms,
               int num_local_terms, double tol, int ncellmx, int nleafmx, int restart, int nwksz,
               int leaf_list_size, double alpha, View1<double> beta_ele, View2<double> xy_col,
               View2<double> xy_node, View3<double> bc, View2<int> nconn, View2<double> dnorm,
               View1<double> x_sol, int istep, int outflag, View2<double> xy_field)
{
    SolverRunState& state = fmm_solve_state();

    // Work arrays of this solve sized by the model and max_level.
    Array1<double> sol_tree("sol_tree", 2LL * N);
    Array1<int> elem_perm("elem_perm", N);
    Array1<int> level_start("level_start", std::max(max_level, 1) + 2, 0);
    Array2<double> u_field("u_field", 2, NF);
    Array2<double> s_field("s_field", 4, NF);
    Array1<double> t_bound("t_bound", 2LL * N);
    Array2<double> s_bound("s_bound", 3, N);

    if (istep == 0) read_remote_stress(state.sigma_inf);

    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    PREP_MODEL(N, xy_col, xy_node, nconn, bc, dnorm, NF, xy_field, xmin, xmax, ymin, ymax, istep);
    SET_BETA_ELE_VALUE(N, xy_node, nconn, beta_ele, mu);
    if (istep == 0) check_remote_stress(state.sigma_inf, N, xy_node, nconn);
    if (istep == 0) state.ref_length = reference_length(xmin, xmax, N, xy_node, nconn);

    // The arrays the capacities size, once the capacities left to this
    // step's tree are known.
    const TreeCapacities cap =
        size_tree_capacities(N, xy_col, xy_node, nconn, xmax, xmin, ymax, ymin, max_leaf_elems, max_level, ncellmx,
                             nleafmx, nwksz, leaf_list_size);
    ncellmx = cap.ncellmx;  // the capacity of this solve from here on
    ExpansionArray moment1 = make_expansion_array("moment1", num_terms, ncellmx);
    ExpansionArray moment2 = make_expansion_array("moment2", num_terms, ncellmx);
    ExpansionArray local1 = make_expansion_array("local1", num_local_terms, ncellmx);
    ExpansionArray local2 = make_expansion_array("local2", num_local_terms, ncellmx);
    Array1<int> cell_pos("cell_pos", ncellmx);
    Array1<int> cell_first("cell_first", ncellmx);
    Array1<int> cell_count("cell_count", ncellmx);
    Array1<int> cell_parent("cell_parent", ncellmx);
    Array1<double> precond_work("precond_work", 1LL * cap.nwksz + 1);
    Array1<int> leaf_list("leaf_list", cap.leaf_list_size);

    int num_levels = 1;
    BUILD_QUADTREE(N, xy_col, xy_node, nconn, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first,
                   cell_count, cell_parent, num_levels, max_leaf_elems, max_level, ncellmx, cap.nleafmx, cap.nwksz,
                   leaf_list);
    InteractionLists lists;
    BUILD_INTERACTION_LISTS(xy_node, nconn, elem_perm, xmax, xmin, ymax, ymin, cell_pos, level_start, cell_first,
                            cell_count, cell_parent, num_levels, num_terms, num_local_terms, max_leaf_elems,
                            lists);

    FORM_RHS_FMM(mu, nu, N, xy_col, xy_node, nconn, dnorm, bc, x_sol, sol_tree, moment1, moment2, local1, local2,
                 xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent,
                 num_terms, num_local_terms, ncellmx, num_levels, max_leaf_elems, precond_work, leaf_list, alpha,
                 beta_ele, state.sigma_inf, state.ref_length, lists);

    FMM_GMRES_SOLVE(mu, nu, N, xy_col, xy_node, nconn, dnorm, bc, x_sol, sol_tree, moment1, moment2, local1,
                    local2, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first, cell_count,
                    cell_parent, num_terms, num_local_terms, ncellmx, num_levels, max_leaf_elems, precond_work,
                    leaf_list, alpha, beta_ele, restart, tol, state.ref_length, lists);

    // Back to element order: the solved displacement where a traction is
    // prescribed, the solved traction where a displacement is.
    for (int i = 1; i <= N; ++i) {
        const int e = elem_perm(i);
        x_sol(2 * e - 1) = sol_tree(2 * i - 1);
        x_sol(2 * e) = sol_tree(2 * i);
    }
    check_finite_solution(x_sol);

    if (NF != 0) {
        FIELD_POINT_RESULTS(xy_field, NF, u_field, s_field, xy_node, bc, N, nconn, dnorm, x_sol, mu, nu,
                            state.ref_length);
        add_remote_field(state.sigma_inf, xy_field, NF, u_field, s_field, mu, nu);
    }

    swap_boundary_conditions(N, bc, x_sol, t_bound);
    BOUNDARY_STRESSES(N, s_bound, x_sol, t_bound, xy_node, nconn, dnorm, mu, nu);

    if (outflag == 1) {
        write_boundary_table(N, xy_col, x_sol, s_bound);
        write_boundary_zone(N, NF, xy_node, nconn, x_sol, s_bound, xy_field, u_field, s_field);
    }
}

}  // namespace crackbem
