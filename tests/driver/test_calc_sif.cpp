// Stress intensity factors from closed-form crack-opening displacements and
// the exact lines of the SIF table.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "driver/calc_sif.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A set of straight cracks, each with three elements per face next to its
// tip; the elements are numbered in a scrambled order so that the routine
// must go through the tip table.
struct CrackSet {
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<int, 2>> elements;
    std::vector<std::array<int, 6>> rows;  // tip_ele rows

    int add_node(double x, double y)
    {
        nodes.push_back({x, y});
        return static_cast<int>(nodes.size());
    }

    // Tip at (xt, yt), crack direction a (pointing into the tip), element
    // lengths h[0..2] from the tip outwards. Face 1 runs towards the tip,
    // face 2 away from it; both share the tip node.
    void add_crack(double xt, double yt, double a, std::array<double, 3> h)
    {
        const double c = std::cos(a), s = std::sin(a);
        const int tip = add_node(xt, yt);
        double dist[4] = {0.0, h[0], h[0] + h[1], h[0] + h[1] + h[2]};
        int f[4] = {tip, 0, 0, 0}, g[4] = {tip, 0, 0, 0};
        for (int k = 1; k <= 3; ++k) f[k] = add_node(xt - dist[k] * c, yt - dist[k] * s);
        for (int k = 1; k <= 3; ++k) g[k] = add_node(xt - dist[k] * c, yt - dist[k] * s);
        // Face-1 pair j: f[j] -> f[j-1]; face-2 pair j: g[j-1] -> g[j].
        std::array<int, 6> row{};
        const int order[6] = {5, 3, 0, 4, 2, 1};  // scrambled numbering
        for (int n : order) {
            const int j = n % 3 + 1;
            if (n < 3) elements.push_back({f[j], f[j - 1]});
            else elements.push_back({g[j - 1], g[j]});
            row[static_cast<std::size_t>(n)] = static_cast<int>(elements.size());
        }
        rows.push_back(row);
    }

    int N() const { return static_cast<int>(elements.size()); }
};

// The model arrays of a crack set, with midpoints as collocation points.
struct SifArrays {
    Array2<double> xy_node, xy_col;
    Array2<int> nconn, tip_ele;
    Array1<double> x_sol;

    explicit SifArrays(const CrackSet& set)
        : xy_node("xy_node", 2, static_cast<long long>(set.nodes.size())),
          xy_col("xy_col", 2, set.N()),
          nconn("nconn", 2, set.N()),
          tip_ele("tip_ele", static_cast<long long>(set.rows.size()), 6),
          x_sol("x_sol", 2LL * set.N())
    {
        for (std::size_t i = 0; i < set.nodes.size(); ++i)
            for (int k = 0; k < 2; ++k) xy_node(k + 1, static_cast<long long>(i) + 1) = set.nodes[i][k];
        for (int e = 1; e <= set.N(); ++e) {
            nconn(1, e) = set.elements[e - 1][0];
            nconn(2, e) = set.elements[e - 1][1];
            for (int k = 1; k <= 2; ++k) xy_col(k, e) = 0.5 * (xy_node(k, nconn(1, e)) + xy_node(k, nconn(2, e)));
        }
        for (std::size_t m = 0; m < set.rows.size(); ++m)
            for (int c = 0; c < 6; ++c) tip_ele(static_cast<long long>(m) + 1, c + 1) = set.rows[m][c];
    }

    // Displacements of the near-tip field of tip m with crack direction a:
    // face 2 moves rigidly by w, face 1 by w plus the crack-opening
    // displacement of plane strain, (kappa + 1)/mu K sqrt(r / 2 pi) in each
    // mode, kappa = 3 - 4 nu, r the distance of the face-1 midpoint.
    void set_near_tip_field(int m, double a, double K_I, double K_II, double mu, double nu, double wx, double wy)
    {
        const double kappa = 3.0 - 4.0 * nu;
        const int tip = nconn(2, tip_ele(m, 1));
        for (int j = 1; j <= 3; ++j) {
            const int e1 = tip_ele(m, j), e2 = tip_ele(m, 3 + j);
            const double r = std::hypot(xy_col(1, e1) - xy_node(1, tip), xy_col(2, e1) - xy_node(2, tip));
            const double scale = (kappa + 1.0) / mu * std::sqrt(r / (2.0 * kPi));
            const double open = scale * K_I, slide = scale * K_II;
            x_sol(2 * e2 - 1) = wx;
            x_sol(2 * e2) = wy;
            x_sol(2 * e1 - 1) = wx + slide * std::cos(a) - open * std::sin(a);
            x_sol(2 * e1) = wy + slide * std::sin(a) + open * std::cos(a);
        }
    }
};

struct CodCase {
    const char* name;
    double a;      // crack direction
    double K_I, K_II;
    double nu;
};

class SifFromCod : public ::testing::TestWithParam<CodCase> {};

TEST_P(SifFromCod, GivesBackTheFactorsTheFieldWasBuiltFrom)
{
    const CodCase& c = GetParam();
    const double mu = 80.0e3;
    CrackSet set;
    // Unequal element lengths so that the three pairs see different r.
    set.add_crack(0.4, -1.1, c.a, {0.05, 0.08, 0.11});
    SifArrays arr(set);
    arr.set_near_tip_field(1, c.a, c.K_I, c.K_II, mu, c.nu, 3.0e-4, -7.0e-4);

    test::CapturedRun run;
    Array1<double> ki("ki", 1), kii("kii", 1);
    CALC_SIF(arr.xy_col, arr.xy_node, arr.nconn, arr.x_sol, mu, c.nu, 1, 3, arr.tip_ele, ki, kii);
    const double scale = std::hypot(c.K_I, c.K_II);
    EXPECT_NEAR(ki(1), c.K_I, 1e-12 * scale);
    EXPECT_NEAR(kii(1), c.K_II, 1e-12 * scale);
}

