// Direct near-field contribution of one source cell to one target cell of
// the fast multipole product, and the leaf self blocks of the block
// preconditioner.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// y_tgt += C x_src, C the 2 n_tgt x 2 n_src coefficients of the composite
// system (complex-variable U) over the target cell's rows and the source
// cell's columns, both in tree order. tgt_elems / src_elems are the element
// numbers of the two cells (elem_perm from their first positions), y_tgt and
// x_src the product and operand vectors from entry 2 cell_first - 1 of the
// target and of the source cell; ref_length the reference length of the
// displacement kernel, the one the expansions use. When cell_a == cell_b and leaf_state == 1
// the leaf's self block (2 n_tgt x 2 n_tgt, column-major) is also assigned to
// self_block (precond_work from the leaf's block position); otherwise
// self_block and leaf_state are not used. Keeps nothing between calls and
// writes only y_tgt and self_block, so calls for different targets may run
// at the same time.
void NEAR_FIELD(double mu, double nu, View1<const int> tgt_elems, View1<const int> src_elems,
                View2<const int> nconn, View2<const double> xy_col, View2<const double> xy_node, int n_tgt,
                int n_src, View2<const double> dnorm, View1<double> y_tgt, View1<const double> x_src, int cell_a,
                int cell_b, View1<double> self_block, int leaf_state, View3<const double> bc, double alpha,
                View1<const double> beta_ele, double ref_length);

}  // namespace crackbem
