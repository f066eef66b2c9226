// The dense composite system: entries and right-hand side against
// quadrature of the kernels and the own-element closed forms, the rigid-body
// identity of a closed body with a crack, the crack faces' free terms, the
// remote-stress terms and the thread cap of the remote-stress loop.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "bem/direct_2d_coefficients.hpp"
#include "kernel_quadrature.hpp"
#include "tests/support/fork_every_loop.hpp"
#include "tests/support/segment_model.hpp"

namespace crackbem {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double kTractionType = 2.0;

// A model given by its elements' end points, every direction traction
// prescribed, with the arrays of the system.
struct TestModel : test::SegmentModel {
    Array1<double> x_sol;
    Array2<double> a_coeff;

    TestModel(const std::vector<std::pair<Vec2, Vec2>>& elems, double mu)
        : SegmentModel(elems, mu, kTractionType), x_sol("x_sol", 2 * N), a_coeff("a_coeff", 2 * N, 2 * N)
    {
    }

    void assemble(double mu, double nu, double alpha, RemoteStress sigma = {})
    {
        DIRECT_2D_COEFFICIENTS(a_coeff, x_sol, xy_col, xy_node, bc, nconn, dnorm, N, mu, nu, alpha, beta_ele, sigma, 1.0);
    }
};

// A closed polygon traversed with the body on the left, m elements per side.
std::vector<std::pair<Vec2, Vec2>> polygon(const std::vector<Vec2>& corners, int m)
{
    std::vector<std::pair<Vec2, Vec2>> e;
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const Vec2 p = corners[c];
        const Vec2 q = corners[(c + 1) % corners.size()];
        for (int i = 0; i < m; ++i) {
            const double a = double(i) / m, b = double(i + 1) / m;
            e.push_back({{p.x + a * (q.x - p.x), p.y + a * (q.y - p.y)}, {p.x + b * (q.x - p.x), p.y + b * (q.y - p.y)}});
        }
    }
    return e;
}

// A straight crack from p to q as two faces of m elements each: the upper
// face p -> q, then the lower face q -> p; their midpoints coincide.
void add_crack(std::vector<std::pair<Vec2, Vec2>>& e, Vec2 p, Vec2 q, int m)
{
    std::vector<std::pair<Vec2, Vec2>> face;
    for (int i = 0; i < m; ++i) {
        const double a = double(i) / m, b = double(i + 1) / m;
        face.push_back({{p.x + a * (q.x - p.x), p.y + a * (q.y - p.y)}, {p.x + b * (q.x - p.x), p.y + b * (q.y - p.y)}});
    }
    for (const auto& f : face) e.push_back(f);
    for (auto it = face.rbegin(); it != face.rend(); ++it) e.push_back({it->second, it->first});
}

struct Expected {
    Block2 Hc, Gc;
};

// Hc and Gc of (collocation l, source j) from quadrature, or from the own
// element's closed forms.
Expected expected_pair(const TestModel& m, int l, int j, double mu, double nu, double alpha)
{
    const double beta = m.beta_ele(l);
    Expected e;
    if (l == j) {
        const double L = m.length(j);
        const Vec2 n = m.nrm(j);
        const Vec2 t{-n.y, n.x};
        const double k1 = 3.0 - 4.0 * nu;
        const double I = L * (1.0 - std::log(L / 2.0));
        const double un = k1 * I / (8.0 * pi * mu * (1.0 - nu));
        const double ut = (L + k1 * I) / (8.0 * pi * mu * (1.0 - nu));
        const double s = -2.0 * mu / (pi * (1.0 - nu) * L);
        e.Gc(1, 1) = alpha * (un * n.x * n.x + ut * t.x * t.x) + 0.5 * beta;
        e.Gc(2, 2) = alpha * (un * n.y * n.y + ut * t.y * t.y) + 0.5 * beta;
        e.Gc(1, 2) = e.Gc(2, 1) = alpha * (un * n.x * n.y + ut * t.x * t.y);
        e.Hc(1, 1) = e.Hc(2, 2) = 0.5 * alpha - beta * s;
        return e;
    }
    const ElementBlocks q =
        test::quadrature_blocks(m.col(l), m.A(j), m.B(j), m.nrm(j), {m.nrm(l), Vec2{}}, 1, mu, nu);
    for (int a = 1; a <= 2; ++a) {
        for (int k = 1; k <= 2; ++k) {
            e.Hc(a, k) = alpha * q.T(a, k) - beta * q.S[0](a, k);
            e.Gc(a, k) = alpha * q.U(a, k) - beta * q.K[0](a, k);
        }
    }
    return e;
}

