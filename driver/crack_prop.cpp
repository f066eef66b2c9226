#include "driver/crack_prop.hpp"

#include <cmath>

#include "common/parallel_runtime.hpp"
#include "driver/calc_sif.hpp"
#include "driver/propagation_plot.hpp"

namespace crackbem {

namespace {

constexpr double kPi = 3.141592653589793;

// Midpoint, unit normal and a traction-free condition of element e of the
// grown model, from its nodes in the grown model.
void set_traction_free_element(int e, View2<const double> xy_node_new, View2<const int> nconn_new,
                               View2<double> xy_col_new, View2<double> dnorm_new, View3<double> bc_new)
{
    const double x1 = xy_node_new(1, nconn_new(1, e));
    const double y1 = xy_node_new(2, nconn_new(1, e));
    const double x2 = xy_node_new(1, nconn_new(2, e));
    const double y2 = xy_node_new(2, nconn_new(2, e));
    xy_col_new(1, e) = 0.5 * (x1 + x2);
    xy_col_new(2, e) = 0.5 * (y1 + y2);
    const double L = std::sqrt((y2 - y1) * (y2 - y1) + (x1 - x2) * (x1 - x2));
    dnorm_new(1, e) = (y2 - y1) / L;
    dnorm_new(2, e) = (x1 - x2) / L;
    for (int k = 1; k <= 2; ++k) {
        bc_new(k, 1, e) = 2.0;
        bc_new(k, 2, e) = 0.0;
    }
}

}  // namespace

// The grown model: the current model copied, three new elements per face at
// every growing tip along its kink direction, the old tip elements re-spaced
// onto the old crack line, all twelve traction-free; prop_tip_ele then holds
// the new tip elements, and the geometry block goes to both propagation
// files.
void CRACK_PROP(int N, View2<const double> xy_col, View2<const double> xy_node, View3<const double> bc,
                View2<const int> nconn, View2<const double> dnorm, View2<double> xy_col_new,
                View2<double> xy_node_new, View3<double> bc_new, View2<int> nconn_new, View2<double> dnorm_new,
                View2<int> prop_tip_ele, int nprop, int ntipel, int nnew, View1<const double> prop_ki,
                View1<const double> prop_kii, int outflag, View1<const double> prop_da)
{
    for (int i = 1; i <= N; ++i) {
        for (int k = 1; k <= 2; ++k) {
            xy_node_new(k, i) = xy_node(k, i);
            bc_new(k, 1, i) = bc(k, 1, i);
            bc_new(k, 2, i) = bc(k, 2, i);
            xy_col_new(k, i) = xy_col(k, i);
            dnorm_new(k, i) = dnorm(k, i);
            nconn_new(k, i) = nconn(k, i);
        }
    }

    Array1<double> theta("crack_prop_theta", nprop);
    CALC_KINK_ANGLE(prop_ki, prop_kii, nprop, theta);

    const int per_tip = 2 * nnew;  // new nodes (= new elements) per growing tip
    auto first_new = [&](int b) { return N + per_tip * (b - 1); };

    // New positions, from the current model only.
    for (int b = 1; b <= nprop; ++b) {
        const int e1 = prop_tip_ele(b, 1), e2 = prop_tip_ele(b, 2), e3 = prop_tip_ele(b, 3);
        const int e4 = prop_tip_ele(b, 4), e5 = prop_tip_ele(b, 5), e6 = prop_tip_ele(b, 6);
        const int B = first_new(b);
        const int T = nconn(2, e1);
        const double xt = xy_node(1, T);
        const double yt = xy_node(2, T);

        // Old crack direction and its angle; the kink turns it.
        const double mx = 0.5 * (xy_col(1, e3) + xy_col(1, e6));
        const double my = 0.5 * (xy_col(2, e3) + xy_col(2, e6));
        const double dx = xt - mx;
        const double dy = yt - my;
        const double L0 = std::sqrt(dx * dx + dy * dy);
        const double d0x = dx / L0;
        const double d0y = dy / L0;
        const double phi = dx >= 0.0 ? std::asin(dy / L0) : -kPi - std::asin(dy / L0);
        const double u = phi + theta(b);
        const double cx = std::cos(u);
        const double cy = std::sin(u);

        const double dl = prop_da(b) / ntipel;
        const double xn = xt + nnew * dl * cx;
        const double yn = yt + nnew * dl * cy;

        // Re-spacing: the inner nodes of both faces at Lt/3 and 2 Lt/3 behind
        // the tip on the old crack line; Lt reaches the far face-1 node.
        const int F = nconn(1, e3);
        const double Lt = std::sqrt((xy_node(1, F) - xt) * (xy_node(1, F) - xt) +
                                    (xy_node(2, F) - yt) * (xy_node(2, F) - yt));
        const double p2x = xt - (Lt / nnew) * d0x, p2y = yt - (Lt / nnew) * d0y;
        const double p3x = xt - (2.0 * Lt / nnew) * d0x, p3y = yt - (2.0 * Lt / nnew) * d0y;
        auto place = [&](int node, double x, double y) {
            xy_node_new(1, node) = x;
            xy_node_new(2, node) = y;
        };
        place(nconn(2, e1), xt, yt);
        place(nconn(1, e4), xt, yt);
        place(nconn(2, e2), p2x, p2y);
        place(nconn(1, e5), p2x, p2y);
        place(nconn(2, e3), p3x, p3y);
        place(nconn(1, e6), p3x, p3y);

        // New nodes on the growth line: face 1 from the new tip back, face 2
        // from the new tip back to the old tip position.
        place(B + 1, xn, yn);
        place(B + 2, xn - dl * cx, yn - dl * cy);
        place(B + 3, xn - 2.0 * dl * cx, yn - 2.0 * dl * cy);
        place(B + 4, xn - dl * cx, yn - dl * cy);
        place(B + 5, xn - 2.0 * dl * cx, yn - 2.0 * dl * cy);
        place(B + 6, xn - 3.0 * dl * cx, yn - 3.0 * dl * cy);
    }

    // Connectivity: face 1 ... e1 -> T -> B+3 -> B+2 -> B+1, face 2
    // B+1 -> B+4 -> B+5 -> B+6 -> e4 ...; B+1 is the new tip node.
    for (int b = 1; b <= nprop; ++b) {
        const int B = first_new(b);
        const int T = nconn(2, prop_tip_ele(b, 1));
        auto connect = [&](int e, int n1, int n2) {
            nconn_new(1, e) = n1;
            nconn_new(2, e) = n2;
        };
        connect(B + 1, B + 2, B + 1);
        connect(B + 2, B + 3, B + 2);
        connect(B + 3, T, B + 3);
        connect(B + 4, B + 1, B + 4);
        connect(B + 5, B + 4, B + 5);
        connect(B + 6, B + 5, B + 6);
        nconn_new(1, prop_tip_ele(b, 4)) = B + 6;
    }

    // Geometry of the new and the re-spaced elements, from the grown model.
    for (int b = 1; b <= nprop; ++b) {
        const int B = first_new(b);
        for (int k = 1; k <= per_tip; ++k)
            set_traction_free_element(B + k, xy_node_new, nconn_new, xy_col_new, dnorm_new, bc_new);
        for (int c = 1; c <= 2 * ntipel; ++c)
            set_traction_free_element(prop_tip_ele(b, c), xy_node_new, nconn_new, xy_col_new, dnorm_new, bc_new);
    }

    // The new tip rows; each iteration writes its own row only.
    const int team = fork_team(nprop * ForkCost::element);
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
    for (int b = 1; b <= nprop; ++b) {
        const int B = N + per_tip * (b - 1);
        for (int k = 1; k <= per_tip; ++k) prop_tip_ele(b, k) = B + k;
    }

    if (outflag == 1) write_propagation_files(N + per_tip * nprop, xy_node_new, nconn_new);
}

void COPY_NEW_MODEL(int N, View2<double> xy_col, View2<double> xy_node, View3<double> bc, View2<int> nconn,
                    View2<double> dnorm, View2<const double> xy_col_new, View2<const double> xy_node_new,
                    View3<const double> bc_new, View2<const int> nconn_new, View2<const double> dnorm_new)
{
    for (int i = 1; i <= N; ++i) {
        for (int k = 1; k <= 2; ++k) {
            xy_col(k, i) = xy_col_new(k, i);
            xy_node(k, i) = xy_node_new(k, i);
            bc(k, 1, i) = bc_new(k, 1, i);
            bc(k, 2, i) = bc_new(k, 2, i);
            nconn(k, i) = nconn_new(k, i);
            dnorm(k, i) = dnorm_new(k, i);
        }
    }
}

}  // namespace crackbem
