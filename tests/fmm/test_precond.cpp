// Block preconditioner: factorisation on first use, solves afterwards, and
// the error that ends the run for a block that cannot be solved.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <vector>

#include "common/array.hpp"
#include "common/run_files.hpp"
#include "fmm/precond_apply.hpp"

namespace crackbem {
namespace {

// A well-conditioned n x n block with a non-trivial pivot order.
void fill_block(View1<double> a, int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int c = 1; c <= n; ++c)
        for (int r = 1; r <= n; ++r) a((c - 1) * n + r) = u(gen) + (r == (c % n) + 1 ? 3.0 : 0.0);
}

// || M z - x ||_inf for the n x n column-major block M (as stored before
// factorisation).
double residual(const std::vector<double>& M, int n, const double* z, const double* x)
{
    double worst = 0.0;
    for (int r = 0; r < n; ++r) {
        double s = 0.0;
        for (int c = 0; c < n; ++c) s += M[r + c * n] * z[c];
        worst = std::max(worst, std::fabs(s - x[r]));
    }
    return worst;
}

// Two leaves over 2N = 8 degrees of freedom: cell 3 with one element at
// tree position 1 (dofs 1-2), cell 5 with two elements at positions 3-4
// (dofs 5-8); dofs 3-4 lie in no leaf.
struct TwoLeaves {
    static constexpr int N = 4;
    Array1<int> cell_first{"cell_first", 5};
    Array1<int> cell_count{"cell_count", 5};
    Array1<int> leaf_list{"leaf_list", 3 * 2 + 2 * N + 1};
    Array1<double> precond_work{"precond_work", 1 + 4 + 16};
    std::vector<double> block1, block2;

