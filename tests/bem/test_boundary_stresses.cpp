// Boundary stresses from the traction, the change of displacement to the
// successor element and the elastic law.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "bem/boundary_stresses.hpp"
#include "common/array.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem {
namespace {

struct Elem {
    int a, b;            // nodes
    double nx, ny;       // stored normal
    double tx, ty;       // traction
    double ux, uy;       // displacement
};

struct Model {
    std::vector<std::array<double, 2>> nodes;
    std::vector<Elem> elems;
};

// sigma_x, sigma_y, tau_xy of every element.
std::vector<std::array<double, 3>> stresses(const Model& m, double mu, double nu)
{
    const int N = static_cast<int>(m.elems.size());
    const int nn = static_cast<int>(m.nodes.size());
    Array2<double> xy_node("xy_node", 2, nn);
    Array2<int> nconn("nconn", 2, N);
    Array2<double> dnorm("dnorm", 2, N);
    Array1<double> x_sol("x_sol", 2 * N), t_bound("t_bound", 2 * N);
    Array2<double> s_bound("s_bound", 3, N);
    for (int i = 1; i <= nn; ++i) {
        xy_node(1, i) = m.nodes[i - 1][0];
        xy_node(2, i) = m.nodes[i - 1][1];
    }
    for (int i = 1; i <= N; ++i) {
        const Elem& e = m.elems[i - 1];
        nconn(1, i) = e.a;
        nconn(2, i) = e.b;
        dnorm(1, i) = e.nx;
        dnorm(2, i) = e.ny;
        t_bound(2 * i - 1) = e.tx;
        t_bound(2 * i) = e.ty;
        x_sol(2 * i - 1) = e.ux;
        x_sol(2 * i) = e.uy;
    }
    BOUNDARY_STRESSES(N, s_bound, x_sol, t_bound, xy_node, nconn, dnorm, mu, nu);
    std::vector<std::array<double, 3>> s(N);
    for (int i = 1; i <= N; ++i) s[i - 1] = {s_bound(1, i), s_bound(2, i), s_bound(3, i)};
    return s;
}

constexpr double kTol = 1e-13;

TEST(BoundaryStresses, ChangeOfDisplacementOverTheElementsOwnLength)
{
    // mu = 1, nu = 0.25: k = 4. Element 1 from (0,0) to (L,0), normal (0,-1),
    // traction 0; its successor (element 2, starting at (L,0)) is displaced
    // by (0.75, 0) more. sigma_x = 2 for L = 1 and 1 for L = 2: the change
    // of displacement is divided by the element's length.
    for (double L : {1.0, 2.0}) {
        Model m{{{0.0, 0.0}, {L, 0.0}},
                {{1, 2, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0}, {2, 1, 0.0, 1.0, 0.0, 0.0, 0.75, 0.0}}};
        const auto s = stresses(m, 1.0, 0.25);
        EXPECT_NEAR(s[0][0], 2.0 / L, kTol) << "L = " << L;
        EXPECT_NEAR(s[0][1], 0.0, kTol);
        EXPECT_NEAR(s[0][2], 0.0, kTol);
    }
}

TEST(BoundaryStresses, TractionRowsGiveSigmaYAndTau)
{
    // Normal (0, -1): tau_xy = -t_x, sigma_y = -t_y whatever the change of
    // displacement.
    const double cases[][4] = {{0.0, 0.0, 0.3, -0.2}, {1.5, -2.0, 0.0, 0.0}, {-0.7, 3.25, 1.0, 2.0}};
    for (const auto& c : cases) {
        Model m{{{0.0, 0.0}, {1.0, 0.0}},
                {{1, 2, 0.0, -1.0, c[0], c[1], 0.0, 0.0}, {2, 1, 0.0, 1.0, 0.0, 0.0, c[2], c[3]}}};
        const auto s = stresses(m, 0.8, 0.3);
        EXPECT_NEAR(s[0][2], -c[0], kTol);
        EXPECT_NEAR(s[0][1], -c[1], kTol);
    }
}

TEST(BoundaryStresses, NoSuccessorMeansNoChangeOfDisplacement)
{
    // Both elements start at (0,0): nothing starts at (1,0), so the large
    // displacement of element 2 plays no part and sigma_x follows from the
    // traction alone (zero here).
    Model m{{{0.0, 0.0}, {1.0, 0.0}},
            {{1, 2, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0}, {1, 2, 0.0, -1.0, 0.0, 0.0, 5.0, 7.0}}};
    const auto s = stresses(m, 1.0, 0.25);
    EXPECT_NEAR(s[0][0], 0.0, kTol);
}

struct SuccessorCase {
    const char* what;
    double x3, y3;       // coordinates of node 3, where element 3 starts
    double expected_sx;  // sigma_x of element 1
};

class Successor : public ::testing::TestWithParam<SuccessorCase> {};

TEST_P(Successor, IsTheLastElementStartingAtExactlyTheEndPoint)
{
    // Element 1 ends at (1,0). Element 2 starts at node 2 = (1,0) with a
    // displacement change of 0.75 (sigma_x = 2 as its successor); element 3
    // starts at node 3 with a change of 1.5 (sigma_x = 4).
    const SuccessorCase& c = GetParam();
    Model m{{{0.0, 0.0}, {1.0, 0.0}, {c.x3, c.y3}},
            {{1, 2, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0},
             {2, 1, 0.0, 1.0, 0.0, 0.0, 0.75, 0.0},
             {3, 1, 0.0, 1.0, 0.0, 0.0, 1.5, 0.0}}};
    const auto s = stresses(m, 1.0, 0.25);
    EXPECT_NEAR(s[0][0], c.expected_sx, kTol) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Successor,
    ::testing::Values(SuccessorCase{"same coordinates, other node: the later element wins", 1.0, 0.0, 4.0},
                      SuccessorCase{"-0.0 equals 0.0", 1.0, -0.0, 4.0},
                      SuccessorCase{"one unit in the last digit of x is no match", std::nextafter(1.0, 2.0), 0.0, 2.0},
                      SuccessorCase{"one unit in the last digit of y is no match", 1.0, 5e-324, 2.0},
                      SuccessorCase{"NaN is no match", 1.0, std::nan(""), 2.0}),
    [](const ::testing::TestParamInfo<SuccessorCase>& p) { return test::case_name(p.param.what); });

TEST(BoundaryStresses, SuccessorMayComeEarlierInElementOrder)
{
    // Element 2 runs back from (1,0) to (0,0): its successor is element 1.
    Model m{{{0.0, 0.0}, {1.0, 0.0}},
            {{1, 2, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0}, {2, 1, 0.0, 1.0, 0.0, 0.0, 0.75, 0.0}}};
    const auto s = stresses(m, 1.0, 0.25);
    // Element 2: d = (-1, 0), change = u1 - u2 = (-0.75, 0): du_x/dx = 0.75,
    // traction 0 on normal (0, 1): sigma_x = 2 again.
    EXPECT_NEAR(s[1][0], 2.0, kTol);
}

// A uniform plane stress state along a straight line of equal elements is
// recovered exactly: the tractions are sigma.n, the displacements those of
// the linear field of the elastic law (no rotation).
struct UniformCase {
    double angle;  // direction of the line
    double mu, nu;
    double sx, sy, txy;
};

class UniformField : public ::testing::TestWithParam<UniformCase> {};

TEST_P(UniformField, IsRecoveredOnAStraightLine)
{
    const UniformCase& c = GetParam();
    const double ex = ((1.0 - c.nu) * c.sx - c.nu * c.sy) / (2.0 * c.mu);
    const double ey = ((1.0 - c.nu) * c.sy - c.nu * c.sx) / (2.0 * c.mu);
    const double gxy = c.txy / (2.0 * c.mu);  // du_x/dy = du_y/dx
    const double cx = std::cos(c.angle), cy = std::sin(c.angle);
    const int n = 6;
    Model m;
    for (int i = 0; i <= n; ++i) m.nodes.push_back({2.0 + 0.37 * i * cx, -1.0 + 0.37 * i * cy});
    const double nx = cy, ny = -cx;  // right of the direction of travel
    for (int i = 1; i <= n; ++i) {
        const double xm = (m.nodes[i - 1][0] + m.nodes[i][0]) * 0.5;
        const double ym = (m.nodes[i - 1][1] + m.nodes[i][1]) * 0.5;
        m.elems.push_back({i, i + 1, nx, ny, c.sx * nx + c.txy * ny, c.txy * nx + c.sy * ny, ex * xm + gxy * ym,
                           gxy * xm + ey * ym});
    }
    const auto s = stresses(m, c.mu, c.nu);
    const double scale = std::abs(c.sx) + std::abs(c.sy) + std::abs(c.txy);
    for (int i = 0; i < n - 1; ++i) {  // the last element has no successor
        EXPECT_NEAR(s[i][0], c.sx, 1e-12 * scale) << "element " << i + 1;
        EXPECT_NEAR(s[i][1], c.sy, 1e-12 * scale) << "element " << i + 1;
        EXPECT_NEAR(s[i][2], c.txy, 1e-12 * scale) << "element " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UniformField,
                         ::testing::Values(UniformCase{0.0, 1.0, 0.25, 1.0, -2.0, 0.5},
                                           UniformCase{0.6, 80.0, 0.3, 100.0, 40.0, -25.0},
                                           UniformCase{2.3, 3.0, 0.23, -5.0, 7.0, 2.0}),
                         [](const ::testing::TestParamInfo<UniformCase>& p) {
                             return test::numbered_case_name(p.index, "angle " + std::to_string(p.param.angle));
                         });

TEST(BoundaryStresses, LargeModelFindsTheSuccessorOfEveryElement)
{
    // A long chain closed back to node 1: every element's successor is the
    // next one; the displacements make each change of displacement distinct.
    const int N = 20000;
    Model m;
    for (int i = 0; i < N; ++i) m.nodes.push_back({static_cast<double>(i), 0.0});
    for (int i = 1; i <= N; ++i) {
        const int b = i < N ? i + 1 : 1;
        m.elems.push_back({i, b, 0.0, -1.0, 0.0, 0.0, 0.75 * (i - 1) * (i - 1) * 1e-6, 0.0});
    }
    const auto s = stresses(m, 1.0, 0.25);
    for (int i = 1; i < N; ++i) {
        // Successor i+1: change 0.75 (2i - 1) 1e-6 over length 1.
        const double expected = 2.0 * (2.0 * i - 1.0) * 1e-6;
        ASSERT_NEAR(s[i - 1][0], expected, 1e-12 * (1.0 + expected)) << "element " << i;
    }
}

}  // namespace
}  // namespace crackbem
