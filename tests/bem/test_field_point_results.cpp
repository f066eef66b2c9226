// Field-point results from a given boundary solution: closed-form states of
// a square body (rigid translation, uniform stress), the choice of u and t by
// boundary-condition type, the empty cases, a point collinear with an
// element, and the remote field added by the solvers afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "bem/field_point_results.hpp"
#include "bem/remote_stress.hpp"
#include "tests/support/segment_model.hpp"

namespace crackbem {
namespace {

// A model given by its elements' end points, with the raw solution.
struct FieldModel : test::SegmentModel {
    Array1<double> x_sol;

    explicit FieldModel(const std::vector<std::pair<Vec2, Vec2>>& elems)
        : SegmentModel(elems, 1.0, 2.0), x_sol("x_sol", 2 * N)
    {
    }

    // Boundary values of a known state: displacement u(mid) and traction t(mid, n)
    // per element; type_of(i, k) chooses which of the two is prescribed.
    void set_state(const std::function<Vec2(Vec2)>& u, const std::function<Vec2(Vec2, Vec2)>& t,
                   const std::function<double(int, int)>& type_of)
    {
        for (int i = 1; i <= N; ++i) {
            const Vec2 ui = u(col(i));
            const Vec2 ti = t(col(i), nrm(i));
            for (int k = 1; k <= 2; ++k) {
                const double uk = k == 1 ? ui.x : ui.y;
                const double tk = k == 1 ? ti.x : ti.y;
                const double type = type_of(i, k);
                bc(k, 1, i) = type;
                bc(k, 2, i) = type == 1.0 ? uk : tk;
                x_sol(2 * (i - 1) + k) = type == 1.0 ? tk : uk;
            }
        }
    }
};

std::vector<std::pair<Vec2, Vec2>> square(double side, int m)
{
    const Vec2 c[4] = {{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}};
    std::vector<std::pair<Vec2, Vec2>> e;
    for (int s = 0; s < 4; ++s) {
        const Vec2 p = c[s], q = c[(s + 1) % 4];
        for (int i = 0; i < m; ++i) {
            const double a = double(i) / m, b = double(i + 1) / m;
            e.push_back({{p.x + a * (q.x - p.x), p.y + a * (q.y - p.y)}, {p.x + b * (q.x - p.x), p.y + b * (q.y - p.y)}});
        }
    }
    return e;
}

struct FieldOut {
    int NF;
    Array2<double> xy, u, s;
    explicit FieldOut(const std::vector<Vec2>& pts)
        : NF(static_cast<int>(pts.size())), xy("xy_field", 2, NF), u("u_field", 2, NF), s("s_field", 4, NF)
    {
        for (int p = 1; p <= NF; ++p) {
            xy(1, p) = pts[p - 1].x;
            xy(2, p) = pts[p - 1].y;
        }
        u.view().fill(-777.0);
        s.view().fill(-777.0);
    }
    void run(const FieldModel& m, double mu, double nu)
    {
        FIELD_POINT_RESULTS(xy, NF, u, s, m.xy_node, m.bc, m.N, m.nconn, m.dnorm, m.x_sol, mu, nu, 1.0);
    }
};

// Mixed types over the outline: displacement prescribed (1.0) in some
// directions, traction prescribed with the types 0.0, 2.0 and NaN in others.
double mixed_type(int i, int k)
{
    switch ((i + 2 * k) % 4) {
        case 0: return 1.0;
        case 1: return 0.0;
        case 2: return 2.0;
        default: return std::nan("");
    }
}

TEST(FieldPointResults, RigidTranslationGivesItsDisplacementAndNoStress)
{
    const double mu = 1.7, nu = 0.3;
    FieldModel m(square(1.0, 10));
    const Vec2 c{0.25, -0.6};
    m.set_state([&](Vec2) { return c; }, [](Vec2, Vec2) { return Vec2{}; }, mixed_type);
    FieldOut f({{0.5, 0.5}, {0.1, 0.85}, {0.93, 0.04}, {0.35, 0.5}});
    f.run(m, mu, nu);
    for (int p = 1; p <= f.NF; ++p) {
        EXPECT_NEAR(f.u(1, p), c.x, 1e-12) << p;
        EXPECT_NEAR(f.u(2, p), c.y, 1e-12) << p;
        for (int a = 1; a <= 4; ++a) EXPECT_NEAR(f.s(a, p), 0.0, 1e-10) << p << "," << a;
    }
}

// A uniform plane-strain stress state: u = eps x with
// eps_xx = (sxx - nu (sxx + syy)) / (2 mu), eps_xy = sxy / (2 mu), ...
// The constant elements carry u at their midpoints; the error is of the
// order of the element length squared.
TEST(FieldPointResults, UniformStressStateOfAFinelyMeshedSquare)
{
    const double mu = 1.0, nu = 0.3;
    const double sxx = 1.0, syy = -0.5, sxy = 0.3;
    const double exx = (sxx - nu * (sxx + syy)) / (2.0 * mu);
    const double eyy = (syy - nu * (sxx + syy)) / (2.0 * mu);
    const double exy = sxy / (2.0 * mu);
    auto u = [&](Vec2 x) { return Vec2{exx * x.x + exy * x.y + 0.1, exy * x.x + eyy * x.y - 0.2}; };
    auto t = [&](Vec2, Vec2 n) { return Vec2{sxx * n.x + sxy * n.y, sxy * n.x + syy * n.y}; };

    FieldModel m(square(1.0, 400));
    m.set_state(u, t, mixed_type);
    const std::vector<Vec2> pts{{0.5, 0.5}, {0.3, 0.7}, {0.65, 0.35}, {0.4, 0.45}};
    FieldOut f(pts);
    f.run(m, mu, nu);
    for (int p = 1; p <= f.NF; ++p) {
        const Vec2 ue = u(pts[p - 1]);
        EXPECT_NEAR(f.u(1, p), ue.x, 1e-6) << p;
        EXPECT_NEAR(f.u(2, p), ue.y, 1e-6) << p;
        EXPECT_NEAR(f.s(1, p), sxx, 1e-6) << p;
        EXPECT_NEAR(f.s(2, p), sxy, 1e-6) << p;
        EXPECT_NEAR(f.s(3, p), sxy, 1e-6) << p;
        EXPECT_NEAR(f.s(4, p), syy, 1e-6) << p;
        EXPECT_NEAR(f.s(2, p), f.s(3, p), 1e-9) << p;
    }
}

// Where the type is exactly 1.0 the displacement comes from bc and the
// traction from x_sol; every other type the other way round. The same
// boundary values stored either way give the same results.
TEST(FieldPointResults, BoundaryValuesByType)
{
    FieldModel a(square(2.0, 3)), b(square(2.0, 3));
    auto u = [](Vec2 x) { return Vec2{0.3 * x.x * x.x - x.y, std::sin(x.x + 2 * x.y)}; };
    auto t = [](Vec2 x, Vec2 n) { return Vec2{x.y * n.x, x.x - n.y}; };
    a.set_state(u, t, [](int, int) { return 1.0; });
    FieldOut fa({{0.7, 1.1}, {1.5, 0.3}});
    fa.run(a, 1.2, 0.25);
    for (double other : {0.0, 2.0, std::nan(""), std::nextafter(1.0, 2.0)}) {
        b.set_state(u, t, [&](int, int) { return other; });
        FieldOut fb({{0.7, 1.1}, {1.5, 0.3}});
        fb.run(b, 1.2, 0.25);
        for (int p = 1; p <= 2; ++p) {
            for (int c = 1; c <= 2; ++c) EXPECT_EQ(fa.u(c, p), fb.u(c, p)) << other;
            for (int c = 1; c <= 4; ++c) EXPECT_EQ(fa.s(c, p), fb.s(c, p)) << other;
        }
    }
    // Both sources are read: a change of either moves the result.
    for (double* entry : {&b.x_sol(1), &b.bc(1, 2, 1)}) {
        *entry += 0.5;
        FieldOut fc({{0.7, 1.1}, {1.5, 0.3}});
        fc.run(b, 1.2, 0.25);
        EXPECT_GT(std::abs(fc.u(1, 1) - fa.u(1, 1)) + std::abs(fc.u(2, 1) - fa.u(2, 1)), 1e-6);
        *entry -= 0.5;
    }
}

TEST(FieldPointResults, EmptyCases)
{
    FieldModel m(square(1.0, 2));
    m.set_state([](Vec2) { return Vec2{1.0, 1.0}; }, [](Vec2, Vec2) { return Vec2{}; }, mixed_type);

    // NF = 0: nothing is written.
    FieldOut none({{0.5, 0.5}});
    FIELD_POINT_RESULTS(none.xy, 0, none.u, none.s, m.xy_node, m.bc, m.N, m.nconn, m.dnorm, m.x_sol, 1.0, 0.3, 1.0);
    EXPECT_EQ(none.u(1, 1), -777.0);
    EXPECT_EQ(none.s(4, 1), -777.0);

    // N = 0 with field points: both arrays are zero.
    FieldOut f({{0.5, 0.5}, {0.2, 0.1}});
    FIELD_POINT_RESULTS(f.xy, f.NF, f.u, f.s, m.xy_node, m.bc, 0, m.nconn, m.dnorm, m.x_sol, 1.0, 0.3, 1.0);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(f.u(1, p), 0.0);
        EXPECT_EQ(f.u(2, p), 0.0);
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(f.s(c, p), 0.0);
    }
}

// A body with an interior crack in rigid translation; one field point lies
// on the extension of the crack's line (collinear with its elements). The
// results are finite and exact there too.
TEST(FieldPointResults, PointCollinearWithCrackElements)
{
    auto elems = square(1.0, 8);
    const int m = 4;
    const Vec2 p{0.3, 0.5}, q{0.6, 0.5};
    std::vector<std::pair<Vec2, Vec2>> face;
    for (int i = 0; i < m; ++i) {
        const double a = double(i) / m, b = double(i + 1) / m;
        face.push_back({{p.x + a * (q.x - p.x), p.y}, {p.x + b * (q.x - p.x), p.y}});
    }
    for (const auto& e : face) elems.push_back(e);
    for (auto it = face.rbegin(); it != face.rend(); ++it) elems.push_back({it->second, it->first});
    FieldModel model(elems);
    const Vec2 c{-0.4, 0.9};
    model.set_state([&](Vec2) { return c; }, [](Vec2, Vec2) { return Vec2{}; }, mixed_type);
    FieldOut f({{0.8, 0.5}, {0.1, 0.5}, {0.45, 0.7}});
    f.run(model, 1.0, 0.3);
    for (int pt = 1; pt <= f.NF; ++pt) {
        for (int a = 1; a <= 2; ++a) {
            ASSERT_TRUE(std::isfinite(f.u(a, pt)));
            EXPECT_NEAR(f.u(a, pt), a == 1 ? c.x : c.y, 1e-12) << pt;
        }
        for (int a = 1; a <= 4; ++a) {
            ASSERT_TRUE(std::isfinite(f.s(a, pt)));
            EXPECT_NEAR(f.s(a, pt), 0.0, 1e-10) << pt;
        }
    }
}

TEST(AddRemoteField, AddsTheRemoteDisplacementAndNormalStresses)
{
    // sigma_inf = (s, 0), nu = 0.3, mu = 1: u += (0.35 s x, -0.15 s y).
    FieldOut f({{0.4, -2.0}, {3.0, 1.0}});
    f.u.view().fill(1.0);
    f.s.view().fill(2.0);
    const double s = 4.0;
    add_remote_field({s, 0.0}, f.xy, f.NF, f.u, f.s, 1.0, 0.3);
    EXPECT_NEAR(f.u(1, 1), 1.0 + 0.35 * s * 0.4, 1e-14);
    EXPECT_NEAR(f.u(2, 1), 1.0 - 0.15 * s * -2.0, 1e-14);
    EXPECT_NEAR(f.u(1, 2), 1.0 + 0.35 * s * 3.0, 1e-14);
    EXPECT_NEAR(f.u(2, 2), 1.0 - 0.15 * s * 1.0, 1e-14);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_EQ(f.s(1, p), 2.0 + s);
        EXPECT_EQ(f.s(2, p), 2.0);
        EXPECT_EQ(f.s(3, p), 2.0);
        EXPECT_EQ(f.s(4, p), 2.0);
    }
    // Biaxial: the y stress goes to component 4; mu = 2, nu = 0.25 gives
    // cm = 0.1875, h = 1/3.
    FieldOut g({{1.0, 2.0}});
    g.u.view().fill(0.0);
    g.s.view().fill(0.0);
    add_remote_field({0.9, 1.5}, g.xy, g.NF, g.u, g.s, 2.0, 0.25);
    EXPECT_NEAR(g.u(1, 1), 0.1875 * (0.9 - 0.5) * 1.0, 1e-15);
    EXPECT_NEAR(g.u(2, 1), 0.1875 * (1.5 - 0.3) * 2.0, 1e-15);
    EXPECT_EQ(g.s(1, 1), 0.9);
    EXPECT_EQ(g.s(4, 1), 1.5);
    EXPECT_EQ(g.s(2, 1), 0.0);
}

}  // namespace
}  // namespace crackbem
