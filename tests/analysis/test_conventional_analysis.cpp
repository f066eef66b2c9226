// Whole conventional analyses against closed-form elasticity: a straight
// crack in an infinite plate under remote tension (Griffith, and inclined
// to the load) and the circular hole of Kirsch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bem/cbem_solve.hpp"
#include "common/model.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

using std::numbers::pi;
using test::CapturedRun;

// Boundary condition of an element: types (1 displacement, 2 traction)
// and values in x and y.
struct ElementBc {
    double type_x = 2.0, type_y = 2.0, value_x = 0.0, value_y = 0.0;
};

// A model in input.dat form: remote stress, node, element and (when
// present) field-point blocks. An element without a boundary condition of
// its own is traction-free.
struct InputModel {
    double sigma_x = 0.0, sigma_y = 0.0;
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<int, 2>> elements;
    std::vector<ElementBc> bc;
    std::vector<std::array<double, 2>> field;

    std::string text() const
    {
        std::ostringstream s;
        s.precision(17);
        s << sigma_x << ", " << sigma_y << "\n nodes\n";
        for (std::size_t i = 0; i < nodes.size(); ++i) s << i + 1 << " " << nodes[i][0] << " " << nodes[i][1] << "\n";
        s << " elements\n";
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const ElementBc b = i < bc.size() ? bc[i] : ElementBc();
            s << i + 1 << " " << elements[i][0] << " " << elements[i][1] << " " << b.type_x << " " << b.type_y
              << " " << b.value_x << " " << b.value_y << "\n";
        }
        if (!field.empty()) {
            s << " field points\n";
            for (std::size_t j = 0; j < field.size(); ++j) s << j + 1 << " " << field[j][0] << " " << field[j][1] << "\n";
        }
        s << " crack tips\n";
        return s.str();
    }
};

struct Solved {
    ModelArrays m;
    int N = 0;
    std::string field_plt;
    std::string log;
};

// Runs step 0 of the conventional solver on the model.
void solve(const InputModel& in, double mu, double nu, Solved& out)
{
    CapturedRun run;
    run.set_input_dat(in.text());
    out.N = static_cast<int>(in.elements.size());
    const int NF = static_cast<int>(in.field.size());
    out.m.allocate(out.N);
    Array2<double> xy_field("xy_field", 2, NF);
    CBEM_SOLVE(out.N, out.m.xy_col, out.m.xy_node, out.m.nconn, out.m.dnorm, out.m.bc, out.m.x_sol, mu, nu, 1.0,
               out.m.beta_ele, NF, 0, 1, xy_field);
    out.field_plt = run.field_plt();
    out.log = run.log();
}

// ------------------------------------------------------------ crack

// A traction-free crack of length 2a through the origin at angle beta, M
// equal elements per face. Face walk with the body on the left: the upper
// face (elements 1..M) from the left tip to the right tip, then the lower
// face (elements M+1..2M) back. The faces share only the tip nodes.
InputModel straight_crack(double a, double beta, int M)
{
    InputModel in;
    auto at = [&](int k) {  // position k = 0..M along the crack
        const double s = -a + 2.0 * a * k / M;
        return std::array<double, 2>{s * std::cos(beta), s * std::sin(beta)};
    };
    // Nodes: left tip, upper interior, right tip, lower interior (right to left).
    in.nodes.push_back(at(0));
    for (int k = 1; k < M; ++k) in.nodes.push_back(at(k));
    in.nodes.push_back(at(M));
    for (int k = M - 1; k >= 1; --k) in.nodes.push_back(at(k));
    const int left = 1, right = M + 1;
    auto upper = [&](int k) { return k == 0 ? left : k == M ? right : k + 1; };
    auto lower = [&](int j) { return j == 0 ? right : j == M ? left : M + 1 + j; };  // j steps from the right tip
    for (int k = 1; k <= M; ++k) in.elements.push_back({upper(k - 1), upper(k)});
    for (int j = 1; j <= M; ++j) in.elements.push_back({lower(j - 1), lower(j)});
    return in;
}

// The Boundary Solutions table of the log, one row per element: x, y, u, v,
// sigma_x, sigma_y, tau_xy.
std::vector<std::array<double, 7>> boundary_table(const Solved& s)
{
    const auto lines = test::split_lines(s.log);
    std::vector<std::array<double, 7>> rows;
    EXPECT_EQ(lines.size(), 3u + static_cast<std::size_t>(s.N));
    for (int i = 1; i <= s.N && static_cast<std::size_t>(2 + i) < lines.size(); ++i) {
        std::istringstream row(lines[static_cast<std::size_t>(2 + i)]);
        int element = 0;
        std::array<double, 7> v{};
        row >> element;
        for (double& x : v) row >> x;
        EXPECT_EQ(element, i);
        rows.push_back(v);
    }
    return rows;
}