TEST(Direct2dCoefficients, EntriesAndRightHandSideAgainstQuadrature)
{
    const double mu = 2.0, nu = 0.27, alpha = 1.0;
    // Four elements of different lengths and directions, one per type.
    TestModel m({{{0.0, 0.0}, {1.0, 0.2}}, {{1.5, 0.4}, {1.9, 1.3}}, {{1.2, 2.0}, {0.1, 1.7}}, {{-0.6, 1.1}, {-0.4, 0.3}}},
                mu);
    const double types[4][2] = {{1.0, 0.0}, {2.0, 1.0}, {std::nan(""), 1.0}, {std::nextafter(1.0, 0.0), 0.0}};
    for (int j = 1; j <= 4; ++j) {
        for (int k = 1; k <= 2; ++k) {
            m.bc(k, 1, j) = types[j - 1][k - 1];
            m.bc(k, 2, j) = 0.1 * j - 0.3 * k;
        }
    }
    m.x_sol.view().fill(99.0);  // ignored on entry
    m.assemble(mu, nu, alpha);

    std::vector<double> rhs(8, 0.0);
    for (int j = 1; j <= 4; ++j) {
        for (int l = 1; l <= 4; ++l) {
            const Expected e = expected_pair(m, l, j, mu, nu, alpha);
            for (int k = 1; k <= 2; ++k) {
                const bool u_prescribed = types[j - 1][k - 1] == 1.0;
                const double v = m.bc(k, 2, j);
                for (int a = 1; a <= 2; ++a) {
                    const double want = u_prescribed ? -e.Gc(a, k) : e.Hc(a, k);
                    const double scale = std::max(std::abs(e.Hc(a, k)), std::abs(e.Gc(a, k))) + 1e-3;
                    EXPECT_NEAR(m.a_coeff(2 * (l - 1) + a, 2 * (j - 1) + k), want, 1e-10 * scale)
                        << "l=" << l << " a=" << a << " j=" << j << " k=" << k;
                    rhs[2 * (l - 1) + a - 1] += u_prescribed ? -e.Hc(a, k) * v : e.Gc(a, k) * v;
                }
            }
        }
    }
    for (int r = 1; r <= 8; ++r) EXPECT_NEAR(m.x_sol(r), rhs[r - 1], 1e-10) << "row " << r;

    // The own element of a traction-prescribed direction: 1/2 + 2/(pi(1 - nu)).
    EXPECT_NEAR(m.a_coeff(1, 2), 0.0, 1e-15);
    EXPECT_NEAR(m.a_coeff(2, 2), 0.5 + 2.0 / (pi * (1.0 - nu)), 1e-14);
    EXPECT_NEAR(m.a_coeff(3, 3), 0.5 + 2.0 / (pi * (1.0 - nu)), 1e-14);
    EXPECT_NEAR(m.a_coeff(8, 8), 0.5 + 2.0 / (pi * (1.0 - nu)), 1e-14);
}

