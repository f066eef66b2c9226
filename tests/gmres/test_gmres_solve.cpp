// Solves driven to the end by a dense test caller, checked against a direct
// solve and against backward errors computed here from the returned x.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "gmres_test_caller.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem::test {
namespace {

std::vector<double> test_rhs(int n)
{
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = 1.0 + 0.5 * std::sin(1.0 + i);
    return b;
}

// precond_side, orthogonalisation, restart_residual, m, initial_guess
using SolveCase = std::tuple<int, int, int, int, int>;

class GmresSolve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(GmresSolve, AgreesWithDirectSolve)
{
    const auto [side, orth, residual, restart, guess] = GetParam();
    const int n = 12;
    const double tol = 1e-10;
    GmresTestCaller c(test_matrix(n, 7), restart, static_cast<int>(lwork_need(restart, n, orth, residual)));
    c.setting(4) = side;
    c.setting(5) = orth;
    c.setting(6) = guess;
    c.setting(7) = 500;
    c.setting(8) = residual;
    c.real(1) = tol;
    c.left = (side == 1 || side == 3) ? Precond::diagonal : Precond::identity;
    c.right = (side == 2 || side == 3) ? Precond::lower : Precond::identity;
    const std::vector<double> b = test_rhs(n);
    c.set_b(b);
    if (guess == 1) c.set_x0(std::vector<double>(n, 0.3));

    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.m, restart);
    EXPECT_TRUE(c.guard_intact());
    if (restart < n) {
        EXPECT_GT(c.info[1], restart) << "the solve should need restarts";
    }
    EXPECT_GE(c.info[1], 1);

    const std::vector<double> x = c.x();
    const std::vector<double> x_direct = direct_solve(c.a, b);
    EXPECT_LT(norm(minus(x, x_direct)) / norm(x_direct), 1e-8);

    // Backward errors of the returned x, normalised by |P1 b| and |b|.
    const std::vector<double> r = minus(b, multiply(c.a, x));
    const double be_p = norm(apply_precond(c.left, c.a, r)) / norm(apply_precond(c.left, c.a, b));
    const double be_u = norm(r) / norm(b);
    EXPECT_LE(c.estimates[0], tol);
    EXPECT_NEAR(c.estimates[0], be_p, 1e-3 * be_p);
    EXPECT_NEAR(c.estimates[1], be_u, 1e-3 * be_u);
}

INSTANTIATE_TEST_SUITE_P(AllVariants, GmresSolve,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Values(0, 1, 2, 3),
                                            ::testing::Values(0, 1), ::testing::Values(3, 12),
                                            ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<SolveCase>& p) {
                             return "side" + std::to_string(std::get<0>(p.param)) + "_orth" +
                                    std::to_string(std::get<1>(p.param)) + "_residual" +
                                    std::to_string(std::get<2>(p.param)) + "_m" + std::to_string(std::get<3>(p.param)) +
                                    "_guess" + std::to_string(std::get<4>(p.param));
                         });

// Non-zero scales: both backward errors take s_x |x| + s_0 as denominator.
TEST(GmresSolveScaled, BackwardErrorsUseTheGivenScales)
{
    const int n = 10;
    GmresTestCaller c(test_matrix(n, 3), 4, static_cast<int>(lwork_need(4, n, 3, 1)));
    c.setting(4) = 3;
    c.setting(5) = 3;
    c.setting(7) = 200;
    c.real(1) = 1e-9;
    c.real(2) = 1.0;
    c.real(3) = 0.5;
    c.real(4) = 2.0;
    c.real(5) = 0.25;
    c.left = Precond::diagonal;
    c.right = Precond::lower;
    const std::vector<double> b = test_rhs(n);
    c.set_b(b);
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    const std::vector<double> x = c.x();
    const std::vector<double> r = minus(b, multiply(c.a, x));
    const double be_p = norm(apply_precond(c.left, c.a, r)) / (2.0 * norm(x) + 0.25);
    const double be_u = norm(r) / (1.0 * norm(x) + 0.5);
    EXPECT_LE(c.estimates[0], 1e-9);
    EXPECT_NEAR(c.estimates[0], be_p, 1e-3 * be_p);
    EXPECT_NEAR(c.estimates[1], be_u, 1e-3 * be_u);
    EXPECT_LT(norm(minus(x, direct_solve(c.a, b))), 1e-7);
}

