// The fast multipole operator against the dense composite matrix, the
// right-hand side, the GMRES loop against a direct solve, and the start-up
// check of the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "common/lapack.hpp"
#include "bem/direct_2d_coefficients.hpp"
#include "bem/prep_model.hpp"
#include "bem/solver_run_state.hpp"
#include "common/run_files.hpp"
#include "fmm/build_quadtree.hpp"
#include "fmm/check_fmm_settings.hpp"
#include "fmm/fmm_gmres_solve.hpp"
#include "fmm/form_rhs_fmm.hpp"
#include "fmm/interaction_lists.hpp"
#include "tests/support/run_capture.hpp"


namespace crackbem::fmm_test {
namespace {

// ------------------------------------------------------ test models

// Settings of the bundled fast multipole example.
constexpr int kExampleLeafElems = 10;
constexpr int kExampleMaxLevel = 12;
constexpr int kExampleTerms = 24;

struct TestElem {
    int n1, n2;
    double type_x, type_y, value_x, value_y;
};

struct TestModel {
    std::vector<std::array<double, 2>> nodes;
    std::vector<TestElem> elems;
    int node(double x, double y)
    {
        nodes.push_back({x, y});
        return static_cast<int>(nodes.size());
    }
};

// Outline of the rectangle (x0, y0) - (x0 + W, y0 + H), counter-clockwise
// (body on the left), n elements per side: bottom edge held in y and its
// first element also in x, top edge pulled by sy, the sides free.
void add_plate(TestModel& m, double x0, double y0, double W, double H, int n, double sy)
{
    const int first = static_cast<int>(m.nodes.size()) + 1;
    const double cx[4] = {x0, x0 + W, x0 + W, x0};
    const double cy[4] = {y0, y0, y0 + H, y0 + H};
    for (int side = 0; side < 4; ++side)
        for (int j = 0; j < n; ++j) {
            const double t = static_cast<double>(j) / n;
            m.node(cx[side] + t * (cx[(side + 1) % 4] - cx[side]), cy[side] + t * (cy[(side + 1) % 4] - cy[side]));
        }
    const int count = 4 * n;
    for (int j = 0; j < count; ++j) {
        TestElem e{first + j, first + (j + 1) % count, 2.0, 2.0, 0.0, 0.0};
        const int side = j / n;
        if (side == 0) {
            e.type_y = 1.0;
            if (j == 0) e.type_x = 1.0;
        } else if (side == 2) {
            e.value_y = sy;
        }
        m.elems.push_back(e);
    }
}

// A traction-free straight crack of half length a through (cx, cy) at the
// given angle, n elements per face: face 1 from tip A to tip B, face 2 back;
// the tips are shared, the inner nodes of the faces coincide pairwise.
void add_crack(TestModel& m, double cx, double cy, double a, double angle, int n)
{
    const double dx = std::cos(angle), dy = std::sin(angle);
    auto at = [&](int j) { return std::array<double, 2>{cx + (-a + 2.0 * a * j / n) * dx, cy + (-a + 2.0 * a * j / n) * dy}; };
    std::vector<int> face1(n + 1), face2(n + 1);
    for (int j = 0; j <= n; ++j) face1[j] = m.node(at(j)[0], at(j)[1]);
    face2[0] = face1[0];
    face2[n] = face1[n];
    for (int j = n - 1; j >= 1; --j) face2[j] = m.node(at(j)[0], at(j)[1]);
    for (int j = 0; j < n; ++j) m.elems.push_back({face1[j], face1[j + 1], 2.0, 2.0, 0.0, 0.0});
    for (int j = n; j > 0; --j) m.elems.push_back({face2[j], face2[j - 1], 2.0, 2.0, 0.0, 0.0});
}

// The model arrays with midpoints, normals, box, weights and the reference
// length a run on this model would take.
struct Arrays {
    int N;
    Array2<double> xy_node, xy_col, dnorm;
    Array3<double> bc;
    Array2<int> nconn;
    Array1<double> beta_ele;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double ref_length = 0;

