// The condition estimate of the dense solve against the 1-norm condition
// number from the explicit inverse of the same matrix, and the models it
// flags as singular to working precision: only those that leave a
// rigid-body motion free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bem/cbem_solve.hpp"
#include "bem/solver_run_state.hpp"
#include "common/lapack.hpp"
#include "common/run_end.hpp"
#include "tests/analysis/whole_solve.hpp"

namespace crackbem {
namespace {

// One model of the suite: `name` picks the model within `folder` and also labels the test, and
// `singular` is the verdict expected of the solve, which decides the bounds that apply to rcond.
struct ConditionCase {
    const char* name;
    const char* folder;
    bool singular;
};

// 1 / (|A|_1 |A^-1|_1) of the assembled matrix, the inverse from a solve
// with the identity as right-hand side.
double rcond_from_inverse(const test::BundledExample& ex)
{
    test::CapturedRun run;
    run.set_input_dat(ex.model_text);
    // Two unknowns per element: the 144 elements of unconstrained-plate give a matrix of order
    // 288.
    const int n = 2 * ex.h.N;
    const test::DenseSystem d = test::assemble_dense(ex.h.N, ex.mat, kReferenceLengthPerBoxSide);
    const Array2<double>& A = d.A;
    // The 1-norm is the largest column sum of absolute values: rows (1, -2) and (3, 4) give max(4,
    // 6) = 6.
    const auto one_norm = [n](const Array2<double>& M) {
        double largest = 0.0;
        for (int j = 1; j <= n; ++j) {
            double column = 0.0;
            for (int i = 1; i <= n; ++i) column += std::fabs(M(i, j));
            largest = std::max(largest, column);
        }
        return largest;
    };
    // Taken before the solve, because dgesv_ overwrites the matrix with its LU factors.
    const double anorm = one_norm(A);
    Array2<double> inverse("inverse", n, n);
    // Only the diagonal is written, so the identity relies on a new Array2 holding zeros.
    for (int i = 1; i <= n; ++i) inverse(i, i) = 1.0;
    Array1<int> ipiv("ipiv", n);
    int info = 0;
    // Each column of the identity is replaced by its solution, which leaves A^-1 in `inverse`.
    dgesv_(&n, &n, A.data(), &n, ipiv.data(), inverse.data(), &n, &info);
    // info is positive only for an exactly zero pivot; a matrix singular up to rounding can pass
    // here and shows up as a huge inverse norm.
    EXPECT_EQ(info, 0);
    return 1.0 / (anorm * one_norm(inverse));
}

class DenseCondition : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(DenseCondition, EstimateBoundsTheConditionNumberAndFlagsOnlyFreeRigidMotions)
{
    const ConditionCase& c = GetParam();
    const test::BundledExample ex = test::load_bundled(c.name, c.folder);
    const int N = ex.h.N;
    // The flag outlives a single solve, so it is cleared here and again after the checks to keep
    // one case from affecting the next.
    run_outcome().solve_failed = false;
    const test::Result r = test::solve(test::Solver::conventional, N, ex.model_text,
                                       test::with_safe_capacities(ex.s, N), ex.mat, ex.tips);
    const DenseSolveReport report = last_dense_solve_report();
    EXPECT_EQ(report.info, 0);
    EXPECT_EQ(run_outcome().solve_failed, c.singular);
    EXPECT_EQ(r.log.find("The system is singular to working precision") != std::string::npos, c.singular);
    run_outcome().solve_failed = false;

    const double exact = rcond_from_inverse(ex);
    if (c.singular) {
        EXPECT_LT(report.rcond, 1e-3 * kSingularRcond);
        EXPECT_LT(exact, 1e-3 * kSingularRcond);
    } else {
        // The estimate of |A^-1| is a lower bound, found within a few times.
        EXPECT_GE(report.rcond, exact * (1.0 - 1e-9));
        // Underestimating |A^-1| makes rcond too large, never too small: with |A| = 2, a true 50
        // and an estimate of 25, exact is 0.01 and rcond 0.02, inside 0.01 to 0.1.
        EXPECT_LE(report.rcond, 10.0 * exact);
        EXPECT_GT(report.rcond, 1e3 * kSingularRcond) << "far from the threshold";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, DenseCondition,
                         ::testing::Values(ConditionCase{"edge-crack", "examples", false},
                                           ConditionCase{"edge-crack-fmm", "examples", false},
                                           ConditionCase{"interior-crack", "tests/cases", false},
                                           ConditionCase{"edge-crack-fine-outline", "tests/cases", false},
                                           ConditionCase{"slender-plate-100", "tests/cases", false},
                                           ConditionCase{"graded-patch-500", "tests/cases", false},
                                           ConditionCase{"unconstrained-plate", "tests/cases", true}),
                         [](const ::testing::TestParamInfo<ConditionCase>& i) {
                             // GoogleTest names allow no hyphens, so edge-crack-fmm becomes
                             // edgecrackfmm; names must stay distinct without them.
                             std::string s;
                             for (const char* p = i.param.name; *p; ++p)
                                 if (*p != '-') s += *p;
                             return s;
                         });

}  // namespace
}  // namespace crackbem
