// Near field of the fast multipole product: the dense composite
// coefficients with the complex-variable displacement kernel, the free
// terms, and the leaf self blocks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "bem/direct_2d_coefficients.hpp"
#include "bem/prep_model.hpp"
#include "fmm/near_field.hpp"

namespace crackbem {
namespace {

constexpr double kMu = 2.5;
constexpr double kNu = 0.3;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// The reference length of the displacement kernel, not the unit.
constexpr double kRefLength = 21.0;

// A 2 x 2 square outlined by 8 elements, counter-clockwise, and a crack
// from (0.6, 1) to (1.4, 1) with two elements per face (elements 9, 10 on
// face 1, 11, 12 on face 2; 9 and 12, 10 and 11 share their midpoints).
// The outline carries every kind of boundary-condition type.
struct SmallModel {
    static constexpr int N = 12;
    Array2<double> xy_node{"xy_node", 2, N}, xy_col{"xy_col", 2, N}, dnorm{"dnorm", 2, N};
    Array3<double> bc{"bc", 2, 2, N};
    Array2<int> nconn{"nconn", 2, N};
    Array1<double> beta_ele{"beta_ele", N};

    SmallModel()
    {
        const double nodes[N][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1},
                                    {0.6, 1}, {1, 1}, {1.4, 1}, {1, 1}};
        const int conn[N][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 1},
                                {9, 10}, {10, 11}, {11, 12}, {12, 9}};
        const double types[N][2] = {{1.0, 1.0}, {2.0, 1.0}, {0.0, kNaN}, {1.0, 2.0}, {3.0, 2.0}, {2.0, 2.0},
                                    {2.0, 1.0}, {2.0, 2.0}, {2.0, 2.0}, {1.0, 2.0}, {2.0, 2.0}, {2.0, 1.0}};
        for (int i = 1; i <= N; ++i) {
            xy_node(1, i) = nodes[i - 1][0];
            xy_node(2, i) = nodes[i - 1][1];
            nconn(1, i) = conn[i - 1][0];
            nconn(2, i) = conn[i - 1][1];
            bc(1, 1, i) = types[i - 1][0];
            bc(2, 1, i) = types[i - 1][1];
        }
        double xmin, xmax, ymin, ymax;
        Array2<double> no_field("xy_field", 2, 0);
        PREP_MODEL(N, xy_col, xy_node, nconn, bc, dnorm, 0, no_field, xmin, xmax, ymin, ymax, 1);
        SET_BETA_ELE_VALUE(N, xy_node, nconn, beta_ele, kMu);
    }

    double length(int f) const
    {
        return std::hypot(xy_node(1, nconn(2, f)) - xy_node(1, nconn(1, f)),
                          xy_node(2, nconn(2, f)) - xy_node(2, nconn(1, f)));
    }

    // Coefficient (row (e, a), column (f, k)) the near field must give: the
    // dense matrix, whose displacement-prescribed columns grow by
    // alpha L_f / (16 pi mu (1 - nu)) in the rows of their own direction.
    std::vector<double> expected(double alpha) const
    {
        const int n = 2 * N;
        std::vector<double> A(n * n), rhs(n);
        DIRECT_2D_COEFFICIENTS(View2<double>(A.data(), n, n), View1<double>(rhs.data(), n), xy_col, xy_node, bc,
                               nconn, dnorm, N, kMu, kNu, alpha, beta_ele, RemoteStress{}, kRefLength);
        for (int f = 1; f <= N; ++f)
            for (int k = 1; k <= 2; ++k) {
                if (bc(k, 1, f) != 1.0) continue;
                const double shift = alpha * length(f) / (16.0 * std::numbers::pi * kMu * (1.0 - kNu));
                for (int e = 1; e <= N; ++e) A[(2 * (e - 1) + k - 1) + (2 * (f - 1) + k - 1) * n] += shift;
            }
        return A;
    }
};

// One call of the near field over the given target and source elements.
struct Call {
    std::vector<int> tgt, src;
    std::vector<double> y, x, block;
    int cell_a = 1, cell_b = 2, state = 1;
    double alpha = 1.0;

