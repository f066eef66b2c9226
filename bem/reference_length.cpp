/*
 * Scales the root box side to the run's reference length, with the element lengths as the
 * fallback.
 */
#include <algorithm>
#include <cmath>

#include "bem/solver_run_state.hpp"
#include "common/model.hpp"

namespace crackbem {

double reference_length(double xmin, double xmax, int N, View2<const double> xy_node, View2<const int> nconn)
{
    double side = xmax - xmin;
    // Negated so that a NaN side takes the fallback too.
    if (!(side > 0.0)) {
        side = 0.0;
        for (int i = 1; i <= N; ++i) side = std::max(side, element_length(xy_node, nconn, i));
    }
    return kReferenceLengthPerBoxSide * side;
}

}  // namespace crackbem
