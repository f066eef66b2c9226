// The row-block products of a tall matrix with a vector: close to the sums
// in long double, the same bits on any team of threads, and the dot
// products added up block by block in block order.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gmres/row_block_products.hpp"
#include "tests/support/fork_every_loop.hpp"

namespace crackbem {
namespace {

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
    Operands(long long rows_, int k_) : a(rows_ * k_), x(rows_), z(k_), rows(rows_), k(k_)
    {
        std::mt19937_64 gen(static_cast<unsigned>(rows_ * 31 + k_));
        std::uniform_real_distribution<double> u(-1.0, 1.0), e(-8.0, 8.0);
        for (double& v : a) v = u(gen) * std::exp2(std::round(e(gen)));
        for (double& v : x) v = u(gen) * std::exp2(std::round(e(gen)));
        for (double& v : z) v = u(gen);
    }
    View2<const double> A() const { return View2<const double>(a.data(), rows, k); }
    double at(long long i, int c) const { return a[(c - 1) * rows + (i - 1)]; }
};

// A(:, c) . x in long double, with the sum of the magnitudes of its terms.
struct LongSum {
    long double value = 0.0L, size = 0.0L;
    void add(long double t)
    {
        value += t;
        size += std::fabs(t);
    }
};

bool same_bits(const std::vector<double>& p, const std::vector<double>& q)
{
    return p.size() == q.size() && std::memcmp(p.data(), q.data(), p.size() * sizeof(double)) == 0;
}

class RowBlockProducts : public ::testing::TestWithParam<ProductCase> {};

TEST_P(RowBlockProducts, DotProductsAreTheSameBitsOnAnyTeam)
{
    const ProductCase c = GetParam();
    const Operands o(c.rows, c.k);
    const test::ForkEveryLoop every_loop;
    const int saved = omp_get_max_threads();
    std::vector<double> first;
    for (int threads : {1, 2, 3, 4, 15}) {
        omp_set_num_threads(threads);
        std::vector<double> d(c.k, std::numeric_limits<double>::quiet_NaN());
        column_dots(o.A(), View1<const double>(o.x.data(), c.rows), View1<double>(d.data(), c.k));
        if (first.empty()) first = d;
        EXPECT_TRUE(same_bits(d, first)) << threads << " threads";
    }
    omp_set_num_threads(saved);
    for (int col = 1; col <= c.k; ++col) {
        LongSum s;
        for (long long i = 1; i <= c.rows; ++i) s.add(static_cast<long double>(o.at(i, col)) * o.x[i - 1]);
        EXPECT_LE(std::fabs(static_cast<long double>(first[col - 1]) - s.value), 1e-14L * s.size) << "column " << col;
    }
}

TEST_P(RowBlockProducts, MatrixTimesVectorIsTheSameBitsOnAnyTeam)
{
    const ProductCase c = GetParam();
    const Operands o(c.rows, c.k);
    const test::ForkEveryLoop every_loop;
    const int saved = omp_get_max_threads();
    struct Factors {
        double alpha, beta;
        bool nan_start;  // beta 0 does not read y
    };
    for (const Factors f : {Factors{-1.0, 1.0, false}, Factors{1.0, 0.0, true}, Factors{0.75, -0.5, false}}) {
        SCOPED_TRACE("alpha " + std::to_string(f.alpha) + ", beta " + std::to_string(f.beta));
        const std::vector<double> start =
            f.nan_start ? std::vector<double>(c.rows, std::numeric_limits<double>::quiet_NaN()) : o.x;
        std::vector<double> first;
        for (int threads : {1, 3, 4, 15}) {
            omp_set_num_threads(threads);
            std::vector<double> y = start;
            columns_times(f.alpha, o.A(), View1<const double>(o.z.data(), c.k), f.beta,
                          View1<double>(y.data(), c.rows));
            if (first.empty()) first = y;
            EXPECT_TRUE(same_bits(y, first)) << threads << " threads";
        }
        for (long long i = 1; i <= c.rows; ++i) {
            LongSum s;
            if (f.beta != 0.0) s.add(static_cast<long double>(f.beta) * start[i - 1]);
            for (int col = 1; col <= c.k; ++col)
                s.add(static_cast<long double>(f.alpha) * o.z[col - 1] * o.at(i, col));
            ASSERT_LE(std::fabs(static_cast<long double>(first[i - 1]) - s.value), 1e-14L * s.size) << "row " << i;
        }
    }
    omp_set_num_threads(saved);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RowBlockProducts,
    ::testing::Values(ProductCase{"one_row", 1, 1}, ProductCase{"part_of_a_block", 700, 3},
                      ProductCase{"one_whole_block", kProductRowBlock, 4},
                      ProductCase{"one_row_past_a_block", kProductRowBlock + 1, 5},
                      ProductCase{"blocks_and_a_part", 9 * kProductRowBlock + 77, 11},
                      ProductCase{"many_columns", 3 * kProductRowBlock - 1, 50}),
    [](const ::testing::TestParamInfo<ProductCase>& info) { return std::string(info.param.name); });

// Each block's sum below is exact in any order; only the order in which
// the blocks are added decides the result. 2^53 + 1 rounds back to 2^53.
struct OrderCase {
    const char* name;
    std::vector<std::pair<long long, double>> entries;  // row, value; x = 1
    double want;
};

class RowBlockOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RowBlockOrder, BlocksAreAddedInBlockOrder)
{
    const OrderCase& c = GetParam();
    const long long rows = 3 * kProductRowBlock;
    std::vector<double> a(rows, 0.0), x(rows, 1.0);
    for (const auto& [row, value] : c.entries) a[row - 1] = value;
    const test::ForkEveryLoop every_loop;
    const int saved = omp_get_max_threads();
    for (int threads : {1, 3}) {
        omp_set_num_threads(threads);
        double d = -7.0;
        column_dots(View2<const double>(a.data(), rows, 1), View1<const double>(x.data(), rows), View1<double>(&d, 1));
        EXPECT_EQ(d, c.want) << threads << " threads";
    }
    omp_set_num_threads(saved);
}

const double kTwo53 = 9007199254740992.0;

INSTANTIATE_TEST_SUITE_P(
    Sums, RowBlockOrder,
    ::testing::Values(
        // (2^53 + 1) - 2^53: the first block's sum takes the 1 and loses it.
        OrderCase{"first_block_first", {{1, kTwo53}, {kProductRowBlock + 1, 1.0}, {2 * kProductRowBlock + 1, -kTwo53}}, 0.0},
        // 2^53 + (1 - 2^53): the second block ends at row 2B, where a plain
        // loop over all rows would give 0.
        OrderCase{"blocks_end_at_multiples_of_the_block",
                  {{kProductRowBlock, kTwo53}, {kProductRowBlock + 1, 1.0}, {2 * kProductRowBlock, -kTwo53}},
                  1.0},
        // (2^53 - 2^53) + 1: the third block comes after the second.
        OrderCase{"last_block_last", {{1, kTwo53}, {kProductRowBlock + 1, -kTwo53}, {2 * kProductRowBlock + 1, 1.0}}, 1.0}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(RowBlockProducts, NoRowsGiveZeroDots)
{
    std::vector<double> d(3, 1.0);
    column_dots(View2<const double>(nullptr, 0, 3), View1<const double>(nullptr, 0), View1<double>(d.data(), 3));
    EXPECT_EQ(d, std::vector<double>(3, 0.0));
}

}  // namespace
}  // namespace crackbem
