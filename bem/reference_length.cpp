#include <algorithm>
#include <cmath>

#include "bem/solver_run_state.hpp"

namespace crackbem {

double reference_length(double xmin, double xmax, int N, View2<const double> xy_node, View2<const int> nconn)
{
    double side = xmax - xmin;
    if (!(side > 0.0)) {
        side = 0.0;
        for (int i = 1; i <= N; ++i) {
            const int a = nconn(1, i), b = nconn(2, i);
            side = std::max(side, std::hypot(xy_node(1, b) - xy_node(1, a), xy_node(2, b) - xy_node(2, a)));
        }
    }
    return kReferenceLengthPerBoxSide * side;
}

}  // namespace crackbem