    Arrays(const TestModel& m, double mu)
        : N(static_cast<int>(m.elems.size())), xy_node("xy_node", 2, N), xy_col("xy_col", 2, N),
          dnorm("dnorm", 2, N), bc("bc", 2, 2, N), nconn("nconn", 2, N), beta_ele("beta_ele", N)
    {
        for (int i = 1; i <= N; ++i) {
            xy_node(1, i) = m.nodes[i - 1][0];
            xy_node(2, i) = m.nodes[i - 1][1];
            const TestElem& e = m.elems[i - 1];
            nconn(1, i) = e.n1;
            nconn(2, i) = e.n2;
            bc(1, 1, i) = e.type_x;
            bc(2, 1, i) = e.type_y;
            bc(1, 2, i) = e.value_x;
            bc(2, 2, i) = e.value_y;
        }
        Array2<double> no_field("xy_field", 2, 0);
        PREP_MODEL(N, xy_col, xy_node, nconn, bc, dnorm, 0, no_field, xmin, xmax, ymin, ymax, 1);
        SET_BETA_ELE_VALUE(N, xy_node, nconn, beta_ele, mu);
        ref_length = reference_length(xmin, xmax, N, xy_node, nconn);
    }
};

// The dense composite matrix (element order) of the conventional solver,
// with the same reference length, and its right-hand side: the operator
// that the fast multipole product must reproduce.
std::vector<double> dense_system(const Arrays& a, double mu, double nu, double alpha, std::vector<double>& rhs,
                                 RemoteStress sigma = {})
{
    const int n = 2 * a.N;
    std::vector<double> A(static_cast<size_t>(n) * n);
    rhs.assign(n, 0.0);
    DIRECT_2D_COEFFICIENTS(View2<double>(A.data(), n, n), View1<double>(rhs.data(), n), a.xy_col, a.xy_node, a.bc,
                           a.nconn, a.dnorm, a.N, mu, nu, alpha, a.beta_ele, sigma, a.ref_length);
    return A;
}

constexpr double kMu = 76.9;
constexpr double kNu = 0.3;
constexpr double kAlpha = 1.0;

// A plate with three cracks of different orientation and size, displacement
// and traction conditions on the outline: 280 elements. With `refine` > 1
// the elements are that many times shorter; four times makes them short
// enough against the cells of levels 2 and 3 for their moments to be
// converted.
TestModel plate_with_cracks(int refine = 1)
{
    TestModel m;
    add_plate(m, 0.0, 0.0, 1.0, 1.0, 40 * refine, 1.0);
    add_crack(m, 0.3, 0.55, 0.12, 0.0, 20 * refine);
    add_crack(m, 0.62, 0.3, 0.1, 0.7, 20 * refine);
    add_crack(m, 0.7, 0.75, 0.08, -1.2, 20 * refine);
    return m;
}

// The tree arrays of one solve, sized from the settings.
struct Tree {
    int N, max_leaf_elems, max_level, p, q, ncellmx, nleafmx, nwksz;
    int num_levels = 0;
    Array1<int> elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, leaf_list;
    Array1<double> precond_work;
    ExpansionArray moment1, moment2, local1, local2;
    InteractionLists lists;

