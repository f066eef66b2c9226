#include "common/row_block_products.hpp"

#include <algorithm>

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

// One block of columns_times.
void times_block(RowBlock r, double alpha, View2<const double> a, View1<const double> z, double beta,
                 View1<double> y)
{
    if (beta == 0.0) {
        for (long long i = r.first; i <= r.last; ++i) y(i) = 0.0;
    } else if (beta != 1.0) {
        for (long long i = r.first; i <= r.last; ++i) y(i) *= beta;
    }
    for (long long c = 1; c <= z.size(); ++c) {
        const double t = alpha * z(c);
        const double* col = a.ptr(1, c);
        for (long long i = r.first; i <= r.last; ++i) y(i) += t * col[i - 1];
    }
}

// One block of column_dots: sums(c) := sum of A(i, c) x(i) over the block's
// rows in increasing order. Four columns share each pass over x, each with
// its own sum, so each sum keeps the order of a plain loop.
void dots_block(RowBlock r, View2<const double> a, View1<const double> x, View1<double> sums)
{
    const long long k = sums.size();
    const double* xr = x.ptr(1);
    long long c = 1;
    for (; c + 3 <= k; c += 4) {
        const double *a0 = a.ptr(1, c), *a1 = a.ptr(1, c + 1), *a2 = a.ptr(1, c + 2), *a3 = a.ptr(1, c + 3);
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        for (long long i = r.first - 1; i < r.last; ++i) {
            const double xi = xr[i];
            s0 += a0[i] * xi;
            s1 += a1[i] * xi;
            s2 += a2[i] * xi;
            s3 += a3[i] * xi;
        }
        sums(c) = s0;
        sums(c + 1) = s1;
        sums(c + 2) = s2;
        sums(c + 3) = s3;
    }
    for (; c <= k; ++c) {
        const double* ac = a.ptr(1, c);
        double s = 0.0;
        for (long long i = r.first - 1; i < r.last; ++i) s += ac[i] * xr[i];
        sums(c) = s;
    }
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
    // Each block writes only its own rows of y.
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
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
    for (long long b = 1; b <= blocks; ++b) dots_block(row_block(b, rows), a, x, View1<double>(s.ptr(1, b), k));
    for (long long c = 1; c <= k; ++c) {
        double sum = s(c, 1);
        for (long long b = 2; b <= blocks; ++b) sum += s(c, b);
        d(c) = sum;
    }
}

}  // namespace crackbem
