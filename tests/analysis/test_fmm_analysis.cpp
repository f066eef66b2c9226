// Whole solves on the fast multipole solver against the conventional
// solver: the stress intensity factors of the bundled example and of an
// inclined crack in an infinite plate, the boundary-condition types that
// come back, and the behaviour across propagation steps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace crackbem