    Tree(const Arrays& a, int mle, int ml, int p_, int q_)
        : N(a.N), max_leaf_elems(mle), max_level(ml), p(p_), q(q_), ncellmx(a.N), nleafmx(a.N),
          nwksz(4 * mle * a.N), elem_perm("elem_perm", N), cell_pos("cell_pos", ncellmx),
          level_start("level_start", std::max(ml, 1) + 2, 0), cell_first("cell_first", ncellmx),
          cell_count("cell_count", ncellmx), cell_parent("cell_parent", ncellmx),
          leaf_list("leaf_list", 3 * nleafmx + 2 * N + 1), precond_work("precond_work", nwksz + 1LL),
          moment1(make_expansion_array("moment1", p, ncellmx)), moment2(make_expansion_array("moment2", p, ncellmx)),
          local1(make_expansion_array("local1", q, ncellmx)), local2(make_expansion_array("local2", q, ncellmx))
    {
        BUILD_QUADTREE(N, a.xy_col, a.xy_node, a.nconn, a.xmax, a.xmin, a.ymax, a.ymin, elem_perm, cell_pos,
                       level_start, cell_first, cell_count, cell_parent, num_levels, max_leaf_elems, max_level,
                       ncellmx, nleafmx, nwksz, leaf_list);
        BUILD_INTERACTION_LISTS(a.xy_node, a.nconn, elem_perm, a.xmax, a.xmin, a.ymax, a.ymin, cell_pos, level_start,
                                cell_first, cell_count, cell_parent, num_levels, p, q, max_leaf_elems, lists);
    }

    void product(const Arrays& a, const std::vector<double>& x, std::vector<double>& y)
    {
        y.assign(2 * N, 0.0);
        APPLY_FMM_OPERATOR(kMu, kNu, View1<const double>(x.data(), 2 * N), View1<double>(y.data(), 2 * N), N,
                           a.xy_col, a.xy_node, a.nconn, a.dnorm, a.bc, moment1, moment2, local1, local2, a.xmax,
                           a.xmin, a.ymax, a.ymin, elem_perm, cell_pos, level_start, cell_first, cell_count,
                           cell_parent, p, q, ncellmx, num_levels, max_leaf_elems, precond_work, leaf_list,
                           kAlpha, a.beta_ele, a.ref_length, lists);
    }

    void gmres(Arrays& a, const std::vector<double>& rhs, std::vector<double>& sol, int restart, double tol)
    {
        sol.assign(2 * N, 0.0);
        FMM_GMRES_SOLVE(kMu, kNu, N, a.xy_col, a.xy_node, a.nconn, a.dnorm, a.bc,
                        View1<const double>(rhs.data(), 2 * N), View1<double>(sol.data(), 2 * N), moment1, moment2,
                        local1, local2, a.xmax, a.xmin, a.ymax, a.ymin, elem_perm, cell_pos, level_start,
                        cell_first, cell_count, cell_parent, p, q, ncellmx, num_levels, max_leaf_elems,
                        precond_work, leaf_list, kAlpha, a.beta_ele, restart, tol, a.ref_length, lists);
    }

