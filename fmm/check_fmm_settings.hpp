// Start-up check of the fast multipole settings of input.fmm, made when the
// fast multipole solver is selected.
#pragma once

namespace crackbem {

// Room left below the largest double by the largest conversion coefficient
// that the orders may need: the products of the coefficients with the
// moments, their sums over at most 27 partners and p + 1 moments, and the
// evaluation at the points must stay finite too (the moments decay, so
// each product stays below the coefficient times the size of moment 0).
inline constexpr double kCoefficientMargin = 1e20;

// The largest num_terms + num_local_terms whose conversion coefficients
// (n - 1)! / z0^n, n = 1 .. p + q, stay below the largest double divided by
// kCoefficientMargin in the passes of a tree of max_level levels: there the
// root box has side 1, the cells of level max_level side 2^-max_level,
// and converted centres lie two cell sides apart or more. Formed by the
// recursion of the conversion itself at that nearest distance.
int largest_expansion_orders(int max_level);

// Refuses settings the solver cannot use (max_level outside 2..15,
// num_terms < 0, num_local_terms < 1, num_terms + num_local_terms above
// largest_expansion_orders(max_level), restart < 1, tol of 1 or more, which
// the start vector already meets): the run ends with a message naming
// input.fmm and the setting. A tol <= 0 iterates to the iteration limit.
void CHECK_FMM_SETTINGS(int max_level, int num_terms, int num_local_terms, int restart, double tol);

}  // namespace crackbem
