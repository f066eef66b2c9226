// The right-hand side of the fast multipole solve, and the operator
// application y = A x (upward pass, then downward pass) that every product
// of the solve uses.
#pragma once

#include "bem/remote_stress.hpp"
#include "common/array.hpp"
#include "fmm/complex_arrays.hpp"
#include "fmm/interaction_lists.hpp"

namespace crackbem {

// y = A x in tree order: UPWARD with x, then DWNWRD from x into y, then the
// constant part of the displacement kernel that the expansions leave out,
// with the boundary-condition types of bc as they stand. A is the dense
// composite matrix of the same model and reference length, to the
// accuracy of the expansions.
void APPLY_FMM_OPERATOR(double mu, double nu, View1<const double> x, View1<double> y, int N,
                        View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                        View2<const double> dnorm, View3<const double> bc, ExpansionView moment1,
                        ExpansionView moment2, ExpansionView local1, ExpansionView local2, double xmax,
                        double xmin, double ymax, double ymin, View1<const int> elem_perm,
                        View1<const int> cell_pos, View1<const int> level_start, View1<const int> cell_first,
                        View1<const int> cell_count, View1<const int> cell_parent, int num_terms,
                        int num_local_terms, int ncellmx, int num_levels, int max_leaf_elems,
                        View1<double> precond_work, View1<const int> leaf_list, double alpha,
                        View1<const double> beta_ele, double ref_length, const InteractionLists& lists);

// x_sol out: b = r - A_f p in tree order, r the remote-stress terms and A_f
// the operator with both types of every element flipped, applied to the
// prescribed values p. sol_tree is scratch. bc is flipped and flipped back:
// a type 1.0 comes back as 1.0, every other type as 2.0. The product leaves
// the self blocks of the flipped types in precond_work (states still 1).
// `lists` are the interaction lists of the same tree.
void FORM_RHS_FMM(double mu, double nu, int N, View2<const double> xy_col, View2<const double> xy_node,
                  View2<const int> nconn, View2<const double> dnorm, View3<double> bc, View1<double> x_sol,
                  View1<double> sol_tree, ExpansionView moment1, ExpansionView moment2, ExpansionView local1,
                  ExpansionView local2, double xmax, double xmin, double ymax, double ymin,
                  View1<const int> elem_perm, View1<const int> cell_pos, View1<const int> level_start,
                  View1<const int> cell_first, View1<const int> cell_count, View1<const int> cell_parent,
                  int num_terms, int num_local_terms, int ncellmx, int num_levels, int max_leaf_elems,
                  View1<double> precond_work, View1<int> leaf_list, double alpha, View1<const double> beta_ele,
                  const RemoteStress& sigma_inf, double ref_length, const InteractionLists& lists);

}  // namespace crackbem
