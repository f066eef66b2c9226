// Products of a tall matrix (a Krylov basis) with a vector whose every bit
// is the same whatever team of threads forms them.
//
// The rows are cut into blocks of kProductRowBlock rows, from row 1 on, so
// that the block bounds depend on the row count only. A block is one DGEMV
// call on its rows, made on one thread; the dot products keep one partial
// sum per block and column and add the blocks up in block order afterwards.
// The team only decides which thread forms which block.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// Rows of one block: from about 1000 rows on, a block costs as much per row
// as one DGEMV over all rows on one thread (bench_fmm_solver).
inline constexpr long long kProductRowBlock = 1024;

// Blocks of rows for a row count: ceil(rows / kProductRowBlock).
long long product_row_blocks(long long rows);

// y := alpha A z + beta y, A of size(y) rows and size(z) columns, one
// DGEMV (no transpose) per block of rows; with beta 0, y is not read.
//   alpha, beta  in
//   a            in  (rows, k)
//   z            in  (k)
//   y            in/out (rows)
void columns_times(double alpha, View2<const double> a, View1<const double> z, double beta, View1<double> y);

// d(c) := A(:, c) . x for c = 1 ... k: every block's sums come from one
// DGEMV (transpose) on its rows; d(c) is the first block's sum plus each
// further block's sum in block order. No rows give d = 0.
//   a  in  (rows, k)
//   x  in  (rows)
//   d  out (k)
void column_dots(View2<const double> a, View1<const double> x, View1<double> d);

}  // namespace crackbem
