// The block-diagonal right preconditioner of the fast multipole GMRES
// loop: one LU-factorised near-field self block per leaf.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// Status of DLUAX for a block state that is neither 1 nor 2.
inline constexpr int kDluaxBadState = 30000;

// z = P^-1 x on every leaf's range of degrees of freedom (tree order). The
// first call of a solve factorises each leaf's block in precond_work and
// marks it 2 in leaf_list; later calls only solve. Degrees of freedom
// outside every leaf are not written. A failed factorisation or solve
// writes " dluax error, icon =" with the status to the console and ends the
// run.
void PRECOND_APPLY(View1<const double> x, View1<double> z, View1<double> precond_work, View1<int> leaf_list,
                   View1<const int> cell_first, View1<const int> cell_count);

// One block a (lda, n): state 1 factorises it in place (DGETRF, pivots to
// ipiv) and becomes 2; state 2 solves with the stored factors (DGETRS), b
// replaced by the solution. icon: 0 on success, the LAPACK status
// otherwise (no solve after a failed factorisation), kDluaxBadState for
// any other state.
void DLUAX(View1<double> a, int lda, int n, View1<double> b, int& state, View1<int> ipiv, int& icon);

}  // namespace crackbem