struct CrackCase {
    bool plane_stress;
    double beta_deg;  // crack direction from the x axis; load sigma_y
};

class StraightCrack : public ::testing::TestWithParam<CrackCase> {};

// K_I and K_II of one tip from the opening and sliding of the face pairs
// (face 1 minus face 2, in the frame of the direction ahead of the tip),
// by the two-term near-tip form delta(r) = 4 (1 - nu) / mu sqrt(r / 2 pi)
// (K + B r): a straight-line fit of K(r) = mu sqrt(2 pi) / (4 (1 - nu))
// delta / sqrt(r) over the pairs 10 to 40 from the tip, taken at r = 0.
// The first few constant elements at the tip carry the largest
// discretisation error and are left out.
std::pair<double, double> sif_from_opening(const Solved& s, double mu, double nu, std::array<double, 2> tip,
                                           std::array<double, 2> ahead, const std::vector<std::array<int, 2>>& pairs)
{
    const double D = mu * std::sqrt(2.0 * pi) / (4.0 * (1.0 - nu));
    double n = 0, sr = 0, srr = 0, sk1 = 0, sk1r = 0, sk2 = 0, sk2r = 0;
    for (int j = 10; j <= 40; ++j) {
        const auto [f1, f2] = pairs[j - 1];
        const double dx = s.m.x_sol(2 * f1 - 1) - s.m.x_sol(2 * f2 - 1);
        const double dy = s.m.x_sol(2 * f1) - s.m.x_sol(2 * f2);
        const double r = std::hypot(s.m.xy_col(1, f1) - tip[0], s.m.xy_col(2, f1) - tip[1]);
        const double k1 = D * (-ahead[1] * dx + ahead[0] * dy) / std::sqrt(r);
        const double k2 = D * (ahead[0] * dx + ahead[1] * dy) / std::sqrt(r);
        n += 1;
        sr += r;
        srr += r * r;
        sk1 += k1;
        sk1r += k1 * r;
        sk2 += k2;
        sk2r += k2 * r;
    }
    const double det = n * srr - sr * sr;
    return {(srr * sk1 - sr * sk1r) / det, (srr * sk2 - sr * sk2r) / det};
}

// A crack of length 2a through the origin at angle beta, M equal elements per
// face, loaded by the remote sigma_y only: K_I = sigma sqrt(pi a) cos^2 beta,
// K_II = sigma sqrt(pi a) sin beta cos beta at both tips.
TEST_P(StraightCrack, StressIntensityFactorsMatchTheInfinitePlate)
{
    const CrackCase& c = GetParam();
    const double E = 1000.0, nu_in = 0.3, sigma = 2.0, a = 1.5;
    const double mu = E / (2.0 * (1.0 + nu_in));
    const double nu = c.plane_stress ? nu_in / (1.0 + nu_in) : nu_in;
    const double beta = c.beta_deg * pi / 180.0;
    const int M = 200;

    InputModel in = straight_crack(a, beta, M);
    in.sigma_y = sigma;

    Solved s;
    solve(in, mu, nu, s);

    // Tip 1 at s = +a (face 1 upper), tip 2 at s = -a (face 1 lower).
    const double k0 = sigma * std::sqrt(pi * a);
    const double ki_exact = k0 * std::cos(beta) * std::cos(beta);
    const double kii_exact = k0 * std::sin(beta) * std::cos(beta);
    for (int tip = 1; tip <= 2; ++tip) {
        const double side = tip == 1 ? 1.0 : -1.0;
        const std::array<double, 2> tip_xy{side * a * std::cos(beta), side * a * std::sin(beta)};
        const std::array<double, 2> ahead{side * std::cos(beta), side * std::sin(beta)};
        std::vector<std::array<int, 2>> pairs;  // (face 1, face 2) from the tip outwards
        for (int j = 1; j <= M; ++j) {
            const int up = tip == 1 ? M + 1 - j : j;
            const int lo = 2 * M + 1 - up;
            pairs.push_back(tip == 1 ? std::array<int, 2>{up, lo} : std::array<int, 2>{lo, up});
        }
        const auto [ki, kii] = sif_from_opening(s, mu, nu, tip_xy, ahead, pairs);
        // Within 3 % of the exact value; a zero one within 3 % of sigma sqrt(pi a).
        EXPECT_NEAR(ki, ki_exact, 0.03 * (ki_exact != 0.0 ? std::abs(ki_exact) : k0)) << "tip " << tip;
        EXPECT_NEAR(kii, kii_exact, 0.03 * (kii_exact != 0.0 ? std::abs(kii_exact) : k0)) << "tip " << tip;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StraightCrack,
                         ::testing::Values(CrackCase{false, 0.0}, CrackCase{true, 0.0}, CrackCase{false, 30.0},
                                           CrackCase{true, 60.0}),
                         [](const ::testing::TestParamInfo<CrackCase>& info) {
                             return std::string(info.param.plane_stress ? "PlaneStress" : "PlaneStrain") +
                                    "Beta" + std::to_string(static_cast<int>(info.param.beta_deg));
                         });

// Griffith crack under remote sigma_y: on both traction-free faces
// sigma_x = -sigma_y exactly (sigma_y = tau_xy = 0), all along the crack.
// Each face's tangential derivative must be taken along that face, not
// across the crack to the other face.
TEST(GriffithCrack, BoundaryStressesOnBothFacesAreMinusTheRemoteStress)
{
    const double sigma = 100.0, a = 1.0, mu = 80000.0, nu = 0.3;
    const int M = 40;
    InputModel in = straight_crack(a, 0.0, M);
    in.sigma_y = sigma;
    Solved s;
    solve(in, mu, nu, s);
    const auto table = boundary_table(s);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(2 * M));
    int checked = 0;
    for (int i = 1; i <= 2 * M; ++i) {
        const auto& v = table[static_cast<std::size_t>(i - 1)];
        if (std::abs(v[0]) > 0.8 * a) continue;  // away from the tips
        EXPECT_NEAR(v[4], -sigma, 0.03 * sigma) << (i <= M ? "upper" : "lower") << " face, element " << i
                                                << " at x = " << v[0];
        ++checked;
    }
    EXPECT_EQ(checked, 2 * 32);
}

