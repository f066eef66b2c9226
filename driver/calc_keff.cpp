#include <cmath>

#include "driver/calc_sif.hpp"

namespace crackbem {

// Equivalent SIF of the maximum hoop stress criterion at the kink angle:
// cos^3(theta/2) K_I - 3 sin(theta/2) cos^2(theta/2) K_II.
void CALC_KEFF(View1<const double> ki, View1<const double> kii, int n, View1<const double> angle,
               View1<double> K_eff)
{
    for (int i = 1; i <= n; ++i) {
        const double c = std::cos(angle(i) / 2.0);
        const double s = std::sin(angle(i) / 2.0);
        K_eff(i) = ((ki(i) * c - 3.0 * s * kii(i)) * c) * c;
    }
}

}  // namespace crackbem