// A closed square body with an interior crack in rigid translation c:
// the displacement is c wherever it is the unknown, the tractions are zero,
// and where the displacement is prescribed it is c and the unknown traction
// zero. The exact solution must satisfy every equation to rounding, which
// needs the free terms of the own element and of the opposite crack face.
TEST(Direct2dCoefficients, RigidTranslationOfACrackedBodySatisfiesTheSystem)
{
    const double mu = 1.3, nu = 0.3;
    auto elems = polygon({{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {0.0, 1.0}}, 6);
    add_crack(elems, {0.6, 0.45}, {1.3, 0.6}, 4);
    TestModel m(elems, mu);
    const Vec2 c{0.37, -0.81};
    std::vector<double> x(2 * m.N, 0.0);
    for (int j = 1; j <= m.N; ++j) {
        for (int k = 1; k <= 2; ++k) {
            const double ck = k == 1 ? c.x : c.y;
            if ((j + k) % 3 == 0 && j <= 24) {  // displacement prescribed on part of the outline
                m.bc(k, 1, j) = 1.0;
                m.bc(k, 2, j) = ck;
            } else {
                m.bc(k, 1, j) = (j % 2 == 0) ? 0.0 : std::nan("");
                m.bc(k, 2, j) = 0.0;
                x[2 * (j - 1) + k - 1] = ck;
            }
        }
    }
    m.assemble(mu, nu, 1.0);
    double worst = 0.0;
    for (int r = 1; r <= 2 * m.N; ++r) {
        double ax = 0.0;
        for (int q = 1; q <= 2 * m.N; ++q) ax += m.a_coeff(r, q) * x[q - 1];
        worst = std::max(worst, std::abs(ax - m.x_sol(r)));
    }
    EXPECT_LT(worst, 1e-12);
    // And the right-hand side is not trivially zero.
    double rhs_norm = 0.0;
    for (int r = 1; r <= 2 * m.N; ++r) rhs_norm = std::max(rhs_norm, std::abs(m.x_sol(r)));
    EXPECT_GT(rhs_norm, 0.1);
}

// The two faces of a crack through the same midpoint: T = +1/2 I and
// K = +1/2 I for each other. The face's U equals the own element's U and its
// S is the own S with opposite sign, so with beta = L/mu
//   Hc = (1/2 - 2/(pi(1 - nu))) I,  -Gc = -(U_own - L/(2 mu) I).
// Faces clearly apart (1.5e-12, some seventy times the coincidence tolerance of
// this model; its boundary is the free-term test's) get the computed blocks,
// which are near -1/2 I instead.
TEST(Direct2dCoefficients, CrackFacesThroughOneMidpointGetTheirFreeTerms)
{
    const double mu = 1.0, nu = 0.3;
    const double diag_h = 0.5 - 2.0 / (pi * (1.0 - nu));
    for (double offset : {0.0, 1.5e-12}) {
        TestModel m({{{0.0, 0.0}, {0.8, 0.6}}, {{0.8, 0.6 + offset}, {0.0, 0.0 + offset}}}, mu);
        if (offset != 0.0) {
            const double dx = m.xy_col(1, 1) - m.xy_col(1, 2), dy = m.xy_col(2, 1) - m.xy_col(2, 2);
            ASSERT_FALSE(std::sqrt(dx * dx + dy * dy) < 1e-12);
        }
        m.bc(1, 1, 2) = 1.0;  // element 2: x displacement prescribed, y traction prescribed
        m.assemble(mu, nu, 1.0);
        const Expected own = expected_pair(m, 1, 1, mu, nu, 1.0);
        const double L = m.length(1);
        // Row of element 1, columns of element 2.
        const double h22 = m.a_coeff(2, 4);
        const double g11 = m.a_coeff(1, 3);
        const double g21 = m.a_coeff(2, 3);
        if (offset == 0.0) {
            EXPECT_NEAR(h22, diag_h, 1e-13);
            EXPECT_NEAR(m.a_coeff(1, 4), 0.0, 1e-13);
            EXPECT_NEAR(g11, -own.Gc(1, 1) + L / mu, 1e-13);  // own.Gc = U_own + L/(2 mu) I
            EXPECT_NEAR(g21, -own.Gc(2, 1), 1e-13);
            // Same from element 2's equations for element 1.
            EXPECT_NEAR(m.a_coeff(3, 1), diag_h, 1e-13);
            EXPECT_NEAR(m.a_coeff(4, 2), diag_h, 1e-13);
        } else {
            // Computed T near -1/2: Hc off the replaced value by about one.
            EXPECT_GT(std::abs(h22 - diag_h), 0.9);
            EXPECT_GT(std::abs(m.a_coeff(3, 1) - diag_h), 0.9);
        }
    }
}

TEST(Direct2dCoefficients, RemoteStressTermsOfTheUniaxialExample)
{
    // sigma_inf = (s, 0), nu = 0.3, mu = 1: 0.35 s x_i - beta_i s n_x(i) and -0.15 s y_i.
    const double s = 2.5;
    EXPECT_NEAR((1.0 - 0.09) / (2.0 * 1.3), 0.35, 1e-15);
    const Vec2 t1 = remote_stress_term({s, 0.0}, {0.4, -1.2}, {0.6, 0.8}, 0.3, 1.0, 0.3, 1.0);
    EXPECT_NEAR(t1.x, 0.35 * s * 0.4 - 0.3 * s * 0.6, 1e-15);
    EXPECT_NEAR(t1.y, -0.15 * s * -1.2, 1e-15);
    // Biaxial, mu = 2, nu = 0.25: cm = (1 - nu)/(2 mu) = 0.1875, h = 1/3; alpha = 1.5.
    const Vec2 t2 = remote_stress_term({1.2, -0.6}, {2.0, 3.0}, {0.0, -1.0}, 0.7, 2.0, 0.25, 1.5);
    EXPECT_NEAR(t2.x, 1.5 * 0.1875 * (1.2 + 0.2) * 2.0 - 0.0, 1e-14);
    EXPECT_NEAR(t2.y, 1.5 * 0.1875 * (-0.6 - 0.4) * 3.0 - 0.7 * -0.6 * -1.0, 1e-14);
}

// The remote-stress loop in the assembly, both below and at the size from
// which it forks: the terms land in the rows of their element and the
// thread cap is set only by the forked loop.
TEST(Direct2dCoefficients, RemoteStressLoopAndThreadCap)
{
    const int saved = omp_get_max_threads();
    const test::ForkEveryLoop every_loop;
    const double s = 3.0;
    for (int N : {49, 50}) {
        std::vector<Vec2> corners;
        for (int c = 0; c < N; ++c) corners.push_back({std::cos(2.0 * pi * c / N), std::sin(2.0 * pi * c / N)});
        TestModel m(polygon(corners, 1), 1.0);
        omp_set_num_threads(16);
        m.assemble(1.0, 0.3, 1.0, {s, 0.0});
        EXPECT_EQ(omp_get_max_threads(), N >= 50 ? 8 : 16) << "N = " << N;
        // Zero prescribed values everywhere: the right-hand side is the remote term alone.
        for (int i = 1; i <= N; ++i) {
            EXPECT_NEAR(m.x_sol(2 * i - 1), 0.35 * s * m.xy_col(1, i) - m.beta_ele(i) * s * m.dnorm(1, i), 1e-14);
            EXPECT_NEAR(m.x_sol(2 * i), -0.15 * s * m.xy_col(2, i), 1e-14);
        }
        // The serial loop (runtime with one thread: no fork) gives the same right-hand side.
        std::vector<double> forked(m.x_sol.data(), m.x_sol.data() + 2 * N);
        omp_set_num_threads(1);
        m.assemble(1.0, 0.3, 1.0, {s, 0.0});
        EXPECT_EQ(omp_get_max_threads(), 1);
        for (int r = 1; r <= 2 * N; ++r) EXPECT_EQ(m.x_sol(r), forked[r - 1]);
    }
    omp_set_num_threads(saved);
}

TEST(Direct2dCoefficients, NoElementsLeavesTheArraysUntouched)
{
    Array2<double> a("a", 2, 2);
    Array1<double> x("x", 2);
    a.view().fill(5.0);
    x.view().fill(6.0);
    Array2<double> none2("none", 2, 0);
    Array2<int> nconn("nconn", 2, 0);
    Array3<double> bc("bc", 2, 2, 0);
    Array1<double> beta("beta", 0);
    DIRECT_2D_COEFFICIENTS(a, x, none2, none2, bc, nconn, none2, 0, 1.0, 0.3, 1.0, beta, {1.0, 1.0}, 1.0);
    EXPECT_EQ(a(1, 1), 5.0);
    EXPECT_EQ(a(2, 2), 5.0);
    EXPECT_EQ(x(1), 6.0);
}

}  // namespace
}  // namespace crackbem