    // A matrix or vector of element order taken to tree order.
    std::vector<double> to_tree(const std::vector<double>& v) const
    {
        std::vector<double> t(2 * N);
        for (int i = 1; i <= N; ++i)
            for (int a = 0; a < 2; ++a) t[2 * (i - 1) + a] = v[2 * (elem_perm(i) - 1) + a];
        return t;
    }
    std::vector<double> matrix_to_tree(const std::vector<double>& A) const
    {
        const int n = 2 * N;
        std::vector<double> T(static_cast<size_t>(n) * n);
        for (int j = 1; j <= N; ++j)
            for (int k = 0; k < 2; ++k)
                for (int i = 1; i <= N; ++i)
                    for (int a = 0; a < 2; ++a)
                        T[(2 * (i - 1) + a) + static_cast<size_t>(2 * (j - 1) + k) * n] =
                            A[(2 * (elem_perm(i) - 1) + a) + static_cast<size_t>(2 * (elem_perm(j) - 1) + k) * n];
        return T;
    }
};

std::vector<double> mat_vec(const std::vector<double>& A, const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<double> y(n, 0.0);
    for (size_t c = 0; c < n; ++c)
        for (size_t r = 0; r < n; ++r) y[r] += A[r + c * n] * x[c];
    return y;
}

double rel_diff(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0, s = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        d += (a[i] - b[i]) * (a[i] - b[i]);
        s += b[i] * b[i];
    }
    return std::sqrt(d / s);
}

std::vector<double> random_vector(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = u(gen);
    return v;
}

// ------------------------------------------------------------- product

TEST(FmmProduct, AgreesWithDenseMatrixAndConvergesWithTheOrder)
{
    Arrays a(plate_with_cracks(4), kMu);
    std::vector<double> rhs;
    const std::vector<double> dense = dense_system(a, kMu, kNu, kAlpha, rhs);

    struct Order {
        int p, q;
        double bound;  // relative error the order must reach
    };
    // The last line is the order of the bundled example.
    const Order orders[] = {{4, 4, 3e-2},   {8, 8, 1e-3},   {12, 12, 3e-5},
                            {16, 16, 1e-6}, {20, 20, 3e-8}, {kExampleTerms, kExampleTerms, 1e-9}};
    double previous = std::numeric_limits<double>::infinity();
    for (const Order& o : orders) {
        SCOPED_TRACE("p = " + std::to_string(o.p) + ", q = " + std::to_string(o.q));
        Tree t(a, kExampleLeafElems, kExampleMaxLevel, o.p, o.q);
        ASSERT_GE(t.num_levels, 4);  // conversions on several levels
        const std::vector<double> A = t.matrix_to_tree(dense);
        double worst = 0.0;
        for (unsigned seed : {1u, 2u, 3u}) {
            const std::vector<double> x = random_vector(2 * a.N, seed);
            std::vector<double> y;
            t.product(a, x, y);
            worst = std::max(worst, rel_diff(y, mat_vec(A, x)));
        }
        EXPECT_LT(worst, o.bound);
        EXPECT_LT(worst, previous);
        previous = worst;
    }
}

TEST(FmmProduct, EverySourceColumnReachesEveryTarget)
{
    // Unit vectors: each product is one column of the operator, which must
    // match the dense column in every row (a source missed or met twice
    // shows as an error of the size of the coefficient).
    Arrays a(plate_with_cracks(), kMu);
    std::vector<double> rhs;
    const std::vector<double> dense = dense_system(a, kMu, kNu, kAlpha, rhs);
    Tree t(a, kExampleLeafElems, kExampleMaxLevel, kExampleTerms, kExampleTerms);
    const std::vector<double> A = t.matrix_to_tree(dense);
    const int n = 2 * a.N;
    double scale = 0.0;
    for (double v : A) scale = std::max(scale, std::fabs(v));
    for (int c : {1, 2, 77, 240, n - 1, n}) {
        std::vector<double> x(n, 0.0), y;
        x[c - 1] = 1.0;
        t.product(a, x, y);
        double worst = 0.0;
        for (int r = 0; r < n; ++r) worst = std::max(worst, std::fabs(y[r] - A[r + static_cast<size_t>(c - 1) * n]));
        EXPECT_LT(worst, 1e-8 * scale) << "column " << c;
    }
}

// ----------------------------------------------------- right-hand side

TEST(FormRhsFmm, MatchesDenseRightHandSideAndNormalisesTypes)
{
    TestModel m = plate_with_cracks();
    // Traction-prescribed types of every kind the input may hold.
    m.elems[3].type_x = 0.0;
    m.elems[5].type_y = 3.0;
    m.elems[7].type_x = std::numeric_limits<double>::quiet_NaN();
    m.elems[9].type_y = 2.0;
    Arrays a(m, kMu);
    const RemoteStress sigma{0.4, -0.7};
    std::vector<double> b_dense;
    dense_system(a, kMu, kNu, kAlpha, b_dense, sigma);
    Tree t(a, kExampleLeafElems, kExampleMaxLevel, kExampleTerms, kExampleTerms);

    std::vector<double> b(2 * a.N, 0.0), scratch(2 * a.N, 0.0);
    FORM_RHS_FMM(kMu, kNu, a.N, a.xy_col, a.xy_node, a.nconn, a.dnorm, a.bc, View1<double>(b.data(), 2 * a.N),
                 View1<double>(scratch.data(), 2 * a.N), t.moment1, t.moment2, t.local1, t.local2, a.xmax, a.xmin,
                 a.ymax, a.ymin, t.elem_perm, t.cell_pos, t.level_start, t.cell_first, t.cell_count, t.cell_parent,
                 t.p, t.q, t.ncellmx, t.num_levels, t.max_leaf_elems, t.precond_work, t.leaf_list, kAlpha,
                 a.beta_ele, sigma, a.ref_length, t.lists);
    EXPECT_LT(rel_diff(b, t.to_tree(b_dense)), 1e-9);

    for (int i = 1; i <= a.N; ++i) {
        const TestElem& e = m.elems[i - 1];
        EXPECT_EQ(a.bc(1, 1, i), e.type_x == 1.0 ? 1.0 : 2.0) << "element " << i;
        EXPECT_EQ(a.bc(2, 1, i), e.type_y == 1.0 ? 1.0 : 2.0) << "element " << i;
        EXPECT_EQ(a.bc(1, 2, i), e.value_x);
        EXPECT_EQ(a.bc(2, 2, i), e.value_y);
    }
    // The blocks are not yet factorised.
    for (int k = 1; k <= t.leaf_list(1); ++k) EXPECT_EQ(t.leaf_list(3 * k + 1), 1);
}

// -------------------------------------------------------------- GMRES

TEST(FmmGmresSolve, AgreesWithDirectSolveOfTheSameOperator)
{
    Arrays a(plate_with_cracks(), kMu);
    std::vector<double> rhs;
    const std::vector<double> dense = dense_system(a, kMu, kNu, kAlpha, rhs, RemoteStress{0.0, 0.5});
    Tree t(a, kExampleLeafElems, kExampleMaxLevel, kExampleTerms, kExampleTerms);
    std::vector<double> A = t.matrix_to_tree(dense);
    std::vector<double> x = t.to_tree(rhs);
    const std::vector<double> b = x;
    const int n = 2 * a.N, one = 1;
    std::vector<int> ipiv(n);
    int info = 0;
    dgesv_(&n, &one, A.data(), &n, ipiv.data(), x.data(), &n, &info);
    ASSERT_EQ(info, 0);

    test::CapturedRun run;
    for (int restart : {30, 10 * n}) {  // the second is lowered to 2N by the iterator
        SCOPED_TRACE("restart " + std::to_string(restart));
        Tree t2(a, kExampleLeafElems, kExampleMaxLevel, kExampleTerms, kExampleTerms);
        std::vector<double> sol;
        t2.gmres(a, b, sol, restart, 1e-12);
        EXPECT_LT(rel_diff(sol, x), 1e-8);
        for (int k = 1; k <= t2.leaf_list(1); ++k) EXPECT_EQ(t2.leaf_list(3 * k + 1), 2);
    }
    EXPECT_EQ(run.error(), "");
}

TEST(FmmGmresSolve, ZeroRightHandSideNeedsNoProduct)
{
    Arrays a(plate_with_cracks(), kMu);
    Tree t(a, kExampleLeafElems, kExampleMaxLevel, 6, 6);
    t.precond_work.view().fill(-3.0);
    std::vector<double> sol;
    test::CapturedRun run;
    t.gmres(a, std::vector<double>(2 * a.N, 0.0), sol, 20, 1e-10);
    EXPECT_EQ(sol, std::vector<double>(2 * a.N, 0.0));
    for (int k = 1; k <= t.leaf_list(1); ++k) EXPECT_EQ(t.leaf_list(3 * k + 1), 1);
    for (int i = 1; i <= t.nwksz + 1; ++i) ASSERT_EQ(t.precond_work(i), -3.0);  // no product stored a block
}

TEST(FmmGmresSolve, RestartBelowOneReturnsTheRightHandSide)
{
    Arrays a(plate_with_cracks(), kMu);
    Tree t(a, kExampleLeafElems, kExampleMaxLevel, 6, 6);
    const std::vector<double> b = random_vector(2 * a.N, 9);
    for (int restart : {0, -5000}) {
        test::CapturedRun run;
        std::vector<double> sol;
        t.gmres(a, b, sol, restart, 1e-10);
        EXPECT_EQ(sol, b);
        EXPECT_NE(run.error().find("M < 1"), std::string::npos) << run.error();
    }
}

TEST(FmmGmresSolve, WorkspaceIsTheMinimalLength)
{
    // m^2 + m (n + 6) + 5 n + 1 for n = 2N: 100 unknowns, m = 10 gives 1661.
    EXPECT_EQ(fmm_gmres_lwork(50, 10), 1661);
    EXPECT_EQ(fmm_gmres_lwork(50, 1), 1 + 106 + 501);
}

// ------------------------------------------------------ settings check

TEST(CheckFmmSettingsDeathTest, RefusesSettingsTheSolverCannotUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int max_level, num_terms, num_local_terms, restart;
        const char* message;
    };
    const Case cases[] = {
        {1, 20, 20, 30, "input\\.fmm: max_level = 1 "},
        {-3, 20, 20, 30, "input\\.fmm: max_level = -3 "},
        {16, 20, 20, 30, "input\\.fmm: max_level = 16 "},
        {10, -1, 20, 30, "input\\.fmm: num_terms = -1 "},
        {10, 20, 0, 30, "input\\.fmm: num_local_terms = 0 "},
        {10, 20, 20, 0, "input\\.fmm: restart = 0 "},
        {15, 40, 40, 500, "input\\.fmm: num_terms \\+ num_local_terms = 80 is too large for max_level = 15: "},
        {2, 2147483647, 2147483647, 30, "input\\.fmm: num_terms \\+ num_local_terms = 4294967294 is too large "},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(CHECK_FMM_SETTINGS(c.max_level, c.num_terms, c.num_local_terms, c.restart, 1.0e-6),
                    ::testing::ExitedWithCode(1), c.message);
    }
    // The boundary values are accepted.
    CHECK_FMM_SETTINGS(2, 0, 1, 1, 1.0e-6);
    CHECK_FMM_SETTINGS(15, 26, 26, 500, 1.0e-6);
}