    void run(const SmallModel& m, View1<const double> beta)
    {
        const int nt = static_cast<int>(tgt.size()), ns = static_cast<int>(src.size());
        NEAR_FIELD(kMu, kNu, View1<const int>(tgt.data(), nt), View1<const int>(src.data(), ns), m.nconn, m.xy_col,
                   m.xy_node, nt, ns, m.dnorm, View1<double>(y.data(), 2 * nt), View1<const double>(x.data(), 2 * ns),
                   cell_a, cell_b, View1<double>(block.data(), static_cast<long long>(block.size())), state, m.bc,
                   alpha, beta, kRefLength);
    }
    void run(const SmallModel& m) { run(m, m.beta_ele); }
};

double max_abs(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v) s = std::max(s, std::fabs(x));
    return s;
}

TEST(NearField, ColumnsAreTheDenseColumnsWithTheComplexVariableKernel)
{
    SmallModel m;
    for (double alpha : {1.0, 0.7}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        const std::vector<double> A = m.expected(alpha);
        const double tol = 1e-13 * max_abs(A);
        const int n = 2 * SmallModel::N;
        Call c;
        c.alpha = alpha;
        c.tgt = {12, 3, 7, 1, 9, 10, 5, 2, 11, 4, 8, 6};  // tree order is any order
        c.src = {4, 11, 2, 9, 6, 1, 12, 3, 8, 5, 10, 7};
        for (int i = 1; i <= SmallModel::N; ++i)
            for (int k = 1; k <= 2; ++k) {
                c.x.assign(n, 0.0);
                c.x[2 * (i - 1) + k - 1] = 1.0;
                c.y.assign(n, 0.0);
                c.block.assign(8, -9.0);
                c.run(m);
                const int f = c.src[i - 1];
                for (int j = 1; j <= SmallModel::N; ++j)
                    for (int a = 1; a <= 2; ++a) {
                        const int e = c.tgt[j - 1];
                        EXPECT_NEAR(c.y[2 * (j - 1) + a - 1], A[(2 * (e - 1) + a - 1) + (2 * (f - 1) + k - 1) * n], tol)
                            << "row (" << e << ", " << a << "), column (" << f << ", " << k << ")";
                    }
                EXPECT_EQ(c.block, std::vector<double>(8, -9.0));  // two different cells: never stored
            }
    }
}

TEST(NearField, OwnElementOfATractionPrescribedElement)
{
    // alpha = 1, beta = L / mu: 1/2 + 2 / (pi (1 - nu)) on the diagonal, 0 off it.
    SmallModel m;
    for (int f : {6, 8, 9}) {
        Call c;
        c.tgt = {f};
        c.src = {f};
        c.x.assign(2, 0.0);
        c.y.assign(2, 0.0);
        c.block.assign(4, 0.0);
        c.cell_b = c.cell_a;
        c.run(m);  // stores the 2 x 2 self block
        const double diag = 0.5 + 2.0 / (std::numbers::pi * (1.0 - kNu));
        EXPECT_NEAR(c.block[0], diag, 1e-13) << "element " << f;
        EXPECT_NEAR(c.block[3], diag, 1e-13) << "element " << f;
        EXPECT_NEAR(c.block[1], 0.0, 1e-13) << "element " << f;
        EXPECT_NEAR(c.block[2], 0.0, 1e-13) << "element " << f;
    }
}

