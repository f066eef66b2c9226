// The row-block products of a tall matrix with a vector: the exact sums of
// a plain serial loop in the stated order, on one thread or many.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/row_block_products.hpp"
#include "tests/support/fork_every_loop.hpp"

namespace crackbem {
namespace {

// One matrix size to test. The name becomes the suffix of the test's name, and both parameterized
// tests below run on each size.
struct ProductCase {
    const char* name;
    long long rows;
    int k;
};

// A matrix and vectors of mixed signs and magnitudes, so that the order of
// the additions shows in the last bits.
struct Operands {
    std::vector<double> a, x, z;
    long long rows;
    int k;
    // The seed comes from the sizes alone, so a case gets the same operands in both tests: 700
    // rows and 3 columns give the seed 21703. The vectors are sized from the parameters, not from
    // rows and k, because those members are declared last and so are initialized last.
    Operands(long long rows_, int k_) : a(rows_ * k_), x(rows_), z(k_), rows(rows_), k(k_)
    {
        std::mt19937_64 gen(static_cast<unsigned>(rows_ * 31 + k_));
        std::uniform_real_distribution<double> u(-1.0, 1.0), e(-8.0, 8.0);
        // The rounded exponent is a whole number from -8 to 8, so the scale is an exact power of
        // two between 1/256 and 256 and adds no rounding of its own.
        for (double& v : a) v = u(gen) * std::exp2(std::round(e(gen)));
        for (double& v : x) v = u(gen) * std::exp2(std::round(e(gen)));
        for (double& v : z) v = u(gen);
    }
    View2<const double> A() const { return View2<const double>(a.data(), rows, k); }
    // Entry in row i and column c, both counted from 1, stored column after column: with 700 rows,
    // at(1, 2) is a[700].
    double at(long long i, int c) const { return a[(c - 1) * rows + (i - 1)]; }
};

// The dot products as the header states them, one plain loop per block.
std::vector<double> reference_dots(const Operands& o)
{
    std::vector<double> d(o.k);
    for (int c = 1; c <= o.k; ++c) {
        double total = 0.0;
        for (long long first = 1, b = 1; first <= o.rows; first += kProductRowBlock, ++b) {
            double s = 0.0;
            for (long long i = first; i <= std::min(o.rows, first + kProductRowBlock - 1); ++i) s += o.at(i, c) * o.x[i - 1];
            // A block is summed from zero before it joins the total, so the rounding is that of
            // block sums and not of one running sum. With kProductRowBlock + 1 rows, the second
            // block is a single product, added to the finished sum of the first.
            total = b == 1 ? s : total + s;
        }
        d[c - 1] = total;
    }
    return d;
}

// y := beta y, then y(i) += (alpha z(c)) A(i, c) column by column.
std::vector<double> reference_times(const Operands& o, double alpha, double beta, std::vector<double> y)
{
    for (long long i = 1; i <= o.rows; ++i) {
        // A zero beta stores zero instead of multiplying, because 0.0 times NaN would still be
        // NaN.
        y[i - 1] = beta == 0.0 ? 0.0 : beta * y[i - 1];
        // The parentheses matter: alpha z(c) is rounded first, then multiplied by the entry. Going
        // row by row gives the same bits as going column by column, since y(i) depends on row i
        // only and still takes its columns in ascending order.
        for (int c = 1; c <= o.k; ++c) y[i - 1] += (alpha * o.z[c - 1]) * o.at(i, c);
    }
    return y;
}

// Stricter than ==: 0.0 and -0.0 differ here. The sizes are compared first, so memcmp does not
// read past the shorter vector.
bool same_bits(const std::vector<double>& p, const std::vector<double>& q)
{
    return p.size() == q.size() && std::memcmp(p.data(), q.data(), p.size() * sizeof(double)) == 0;
}

class RowBlockProducts : public ::testing::TestWithParam<ProductCase> {};

TEST_P(RowBlockProducts, DotsAreTheBlockSumsInBlockOrderOnAnyTeam)
{
    const ProductCase c = GetParam();
    const Operands o(c.rows, c.k);
    const std::vector<double> want = reference_dots(o);
    // Close to the sums in long double, whatever the order.
    for (int col = 1; col <= c.k; ++col) {
        long double exact = 0.0L, size = 0.0L;
        for (long long i = 1; i <= c.rows; ++i) {
            exact += static_cast<long double>(o.at(i, col)) * o.x[i - 1];
            size += std::fabs(static_cast<long double>(o.at(i, col)) * o.x[i - 1]);
        }
        // Checks the reference itself before the product is held to it bit for bit. The bound
        // scales with the sum of the absolute products, because cancellation can bring the sum
        // itself close to zero.
        EXPECT_LE(std::fabs(static_cast<long double>(want[col - 1]) - exact), 1e-13L * size) << "column " << col;
    }
    const test::ForkEveryLoop every_loop;
    // The thread count outlives the test, so it is put back at the end. The loop uses EXPECT_TRUE,
    // which lets a failing comparison go on to that restore.
    const int saved = omp_get_max_threads();
    for (int threads : {1, 2, 4, 15}) {
        omp_set_num_threads(threads);
        // An entry that the call left unwritten, or only added to, would stay NaN and fail the
        // comparison.
        std::vector<double> d(c.k, std::numeric_limits<double>::quiet_NaN());
        column_dots(o.A(), View1<const double>(o.x.data(), c.rows), View1<double>(d.data(), c.k));
        EXPECT_TRUE(same_bits(d, want)) << threads << " threads";
    }
    omp_set_num_threads(saved);
}

TEST_P(RowBlockProducts, MatrixTimesVectorIsTheColumnOrderSumOnAnyTeam)
{
    const ProductCase c = GetParam();
    const Operands o(c.rows, c.k);
    std::vector<double> y0(c.rows);
    for (long long i = 0; i < c.rows; ++i) y0[i] = o.x[i];
    const test::ForkEveryLoop every_loop;
    const int saved = omp_get_max_threads();
    // beta 0 ignores what y held, NaN included.
    struct Factors {
        double alpha, beta;
        bool nan_start;
    };
    // The three sets subtract the product from y, overwrite y with it, and scale both parts.
    for (const Factors f : {Factors{-1.0, 1.0, false}, Factors{1.0, 0.0, true}, Factors{0.75, -0.5, false}}) {
        std::vector<double> start = y0;
        if (f.nan_start) start.assign(c.rows, std::numeric_limits<double>::quiet_NaN());
        const std::vector<double> want = reference_times(o, f.alpha, f.beta, start);
        for (int threads : {1, 4, 15}) {
            omp_set_num_threads(threads);
            // The call updates y in place, so each thread count needs a fresh copy of the start.
            std::vector<double> y = start;
            columns_times(f.alpha, o.A(), View1<const double>(o.z.data(), c.k), f.beta,
                          View1<double>(y.data(), c.rows));
            EXPECT_TRUE(same_bits(y, want)) << threads << " threads, alpha " << f.alpha << ", beta " << f.beta;
        }
    }
    omp_set_num_threads(saved);
}

// The sizes lie around the block edges: kProductRowBlock + 1 leaves one row for the last block,
// and 3 * kProductRowBlock - 1 leaves it one row short of full.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RowBlockProducts,
    ::testing::Values(ProductCase{"one_row", 1, 1}, ProductCase{"part_of_a_block", 700, 3},
                      ProductCase{"one_whole_block", kProductRowBlock, 4},
                      ProductCase{"one_row_past_a_block", kProductRowBlock + 1, 5},
                      ProductCase{"blocks_and_a_part", 9 * kProductRowBlock + 77, 11},
                      ProductCase{"many_columns", 3 * kProductRowBlock - 1, 50}),
    [](const ::testing::TestParamInfo<ProductCase>& info) { return std::string(info.param.name); });

TEST(RowBlockProducts, NoRowsGiveZeroDots)
{
    // Starting from ones shows that the call writes the zeros even when there is no row to sum.
    std::vector<double> d(3, 1.0);
    column_dots(View2<const double>(nullptr, 0, 3), View1<const double>(nullptr, 0), View1<double>(d.data(), 3));
    EXPECT_EQ(d, std::vector<double>(3, 0.0));
}

}  // namespace
}  // namespace crackbem