// The backward error of the start vector is at most 1, so a tolerance of 1
// or more would accept it; a tolerance of 0 or below iterates to the limit.
TEST(CheckFmmSettingsDeathTest, RefusesAToleranceOfOneOrMore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        double tol;
        const char* shown;
    } refused[] = {{1.0, "1"}, {2.0, "2"}, {1.0e300, "1e\\+300"}};
    for (const auto& c : refused) {
        EXPECT_EXIT(CHECK_FMM_SETTINGS(10, 20, 20, 30, c.tol), ::testing::ExitedWithCode(1),
                    std::string("^crackbem: input\\.fmm: tol = ") + c.shown + " must be below 1; ");
    }
    for (double tol : {0.9999999999999999, 1.0e-6, 0.0, -1.0}) CHECK_FMM_SETTINGS(10, 20, 20, 30, tol);
}

// The largest p + q whose conversion coefficients (n - 1)! / z0^n stay
// below the largest double over the margin, with z0 two cell sides of the
// deepest level in a root box of side 1: from the log-gamma function,
// independently of the recursion the check runs.
int orders_from_lgamma(int max_level)
{
    const double room = std::log(std::numeric_limits<double>::max()) - std::log(kCoefficientMargin);
    const double log_inverse_z0 = (max_level - 1) * std::log(2.0);
    int n = 0;
    while (std::lgamma(n + 1.0) + (n + 1) * log_inverse_z0 <= room) ++n;
    return n;
}