// ------------------------------------------------------------ patch

// The unit square under uniform tension sigma_y = 100: rollers on the
// bottom (t_x = 0, u_y = 0) and left (u_x = 0, t_y = 0) edges, the load on
// the top edge and a free right edge of 10 elements whose lengths grow
// geometrically by the given ratio from the bottom to the top; the other
// edges have equal elements. Exact: sigma_y = 100, sigma_x = tau_xy = 0
// everywhere. The tolerance is that of the solved displacements: on the
// graded edge, elements up to 0.29 long carry a constant-element error of
// about 3 % in the displacement at their collocation points, which a
// difference over 0.29 turns into some 9 % in the stress (with the exact
// displacements the stresses are exact; see the boundary-stress tests).
// It hardly depends on the other edges (8 or 10 elements). It is set by the
// length ratio of neighbouring elements, not by their size: with every
// graded element split into nine equal parts (the steps of 1.54 stay where
// they were), the middle and the last part of each read within 1.5 %; only
// the part before the last keeps some 4 %, which no refinement at this
// ratio removes.
struct PatchCase {
    const char* name;
    double grading;    // last / first element length on the right edge
    int other;         // elements on each of the other edges
    int split;         // equal parts of each graded element (odd, so one lies in the middle)
    double tolerance;  // relative, on the right edge, corner elements apart
};

class TensionPatch : public ::testing::TestWithParam<PatchCase> {};

