#include "gmres/row_block_products.hpp"

#include <algorithm>

#include "common/lapack.hpp"
#include "common/parallel_runtime.hpp"

namespace crackbem {

namespace {

// Rows first ... last of block b.
struct RowBlock {
    long long first, last;
};

RowBlock row_block(long long b, long long rows)
{
    const long long first = (b - 1) * kProductRowBlock + 1;
    return {first, std::min(rows, b * kProductRowBlock)};
}

// Threads for a product over `blocks` blocks of `rows` x `k` entries.
int product_team(long long blocks, long long rows, long long k)
{
    if (blocks < 2) return 1;
    const int team = fork_team(static_cast<double>(rows) * static_cast<double>(k) * ForkCost::blas_term);
    return static_cast<int>(std::min<long long>(team, blocks));
}

// One block of columns_times: the block's rows of y, by the library on
// the calling thread.
void times_block(RowBlock r, double alpha, View2<const double> a, View1<const double> z, double beta,
                 View1<double> y)
{
    const int rows = static_cast<int>(r.last - r.first + 1), k = static_cast<int>(z.size()), ld = a.ld(), inc = 1;
    dgemv_("N", &rows, &k, &alpha, a.ptr(r.first, 1), &ld, z.data(), &inc, &beta, y.ptr(r.first), &inc, 1);
}

// One block of column_dots: sums(c) := A(first ... last, c) . x(first ... last).
void dots_block(RowBlock r, View2<const double> a, View1<const double> x, View1<double> sums)
{
    const int rows = static_cast<int>(r.last - r.first + 1), k = static_cast<int>(sums.size()), ld = a.ld(), inc = 1;
    const double one = 1.0, zero = 0.0;
    dgemv_("T", &rows, &k, &one, a.ptr(r.first, 1), &ld, x.ptr(r.first), &inc, &zero, sums.data(), &inc, 1);
}

}  // namespace

long long product_row_blocks(long long rows)
{
    return rows <= 0 ? 0 : (rows + kProductRowBlock - 1) / kProductRowBlock;
}

void columns_times(double alpha, View2<const double> a, View1<const double> z, double beta, View1<double> y)
{
    const long long rows = y.size();
    const long long blocks = product_row_blocks(rows);
    const int team = product_team(blocks, rows, z.size());
    // Each block writes only its own rows of y, on one thread also when
    // the loop does not fork.
    const SerialBlas serial;
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
    for (long long b = 1; b <= blocks; ++b) times_block(row_block(b, rows), alpha, a, z, beta, y);
}

void column_dots(View2<const double> a, View1<const double> x, View1<double> d)
{
    const long long rows = x.size();
    const long long k = d.size();
    const long long blocks = product_row_blocks(rows);
    if (blocks == 0 || k == 0) {
        d.fill(0.0);
        return;
    }
    // One slot of k partial sums per block.
    Array2<double> slots("column_dots slots", k, blocks);
    const View2<double> s = slots.view();
    const int team = product_team(blocks, rows, k);
    const SerialBlas serial;
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
    for (long long b = 1; b <= blocks; ++b) dots_block(row_block(b, rows), a, x, View1<double>(s.ptr(1, b), k));
    for (long long c = 1; c <= k; ++c) {
        double sum = s(c, 1);
        for (long long b = 2; b <= blocks; ++b) sum += s(c, b);
        d(c) = sum;
    }
}

}  // namespace crackbem
