// The checks and corrections of the first call of a solve: status codes,
// what is written back and what stays as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gmres_test_caller.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem::test {
namespace {

std::vector<double> test_rhs(int n) { return std::vector<double>(n, 1.0); }

constexpr int kUnchanged = -1000;  // marks an expectation "as it was"

struct FirstCallCase {
    const char* name;
    int n, nl, m, lwork;  // lwork < 0: the need of m with the caller's settings
    int side, orth, guess, max_it, residual;
    int status;  // 0: the solve starts (first request Q1)
    int m_after, orth_after, guess_after, max_it_after, residual_after;
    int lwork_min;  // info(3) after the call, kUnchanged for a failed call
};

// Settings start as the defaults with precond_side 0 unless the case says
// otherwise.
const FirstCallCase kCases[] = {
    // name                 n    nl   m   lwork side orth guess max  res  status  m   orth guess max  res  info(3)
    {"n_zero_before_m",      0,   0,  0,   100, 0,   0,   0,   -1,   1,   -1,    0,   0,   0,   -1,   1, kUnchanged},
    {"nl_zero",             10,   0,  5,   100, 0,   0,   0,   -1,   1,   -1,    5,   0,   0,   -1,   1, kUnchanged},
    {"m_zero_before_side",  10,  10,  0,   100, 4,   0,   0,   -1,   1,   -2,    0,   0,   0,   -1,   1, kUnchanged},
    {"side_four",           10,  10,  5,  1000, 4,   0,   0,   -1,   1,   -5,    5,   0,   0,   -1,   1, kUnchanged},
    {"side_negative",       10,  10,  5,  1000, -1,  9,   0,   -1,   1,   -5,    5,   9,   0,   -1,   1, kUnchanged},
    {"orth_corrected",      10,  10,  4,    -1, 0,   7,   0,   -1,   1,    0,    4,   0,   0,   10,   1, 128},
    {"orth_negative",       10,  10,  4,    -1, 0,  -2,   0,   -1,   1,    0,    4,   0,   0,   10,   1, 128},
    {"guess_corrected",     10,  10,  4,    -1, 0,   2,   5,   50,   1,    0,    4,   2,   0,   50,   1, 131},
    {"max_it_zero",         10,  10,  4,    -1, 0,   2,   0,    0,   1,    0,    4,   2,   0,   10,   1, 131},
    {"residual_corrected",  10,  10,  4,   170, 0,   1,   0,   20,   7,    0,    4,   1,   0,   20,   1, 138},
    {"m_bigger_than_n",     12,  12, 20,  1000, 0,   3,   0,   -1,   1,    0,   12,   3,   0,   12,   1, 421},
    {"example_accepted",   100, 100, 10,  1661, 2,   3,   0,   -1,   1,    0,   10,   3,   0,  100,   1, 1661},
    {"example_lowered",    100, 100, 20,  1905, 0,   0,   0,   -1,   1,    0,   11,   0,   0,  100,   1, 3002},
    {"example_no_m_fits",  100, 100, 20,   607, 0,   0,   0,   -1,   1,   -3,   20,   0,   0,  100,   1, kUnchanged},
    {"lowered_to_one",     100, 100, 20,   608, 0,   0,   0,   -1,   1,    0,    1,   0,   0,  100,   1, 3002},
    {"nl_differs",         100,  50, 10,   500, 0,   8,   0,   -1,   1,   -3,   10,   0,   0,  100,   1, kUnchanged},
};

class GmresFirstCall : public ::testing::TestWithParam<FirstCallCase> {};

TEST_P(GmresFirstCall, StatusAndCorrections)
{
    const FirstCallCase& k = GetParam();
    CapturedRun run;
    const int lwork = k.lwork >= 0 ? k.lwork : static_cast<int>(lwork_need(k.m, k.nl, k.orth, k.residual));
    GmresTestCaller c(test_matrix(k.n > 0 ? k.n : 1), k.m, lwork, k.nl);
    c.n = k.n;
    c.setting(1) = -3;
    c.setting(4) = k.side;
    c.setting(5) = k.orth;
    c.setting(6) = k.guess;
    c.setting(7) = k.max_it;
    c.setting(8) = k.residual;
    c.real(1) = 1e-8;
    if (k.nl == k.n && k.n > 0) c.set_b(test_rhs(k.n));
    const std::vector<double> work_before = c.work;

    const int kind = c.call();
    EXPECT_EQ(c.m, k.m_after);
    EXPECT_EQ(c.setting(1), -3) << "error_unit keeps the value given";
    EXPECT_EQ(c.setting(5), k.orth_after);
    EXPECT_EQ(c.setting(6), k.guess_after);
    EXPECT_EQ(c.setting(7), k.max_it_after);
    EXPECT_EQ(c.setting(8), k.residual_after);
    if (k.status != 0) {
        EXPECT_EQ(kind, kGmresFinished);
        EXPECT_EQ(c.info[0], k.status);
        EXPECT_EQ(c.info[1], -88);
        EXPECT_EQ(c.info[2], -88);
        EXPECT_EQ(c.estimates[0], -99.0);
        EXPECT_EQ(c.estimates[1], -99.0);
        for (int i = 1; i < 5; ++i) EXPECT_EQ(c.request[i], -77) << "request(" << i + 1 << ")";
        EXPECT_EQ(c.work, work_before);
        EXPECT_NE(run.log(), "") << "the error goes to output.dat";
        // The failed call ended the solve: the next call checks again.
        EXPECT_EQ(c.call(), kGmresFinished);
        EXPECT_EQ(c.info[0], k.status);
        return;
    }
    ASSERT_EQ(kind, kGmresDotProducts);
    EXPECT_EQ(c.request[1], k.n + 1);
    EXPECT_EQ(c.info[0], -88) << "status is written at the end";
    EXPECT_EQ(c.info[2], k.lwork_min);
    EXPECT_EQ(run.log(), "");
    c.left = Precond::diagonal;
    c.right = Precond::diagonal;
    ASSERT_TRUE(c.run());
    EXPECT_TRUE(c.info[0] == 0 || c.info[0] == -4) << c.info[0];
    EXPECT_EQ(c.info[2], k.lwork_min);
    EXPECT_TRUE(c.guard_intact());
}

INSTANTIATE_TEST_SUITE_P(Table, GmresFirstCall, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FirstCallCase>& p) { return std::string(p.param.name); });

