// Per-element weight of the traction equation, beta_ele(i) = L_i / mu.
#include <cmath>

#include "bem/prep_model.hpp"
#include "common/parallel_runtime.hpp"

namespace crackbem {

namespace {

// Models from this size on run the loop in parallel.
constexpr int kParallelBeta = 44;

}  // namespace

void SET_BETA_ELE_VALUE(int N, View2<const double> xy_node, View2<const int> nconn, View1<double> beta_ele,
                        double mu)
{
    // As in PREP_MODEL: from 44 elements on, fork_team decides.
    const int team = N >= kParallelBeta ? fork_team(N * ForkCost::element) : 1;
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
    for (int i = 1; i <= N; ++i) {
        const int a = nconn(1, i);
        const int b = nconn(2, i);
        const double dx = xy_node(1, b) - xy_node(1, a);
        const double dy = xy_node(2, b) - xy_node(2, a);
        beta_ele(i) = std::sqrt(dx * dx + dy * dy) / mu;
    }
}

}  // namespace crackbem
