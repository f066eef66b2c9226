// The fast multipole solver: quad-tree, expansions, near field, block
// preconditioner and restarted GMRES on the same boundary equation.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// ncellmx, nleafmx and nwksz: a positive value is the capacity; a value
// <= 0 has the capacity sized to this step's tree, no smaller than -value
// (size_tree_capacities, which also sizes the leaf list then).
void FMM_SOLVE(int N, int NF, double mu, double nu, int max_leaf_elems, int max_level, int num_terms,
               int num_local_terms, double tol, int ncellmx, int nleafmx, int restart, int nwksz,
               int leaf_list_size, double alpha, View1<double> beta_ele, View2<double> xy_col,
               View2<double> xy_node, View3<double> bc, View2<int> nconn, View2<double> dnorm,
               View1<double> x_sol, int istep, int outflag, View2<double> xy_field);

// The value FMM_SOLVE takes for a capacity: as given, or, for one sized to
// the tree, its lower bound `value` negated.
inline int solver_capacity(int value, bool sized) { return sized ? -value : value; }

}  // namespace crackbem
