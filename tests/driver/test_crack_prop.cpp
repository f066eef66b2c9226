// Crack growth and remeshing on a crack in an unbounded body: a closed loop
// of six elements per face between a left and a right tip.
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/model.hpp"
#include "driver/crack_prop.hpp"
#include "tests/support/fork_every_loop.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

using Point = std::array<double, 2>;

// Nodes 1..7 along face 1 from the left tip (node 1) to the right tip
// (node 7) at abscissae xs[0..6]; nodes 8..12 along face 2 back at xs[5..1].
// Elements 1..6 run along face 1, 7..12 along face 2, closing at node 1.
// map places the crack in the plane.
struct CrackLoop {
    static constexpr int N = 12;
    ModelArrays m;
    std::array<int, 6> right_row{6, 5, 4, 7, 8, 9};
    std::array<int, 6> left_row{12, 11, 10, 1, 2, 3};

    explicit CrackLoop(std::array<double, 7> xs,
                       std::function<Point(double, double)> map = [](double s, double t) { return Point{s, t}; })
    {
        m.allocate(N);
        for (int k = 1; k <= 7; ++k) set_node(k, map(xs[k - 1], 0.0));
        for (int k = 8; k <= 12; ++k) set_node(k, map(xs[13 - k], 0.0));
        for (int e = 1; e <= N; ++e) {
            m.nconn(1, e) = e;
            m.nconn(2, e) = e == N ? 1 : e + 1;
            // Distinct conditions, some with prescribed displacement.
            m.bc(1, 1, e) = e % 2 == 1 ? 1.0 : 2.0;
            m.bc(2, 1, e) = 2.0;
            m.bc(1, 2, e) = 0.1 * e;
            m.bc(2, 2, e) = -0.1 * e;
        }
        update_geometry();
    }
    void set_node(int k, Point p)
    {
        m.xy_node(1, k) = p[0];
        m.xy_node(2, k) = p[1];
    }
    // Midpoints and normals from the nodes.
    void update_geometry()
    {
        for (int e = 1; e <= N; ++e) {
            const double x1 = m.xy_node(1, m.nconn(1, e)), y1 = m.xy_node(2, m.nconn(1, e));
            const double x2 = m.xy_node(1, m.nconn(2, e)), y2 = m.xy_node(2, m.nconn(2, e));
            m.xy_col(1, e) = 0.5 * (x1 + x2);
            m.xy_col(2, e) = 0.5 * (y1 + y2);
            const double L = std::hypot(x2 - x1, y2 - y1);
            m.dnorm(1, e) = (y2 - y1) / L;
            m.dnorm(2, e) = (x1 - x2) / L;
        }
    }
};

const std::array<double, 7> kUniform = {-0.6, -0.4, -0.2, 0.0, 0.2, 0.4, 0.6};

struct GrowingTip {
    std::array<int, 6> row;
    double ki, kii, da;
};

// CRACK_PROP forks its tip loop on the OpenMP thread pool. A pool made in
// this process would leave every later fork()-style death test of the
// program hanging in its child, so the growth runs on one thread here; the
// loop on several threads is run in a child process of its own below.
struct SingleThreadGrowth {
    const int saved = omp_get_max_threads();
    SingleThreadGrowth() { omp_set_num_threads(1); }
    ~SingleThreadGrowth() { omp_set_num_threads(saved); }
};

struct Grown {
    int n;
    GrownModel g;
    Array2<int> prop_tip_ele;
    std::string console;
};

Grown grow(const CrackLoop& c, const std::vector<GrowingTip>& tips, int outflag = 0)
{
    const int nprop = static_cast<int>(tips.size());
    Grown r;
    r.n = CrackLoop::N + 6 * nprop;
    r.g.allocate(r.n);
    r.prop_tip_ele = Array2<int>("prop_tip_ele", nprop, 6);
    Array1<double> ki("prop_ki", nprop), kii("prop_kii", nprop), da("prop_da", nprop);
    for (int b = 1; b <= nprop; ++b) {
        for (int k = 1; k <= 6; ++k) r.prop_tip_ele(b, k) = tips[b - 1].row[k - 1];
        ki(b) = tips[b - 1].ki;
        kii(b) = tips[b - 1].kii;
        da(b) = tips[b - 1].da;
    }
    test::CapturedRun run;
    SingleThreadGrowth single_thread;
    CRACK_PROP(CrackLoop::N, c.m.xy_col, c.m.xy_node, c.m.bc, c.m.nconn, c.m.dnorm, r.g.xy_col_new, r.g.xy_node_new,
               r.g.bc_new, r.g.nconn_new, r.g.dnorm_new, r.prop_tip_ele, nprop, 3, 3, ki, kii, outflag, da);
    r.console = run.console();
    return r;
}