// The need of the m asked for passes 2^31 - 1 while a smaller m fits:
// info(3) saturates at 2^31 - 1. b = 0 ends the solve at its first result.
TEST(GmresFirstCallLarge, LworkMinBeyond32BitsSaturates)
{
    const int n = 33000, lwork = 1000000;
    ASSERT_GT(lwork_need(n, n, 0, 1), 2147483647LL);
    GmresTestCaller c(diagonal_matrix({1.0}), n, lwork);
    c.n = n;
    c.nl = n;
    c.setting(7) = 10;
    int fitting = 1;
    while (lwork_need(fitting + 1, n, 0, 1) <= lwork) ++fitting;
    ASSERT_EQ(c.call(), kGmresDotProducts);
    EXPECT_EQ(c.m, fitting);
    EXPECT_EQ(c.info[2], 2147483647);
    c.serve();
    ASSERT_EQ(c.call(), kGmresFinished);
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.info[2], 2147483647);
}

// A first call with the defaults but precond_side left unset ends with -5
// on output.dat; after a solve has ended, a new call starts a new solve with
// its checks.
TEST(GmresFirstCallSequence, DefaultsNeedAPreconditionerSideAndEachSolveIsChecked)
{
    CapturedRun run;
    const int n = 6;
    GmresTestCaller c(test_matrix(n), n, static_cast<int>(lwork_need(n, n, 0, 1)));
    GMRES_DEFAULTS(View1<int>(c.ints.data(), 8), View1<double>(c.reals.data(), 5));
    c.set_b(test_rhs(n));
    EXPECT_EQ(c.call(), kGmresFinished);
    EXPECT_EQ(c.info[0], -5);
    EXPECT_NE(run.log().find("Undefined preconditioner"), std::string::npos);

    c.setting(2) = 0;
    c.setting(4) = 0;
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.setting(7), n);

    // A finished solve: the next call is a first call again.
    c.m = 0;
    EXPECT_EQ(c.call(), kGmresFinished);
    EXPECT_EQ(c.info[0], -2);
    c.m = n;
    EXPECT_EQ(c.call(), kGmresDotProducts);
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
}

TEST(GmresDefaults, Values)
{
    std::array<int, 8> ints;
    std::array<double, 5> reals;
    ints.fill(99);
    reals.fill(99.0);
    GMRES_DEFAULTS(View1<int>(ints.data(), 8), View1<double>(reals.data(), 5));
    EXPECT_EQ(ints, (std::array<int, 8>{6, 6, 0, 4, 0, 0, -1, 1}));
    EXPECT_EQ(reals, (std::array<double, 5>{1.0e-5, 0.0, 0.0, 0.0, 0.0}));
}

}  // namespace
}  // namespace crackbem::test
