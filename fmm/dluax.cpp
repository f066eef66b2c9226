// LU factorisation of one leaf block on its first use, solves afterwards.
#include "common/lapack.hpp"
#include "fmm/precond_apply.hpp"

namespace crackbem {

void DLUAX(View1<double> a, int lda, int n, View1<double> b, int& state, View1<int> ipiv, int& icon)
{
    icon = kDluaxBadState;
    if (state == 1) {
        dgetrf_(&n, &n, a.data(), &lda, ipiv.data(), &icon);
        state = 2;
        if (icon != 0) return;
    } else if (state != 2) {
        return;
    }
    const int nrhs = 1;
    dgetrs_("N", &n, &nrhs, a.data(), &lda, ipiv.data(), b.data(), &n, &icon, 1);
}

}  // namespace crackbem