INSTANTIATE_TEST_SUITE_P(
    Cracks, SifFromCod,
    ::testing::Values(CodCase{"PlusX_ModeI", 0.0, 1.7, 0.0, 0.3}, CodCase{"PlusX_ModeII", 0.0, 0.0, 0.9, 0.3},
                      CodCase{"PlusX_Mixed", 0.0, 2.0, -0.6, 0.3}, CodCase{"MinusX_ModeI", kPi, 1.7, 0.0, 0.3},
                      CodCase{"MinusX_ModeII", kPi, 0.0, -0.9, 0.3}, CodCase{"MinusX_Mixed", kPi, 1.2, 0.5, 0.25},
                      CodCase{"PlusY_ModeI", kPi / 2, 1.7, 0.0, 0.3}, CodCase{"PlusY_ModeII", kPi / 2, 0.0, 0.9, 0.3},
                      CodCase{"PlusY_Mixed", kPi / 2, 0.8, 1.3, 0.3}, CodCase{"Angled_ModeI", 0.7, 1.7, 0.0, 0.3},
                      CodCase{"Angled_ModeII", -2.2, 0.0, 0.9, 0.3},
                      // Plane stress enters as the effective ratio nu / (1 + nu).
                      CodCase{"Angled_Mixed_PlaneStress", -2.2, 1.1, -0.4, 0.3 / 1.3}),
    [](const ::testing::TestParamInfo<CodCase>& info) { return std::string(info.param.name); });

TEST(CalcSif, TableLinesAre85ColumnsWithNonNumbersSpelledOut)
{
    const double mu = 1.0, nu = 0.3;
    CrackSet set;
    for (int m = 0; m < 5; ++m) set.add_crack(0.0, 2.0 * m, 0.0, {0.1, 0.1, 0.1});
    SifArrays arr(set);
    arr.set_near_tip_field(1, 0.0, 1.0, 0.0, mu, nu, 0.01, 0.02);  // pure mode I
    arr.set_near_tip_field(2, 0.0, 0.0, 1.5, mu, nu, 0.0, 0.0);    // pure mode II
    arr.set_near_tip_field(3, 0.0, 0.0, 0.0, mu, nu, 0.5, 0.5);    // faces move together
    // Tips 4 and 5: the face-1 tip midpoint placed on the tip node (r = 0)
    // with an opening, then a closing, displacement.
    arr.set_near_tip_field(4, 0.0, 1.0, 0.0, mu, nu, 0.0, 0.0);
    arr.set_near_tip_field(5, 0.0, -1.0, 0.0, mu, nu, 0.0, 0.0);
    for (int m = 4; m <= 5; ++m) {
        const int tip = arr.nconn(2, arr.tip_ele(m, 1));
        for (int k = 1; k <= 2; ++k) arr.xy_col(k, arr.tip_ele(m, 1)) = arr.xy_node(k, tip);
    }

    test::CapturedRun run;
    Array1<double> ki("ki", 5), kii("kii", 5);
    CALC_SIF(arr.xy_col, arr.xy_node, arr.nconn, arr.x_sol, mu, nu, 5, 3, arr.tip_ele, ki, kii);

    // K_eff of pure mode II is 2 K_II / sqrt(3) = 1.7320508 for K_II = 1.5.
    const std::vector<std::string> expected = {
        "  Results of Stress Intensity Factors (SIFs):",
        "   Crack Tip No.     1:  K_I =  0.1000E+01,  K_II =  0.0000E+00,  K_eff =  0.1000E+01",
        "   Crack Tip No.     2:  K_I =  0.0000E+00,  K_II =  0.1500E+01,  K_eff =  0.1732E+01",
        "   Crack Tip No.     3:  K_I =  0.0000E+00,  K_II =  0.0000E+00,  K_eff =         NaN",
        "   Crack Tip No.     4:  K_I =    Infinity,  K_II =         NaN,  K_eff =         NaN",
        "   Crack Tip No.     5:  K_I =   -Infinity,  K_II =         NaN,  K_eff =         NaN",
    };
    EXPECT_EQ(test::split_lines(run.console()), expected);
    EXPECT_EQ(test::split_lines(run.log()), expected);
    for (std::size_t i = 1; i < expected.size(); ++i) EXPECT_EQ(expected[i].size(), 85u);
    EXPECT_EQ(ki(3), 0.0);
    EXPECT_EQ(kii(3), 0.0);
}

TEST(CalcSif, NoTipsLeavesResultsAndLogUntouched)
{
    CrackSet set;
    set.add_crack(0.0, 0.0, 0.0, {0.1, 0.1, 0.1});
    SifArrays arr(set);
    test::CapturedRun run;
    Array1<double> ki("ki", 1), kii("kii", 1);
    ki(1) = 7.0;
    kii(1) = -7.0;
    CALC_SIF(arr.xy_col, arr.xy_node, arr.nconn, arr.x_sol, 1.0, 0.3, 0, 3, View2<const int>(), ki, kii);
    EXPECT_EQ(ki(1), 7.0);
    EXPECT_EQ(kii(1), -7.0);
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.log(), "");
}

}  // namespace
}  // namespace crackbem