TEST_P(TensionPatch, RightEdgeCarriesTheUniformStress)
{
    const double sigma = 100.0, mu = 80000.0, nu = 0.3;
    const int M = 10, K = GetParam().split, O = GetParam().other;
    std::vector<double> right{0.0};  // heights of the graded element ends on the right edge
    const double r = std::pow(GetParam().grading, 1.0 / (M - 1));
    double h = (r - 1.0) / (std::pow(r, M) - 1.0);
    if (GetParam().grading == 1.0) h = 1.0 / M;
    for (int k = 1; k < M; ++k, h *= r) right.push_back(right.back() + h);
    right.push_back(1.0);

    InputModel in;
    // Counter-clockwise, the body on the left: bottom, right, top, left.
    for (int k = 0; k < O; ++k) in.nodes.push_back({static_cast<double>(k) / O, 0.0});
    for (int k = 0; k < M; ++k) {
        const double y0 = right[static_cast<std::size_t>(k)], y1 = right[static_cast<std::size_t>(k + 1)];
        for (int j = 0; j < K; ++j) in.nodes.push_back({1.0, y0 + (y1 - y0) * j / K});
    }
    for (int k = 0; k < O; ++k) in.nodes.push_back({1.0 - static_cast<double>(k) / O, 1.0});
    for (int k = 0; k < O; ++k) in.nodes.push_back({0.0, 1.0 - static_cast<double>(k) / O});
    const int R = M * K, n = 3 * O + R;
    for (int e = 1; e <= n; ++e) in.elements.push_back({e, e % n + 1});
    for (int e = 1; e <= n; ++e) {
        const ElementBc bottom{2.0, 1.0, 0.0, 0.0}, free{}, top{2.0, 2.0, 0.0, sigma}, left{1.0, 2.0, 0.0, 0.0};
        in.bc.push_back(e <= O ? bottom : e <= O + R ? free : e <= 2 * O + R ? top : left);
    }
    Solved s;
    solve(in, mu, nu, s);
    const auto table = boundary_table(s);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(n));
    // The graded elements of the right edge, corner elements apart: their
    // middle part, and their last part, whose difference spans the step of
    // the grading to the longer next element.
    for (int k = 2; k < M; ++k) {
        for (int part : {(K + 1) / 2, K}) {
            const int e = O + (k - 1) * K + part;
            const auto& v = table[static_cast<std::size_t>(e - 1)];
            EXPECT_NEAR(v[5], sigma, GetParam().tolerance * sigma) << "element " << e << " at y = " << v[1];
            EXPECT_NEAR(v[4], 0.0, GetParam().tolerance * sigma) << "element " << e << " at y = " << v[1];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TensionPatch,
                         ::testing::Values(PatchCase{"Uniform", 1.0, 10, 1, 0.03},
                                           PatchCase{"Graded1To50", 50.0, 10, 1, 0.10},
                                           PatchCase{"Graded1To50OtherEdges8", 50.0, 8, 1, 0.10},
                                           PatchCase{"Graded1To50SplitInNine", 50.0, 90, 9, 0.03}),
                         [](const ::testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- hole

// Kirsch: stresses (sigma_x, sigma_y, tau_xy) around a traction-free hole of
// radius R in an infinite plate under remote sigma_x = s.
std::array<double, 3> kirsch(double s, double R, double x, double y)
{
    const double r = std::hypot(x, y), th = std::atan2(y, x);
    const double q = R * R / (r * r);
    const double c2 = std::cos(2 * th), s2 = std::sin(2 * th);
    const double srr = 0.5 * s * (1 - q) + 0.5 * s * (1 - 4 * q + 3 * q * q) * c2;
    const double stt = 0.5 * s * (1 + q) - 0.5 * s * (1 + 3 * q * q) * c2;
    const double srt = -0.5 * s * (1 + 2 * q - 3 * q * q) * s2;
    const double c = std::cos(th), sn = std::sin(th);
    return {srr * c * c + stt * sn * sn - 2 * srt * sn * c, srr * sn * sn + stt * c * c + 2 * srt * sn * c,
            (srr - stt) * sn * c + srt * (c * c - sn * sn)};
}

TEST(CircularHole, FieldAndBoundaryStressesMatchKirsch)
{
    const double sigma = 1.0, R = 1.0, mu = 400.0, nu = 0.3;
    const int M = 128;
    InputModel in;
    in.sigma_x = sigma;
    // Walked clockwise: the body (outside the hole) on the left.
    for (int k = 0; k < M; ++k) {
        const double th = -2.0 * pi * k / M;
        in.nodes.push_back({R * std::cos(th), R * std::sin(th)});
        in.elements.push_back({k + 1, (k + 1) % M + 1});
    }
    for (double r : {1.2, 1.5, 2.0, 3.0})
        for (double deg : {0.0, 30.0, 45.0, 90.0, 135.0, 200.0})
            in.field.push_back({r * std::cos(deg * pi / 180.0), r * std::sin(deg * pi / 180.0)});

    Solved s;
    solve(in, mu, nu, s);

    // Field points from the plt block: x, y, u, v, sigma_x, sigma_y, tau_xy.
    const auto lines = test::split_lines(s.field_plt);
    ASSERT_EQ(lines.size(), 2 + in.field.size());
    for (std::size_t j = 0; j < in.field.size(); ++j) {
        std::istringstream row(lines[2 + j]);
        double v[7];
        for (double& x : v) row >> x;
        const auto exact = kirsch(sigma, R, in.field[j][0], in.field[j][1]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v[4 + k], exact[k], 0.02 * std::max(std::abs(exact[k]), sigma))
                << "point " << j + 1 << " (" << in.field[j][0] << ", " << in.field[j][1] << ") component " << k;
        }
    }

    // Hoop stress at the top and bottom of the hole, from the Boundary
    // Solutions table (element, x, y, u, v, sigma_x, sigma_y, tau_xy):
    // sigma_x near 3 sigma at the elements next to x = 0.
    const auto table = boundary_table(s);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(M));
    int checked = 0;
    for (int i = 1; i <= M; ++i) {
        const auto& v = table[static_cast<std::size_t>(i - 1)];
        if (std::abs(v[0]) > 0.05 * R) continue;
        EXPECT_NEAR(v[4], 3.0 * sigma, 0.03 * 3.0 * sigma) << "element " << i << " at (" << v[0] << ", " << v[1] << ")";
        ++checked;
    }
    EXPECT_EQ(checked, 4);
}

}  // namespace
}  // namespace crackbem