// The identity breaks down in the first step (w = 0): the step goes to the
// true residual, which confirms the exact solution, and the workspace holds
// no NaN.
TEST(GmresSolveEdge, IdentityConvergesInOneStep)
{
    const int n = 6;
    GmresTestCaller c(diagonal_matrix(std::vector<double>(n, 1.0)), 4, static_cast<int>(lwork_need(4, n, 0, 0)));
    c.setting(8) = 0;
    const std::vector<double> b = test_rhs(n);
    c.set_b(b);
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.info[1], 1);
    EXPECT_LT(norm(minus(c.x(), b)), 1e-14);
    for (int i = 0; i < c.lwork; ++i) EXPECT_TRUE(std::isfinite(c.work[i])) << "work(" << i + 1 << ")";
}

// m = 1: a restart after every step; info(2) counts the Arnoldi steps (one
// modified Gram-Schmidt dot product with v_1 per step).
TEST(GmresSolveEdge, RestartLengthOne)
{
    const int n = 12;
    for (int residual : {0, 1}) {
        GmresTestCaller c(test_matrix(n, 11), 1, static_cast<int>(lwork_need(1, n, 0, residual)));
        c.setting(7) = 500;
        c.setting(8) = residual;
        c.real(1) = 1e-10;
        const std::vector<double> b = test_rhs(n);
        c.set_b(b);
        ASSERT_TRUE(c.run());
        EXPECT_EQ(c.info[0], 0);
        int steps = 0;
        for (const SeenRequest& r : c.seen)
            if (r.kind == kGmresDotProducts && r.src == 4 * n + 1 && r.src2 == 3 * n + 1) ++steps;
        EXPECT_EQ(c.info[1], steps);
        EXPECT_GT(steps, 5);
        EXPECT_LT(norm(minus(c.x(), direct_solve(c.a, b))), 1e-8);
    }
}

// max_iterations = 1: the one step goes through the true residual and ends
// the solve; x is the one-step minimal-residual iterate (A b . b)/(A b . A b) b.
TEST(GmresSolveEdge, OneIterationEndsAfterTheTrueResidual)
{
    struct Case {
        Dense a;
        int status;
    };
    const int n = 8;
    const Case cases[] = {{test_matrix(n, 5), -4}, {diagonal_matrix(std::vector<double>(n, 2.0)), 0}};
    for (const Case& k : cases) {
        GmresTestCaller c(k.a, 4, static_cast<int>(lwork_need(4, n, 2, 1)));
        c.setting(5) = 2;
        c.setting(7) = 1;
        c.real(1) = 1e-10;
        const std::vector<double> b = test_rhs(n);
        c.set_b(b);
        ASSERT_TRUE(c.run());
        EXPECT_EQ(c.info[0], k.status);
        EXPECT_EQ(c.info[1], 1);
        const std::vector<double> ab = multiply(c.a, b);
        double ab_b = 0, ab_ab = 0;
        for (int i = 0; i < n; ++i) ab_b += ab[i] * b[i], ab_ab += ab[i] * ab[i];
        std::vector<double> x1(n);
        for (int i = 0; i < n; ++i) x1[i] = ab_b / ab_ab * b[i];
        EXPECT_LT(norm(minus(c.x(), x1)), 1e-12 * norm(x1));
        const double be = norm(minus(b, multiply(c.a, x1))) / norm(b);
        EXPECT_NEAR(c.estimates[0], be, 1e-10 + 1e-6 * be);
        EXPECT_NEAR(c.estimates[1], be, 1e-10 + 1e-6 * be);
    }
}

// The iterate becomes exact while the estimate is still above tol (tol 0 or
// below): the residual at a restart is exactly zero, and the solve ends
// there with that iterate and status 0, as a zero initial residual does.
struct ExactIterateCase {
    const char* name;
    std::vector<double> diagonal;
    int m, side, orthogonalisation, restart_residual;
    double tol;
};

class GmresExactIterate : public ::testing::TestWithParam<ExactIterateCase> {};

