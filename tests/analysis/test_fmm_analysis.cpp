// Whole solves on the fast multipole solver against the conventional
// solver: the stress intensity factors of the bundled example and of an
// inclined crack in an infinite plate, the boundary-condition types that
// come back, and the behaviour across propagation steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/analysis/example_model.hpp"
#include "tests/analysis/whole_solve.hpp"

namespace crackbem {
namespace {

using test::Material;
using test::Result;
using test::Solver;
using test::sif_difference;
using test::solve;

// ------------------------------------------------ inclined crack, infinite plate

// A straight crack of half length a at angle beta through the origin, n
// elements per face, under the remote stress (0, sigma); face 1 from tip A
// to tip B, face 2 back, some faces with traction types other than 2.0.
struct InclinedCrack {
    double a = 1.0, beta = std::numbers::pi / 6.0, sigma = 100.0;
    int n = 40;
    int N() const { return 2 * n; }

    std::string text() const
    {
        std::ostringstream s;
        s.precision(17);
        s << "0.0 " << sigma << "\nNodes\n";
        const double c = std::cos(beta), sn = std::sin(beta);
        auto put = [&](int number, int j) {
            const double t = -a + 2.0 * a * j / n;
            s << number << ' ' << t * c << ' ' << t * sn << '\n';
        };
        for (int j = 0; j <= n; ++j) put(j + 1, j);  // face 1 nodes, tips 1 and n + 1
        for (int j = n - 1; j >= 1; --j) put(2 * n + 1 - j, j);
        s << "Elements\n";
        const char* types[] = {"2.0", "0.0", "3.0", "-1.0"};
        for (int i = 1; i <= 2 * n; ++i) {
            const int n1 = i;
            const int n2 = i == 2 * n ? 1 : i + 1;
            const char* t = types[i % 4 == 0 ? 0 : (i % 7 == 0 ? 1 : (i % 11 == 0 ? 2 : 0))];
            s << i << ' ' << n1 << ' ' << n2 << ' ' << t << ' ' << (i % 13 == 0 ? types[3] : t) << " 0.0 0.0\n";
        }
        return s.str();
    }
    // Tip B (end of face 1), then tip A.
    std::vector<std::array<int, 6>> tips() const
    {
        return {{n, n - 1, n - 2, n + 1, n + 2, n + 3}, {2 * n, 2 * n - 1, 2 * n - 2, 1, 2, 3}};
    }
};

FmmSettings settings_for(int N, int restart = 50, double tol = 1e-10)
{
    FmmSettings s;
    s.max_leaf_elems = 10;
    s.max_level = 12;
    s.num_terms = 24;
    s.num_local_terms = 24;
    s.tol = tol;
    s.ncellmx = N;
    s.nleafmx = N;
    s.restart = restart;
    s.nwksz = 4 * s.max_leaf_elems * N;
    return s;
}

TEST(FmmAnalysis, InclinedCrackInAnInfinitePlate)
{
    const InclinedCrack crack;
    const Material mat;
    const int N = crack.N();
    const Result conv = solve(Solver::conventional, N, crack.text(), settings_for(N), mat, crack.tips());
    // A restart length far beyond 2N is lowered by the iterator.
    for (int restart : {50, 10 * N}) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        const Result fast = solve(Solver::fast_multipole, N, crack.text(), settings_for(N, restart), mat, crack.tips());
        EXPECT_LT(sif_difference(fast, conv), 1e-6);
        EXPECT_EQ(fast.error, "");
        for (double t : fast.types) EXPECT_EQ(t, 2.0);  // 0.0, 3.0 and -1.0 come back as 2.0
        EXPECT_NE(fast.field_plt.find("ZONETYPE=FELINESEG"), std::string::npos);  // the boundary zone
    }