TEST(NearField, FreeTermsOfTheOwnElementAndTheOppositeCrackFace)
{
    // With beta = 0 a traction-prescribed column is alpha T; with alpha = 0
    // and beta = 1 a displacement-prescribed column is K. The own element
    // has T = +1/2 I, K = -1/2 I; the opposite face, T = K = +1/2 I.
    SmallModel m;
    for (int f : {9, 12}) m.bc(1, 1, f) = m.bc(2, 1, f) = 2.0;
    for (int f : {10, 11}) m.bc(1, 1, f) = m.bc(2, 1, f) = 1.0;
    struct Case {
        double alpha, beta;
        int tgt, src;
        double diagonal;
    };
    const Case cases[] = {
        {1.0, 0.0, 9, 9, 0.5},   {1.0, 0.0, 9, 12, 0.5},  {1.0, 0.0, 12, 9, 0.5},
        {0.0, 1.0, 10, 10, -0.5}, {0.0, 1.0, 10, 11, 0.5}, {0.0, 1.0, 11, 10, 0.5},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE("target " + std::to_string(cs.tgt) + ", source " + std::to_string(cs.src));
        std::vector<double> beta(SmallModel::N, cs.beta);
        Call c;
        c.alpha = cs.alpha;
        c.tgt = {cs.tgt};
        c.src = {cs.src};
        c.block.assign(4, 0.0);
        for (int k = 1; k <= 2; ++k) {
            c.x = {k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0};
            c.y.assign(2, 0.0);
            c.run(m, View1<const double>(beta.data(), SmallModel::N));
            EXPECT_EQ(c.y[k - 1], cs.diagonal);
            EXPECT_EQ(c.y[2 - k], 0.0);
        }
    }
}

TEST(NearField, EmptyCellsChangeNothing)
{
    SmallModel m;
    for (int nt : {0, 3}) {
        Call c;
        c.tgt = nt == 0 ? std::vector<int>{} : std::vector<int>{1, 2, 3};
        c.src = nt == 0 ? std::vector<int>{4, 5} : std::vector<int>{};
        c.y.assign(2 * nt, 1.25);
        c.x.assign(2 * c.src.size(), 1.0);
        c.block.assign(36, -9.0);
        c.cell_b = c.cell_a;
        c.run(m);
        EXPECT_EQ(c.y, std::vector<double>(2 * nt, 1.25));
        EXPECT_EQ(c.block, std::vector<double>(36, -9.0));
    }
}

TEST(NearField, SelfBlockIsStoredOnlyWhileNotFactorised)
{
    SmallModel m;
    const std::vector<double> A = m.expected(1.0);
    const int n = 2 * SmallModel::N;
    const std::vector<int> leaf = {10, 3, 12, 9, 11};  // one leaf in its tree order
    const int Q = static_cast<int>(leaf.size());
    const std::vector<double> x = {0.3, -1.1, 2.0, 0.25, -0.6, 1.7, 0.9, -0.4, 1.3, 0.05};

    Call c;
    c.tgt = c.src = leaf;
    c.x = x;
    c.y.assign(2 * Q, 0.5);
    c.block.assign(4 * Q * Q, -9.0);
    c.cell_a = c.cell_b = 4;
    c.state = 1;
    c.run(m);

    // The stored block is the leaf's diagonal block of the operator, and y
    // gained that block times x.
    const double tol = 1e-13 * max_abs(A);
    for (int i = 1; i <= Q; ++i)
        for (int k = 1; k <= 2; ++k)
            for (int j = 1; j <= Q; ++j)
                for (int a = 1; a <= 2; ++a) {
                    const int r = 2 * (j - 1) + a, col = 2 * (i - 1) + k;
                    EXPECT_NEAR(c.block[(r - 1) + (col - 1) * 2 * Q],
                                A[(2 * (leaf[j - 1] - 1) + a - 1) + (2 * (leaf[i - 1] - 1) + k - 1) * n], tol);
                }
    for (int r = 0; r < 2 * Q; ++r) {
        double s = 0.5;
        for (int col = 0; col < 2 * Q; ++col) s += c.block[r + col * 2 * Q] * x[col];
        EXPECT_NEAR(c.y[r], s, tol);
    }
    const std::vector<double> y_state1 = c.y;

    // State 2: the same y, bit for bit, and the block is left alone.
    c.y.assign(2 * Q, 0.5);
    c.block.assign(4 * Q * Q, -9.0);
    c.state = 2;
    c.run(m);
    EXPECT_EQ(c.y, y_state1);
    EXPECT_EQ(c.block, std::vector<double>(4 * Q * Q, -9.0));

    // Two different cells never store, whatever state is passed.
    c.y.assign(2 * Q, 0.5);
    c.state = 1;
    c.cell_b = 5;
    c.run(m);
    EXPECT_EQ(c.y, y_state1);
    EXPECT_EQ(c.block, std::vector<double>(4 * Q * Q, -9.0));
}

}  // namespace
}  // namespace crackbem