TEST(ExpansionOrderLimit, FollowsTheFactorialsOfTheDeepestLevel)
{
    // The figures the README states; each level below lowers the limit.
    const int expected[] = {142, 127, 114, 103, 94, 87, 80, 75, 70, 65, 61, 58, 55, 52};
    for (int level = 2; level <= 15; ++level) {
        SCOPED_TRACE("max_level " + std::to_string(level));
        const int n = largest_expansion_orders(level);
        EXPECT_EQ(n, orders_from_lgamma(level));
        EXPECT_EQ(n, expected[level - 2]);
        // The margin costs a few terms: without it the coefficients would
        // overflow some terms further on, not at the limit.
        const double log_max = std::log(std::numeric_limits<double>::max());
        int overflow = n + 1;
        while (std::lgamma(overflow + 0.0) + overflow * (level - 1) * std::log(2.0) <= log_max) ++overflow;
        EXPECT_GT(overflow, n + 1);
        EXPECT_LE(overflow, n + 10);
    }
}

struct OrderCase {
    int max_level, num_terms, num_local_terms;
    bool refused;
};

class ExpansionOrderCheck : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ExpansionOrderCheck, RefusesOrdersAboveTheLimitAtStartUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OrderCase c = GetParam();
    const int limit = orders_from_lgamma(c.max_level);
    ASSERT_EQ(c.num_terms + c.num_local_terms > limit, c.refused);
    if (c.refused) {
        const std::string message = "^crackbem: input\\.fmm: num_terms \\+ num_local_terms = " +
                                    std::to_string(c.num_terms + c.num_local_terms) +
                                    " is too large for max_level = " + std::to_string(c.max_level) +
                                    ": the expansion coefficients would overflow \\(at most " +
                                    std::to_string(limit) + "\\)\n$";
        EXPECT_EXIT(CHECK_FMM_SETTINGS(c.max_level, c.num_terms, c.num_local_terms, 50, 1.0e-6), ::testing::ExitedWithCode(1),
                    message);
    } else {
        CHECK_FMM_SETTINGS(c.max_level, c.num_terms, c.num_local_terms, 50, 1.0e-6);
    }
}