    // The closed form K_I = sigma sqrt(pi a) cos^2 beta, K_II = sigma
    // sqrt(pi a) sin beta cos beta: their ratio tan beta is met closely;
    // the values themselves carry the error of the uniform mesh at the tip
    // (about 11 % here).
    const double k0 = crack.sigma * std::sqrt(std::numbers::pi * crack.a);
    const double c = std::cos(crack.beta);
    for (int t = 0; t < 2; ++t) {
        EXPECT_NEAR(std::fabs(conv.kii[t]) / conv.ki[t], std::tan(crack.beta), 1e-3) << "tip " << t + 1;
        EXPECT_NEAR(conv.ki[t], k0 * c * c, 0.15 * k0 * c * c) << "tip " << t + 1;
    }
}

TEST(FmmAnalysis, LaterStepsReuseTheRemoteStressOfStepZero)
{
    // Step 1 reads nothing (the input is exhausted) and, on the same model,
    // gives exactly the solution of step 0.
    const InclinedCrack crack;
    const Material mat;
    const int N = crack.N();
    const FmmSettings s = settings_for(N);
    test::CapturedRun run;
    run.set_input_dat(crack.text());
    ModelArrays m;
    m.allocate(N);
    Array2<double> xy_field("xy_field", 2, 0);
    std::vector<double> step0;
    for (int istep : {0, 1}) {
        FMM_SOLVE(N, 0, mat.mu(), mat.nu(), s.max_leaf_elems, s.max_level, s.num_terms, s.num_local_terms, s.tol,
                  s.ncellmx, s.nleafmx, s.restart, s.nwksz, 3 * s.nleafmx + 2 * N + 1, 1.0, m.beta_ele, m.xy_col,
                  m.xy_node, m.bc, m.nconn, m.dnorm, m.x_sol, istep, 0, xy_field);
        const std::vector<double> x(m.x_sol.data(), m.x_sol.data() + 2 * N);
        if (istep == 0) {
            step0 = x;
            double largest = 0.0;
            for (double v : x) largest = std::max(largest, std::fabs(v));
            EXPECT_GT(largest, 0.0);  // loaded by the remote stress
        } else {
            EXPECT_EQ(x, step0);
        }
    }
    EXPECT_EQ(run.field_plt(), "");  // outflag 0: nothing written
}

// ---------------------------------------------------------- bundled example

TEST(FmmAnalysis, BundledEdgeCrackExample)
{
    test::BundledExample ex = test::load_bundled("edge-crack-fmm");
    const InputHeader& h = ex.h;
    ASSERT_EQ(h.isolver, 1);
    // Capacities are set explicitly in the example.
    EXPECT_GT(ex.s.ncellmx, 0);
    EXPECT_GT(ex.s.nleafmx, 0);
    EXPECT_GT(ex.s.nwksz, 0);
    FmmSettings& s = ex.s;
    const std::string& model_text = ex.model_text;
    const std::vector<std::array<int, 6>>& tips = ex.tips;
    const Material& mat = ex.mat;
    s.tol = 1e-10;

    const Result conv = solve(Solver::conventional, h.N, model_text, s, mat, tips);
    const Result fast = solve(Solver::fast_multipole, h.N, model_text, s, mat, tips);
    // Both solvers solve the same equation, displacements held or not.
    EXPECT_LT(sif_difference(fast, conv), 1e-6);
    for (int t = 0; t < h.ncracktip; ++t) EXPECT_GT(fast.ki[t], 0.0);
    for (double t : fast.types) EXPECT_TRUE(t == 1.0 || t == 2.0);
    EXPECT_EQ(fast.error, "");
}

// ------------------------------------------- trees of every depth and leaf size

// The fast multipole solve against the conventional solve at p = q = 20,
// for leaf sizes 1 to 30 and max_level 4 to 15, with fixed capacities that
// hold on these models for every leaf size (ncellmx = 2N + 100,
// nleafmx = N, nwksz = 4 max(m, 8) N).
struct AgreementModel {
    test::SolveModel model;
    Result conventional;
};

const AgreementModel& agreement_model(int index)
{
    static std::vector<AgreementModel> all = [] {
        std::vector<AgreementModel> v;
        for (test::SolveModel m : {test::load_example("edge-crack"), test::load_example("edge-crack-fmm"),
                                   test::many_crack_plate(12, 10), test::slit_next_to_a_crack()}) {
            Material mat;
            mat.E = m.E;
            mat.poisson = m.poisson;
            AgreementModel a{m, solve(Solver::conventional, m.N, m.model_text, m.settings, mat, m.tips, 0)};
            v.push_back(a);
        }
        return v;
    }();
    return all.at(index);
}

struct AgreementCase {
    int model;  // 0 edge-crack, 1 edge-crack-fmm, 2 many-crack plate, 3 slit next to a crack
    int leaf, level;
    int terms = 20;  // p = q
};

class FmmAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(FmmAgreement, StressIntensityFactorsMatchTheConventionalSolve)
{
    const AgreementCase c = GetParam();
    const AgreementModel& a = agreement_model(c.model);
    const test::SolveModel& m = a.model;
    ASSERT_GT(m.N, 0);
    FmmSettings s;
    s.max_leaf_elems = c.leaf;
    s.max_level = c.level;
    s.num_terms = s.num_local_terms = c.terms;
    s.tol = 1e-11;
    s.restart = 50;
    s.ncellmx = 2 * m.N + 100;
    s.nleafmx = m.N;
    s.nwksz = 4 * std::max(c.leaf, 8) * m.N;
    Material mat;
    mat.E = m.E;
    mat.poisson = m.poisson;
    const Result fast = solve(Solver::fast_multipole, m.N, m.model_text, s, mat, m.tips, 0);
    EXPECT_EQ(fast.error, "");
    EXPECT_LT(sif_difference(fast, a.conventional), 1e-4);
}

std::string agreement_name(const ::testing::TestParamInfo<AgreementCase>& info)
{
    const char* names[] = {"edge_crack", "edge_crack_fmm", "many_crack_plate", "slit_next_to_a_crack"};
    return std::string(names[info.param.model]) + "_leaf" + std::to_string(info.param.leaf) + "_level" +
           std::to_string(info.param.level) + (info.param.terms == 20 ? "" : "_p" + std::to_string(info.param.terms));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, FmmAgreement,
    ::testing::Values(AgreementCase{0, 1, 15}, AgreementCase{0, 2, 5}, AgreementCase{0, 4, 9},
                      AgreementCase{0, 10, 13}, AgreementCase{0, 30, 4}, AgreementCase{1, 1, 12},
                      AgreementCase{1, 2, 14}, AgreementCase{1, 4, 6}, AgreementCase{1, 10, 10},
                      AgreementCase{1, 30, 7}, AgreementCase{2, 1, 8}, AgreementCase{2, 2, 11},
                      AgreementCase{2, 4, 15}, AgreementCase{2, 10, 4}, AgreementCase{2, 30, 12},
                      // Runs that gave K_I 222.9 against 1267 (there at p = q = 30, now
                      // refused at max_level 15: the largest orders it takes) and 47.7
                      // against 254.0.
                      AgreementCase{1, 1, 15, 26}, AgreementCase{0, 1, 12, 24},
                      // Level 2 cells whose elements are too long to convert.
                      AgreementCase{3, 40, 4}, AgreementCase{3, 1, 15}),
    agreement_name);

}  // namespace
}  // namespace crackbem