void expect_node(const Grown& r, int k, Point p, double tol = 1e-14)
{
    EXPECT_NEAR(r.g.xy_node_new(1, k), p[0], tol) << "node " << k;
    EXPECT_NEAR(r.g.xy_node_new(2, k), p[1], tol) << "node " << k;
}

void expect_element(const Grown& r, int e, int n1, int n2, Point normal)
{
    EXPECT_EQ(r.g.nconn_new(1, e), n1) << "element " << e;
    EXPECT_EQ(r.g.nconn_new(2, e), n2) << "element " << e;
    EXPECT_NEAR(r.g.dnorm_new(1, e), normal[0], 1e-14) << "element " << e;
    EXPECT_NEAR(r.g.dnorm_new(2, e), normal[1], 1e-14) << "element " << e;
    for (int k = 1; k <= 2; ++k) {
        const double mid = 0.5 * (r.g.xy_node_new(k, n1) + r.g.xy_node_new(k, n2));
        EXPECT_DOUBLE_EQ(r.g.xy_col_new(k, e), mid) << "element " << e;
        EXPECT_EQ(r.g.bc_new(k, 1, e), 2.0) << "element " << e;
        EXPECT_EQ(r.g.bc_new(k, 2, e), 0.0) << "element " << e;
    }
}

// Elements not touched by the growth keep every entry of the model.
void expect_copied(const CrackLoop& c, const Grown& r, int e)
{
    SCOPED_TRACE("copied element " + std::to_string(e));
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(r.g.nconn_new(k, e), c.m.nconn(k, e));
        EXPECT_EQ(r.g.xy_col_new(k, e), c.m.xy_col(k, e));
        EXPECT_EQ(r.g.dnorm_new(k, e), c.m.dnorm(k, e));
        EXPECT_EQ(r.g.bc_new(k, 1, e), c.m.bc(k, 1, e));
        EXPECT_EQ(r.g.bc_new(k, 2, e), c.m.bc(k, 2, e));
    }
}

// Every node is the first node of exactly one element and the second node
// of exactly one: the model stays a set of closed chains.
void expect_closed_chains(const Grown& r)
{
    std::vector<int> first(static_cast<std::size_t>(r.n) + 1, 0), second(static_cast<std::size_t>(r.n) + 1, 0);
    for (int e = 1; e <= r.n; ++e) {
        ++first[static_cast<std::size_t>(r.g.nconn_new(1, e))];
        ++second[static_cast<std::size_t>(r.g.nconn_new(2, e))];
    }
    for (int k = 1; k <= r.n; ++k) {
        EXPECT_EQ(first[static_cast<std::size_t>(k)], 1) << "node " << k;
        EXPECT_EQ(second[static_cast<std::size_t>(k)], 1) << "node " << k;
    }
}

