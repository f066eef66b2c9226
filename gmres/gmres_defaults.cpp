#include "gmres/gmres.hpp"

namespace crackbem {

void GMRES_DEFAULTS(View1<int> int_settings, View1<double> real_settings)
{
    // error_unit, warning_unit, history_unit, precond_side (4 = unset: every
    // caller must choose), orthogonalisation, initial_guess, max_iterations
    // (-1 = n), restart_residual.
    const int ints[8] = {6, 6, 0, 4, 0, 0, -1, 1};
    for (int i = 1; i <= 8; ++i) int_settings(i) = ints[i - 1];
    // Tolerance, then the four backward-error scales.
    const double reals[5] = {1.0e-5, 0.0, 0.0, 0.0, 0.0};
    for (int i = 1; i <= 5; ++i) real_settings(i) = reals[i - 1];
}

}  // namespace crackbem
