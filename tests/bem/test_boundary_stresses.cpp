// Boundary stresses from the traction, the change of displacement to the
// successor element and the elastic law.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bem/boundary_stresses.hpp"
#include "common/array.hpp"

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

// Test names from the cases' own names.
constexpr auto by_name = [](const auto& info) { return std::string(info.param.name); };

struct DistanceCase {
    const char* name;
    double L1, L2;       // lengths of elements 1 and 2
    double expected_sx;  // of both elements
};

class CollocationDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(CollocationDistance, DividesTheChangeOfDisplacement)
{
    // mu = 1, nu = 0.25: k = 4. Element 1 from (0,0) to (L1,0), normal
    // (0,-1), traction 0; element 2 continues it to (L1+L2, 0), displaced
    // by (0.75, 0) more. du_x/dx = 0.75 / ((L1 + L2) / 2), the distance
    // between the collocation points, and sigma_x = 8/3 du_x/dx. Element 2,
    // with no successor, takes the same difference backwards.
    const DistanceCase& c = GetParam();
    Model m{{{0.0, 0.0}, {c.L1, 0.0}, {c.L1 + c.L2, 0.0}},
            {{1, 2, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0}, {2, 3, 0.0, -1.0, 0.0, 0.0, 0.75, 0.0}}};
    const auto s = stresses(m, 1.0, 0.25);
    for (int e = 0; e < 2; ++e) {
        EXPECT_NEAR(s[e][0], c.expected_sx, kTol * c.expected_sx) << "element " << e + 1;
        EXPECT_NEAR(s[e][1], 0.0, kTol);
        EXPECT_NEAR(s[e][2], 0.0, kTol);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CollocationDistance,
                         ::testing::Values(DistanceCase{"EqualUnitElements", 1.0, 1.0, 2.0},
                                           DistanceCase{"EqualElementsTwiceAsLong", 2.0, 2.0, 1.0},
                                           DistanceCase{"LongerSuccessor", 1.0, 3.0, 1.0},
                                           DistanceCase{"ShorterSuccessor", 3.0, 1.0, 1.0},
                                           DistanceCase{"Graded1To50", 0.02, 1.0, 2.0 / 0.51}),
                         by_name);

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

// Element 1 runs from node 1 (0,0) to node 2 (1,0). The elements after it
// continue along +x to (2,0) unless stated; each one's displacement exceeds
// element 1's by its change, and a change c gives sigma_x = 8c/3 for element
// 1 (distance 1 between the collocation points).
struct NeighbourElem {
    int a, b;       // nodes: 1 (0,0), 2 (1,0), 3 (x3,y3), 4 (2,0)
    double change;  // of u_x against element 1
};

struct NeighbourCase {
    const char* name;
    double x3, y3;
    std::vector<NeighbourElem> after;
    double expected_sx;  // of element 1
};

class NeighbourOfElementOne : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(NeighbourOfElementOne, ContinuesItsFace)
{
    const NeighbourCase& c = GetParam();
    Model m{{{0.0, 0.0}, {1.0, 0.0}, {c.x3, c.y3}, {2.0, 0.0}}, {{1, 2, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0}}};
    for (const NeighbourElem& e : c.after) {
        const bool back = m.nodes[static_cast<std::size_t>(e.b - 1)][0] < 0.5;  // runs back to (0,0)
        m.elems.push_back({e.a, e.b, 0.0, back ? 1.0 : -1.0, 0.0, 0.0, e.change, 0.0});
    }
    const auto s = stresses(m, 1.0, 0.25);
    EXPECT_NEAR(s[0][0], c.expected_sx, kTol);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourOfElementOne,
    ::testing::Values(
        // By node number before coordinates: element 2 starts at node 2,
        // element 3 at node 3 of the same coordinates.
        NeighbourCase{"ConnectivityBeforeCoordinates", 1.0, 0.0, {{2, 4, 0.75}, {3, 4, 1.5}}, 2.0},
        NeighbourCase{"ConnectivityWhateverTheOrder", 1.0, 0.0, {{3, 4, 1.5}, {2, 4, 0.75}}, 2.0},
        // Nothing starts at node 2: the exact coordinates decide.
        NeighbourCase{"SameCoordinatesOtherNode", 1.0, 0.0, {{3, 4, 0.75}}, 2.0},
        NeighbourCase{"MinusZeroEqualsZero", 1.0, -0.0, {{3, 4, 0.75}}, 2.0},
        NeighbourCase{"OneUnitInTheLastDigitOfXIsNoMatch", std::nextafter(1.0, 2.0), 0.0, {{3, 4, 0.75}}, 0.0},
        NeighbourCase{"OneUnitInTheLastDigitOfYIsNoMatch", 1.0, 5e-324, {{3, 4, 0.75}}, 0.0},
        NeighbourCase{"NaNIsNoMatch", 1.0, std::nan(""), {{3, 4, 0.75}}, 0.0},
        NeighbourCase{"TwoAtTheSameCoordinatesTheLaterWins", 1.0, 0.0, {{3, 4, 0.75}, {3, 4, 1.5}}, 4.0},
        // An element running back over element 1 (the opposite face of a
        // crack) is never its neighbour, whatever its number or node.
        NeighbourCase{"OppositeFaceByNodeIsPassedOver", 1.0, 0.0, {{2, 1, 9.0}, {3, 4, 0.75}}, 2.0},
        NeighbourCase{"OppositeFaceByCoordinatesIsPassedOver", 1.0, 0.0, {{2, 4, 0.75}, {3, 1, 9.0}}, 2.0},
        NeighbourCase{"OnlyTheOppositeFaceMeansNoChange", 1.0, 0.0, {{2, 1, 9.0}, {3, 1, 9.0}}, 0.0}),
    by_name);

TEST(BoundaryStresses, SuccessorMayComeEarlierInElementOrder)
{
    // Element 2 runs from (0,0) to (1,0); element 1, from (1,0) to (2,0),
    // is its successor and is displaced by 0.75 more: sigma_x = 2.
    Model m{{{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}},
            {{2, 3, 0.0, -1.0, 0.0, 0.0, 0.75, 0.0}, {1, 2, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0}}};
    const auto s = stresses(m, 1.0, 0.25);
    EXPECT_NEAR(s[1][0], 2.0, kTol);
}

// A uniform plane stress state is recovered exactly from its tractions
// sigma.n and the displacements of its linear field at the collocation
// points (plus a rigid rotation, which the elastic law does not see),
// wherever a neighbour on the element's own straight face exists.
struct StressState {
    double mu, nu;
    double sx, sy, txy;
    double rotation = 0.0;
};

using Point = std::array<double, 2>;

// Appends a chain of elements through the points, body on the left (closed:
// the last element returns to the first point), loaded by the state.
void add_chain(Model& m, const std::vector<Point>& points, bool closed, const StressState& c)
{
    const double ex = ((1.0 - c.nu) * c.sx - c.nu * c.sy) / (2.0 * c.mu);
    const double ey = ((1.0 - c.nu) * c.sy - c.nu * c.sx) / (2.0 * c.mu);
    const double gxy = c.txy / (2.0 * c.mu);
    const int first = static_cast<int>(m.nodes.size()) + 1;
    const int n = static_cast<int>(points.size());
    for (const Point& p : points) m.nodes.push_back(p);
    for (int k = 0; k < (closed ? n : n - 1); ++k) {
        const int a = first + k, b = closed && k == n - 1 ? first : first + k + 1;
        const Point A = m.nodes[static_cast<std::size_t>(a - 1)], B = m.nodes[static_cast<std::size_t>(b - 1)];
        const double L = std::hypot(B[0] - A[0], B[1] - A[1]);
        const double nx = (B[1] - A[1]) / L, ny = (A[0] - B[0]) / L;  // right of the direction of travel
        const double xm = 0.5 * (A[0] + B[0]), ym = 0.5 * (A[1] + B[1]);
        m.elems.push_back({a, b, nx, ny, c.sx * nx + c.txy * ny, c.txy * nx + c.sy * ny,
                           ex * xm + (gxy + c.rotation) * ym, (gxy - c.rotation) * xm + ey * ym});
    }
}

void expect_state(const std::vector<std::array<double, 3>>& s, int from, int to, const StressState& c,
                  const std::string& what)
{
    const double scale = std::abs(c.sx) + std::abs(c.sy) + std::abs(c.txy);
    for (int i = from; i <= to; ++i) {
        const auto& v = s[static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(v[0], c.sx, 1e-11 * scale) << what << ", element " << i;
        EXPECT_NEAR(v[1], c.sy, 1e-11 * scale) << what << ", element " << i;
        EXPECT_NEAR(v[2], c.txy, 1e-11 * scale) << what << ", element " << i;
    }
}

struct UniformCase {
    const char* name;
    double angle;  // direction of the line
    StressState state;
};

class UniformField : public ::testing::TestWithParam<UniformCase> {};

TEST_P(UniformField, IsRecoveredOnAStraightLine)
{
    // Six equal elements; the last one, with no successor, differences
    // backwards.
    const UniformCase& c = GetParam();
    const double cx = std::cos(c.angle), cy = std::sin(c.angle);
    std::vector<Point> points;
    for (int i = 0; i <= 6; ++i) points.push_back({2.0 + 0.37 * i * cx, -1.0 + 0.37 * i * cy});
    Model m;
    add_chain(m, points, false, c.state);
    expect_state(stresses(m, c.state.mu, c.state.nu), 1, 6, c.state, "line");
}

INSTANTIATE_TEST_SUITE_P(Cases, UniformField,
                         ::testing::Values(UniformCase{"AlongX", 0.0, {1.0, 0.25, 1.0, -2.0, 0.5}},
                                           UniformCase{"Inclined", 0.6, {80.0, 0.3, 100.0, 40.0, -25.0}},
                                           UniformCase{"BackwardsRotated", 2.3, {3.0, 0.23, -5.0, 7.0, 2.0, 0.01}}),
                         by_name);

// Closed outlines, counter-clockwise: at every corner the element whose
// successor turns the corner differences backwards along its own side.
struct OutlineCase {
    const char* name;
    std::vector<Point> corners;
    std::vector<double> ratio;  // per side: last / first element length
    int per_side;
};

class UniformFieldOutline : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(UniformFieldOutline, IsRecoveredAtEveryElementCornersIncluded)
{
    const OutlineCase& c = GetParam();
    std::vector<Point> points;
    const std::size_t nc = c.corners.size();
    for (std::size_t k = 0; k < nc; ++k) {
        const Point A = c.corners[k], B = c.corners[(k + 1) % nc];
        const double r = std::pow(c.ratio[k], 1.0 / (c.per_side - 1));
        double t = 0.0, h = r == 1.0 ? 1.0 / c.per_side : (r - 1.0) / (std::pow(r, c.per_side) - 1.0);
        for (int e = 0; e < c.per_side; ++e, t += h, h *= r)
            points.push_back({A[0] + t * (B[0] - A[0]), A[1] + t * (B[1] - A[1])});
    }
    const StressState state{80000.0, 0.3, -30.0, 100.0, 20.0, 1e-4};
    Model m;
    add_chain(m, points, true, state);
    expect_state(stresses(m, state.mu, state.nu), 1, static_cast<int>(points.size()), state, c.name);
}

const std::vector<Point> kUnitSquare = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, UniformFieldOutline,
    ::testing::Values(OutlineCase{"Square", kUnitSquare, {1.0, 1.0, 1.0, 1.0}, 4},
                      // The tension patch: its right edge graded 1:50.
                      OutlineCase{"SquareGradedRightEdge", kUnitSquare, {1.0, 50.0, 1.0, 1.0}, 10},
                      OutlineCase{"GradedBothWays", kUnitSquare, {0.02, 50.0, 7.0, 0.1}, 6},
                      // A re-entrant corner and a 45 degree chamfer.
                      OutlineCase{"LShape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {1, 1, 1, 1, 1, 1}, 3},
                      OutlineCase{"Chamfer", {{0, 0}, {2, 0}, {2, 1.5}, {1.5, 2}, {0, 2}}, {1, 3, 1, 1, 1}, 4}),
    by_name);

TEST(BoundaryStresses, AtACrackTipEachFaceKeepsToItsOwnDisplacements)
{
    // A crack from (0,0) to the tip (1,0), three elements per face: face 1
    // (body above) runs to the tip, face 2 (body below) back from it; they
    // share the tip node and lie on each other. The two faces carry
    // different uniform states (traction-free faces: sigma_y = tau_xy = 0).
    // Face 1's tip element has the opposite face as its successor and
    // differences backwards along its own face.
    const StressState upper{1.0, 0.25, 3.0, 0.0, 0.0, 0.02}, lower{1.0, 0.25, -5.0, 0.0, 0.0, -0.01};
    Model m;
    add_chain(m, {{0.0, 0.0}, {1.0 / 3.0, 0.0}, {2.0 / 3.0, 0.0}, {1.0, 0.0}}, false, upper);
    add_chain(m, {{1.0, 0.0}, {2.0 / 3.0, 0.0}, {1.0 / 3.0, 0.0}, {0.0, 0.0}}, false, lower);
    m.elems[3].a = 4;  // face 2 starts at face 1's tip node
    const auto s = stresses(m, 1.0, 0.25);
    expect_state(s, 1, 3, upper, "face 1");
    expect_state(s, 4, 6, lower, "face 2");
}

TEST(BoundaryStresses, LargeModelFindsTheNeighbourOfEveryElement)
{
    // A long chain: every element's successor is the next one, the last
    // element differences backwards; the displacements make each change of
    // displacement distinct.
    const int N = 20000;
    Model m;
    for (int i = 0; i <= N; ++i) m.nodes.push_back({static_cast<double>(i), 0.0});
    for (int i = 1; i <= N; ++i)
        m.elems.push_back({i, i + 1, 0.0, -1.0, 0.0, 0.0, 0.75 * (i - 1) * (i - 1) * 1e-6, 0.0});
    const auto s = stresses(m, 1.0, 0.25);
    for (int i = 1; i <= N; ++i) {
        // Successor i+1: change 0.75 (2i - 1) 1e-6 over distance 1.
        const int j = i < N ? i : N - 1;
        const double expected = 2.0 * (2.0 * j - 1.0) * 1e-6;
        ASSERT_NEAR(s[i - 1][0], expected, 1e-12 * (1.0 + expected)) << "element " << i;
    }
}

}  // namespace
}  // namespace crackbem