TEST(CrackProp, OneTipGrowsStraightAhead)
{
    CrackLoop c(kUniform);
    const Grown r = grow(c, {{c.right_row, 1.0, 0.0, 0.3}});
    ASSERT_EQ(r.n, 18);
    EXPECT_EQ(r.console, "");

    // New nodes on the growth line, 0.1 apart, faces without offset.
    expect_node(r, 13, {0.9, 0.0});
    expect_node(r, 14, {0.8, 0.0});
    expect_node(r, 15, {0.7, 0.0});
    expect_node(r, 16, {0.8, 0.0});
    expect_node(r, 17, {0.7, 0.0});
    expect_node(r, 18, {0.6, 0.0});
    // Equal tip elements keep their nodes through the re-spacing.
    for (int k = 1; k <= 12; ++k) expect_node(r, k, {c.m.xy_node(1, k), c.m.xy_node(2, k)});

    // Face 1 (normal -y) runs ... 6 -> node 7 -> 15 -> 14 -> 13, face 2
    // (normal +y) 13 -> 16 -> 17 -> 18 -> element 7.
    expect_element(r, 13, 14, 13, {0.0, -1.0});
    expect_element(r, 14, 15, 14, {0.0, -1.0});
    expect_element(r, 15, 7, 15, {0.0, -1.0});
    expect_element(r, 16, 13, 16, {0.0, 1.0});
    expect_element(r, 17, 16, 17, {0.0, 1.0});
    expect_element(r, 18, 17, 18, {0.0, 1.0});
    expect_element(r, 7, 18, 8, {0.0, 1.0});
    for (int e : {4, 5, 6}) expect_element(r, e, e, e + 1, {0.0, -1.0});
    for (int e : {8, 9}) expect_element(r, e, e, e + 1, {0.0, 1.0});
    for (int e : {1, 2, 3, 10, 11, 12}) expect_copied(c, r, e);
    for (int e = 13; e <= 15; ++e) EXPECT_NEAR(r.g.xy_col_new(1, e), 0.85 - 0.1 * (e - 13), 1e-14);

    // The new tip row keeps the tip invariant.
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(r.prop_tip_ele(1, k), 12 + k);
    EXPECT_EQ(r.g.nconn_new(2, r.prop_tip_ele(1, 1)), 13);
    EXPECT_EQ(r.g.nconn_new(1, r.prop_tip_ele(1, 4)), 13);
    expect_closed_chains(r);
}

TEST(CrackProp, TwoTipsGrowInRowOrder)
{
    CrackLoop c(kUniform);
    // Row 1 is the left tip (crack direction -x), row 2 the right tip.
    const Grown r = grow(c, {{c.left_row, 2.0, 0.0, 0.3}, {c.right_row, 1.0, 0.0, 0.15}});
    ASSERT_EQ(r.n, 24);

    // Left tip: nodes and elements 13..18, growing along -x.
    expect_node(r, 13, {-0.9, 0.0});
    expect_node(r, 14, {-0.8, 0.0});
    expect_node(r, 15, {-0.7, 0.0});
    expect_node(r, 16, {-0.8, 0.0});
    expect_node(r, 17, {-0.7, 0.0});
    expect_node(r, 18, {-0.6, 0.0});
    expect_element(r, 13, 14, 13, {0.0, 1.0});
    expect_element(r, 14, 15, 14, {0.0, 1.0});
    expect_element(r, 15, 1, 15, {0.0, 1.0});
    expect_element(r, 16, 13, 16, {0.0, -1.0});
    expect_element(r, 17, 16, 17, {0.0, -1.0});
    expect_element(r, 18, 17, 18, {0.0, -1.0});
    expect_element(r, 1, 18, 2, {0.0, -1.0});

    // Right tip: nodes and elements 19..24, 0.05 apart.
    expect_node(r, 19, {0.75, 0.0});
    expect_node(r, 20, {0.70, 0.0});
    expect_node(r, 21, {0.65, 0.0});
    expect_node(r, 22, {0.70, 0.0});
    expect_node(r, 23, {0.65, 0.0});
    expect_node(r, 24, {0.60, 0.0});
    expect_element(r, 19, 20, 19, {0.0, -1.0});
    expect_element(r, 21, 7, 21, {0.0, -1.0});
    expect_element(r, 22, 19, 22, {0.0, 1.0});
    expect_element(r, 24, 23, 24, {0.0, 1.0});
    expect_element(r, 7, 24, 8, {0.0, 1.0});

    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(r.prop_tip_ele(1, k), 12 + k);
        EXPECT_EQ(r.prop_tip_ele(2, k), 18 + k);
    }
    for (int b = 1; b <= 2; ++b)
        EXPECT_EQ(r.g.nconn_new(2, r.prop_tip_ele(b, 1)), r.g.nconn_new(1, r.prop_tip_ele(b, 4)));
    expect_closed_chains(r);
}