std::string order_case_name(const ::testing::TestParamInfo<OrderCase>& info)
{
    const OrderCase& c = info.param;
    return "level" + std::to_string(c.max_level) + "_p" + std::to_string(c.num_terms) + "_q" +
           std::to_string(c.num_local_terms) + (c.refused ? "_refused" : "_accepted");
}

// At and just above the limit of each level: 142 at level 2, 114 at 4, 87
// at 7, 65 at 11, 61 at 12, 52 at 15; the split between p and q does not
// matter. 250 + 4 and 150 + 150 at level 10, 30 + 30 at level 15 are the
// settings that ran to NaN.
INSTANTIATE_TEST_SUITE_P(
    Orders, ExpansionOrderCheck,
    ::testing::Values(OrderCase{2, 71, 71, false}, OrderCase{2, 71, 72, true}, OrderCase{2, 141, 1, false},
                      OrderCase{2, 0, 143, true}, OrderCase{4, 57, 57, false}, OrderCase{4, 57, 58, true},
                      OrderCase{7, 43, 44, false}, OrderCase{7, 44, 44, true}, OrderCase{11, 1, 64, false},
                      OrderCase{11, 65, 1, true}, OrderCase{12, 24, 24, false}, OrderCase{12, 31, 31, true},
                      OrderCase{15, 26, 26, false}, OrderCase{15, 26, 27, true}, OrderCase{15, 0, 52, false},
                      OrderCase{10, 250, 4, true}, OrderCase{10, 150, 150, true}, OrderCase{15, 30, 30, true}),
    order_case_name);

}  // namespace
}  // namespace crackbem::fmm_test
