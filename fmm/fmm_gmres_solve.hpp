// The restarted, right-preconditioned GMRES loop of the fast multipole
// solve, serving the iterator's requests with the fast multipole operator,
// the leaf-block preconditioner and the row-block dot products, whose bits
// no team of threads changes.
#pragma once

#include "common/array.hpp"
#include "fmm/complex_arrays.hpp"
#include "fmm/interaction_lists.hpp"

namespace crackbem {

// x_sol in: the right-hand side in tree order (also the start vector), not
// changed. sol_tree out: the last iterate in tree order, whatever the
// iterator's status. A status other than 0 is reported by
// write_gmres_failure and the solve goes on with that iterate. restart is copied (the iterator may lower its copy);
// the workspace has the minimal length m^2 + m(2N + 6) + 10N + 1 of these
// settings, and at least the two vectors copied in before the first call.
void FMM_GMRES_SOLVE(double mu, double nu, int N, View2<const double> xy_col, View2<const double> xy_node,
                     View2<const int> nconn, View2<const double> dnorm, View3<const double> bc,
                     View1<const double> x_sol, View1<double> sol_tree, ExpansionView moment1,
                     ExpansionView moment2, ExpansionView local1, ExpansionView local2, double xmax, double xmin,
                     double ymax, double ymin, View1<const int> elem_perm, View1<const int> cell_pos,
                     View1<const int> level_start, View1<const int> cell_first, View1<const int> cell_count,
                     View1<const int> cell_parent, int num_terms, int num_local_terms, int ncellmx,
                     int num_levels, int max_leaf_elems, View1<double> precond_work, View1<int> leaf_list,
                     double alpha, View1<const double> beta_ele, int restart, double tol, double ref_length,
                     const InteractionLists& lists);

// What the last FMM_GMRES_SOLVE of the process saw:
// the iterator's status and Arnoldi steps (info(1), info(2)), the requests
// served, and the backward errors.
struct FmmGmresReport {
    int status = 0;
    int iterations = 0;
    int products = 0;
    int preconditionings = 0;
    double backward_error_preconditioned = 0.0;
    double backward_error = 0.0;
};
const FmmGmresReport& last_fmm_gmres_report();

// The message of a solve whose GMRES status is not 0, with the status, the
// iterations and the last backward error, to the console then output.dat;
// the run is marked so that it ends with the failed-solve status.
void write_gmres_failure(const FmmGmresReport& report);

// Workspace length of the solve for 2N unknowns and restart length m.
long long fmm_gmres_lwork(int N, int m);

}  // namespace crackbem
