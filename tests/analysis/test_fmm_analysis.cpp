// Whole solves on the fast multipole solver against the conventional
// solver: the stress intensity factors of the bundled example and of an
// inclined crack in an infinite plate, the boundary-condition types that
// come back, and the behaviour across propagation steps.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "common/lapack.hpp"
#include "bem/boundary_condition_swap.hpp"
#include "bem/cbem_solve.hpp"
#include "bem/direct_2d_coefficients.hpp"
#include "bem/prep_model.hpp"
#include "bem/remote_stress.hpp"
#include "common/model.hpp"
#include "common/run_files.hpp"
#include "driver/calc_sif.hpp"
#include "driver/input_header.hpp"
#include "fmm/fmm_solve.hpp"
#include "tests/analysis/example_model.hpp"
#include "tests/support/run_capture.hpp"


namespace crackbem {
namespace {

enum class Solver { conventional, fast_multipole, dense_complex_variable };

// Elastic constants of plane strain, as the run control derives them.
struct Material {
    double E = 200000.0, poisson = 0.3;
    double mu() const { return E / (2.0 * (1.0 + poisson)); }
    double nu() const { return poisson; }
};

struct Result {
    std::vector<double> x_sol, ki, kii;
    std::vector<double> types;  // bc(k, 1, i) after the solve
    std::string console, error, field_plt;
};

// The dense system with the displacement kernel in the complex-variable
// form that the fast multipole operator uses (its U smaller by
// L/(16 pi mu (1 - nu)) on the diagonal of every global block), solved
// directly: the reference that shares the operator but none of the fast
// multipole machinery. On return x_sol holds the displacements.
void dense_complex_variable_solve(int N, ModelArrays& m, const Material& mat)
{
    RemoteStress sigma;
    read_remote_stress(sigma);
    double xmin, xmax, ymin, ymax;
    Array2<double> xy_field("xy_field", 2, 0);
    PREP_MODEL(N, m.xy_col, m.xy_node, m.nconn, m.bc, m.dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 0);
    SET_BETA_ELE_VALUE(N, m.xy_node, m.nconn, m.beta_ele, mat.mu());
    const int n = 2 * N;
    Array2<double> A("a_coeff", n, n);
    DIRECT_2D_COEFFICIENTS(A, m.x_sol, m.xy_col, m.xy_node, m.bc, m.nconn, m.dnorm, N, mat.mu(), mat.nu(), 1.0,
                           m.beta_ele, sigma);
    const double c = 1.0 / (16.0 * std::numbers::pi * mat.mu() * (1.0 - mat.nu()));
    for (int f = 1; f <= N; ++f) {
        const double L = m.beta_ele(f) * mat.mu();
        for (int k = 1; k <= 2; ++k)
            for (int e = 1; e <= N; ++e) {
                if (m.bc(k, 1, f) == 1.0)
                    A(2 * (e - 1) + k, 2 * (f - 1) + k) += c * L;
                else
                    m.x_sol(2 * (e - 1) + k) -= c * L * m.bc(k, 2, f);
            }
    }
    Array1<int> ipiv("ipiv", n);
    const int one = 1;
    int info = 0;
    dgesv_(&n, &one, A.data(), &n, ipiv.data(), m.x_sol.data(), &n, &info);
    ASSERT_EQ(info, 0);
    Array1<double> t_bound("t_bound", n);
    swap_boundary_conditions(N, m.bc, m.x_sol, t_bound);
}

// Solves the model in `model_text` (input.dat from the remote-stress record
// up to and including the element block, NF = 0) with the chosen solver,
// then takes the SIFs of the tips.
Result solve(Solver solver, int N, const std::string& model_text, const FmmSettings& s, const Material& mat,
             const std::vector<std::array<int, 6>>& tips, int outflag = 1)
{
    test::CapturedRun run;
    run.set_input_dat(model_text);
    ModelArrays m;
    m.allocate(N);
    Array2<double> xy_field("xy_field", 2, 0);
    const double alpha = 1.0;
    if (solver == Solver::dense_complex_variable) {
        dense_complex_variable_solve(N, m, mat);
    } else if (solver == Solver::fast_multipole) {
        FMM_SOLVE(N, 0, mat.mu(), mat.nu(), s.max_leaf_elems, s.max_level, s.num_terms, s.num_local_terms, s.tol,
                  s.ncellmx, s.nleafmx, s.restart, s.nwksz, 3 * s.nleafmx + 2 * N + 1, alpha, m.beta_ele, m.xy_col,
                  m.xy_node, m.bc, m.nconn, m.dnorm, m.x_sol, 0, outflag, xy_field);
    } else {
        CBEM_SOLVE(N, m.xy_col, m.xy_node, m.nconn, m.dnorm, m.bc, m.x_sol, mat.mu(), mat.nu(), alpha, m.beta_ele, 0,
                   0, outflag, xy_field);
    }
    const int ntip = static_cast<int>(tips.size());
    Array2<int> tip_ele("tip_ele", ntip, 6);
    for (int t = 1; t <= ntip; ++t)
        for (int c = 1; c <= 6; ++c) tip_ele(t, c) = tips[t - 1][c - 1];
    Result r;
    r.ki.resize(ntip);
    r.kii.resize(ntip);
    CALC_SIF(m.xy_col, m.xy_node, m.nconn, m.x_sol, mat.mu(), mat.nu(), ntip, kTipElementsPerFace, tip_ele,
             View1<double>(r.ki.data(), ntip), View1<double>(r.kii.data(), ntip));
    r.x_sol.assign(m.x_sol.data(), m.x_sol.data() + 2 * N);
    for (int i = 1; i <= N; ++i)
        for (int k = 1; k <= 2; ++k) r.types.push_back(m.bc(k, 1, i));
    r.console = run.console();
    r.error = run.error();
    r.field_plt = run.field_plt();
    return r;
}

// Largest difference of the two solvers' SIFs relative to the largest SIF.
double sif_difference(const Result& a, const Result& b)
{
    double d = 0.0, s = 0.0;
    for (size_t t = 0; t < a.ki.size(); ++t) {
        d = std::max({d, std::fabs(a.ki[t] - b.ki[t]), std::fabs(a.kii[t] - b.kii[t])});
        s = std::max({s, std::fabs(b.ki[t]), std::fabs(b.kii[t])});
    }
    return d / s;
}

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
    test::SolveModel ex = test::load_example("edge-crack-fmm");
    ASSERT_GT(ex.N, 0);
    ASSERT_EQ(ex.isolver, 1);
    const FmmSettings& settings = ex.settings;
    // Capacities are set explicitly in the example.
    EXPECT_GT(settings.ncellmx, 0);
    EXPECT_GT(settings.nleafmx, 0);
    EXPECT_GT(settings.nwksz, 0);
    FmmSettings s = settings;
    const std::string& model_text = ex.model_text;
    const std::vector<std::array<int, 6>>& tips = ex.tips;
    Material mat;
    mat.E = ex.E;
    mat.poisson = ex.poisson;
    s.tol = 1e-10;