TEST(CrackProp, MixedModeTipKinks)
{
    // K_II = K_I: tan(theta/2) = -1/2, so the growth direction is (0.6, -0.8).
    CrackLoop c(kUniform);
    const Grown r = grow(c, {{c.right_row, 1.0, 1.0, 0.3}});
    expect_node(r, 13, {0.78, -0.24});
    expect_node(r, 14, {0.72, -0.16});
    expect_node(r, 15, {0.66, -0.08});
    expect_node(r, 16, {0.72, -0.16});
    expect_node(r, 17, {0.66, -0.08});
    expect_node(r, 18, {0.60, 0.0});
    expect_element(r, 13, 14, 13, {-0.8, -0.6});
    expect_element(r, 15, 7, 15, {-0.8, -0.6});
    expect_element(r, 16, 13, 16, {0.8, 0.6});
    expect_element(r, 18, 17, 18, {0.8, 0.6});
    EXPECT_EQ(r.console, "");  // the angle satisfies the criterion
}

TEST(CrackProp, CrackAlongPlusYGrowsAlongPlusY)
{
    // Rotated a quarter turn: the right tip sits at (0, 0.6).
    CrackLoop c(kUniform, [](double s, double t) { return Point{-t, s}; });
    const Grown r = grow(c, {{c.right_row, 1.0, 0.0, 0.3}});
    expect_node(r, 13, {0.0, 0.9});
    expect_node(r, 15, {0.0, 0.7});
    expect_node(r, 18, {0.0, 0.6});
}

TEST(CrackProp, UnequalTipElementsAreRespacedOnTheLineTowardsM)
{
    // Right tip elements of lengths 0.1, 0.2, 0.3; the tip node raised so the
    // tip elements are not on one line, and the face-2 far node lowered,
    // which enters the crack direction but not the length Lt.
    CrackLoop c({-0.6, -0.4, -0.2, 0.0, 0.3, 0.5, 0.6});
    c.set_node(7, {0.6, 0.1});
    c.set_node(10, {0.0, -0.05});
    c.update_geometry();
    const Grown r = grow(c, {{c.right_row, 1.0, 0.0, 0.3}});

    const Point T = {0.6, 0.1};
    const Point M = {0.5 * (c.m.xy_col(1, 4) + c.m.xy_col(1, 9)), 0.5 * (c.m.xy_col(2, 4) + c.m.xy_col(2, 9))};
    const double L0 = std::hypot(T[0] - M[0], T[1] - M[1]);
    const Point d0 = {(T[0] - M[0]) / L0, (T[1] - M[1]) / L0};
    const double Lt = std::hypot(0.6, 0.1);  // tip node to far face-1 node 4 at (0, 0)
    // Face 1 inner nodes 6 and 5, face 2 inner nodes 8 and 9.
    const std::array<std::pair<int, double>, 4> inner = {{{6, Lt / 3}, {5, 2 * Lt / 3}, {8, Lt / 3}, {9, 2 * Lt / 3}}};
    for (const auto& [node, dist] : inner) {
        const double px = r.g.xy_node_new(1, node) - T[0], py = r.g.xy_node_new(2, node) - T[1];
        EXPECT_NEAR(std::hypot(px, py), dist, 1e-14) << node;
        EXPECT_NEAR(px * d0[1] - py * d0[0], 0.0, 1e-14) << node;  // on the line through T along d0
        EXPECT_LT(px * d0[0] + py * d0[1], 0.0) << node;           // behind the tip
    }
    expect_node(r, 7, T, 0.0);
    expect_node(r, 4, {0.0, 0.0}, 0.0);
    expect_node(r, 10, {0.0, -0.05}, 0.0);
    // The old tip elements take the new positions; a face-1 element runs
    // along d0, so its normal is (d0y, -d0x).
    expect_element(r, 6, 6, 7, {d0[1], -d0[0]});
    expect_element(r, 5, 5, 6, {d0[1], -d0[0]});
    expect_element(r, 8, 8, 9, {-d0[1], d0[0]});
    expect_element(r, 7, 18, 8, {-d0[1], d0[0]});
    for (int e : {1, 2, 3, 10, 11, 12}) expect_copied(c, r, e);
}

