// Block-diagonal preconditioning: every leaf's range of degrees of freedom
// is solved with the leaf's near-field self block.
#include "common/run_end.hpp"
#include "common/run_log.hpp"
#include "common/lapack.hpp"
#include "common/parallel_runtime.hpp"
#include "fmm/precond_apply.hpp"

namespace crackbem {

void PRECOND_APPLY(View1<const double> x, View1<double> z, View1<double> precond_work, View1<int> leaf_list,
                   View1<const int> cell_first, View1<const int> cell_count)
{
    const int L = leaf_list(1);
    if (L <= 0) return;
    const int unit = 1;
    // The factorisation of a large block would otherwise take as many
    // threads as the runtime has, and its bits with them.
    const SerialBlas serial;
    for (int k = 1; k <= L; ++k) {
        const int c = leaf_list(3 * k - 1);
        const int s = leaf_list(3 * k);
        const int Q = cell_count(c);
        const int nb = 2 * Q;
        const int b = 2 * cell_first(c) - 1;

        dcopy_(&nb, x.ptr(b), &unit, z.ptr(b), &unit);

        View1<double> block(precond_work.ptr(s), 1LL * nb * nb);
        View1<double> rhs(z.ptr(b), nb);
        View1<int> ipiv(leaf_list.ptr(3 * L + 1 + b), nb);
        int icon = 0;
        DLUAX(block, nb, nb, rhs, leaf_list(3 * k + 1), ipiv, icon);
        if (icon != 0) {
            write_log(LogTo::console, FreeRecord().text(" dluax error, icon =").integer(icon));
            stop_run(kFailureStatus);
        }
        leaf_list(3 * k + 1) = 2;
    }
}

}  // namespace crackbem
