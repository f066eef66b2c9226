/*
 * Ends the run when a non-zero normal remote stress is given for a model whose elements enclose a
 * bounded body. The signed area of the elements decides: counterclockwise outlines add, clockwise
 * holes subtract, and two coincident crack faces running opposite ways cancel. The area is weighed
 * against the square of the model's larger extent, so the test does not depend on units.
 */
#include "bem/check_remote_stress.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/run_end.hpp"
#include "common/text_record.hpp"

namespace crackbem {

namespace {

struct NodeBox {
    double xmin, xmax, ymin, ymax;
};

NodeBox node_box(int N, View2<const double> xy_node)
{
    // Reads node 1 unconditionally, so callers return first when N < 1.
    NodeBox b{xy_node(1, 1), xy_node(1, 1), xy_node(2, 1), xy_node(2, 1)};
    for (int i = 2; i <= N; ++i) {
        b.xmin = std::min(b.xmin, xy_node(1, i));
        b.xmax = std::max(b.xmax, xy_node(1, i));
        b.ymin = std::min(b.ymin, xy_node(2, i));
        b.ymax = std::max(b.ymax, xy_node(2, i));
    }
    return b;
}

}  // namespace

double enclosed_area(int N, View2<const double> xy_node, View2<const int> nconn)
{
    if (N < 1) return 0.0;
    const NodeBox b = node_box(N, xy_node);
    // Coordinates are taken from the box centre to limit cancellation for a model far from the
    // origin; a closed outline's area is unaffected.
    const double xc = 0.5 * (b.xmin + b.xmax), yc = 0.5 * (b.ymin + b.ymax);
    double twice = 0.0;
    for (int i = 1; i <= N; ++i) {
        const int a = nconn(1, i), e = nconn(2, i);
        const double xa = xy_node(1, a) - xc, ya = xy_node(2, a) - yc;
        const double xb = xy_node(1, e) - xc, yb = xy_node(2, e) - yc;
        // A counterclockwise unit square gives 0.5 per side, so twice = 2 and the area is 1.
        twice += xa * yb - xb * ya;
    }
    return 0.5 * twice;
}

void check_remote_stress(const RemoteStress& sigma_inf, int N, View2<const double> xy_node,
                         View2<const int> nconn)
{
    if (sigma_inf.sigma_x == 0.0 && sigma_inf.sigma_y == 0.0) return;
    if (N < 1) return;
    const NodeBox b = node_box(N, xy_node);
    const double extent = std::max(b.xmax - b.xmin, b.ymax - b.ymin);
    const double area = enclosed_area(N, xy_node, nconn);
    // Written negated so that a NaN area also returns without refusal.
    if (!(area > kBoundedAreaFraction * extent * extent)) return;
    char area_text[32];
    std::snprintf(area_text, sizeof area_text, "%.6g", area);
    fail_run("input.dat, remote-stress record: sigma_x = " + shortest_real(sigma_inf.sigma_x) +
             ", sigma_y = " + shortest_real(sigma_inf.sigma_y) +
             " on a bounded model (its elements enclose an area of " + area_text +
             "): the remote stress loads an unbounded plate only; load the outline by tractions, or walk a hole "
             "clockwise");
}

}  // namespace crackbem