    TwoLeaves()
    {
        cell_first(3) = 1;
        cell_count(3) = 1;
        cell_first(5) = 3;
        cell_count(5) = 2;
        leaf_list(1) = 2;
        leaf_list(2) = 3;
        leaf_list(3) = 2;
        leaf_list(4) = 1;
        leaf_list(5) = 5;
        leaf_list(6) = 6;
        leaf_list(7) = 1;
        precond_work(1) = -7.0;  // never written
        fill_block(View1<double>(precond_work.view().ptr(2), 4), 2, 11);
        fill_block(View1<double>(precond_work.view().ptr(6), 16), 4, 12);
        block1.assign(precond_work.data() + 1, precond_work.data() + 5);
        block2.assign(precond_work.data() + 5, precond_work.data() + 21);
    }
};

TEST(PrecondApply, FirstCallFactorisesLaterCallsOnlySolve)
{
    TwoLeaves t;
    const std::vector<double> x1 = {1.0, -2.0, 5.0, 6.0, 0.5, 0.25, -1.5, 3.0};
    const std::vector<double> x2 = {-3.0, 0.5, 9.0, 9.0, 2.0, -1.0, 4.0, 0.125};
    std::vector<double> z(8, 42.0);

    PRECOND_APPLY(View1<const double>(x1.data(), 8), View1<double>(z.data(), 8), t.precond_work, t.leaf_list,
                  t.cell_first, t.cell_count);
    EXPECT_EQ(t.leaf_list(4), 2);
    EXPECT_EQ(t.leaf_list(7), 2);
    EXPECT_LT(residual(t.block1, 2, &z[0], &x1[0]), 1e-13);
    EXPECT_LT(residual(t.block2, 4, &z[4], &x1[4]), 1e-13);
    EXPECT_EQ(z[2], 42.0);  // outside every leaf: not written
    EXPECT_EQ(z[3], 42.0);
    EXPECT_EQ(t.precond_work(1), -7.0);
    const std::vector<double> z_first = z;

    // The factors and pivots stay as the first call left them.
    const std::vector<double> factors(t.precond_work.data(), t.precond_work.data() + 21);
    const std::vector<int> leaf_list(t.leaf_list.data(), t.leaf_list.data() + t.leaf_list.size());

    for (const auto* x : {&x2, &x1}) {
        std::vector<double> z2(8, 42.0);
        PRECOND_APPLY(View1<const double>(x->data(), 8), View1<double>(z2.data(), 8), t.precond_work,
                      t.leaf_list, t.cell_first, t.cell_count);
        EXPECT_LT(residual(t.block1, 2, &z2[0], &(*x)[0]), 1e-13);
        EXPECT_LT(residual(t.block2, 4, &z2[4], &(*x)[4]), 1e-13);
        EXPECT_EQ(std::vector<double>(t.precond_work.data(), t.precond_work.data() + 21), factors);
        EXPECT_EQ(std::vector<int>(t.leaf_list.data(), t.leaf_list.data() + t.leaf_list.size()), leaf_list);
        if (x == &x1) {
            EXPECT_EQ(z2, z_first);  // same x: bit-identical to the factorising call
        }
    }
}

TEST(PrecondApply, NoLeavesLeavesTargetAlone)
{
    TwoLeaves t;
    t.leaf_list(1) = 0;
    const std::vector<double> x(8, 1.0);
    std::vector<double> z(8, 42.0);
    PRECOND_APPLY(View1<const double>(x.data(), 8), View1<double>(z.data(), 8), t.precond_work, t.leaf_list,
                  t.cell_first, t.cell_count);
    EXPECT_EQ(z, std::vector<double>(8, 42.0));
    EXPECT_EQ(t.leaf_list(4), 1);
}

TEST(Dluax, StatusByState)
{
    // A 2 x 2 block: state 1 factorises and solves, state 2 solves, any
    // other state returns 30000 and touches nothing.
    const std::vector<double> M = {4.0, 2.0, 1.0, 3.0};  // column-major [[4, 1], [2, 3]]
    std::vector<double> a = M;
    std::vector<int> ipiv(2, 0);
    std::vector<double> b = {5.0, 5.0};
    int state = 1, icon = -1;
    DLUAX(View1<double>(a.data(), 4), 2, 2, View1<double>(b.data(), 2), state, View1<int>(ipiv.data(), 2), icon);
    EXPECT_EQ(icon, 0);
    EXPECT_EQ(state, 2);
    EXPECT_NEAR(b[0], 1.0, 1e-15);
    EXPECT_NEAR(b[1], 1.0, 1e-15);

    std::vector<double> b2 = {6.0, 8.0};  // solution (1, 2)
    const std::vector<double> lu = a;
    DLUAX(View1<double>(a.data(), 4), 2, 2, View1<double>(b2.data(), 2), state, View1<int>(ipiv.data(), 2), icon);
    EXPECT_EQ(icon, 0);
    EXPECT_EQ(a, lu);
    EXPECT_NEAR(b2[0], 1.0, 1e-15);
    EXPECT_NEAR(b2[1], 2.0, 1e-15);

    for (int bad : {0, 3, -1}) {
        std::vector<double> a3 = M, b3 = {1.0, 1.0};
        int s = bad;
        DLUAX(View1<double>(a3.data(), 4), 2, 2, View1<double>(b3.data(), 2), s, View1<int>(ipiv.data(), 2), icon);
        EXPECT_EQ(icon, kDluaxBadState);
        EXPECT_EQ(s, bad);
        EXPECT_EQ(a3, M);
        EXPECT_EQ(b3, (std::vector<double>{1.0, 1.0}));
    }
}

// A block that cannot be solved ends the run with the status on the console
// (a free-format record: one leading blank, then the text, which itself
// starts with a blank).
struct FailingBlock {
    const char* name;
    int state;
    int zero_column;  // column of the second leaf's block set to zero, 0 for none
    const char* expected;
};

TEST(PrecondApplyDeathTest, FailingBlockEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FailingBlock cases[] = {
        {"zero third column gives U(3,3) = 0", 1, 3, "  dluax error, icon =           3\n"},
        {"zero first column gives U(1,1) = 0", 1, 1, "  dluax error, icon =           1\n"},
        {"state neither 1 nor 2", 7, 0, "  dluax error, icon =       30000\n"},
    };
    for (const FailingBlock& c : cases) {
        SCOPED_TRACE(c.name);
        TwoLeaves t;
        for (int r = 1; c.zero_column > 0 && r <= 4; ++r) t.precond_work(5 + (c.zero_column - 1) * 4 + r) = 0.0;
        t.leaf_list(7) = c.state;
        const std::vector<double> x(8, 1.0);
        std::vector<double> z(8, 0.0);
        EXPECT_EXIT(
            {
                run_files().console.stream = &std::cerr;  // the console line, where the death test sees it
                PRECOND_APPLY(View1<const double>(x.data(), 8), View1<double>(z.data(), 8), t.precond_work,
                              t.leaf_list, t.cell_first, t.cell_count);
            },
            ::testing::ExitedWithCode(1), std::string("^") + c.expected + "$");
    }
}

}  // namespace
}  // namespace crackbem