TEST_P(GmresExactIterate, EndsTheSolveAtTheRestart)
{
    const ExactIterateCase& k = GetParam();
    const int n = static_cast<int>(k.diagonal.size());
    GmresTestCaller c(diagonal_matrix(k.diagonal), k.m,
                      static_cast<int>(lwork_need(k.m, n, k.orthogonalisation, k.restart_residual)));
    c.setting(4) = k.side;
    c.setting(5) = k.orthogonalisation;
    c.setting(7) = 100;
    c.setting(8) = k.restart_residual;
    c.real(1) = k.tol;
    const std::vector<double> b(n, 1.0);
    c.set_b(b);
    ASSERT_TRUE(c.run());
    std::vector<double> exact(n);
    for (int i = 0; i < n; ++i) exact[i] = 1.0 / k.diagonal[i];  // powers of 2: exact
    EXPECT_EQ(direct_solve(c.a, b), exact);
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.x(), exact);
    EXPECT_GT(c.info[1], 0);
    EXPECT_EQ(c.info[1] % k.m, 0) << "the solve ends at a restart, after " << c.info[1] << " steps";
    EXPECT_EQ(c.estimates[0], 0.0);
    EXPECT_EQ(c.estimates[1], 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, GmresExactIterate,
    ::testing::Values(ExactIterateCase{"mgs_true_residual_tol_zero", {1, 2, 4, 8}, 4, 0, 0, 1, 0.0},
                      ExactIterateCase{"mgs_true_residual_tol_negative", {1, 2, 4, 8}, 4, 0, 0, 1, -1.0},
                      ExactIterateCase{"icgs_right_true_residual_tol_zero", {1, 2, 4, 8}, 4, 2, 3, 1, 0.0},
                      ExactIterateCase{"identity_true_residual_tol_negative", {1, 1, 1, 1}, 1, 0, 0, 1, -1.0},
                      ExactIterateCase{"identity_recurrence_residual_tol_negative", {1, 1, 1, 1}, 1, 0, 0, 0, -1.0}),
    [](const ::testing::TestParamInfo<ExactIterateCase>& i) { return std::string(i.param.name); });

// b = 0: Q1, then the end with x = 0 even though a start vector was given.
TEST(GmresSolveEdge, ZeroRightHandSide)
{
    const int n = 5;
    GmresTestCaller c(test_matrix(n), 3, static_cast<int>(lwork_need(3, n, 0, 1)));
    c.setting(6) = 1;
    c.set_b(std::vector<double>(n, 0.0));
    c.set_x0(std::vector<double>(n, 2.5));
    ASSERT_EQ(c.call(), kGmresDotProducts);
    EXPECT_TRUE(same_request(c.seen.back(), {4, n + 1, n + 1, c.seen.back().dst, 1}));
    c.serve();
    ASSERT_EQ(c.call(), kGmresFinished);
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.info[1], 0);
    EXPECT_EQ(c.estimates[0], 0.0);
    EXPECT_EQ(c.estimates[1], 0.0);
    EXPECT_EQ(c.x(), std::vector<double>(n, 0.0));
}

// A start vector that solves the system exactly: Q1, Q4, Q6, then the end
// with x unchanged.
TEST(GmresSolveEdge, ExactStartVector)
{
    const int n = 5;
    GmresTestCaller c(diagonal_matrix({1, 2, 3, 4, 5}), 3, static_cast<int>(lwork_need(3, n, 3, 1)));
    c.setting(4) = 2;
    c.setting(5) = 3;
    c.setting(6) = 1;
    c.right = Precond::diagonal;
    const std::vector<double> x0{1, -2, 3, 0.5, 2};
    c.set_x0(x0);
    c.set_b(multiply(c.a, x0));
    ASSERT_TRUE(c.run());
    ASSERT_EQ(c.seen.size(), 4u);
    const int d = c.seen[0].dst;
    EXPECT_TRUE(same_request(c.seen[0], {4, n + 1, n + 1, d, 1}));
    EXPECT_TRUE(same_request(c.seen[1], {1, 1, 0, 2 * n + 1, 0}));
    EXPECT_TRUE(same_request(c.seen[2], {4, 3 * n + 1, 3 * n + 1, d, 1}));
    EXPECT_EQ(c.seen[3].kind, kGmresFinished);
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.info[1], 0);
    EXPECT_EQ(c.estimates[0], 0.0);
    EXPECT_EQ(c.estimates[1], 0.0);
    EXPECT_EQ(c.x(), x0);
}

// A system on which GMRES(1) stagnates (A b is orthogonal to b): no
// convergence within max_iterations, status -4, the last iterate (0) and
// its backward errors (1) come back.
TEST(GmresSolveEdge, NoConvergenceReturnsTheLastIterate)
{
    Dense rot(2);
    rot(1, 2) = 1.0;
    rot(2, 1) = -1.0;
    GmresTestCaller c(rot, 1, static_cast<int>(lwork_need(1, 2, 0, 1)));
    c.setting(7) = 40;
    c.set_b({1.0, 0.0});
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], -4);
    EXPECT_EQ(c.info[1], 40);
    EXPECT_NEAR(c.estimates[0], 1.0, 1e-14);
    EXPECT_NEAR(c.estimates[1], 1.0, 1e-14);
    EXPECT_LT(norm(c.x()), 1e-14);
}

}  // namespace
}  // namespace crackbem::test