TEST(CrackProp, NoGrowingTipCopiesTheModel)
{
    CrackLoop c(kUniform);
    const Grown r = grow(c, {});
    ASSERT_EQ(r.n, 12);
    for (int e = 1; e <= 12; ++e) expect_copied(c, r, e);
    for (int k = 1; k <= 12; ++k) expect_node(r, k, {c.m.xy_node(1, k), c.m.xy_node(2, k)}, 0.0);
}

// Many growing tips on four threads, each writing its own row of the new
// tip elements; run in a child process (see SingleThreadGrowth).
bool tip_rows_on_four_threads()
{
    omp_set_num_threads(4);
    const test::ForkEveryLoop every_loop;
    if (fork_team(0.0) != 4) return false;
    const int ntips = 40, N = 12 * ntips;
    ModelArrays m;
    m.allocate(N);
    Array2<int> rows("prop_tip_ele", ntips, 6);
    for (int t = 0; t < ntips; ++t) {
        CrackLoop c(kUniform, [t](double s, double y) { return Point{s, y + 2.0 * t}; });
        const int off = 12 * t;
        for (int e = 1; e <= 12; ++e)
            for (int k = 1; k <= 2; ++k) {
                m.xy_node(k, off + e) = c.m.xy_node(k, e);
                m.xy_col(k, off + e) = c.m.xy_col(k, e);
                m.dnorm(k, off + e) = c.m.dnorm(k, e);
                m.nconn(k, off + e) = c.m.nconn(k, e) + off;
            }
        for (int k = 1; k <= 6; ++k) rows(t + 1, k) = c.right_row[k - 1] + off;
    }
    Array1<double> ki("ki", ntips), kii("kii", ntips), da("da", ntips);
    ki.view().fill(1.0);
    da.view().fill(0.3);
    GrownModel g;
    g.allocate(N + 6 * ntips);
    CRACK_PROP(N, m.xy_col, m.xy_node, m.bc, m.nconn, m.dnorm, g.xy_col_new, g.xy_node_new, g.bc_new, g.nconn_new,
               g.dnorm_new, rows, ntips, 3, 3, ki, kii, 0, da);
    bool ok = true;
    for (int b = 1; b <= ntips; ++b) {
        for (int k = 1; k <= 6; ++k) ok = ok && rows(b, k) == N + 6 * (b - 1) + k;
        ok = ok && std::fabs(g.xy_node_new(1, N + 6 * (b - 1) + 1) - 0.9) < 1e-14;
    }
    return ok;
}

TEST(CrackPropThreads, TipRowsOnSeveralThreads)
{
    EXPECT_EXIT(std::exit(tip_rows_on_four_threads() ? 0 : 3), ::testing::ExitedWithCode(0), "");
}

TEST(CopyNewModel, ReproducesTheGrownModel)
{
    CrackLoop c(kUniform);
    const Grown r = grow(c, {{c.left_row, 1.0, 0.3, 0.2}, {c.right_row, 1.0, -0.2, 0.1}});
    ModelArrays next;
    next.allocate(r.n);
    COPY_NEW_MODEL(r.n, next.xy_col, next.xy_node, next.bc, next.nconn, next.dnorm, r.g.xy_col_new, r.g.xy_node_new,
                   r.g.bc_new, r.g.nconn_new, r.g.dnorm_new);
    for (int i = 1; i <= r.n; ++i)
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(next.xy_col(k, i), r.g.xy_col_new(k, i));
            EXPECT_EQ(next.xy_node(k, i), r.g.xy_node_new(k, i));
            EXPECT_EQ(next.nconn(k, i), r.g.nconn_new(k, i));
            EXPECT_EQ(next.dnorm(k, i), r.g.dnorm_new(k, i));
            EXPECT_EQ(next.bc(k, 1, i), r.g.bc_new(k, 1, i));
            EXPECT_EQ(next.bc(k, 2, i), r.g.bc_new(k, 2, i));
        }
}

}  // namespace
}  // namespace crackbem
