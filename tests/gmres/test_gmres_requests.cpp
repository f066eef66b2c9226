// The requests a solve makes: their order, their positions in the
// workspace and the entries each request writes.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "gmres_test_caller.hpp"

namespace crackbem::test {
namespace {

std::vector<double> test_rhs(int n)
{
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::cos(0.7 * i) + 1.5;
    return b;
}

// Reads a recorded request sequence from the front.
class Sequence {
public:
    explicit Sequence(const std::vector<SeenRequest>& seen) : seen_(seen) {}
    bool next_is(const SeenRequest& want) const { return pos_ < seen_.size() && same_request(seen_[pos_], want); }
    bool next_two_are(const SeenRequest& first, const SeenRequest& second) const
    {
        return next_is(first) && pos_ + 1 < seen_.size() && same_request(seen_[pos_ + 1], second);
    }
    bool take(const SeenRequest& want)
    {
        if (!next_is(want)) return false;
        ++pos_;
        return true;
    }
    void expect(const SeenRequest& want, const char* name)
    {
        ASSERT_TRUE(take(want)) << "expected " << name << " at request " << pos_ + 1 << " of " << seen_.size()
                                << describe();
    }
    bool at_end() const { return pos_ + 1 == seen_.size() && seen_[pos_].kind == kGmresFinished; }
    std::size_t position() const { return pos_; }

private:
    std::string describe() const
    {
        if (pos_ >= seen_.size()) return " (past the end)";
        const SeenRequest& r = seen_[pos_];
        return ", found (" + std::to_string(r.kind) + ", " + std::to_string(r.src) + ", " + std::to_string(r.src2) +
               ", " + std::to_string(r.dst) + ", " + std::to_string(r.count) + ")";
    }
    const std::vector<SeenRequest>& seen_;
    std::size_t pos_ = 0;
};

// The fast multipole caller's settings: right preconditioning, iterative
// classical Gram-Schmidt, start vector supplied, true residual, scales 0,
// workspace of exactly the minimal length. For nl = 12, m = 4 the regions
// are wk_x 1, wk_b 13, wk_r 25, wk_w 37, basis 49 (column k at 49 + 12 (k - 1)),
// hess 97, dots 122, lsq 126, iter 130, sin 142, cos 146, ending at 149.
TEST(GmresRequests, FastMultipoleSequence)
{
    const int n = 12, m = 4;
    const int X = 1, B = 13, R = 25, W = 37, D = 122, I = 130;
    auto V = [](int k) { return 49 + 12 * (k - 1); };
    GmresTestCaller c(test_matrix(n, 9), m, 149);
    c.setting(4) = 2;
    c.setting(5) = 3;
    c.setting(6) = 1;
    c.setting(7) = 10000;
    c.setting(8) = 1;
    c.real(1) = 1e-11;
    c.right = Precond::lower;
    const std::vector<double> b = test_rhs(n);
    c.set_b(b);
    c.set_x0(b);
    ASSERT_TRUE(c.run());
    ASSERT_EQ(c.info[0], 0);
    EXPECT_EQ(c.info[2], 149);
    EXPECT_TRUE(c.guard_intact());

    Sequence s(c.seen);
    s.expect({4, B, B, D, 1}, "Q1");
    s.expect({1, X, 0, R, 0}, "Q4");
    s.expect({4, W, W, D, 1}, "Q6");
    int j = 1, steps = 0, restarts = 0;
    for (;;) {
        s.expect({3, V(j), 0, W, 0}, "Q7");
        s.expect({1, W, 0, R, 0}, "Q8");
        int passes = 0;
        while (s.take({4, V(1), W, D, j})) {
            s.expect({4, W, W, D, 1}, "Q12");
            ++passes;
        }
        EXPECT_GE(passes, 1);
        EXPECT_LE(passes, 3);
        ++steps;
        // Q15 and Q21 are the same request; Q16 follows only Q15.
        if (s.next_two_are({3, I, 0, R, 0}, {1, R, 0, W, 0})) {  // the step met the test
            s.expect({3, I, 0, R, 0}, "Q15");
            s.expect({1, R, 0, W, 0}, "Q16");
            s.expect({4, W, W, D, 1}, "Q17");
            s.expect({4, R, R, D, 1}, "Q19");
            if (s.at_end()) break;
        }
        if (j == m) {
            ++restarts;
            s.take({3, I, 0, R, 0});  // Q21, when the estimate is above the tolerance
            s.expect({1, W, 0, R, 0}, "Q22");
            s.expect({4, W, W, D, 1}, "Q24");
            j = 1;
        } else {
            ++j;
        }
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_TRUE(s.at_end());
    EXPECT_EQ(c.info[1], steps);
    EXPECT_GE(restarts, 1);
    EXPECT_LT(norm(minus(c.x(), direct_solve(c.a, b))), 1e-9);

    // The first product request comes before the first preconditioning one.
    std::size_t first_product = c.seen.size(), first_precond = c.seen.size();
    for (std::size_t k = c.seen.size(); k-- > 0;) {
        if (c.seen[k].kind == kGmresProduct) first_product = k;
        if (c.seen[k].kind == kGmresLeftPrecond || c.seen[k].kind == kGmresRightPrecond) first_precond = k;
    }
    EXPECT_LT(first_product, first_precond);
}

// Dot-product requests write all five entries; products and
// preconditioning leave entries 3 and 5 as the previous request left them;
// the end writes only the kind.
TEST(GmresRequests, EntriesEachKindWrites)
{
    const int n = 8;
    GmresTestCaller c(test_matrix(n), 3, static_cast<int>(lwork_need(3, n, 2, 1)));
    c.setting(4) = 3;
    c.setting(5) = 2;
    c.setting(6) = 1;
    c.left = Precond::diagonal;
    c.right = Precond::lower;
    c.set_b(test_rhs(n));
    ASSERT_TRUE(c.run());
    ASSERT_GE(c.seen.size(), 3u);
    EXPECT_EQ(c.seen[0].kind, kGmresDotProducts);
    int kinds_seen[5] = {};
    for (std::size_t k = 1; k < c.seen.size(); ++k) {
        const SeenRequest& r = c.seen[k];
        const SeenRequest& before = c.seen[k - 1];
        ++kinds_seen[r.kind];
        if (r.kind == kGmresDotProducts) continue;
        EXPECT_EQ(r.src2, before.src2) << "request " << k + 1;
        EXPECT_EQ(r.count, before.count) << "request " << k + 1;
        if (r.kind == kGmresFinished) {
            EXPECT_EQ(r.src, before.src);
            EXPECT_EQ(r.dst, before.dst);
        }
    }
    for (int kind = 0; kind <= 4; ++kind) EXPECT_GT(kinds_seen[kind], 0) << "kind " << kind;
}

// The workspace example nl = n = 100, m = 10, iterative classical
// Gram-Schmidt, true residual: LWORK = 1661 is accepted as it is; the basis
// starts at 401, wk_dots at 1522, wk_iter at 1542.
TEST(GmresRequests, PositionsOfTheWorkspaceExample)
{
    const int n = 100;
    GmresTestCaller c(test_matrix(n, 2), 10, 1661);
    c.setting(4) = 2;
    c.setting(5) = 3;
    c.setting(7) = 1000;
    c.right = Precond::diagonal;
    c.real(1) = 1e-10;
    c.set_b(test_rhs(n));
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.m, 10);
    EXPECT_EQ(c.info[2], 1661);
    EXPECT_TRUE(c.guard_intact());
    bool saw_basis = false, saw_iter = false;
    for (const SeenRequest& r : c.seen) {
        if (r.kind == kGmresDotProducts) {
            EXPECT_EQ(r.dst, 1522);
        }
        if (r.kind == kGmresDotProducts && r.src2 == 301 && r.src != 301) {
            EXPECT_EQ(r.src, 401);
            saw_basis = true;
        }
        if (r.kind == kGmresRightPrecond && r.dst == 201) {
            EXPECT_EQ(r.src, 1542);
            saw_iter = true;
        }
    }
    EXPECT_TRUE(saw_basis);
    EXPECT_TRUE(saw_iter);
}

// Recurrence residual: the basis has m + 1 columns (nl = 12, m = 4,
// modified Gram-Schmidt: hess 109, dots 134, lsq 135, iter 139, ending at
// 158) and a restart makes no product request.
TEST(GmresRequests, RecurrenceRestartMakesNoProduct)
{
    const int n = 12, m = 4;
    const int R = 25, W = 37, D = 134, I = 139;
    GmresTestCaller c(test_matrix(n, 4), m, 158);
    c.setting(4) = 2;
    c.setting(7) = 500;
    c.setting(8) = 0;
    c.real(1) = 1e-10;
    c.right = Precond::lower;
    c.set_b(test_rhs(n));
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.info[2], 158);
    EXPECT_GT(c.info[1], m);
    EXPECT_TRUE(c.guard_intact());
    int step_products = 0, check_products = 0, other_products = 0, iterate_requests = 0;
    for (const SeenRequest& r : c.seen) {
        if (r.kind == kGmresDotProducts) {
            EXPECT_EQ(r.dst, D);
        }
        if (r.kind == kGmresRightPrecond && r.src == I) ++iterate_requests;
        if (r.kind != kGmresProduct) continue;
        if (r.src == W && r.dst == R) ++step_products;
        else if (r.src == R && r.dst == W) ++check_products;
        else ++other_products;
    }
    EXPECT_EQ(check_products, 1);
    EXPECT_EQ(other_products, 0);
    EXPECT_EQ(step_products, c.info[1]);
    // Every restart formed x_m (Q21), and the final check formed x_j (Q15).
    EXPECT_EQ(iterate_requests, (c.info[1] - 1) / m + 1);
}

// With the recurrence residual, once a true-residual check has failed
// (here its result is made 1e6 times too large) every later restart
// computes b - A x (Q22, Q24).
TEST(GmresRequests, FailedCheckSwitchesRestartsToTheTrueResidual)
{
    const int n = 12;
    const int R = 25, W = 37;
    GmresTestCaller c(test_matrix(n, 6), 1, static_cast<int>(lwork_need(1, n, 0, 0)));
    c.setting(4) = 2;
    c.setting(7) = 500;
    c.setting(8) = 0;
    c.real(1) = 1e-10;
    c.right = Precond::diagonal;
    c.set_b(test_rhs(n));
    bool altered = false;
    std::size_t altered_at = 0;
    c.after_serve = [&](const SeenRequest& r, GmresTestCaller& self) {
        if (!altered && r.kind == kGmresDotProducts && r.src == R && r.src2 == R) {
            self.w(r.dst) *= 1e12;
            altered = true;
            altered_at = self.seen.size();
        }
    };
    ASSERT_TRUE(c.run());
    ASSERT_TRUE(altered);
    EXPECT_EQ(c.info[0], 0);
    // A restart's product is the one not preceded by P2 v_j (Q7).
    int restart_products_before = 0, restart_products_after = 0;
    for (std::size_t k = 1; k < c.seen.size(); ++k) {
        const SeenRequest& r = c.seen[k];
        if (r.kind == kGmresProduct && r.src == W && r.dst == R && c.seen[k - 1].kind != kGmresRightPrecond)
            ++(k < altered_at ? restart_products_before : restart_products_after);
    }
    EXPECT_EQ(restart_products_before, 0);
    EXPECT_GE(restart_products_after, 1);
}

// With real_settings(4) != 0 every step forms x_j (Q13 with right
// preconditioning) and asks for its norm (Q14) before its estimate.
TEST(GmresRequests, PreconditionedScaleFormsTheIterateEveryStep)
{
    const int n = 10;
    GmresTestCaller c(test_matrix(n, 8), 4, static_cast<int>(lwork_need(4, n, 2, 1)));
    c.setting(4) = 2;
    c.setting(5) = 2;
    c.setting(7) = 500;
    c.real(1) = 1e-10;
    c.real(4) = 1.0;
    c.right = Precond::lower;
    c.set_b(test_rhs(n));
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    const GmresTestCaller& cc = c;
    const int I = 4 * n + 1 + n * 4 + 25 + 4 + 4;
    int iterate_norms = 0, steps = 0;
    for (std::size_t k = 1; k < cc.seen.size(); ++k) {
        const SeenRequest& r = cc.seen[k];
        if (r.kind == kGmresDotProducts && r.src == 4 * n + 1 && r.src2 == 3 * n + 1) ++steps;
        if (r.kind == kGmresDotProducts && r.src == I && r.src2 == I) {
            ++iterate_norms;
            EXPECT_TRUE(same_request(cc.seen[k - 1], {3, I, 0, 2 * n + 1, 0}));
        }
    }
    EXPECT_EQ(steps, c.info[1]);
    EXPECT_EQ(iterate_norms, c.info[1]);
}

// The iterative variants make at most three passes even when the test asks
// for another one (the norm after each pass is reported as 0); the others
// make one.
TEST(GmresRequests, AtMostThreeGramSchmidtPasses)
{
    const int n = 6;
    const int W = 19, V1 = 25;
    const int expected_passes[4] = {1, 3, 1, 3};
    for (int orth = 0; orth <= 3; ++orth) {
        GmresTestCaller c(test_matrix(n, 3), 3, static_cast<int>(lwork_need(3, n, orth, 1)));
        c.setting(5) = orth;
        c.setting(7) = 1;
        c.set_b(test_rhs(n));
        c.after_serve = [&](const SeenRequest& r, GmresTestCaller& self) {
            const SeenRequest& before = self.seen[self.seen.size() - 2];
            if (r.kind == kGmresDotProducts && r.src == W && r.src2 == W && before.src2 == W &&
                before.src == V1)
                self.w(r.dst) = 0.0;
        };
        ASSERT_TRUE(c.run());
        int passes = 0;
        for (const SeenRequest& r : c.seen)
            if (r.kind == kGmresDotProducts && r.src == V1 && r.src2 == W) ++passes;
        EXPECT_EQ(passes, expected_passes[orth]) << "orthogonalisation " << orth;
        EXPECT_EQ(c.info[1], 1);
    }
}

}  // namespace
}  // namespace crackbem::test
