// Boundary-condition swap after the solve.
#include "bem/boundary_condition_swap.hpp"

namespace crackbem {

void swap_boundary_conditions(int N, View3<const double> bc, View1<double> x_sol, View1<double> t_bound)
{
    for (int i = 1; i <= N; ++i) {
        for (int k = 1; k <= 2; ++k) {
            const long long p = 2LL * (i - 1) + k;
            if (bc(k, 1, i) == 1.0) {
                // Displacement prescribed: the solved value is the traction.
                t_bound(p) = x_sol(p);
                x_sol(p) = bc(k, 2, i);
            } else {
                t_bound(p) = bc(k, 2, i);
            }
        }
    }
}

}  // namespace crackbem