    const Result conv = solve(Solver::conventional, ex.N, model_text, s, mat, tips);
    const Result fast = solve(Solver::fast_multipole, ex.N, model_text, s, mat, tips);
    const Result direct = solve(Solver::dense_complex_variable, ex.N, model_text, s, mat, tips);
    // Against the direct solve of the same operator: the solver itself.
    EXPECT_LT(sif_difference(fast, direct), 1e-6);
    // Against the conventional solver: the two kernels differ by a constant
    // times the resultant of the discrete tractions, which vanishes only in
    // the limit of the mesh where displacements are held; this plate shows
    // about 4e-5.
    EXPECT_LT(sif_difference(fast, conv), 1e-4);
    for (size_t t = 0; t < tips.size(); ++t) EXPECT_GT(fast.ki[t], 0.0);
    for (double t : fast.types) EXPECT_TRUE(t == 1.0 || t == 2.0);
    EXPECT_EQ(fast.error, "");
}

// ------------------------------------------- trees of every depth and leaf size

// The fast multipole solve against the direct solve of the same operator
// at p = q = 20, for leaf sizes 1 to 30 and max_level 4 to 15, with the
// capacities stated for every leaf size (ncellmx = 2N + 100, nleafmx = N,
// nwksz = 4 max(m, 8) N). On the traction-only plate the conventional
// solver gives the same SIFs as well.
struct AgreementModel {
    test::SolveModel model;
    Result direct, conventional;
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
            AgreementModel a{m, solve(Solver::dense_complex_variable, m.N, m.model_text, m.settings, mat, m.tips, 0),
                             solve(Solver::conventional, m.N, m.model_text, m.settings, mat, m.tips, 0)};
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

TEST_P(FmmAgreement, StressIntensityFactorsMatchTheDirectSolve)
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
    EXPECT_LT(sif_difference(fast, a.direct), 1e-4);
    if (!m.prescribed_displacements) {
        EXPECT_LT(sif_difference(fast, a.conventional), 1e-4);
    }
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
                      // Runs that gave K_I 222.9 against 1267 and 47.7 against 254.0.
                      AgreementCase{1, 1, 15, 30}, AgreementCase{0, 1, 12, 24},
                      // Level 2 cells whose elements are too long to convert.
                      AgreementCase{3, 40, 4}, AgreementCase{3, 1, 15}),
    agreement_name);

}  // namespace
}  // namespace crackbem
