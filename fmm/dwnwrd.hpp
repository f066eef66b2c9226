// The downward pass of the fast multipole product: local expansions,
// moment-to-local conversions, the near field and the evaluation at the
// leaves, giving y = A x in tree order.
#pragma once

#include "common/array.hpp"
#include "fmm/complex_arrays.hpp"
#include "fmm/interaction_lists.hpp"
#include "fmm/pass_frame.hpp"

namespace crackbem {

// Levels with at least this many target cells spread them over threads.
inline constexpr int kDwnwrdForkCells = 8;

// y = A x in tree order, after UPWARD of the same x in the same `frame`:
// the expansions measure positions in it (pass_frame: origin at the centre
// of the root box, unit its side). Near and far field both take the logarithm of the
// displacement kernel of r / ref_length. The partners of each
// cell come from `lists` (BUILD_INTERACTION_LISTS of the same tree); a well
// separated pair with a cell whose elements are too long for its side at
// the order (conversion_rule) is not converted: each target point takes
// the source cell's moments where their series converges fast enough
// (point_series_ratio), the near field of its elements otherwise. The
// targets of one level run in parallel, each with its pairs in the order of
// the scan, so y, local1/local2 and precond_work are bit-identical to
// DWNWRD_SCAN. A self pair out of leaf_list order writes the diagnostic line
// to output_icell_error.dat, " icell error" to the console, and ends the run.
// NEAR_FIELD is called from several threads at once (different targets).
void DWNWRD(double mu, double nu, View1<const double> x, View1<double> y, int N, View2<const double> xy_col,
            View2<const double> xy_node, View2<const int> nconn, View2<const double> dnorm, View3<const double> bc,
            ConstExpansionView moment1, ConstExpansionView moment2, ExpansionView local1, ExpansionView local2,
            double xmax, double xmin, double ymax, double ymin, View1<const int> elem_perm,
            View1<const int> cell_pos, View1<const int> level_start, View1<const int> cell_first,
            View1<const int> cell_count, View1<const int> cell_parent, int num_terms, int num_local_terms,
            int ncellmx, int num_levels, int max_leaf_elems, View1<double> precond_work, View1<const int> leaf_list,
            double alpha, View1<const double> beta_ele, double ref_length, const PassFrame& frame,
            const InteractionLists& lists);

// The same product with the partners found by testing every cell of the
// target's level, serially; the reference that DWNWRD is checked against.
void DWNWRD_SCAN(double mu, double nu, View1<const double> x, View1<double> y, int N, View2<const double> xy_col,
                 View2<const double> xy_node, View2<const int> nconn, View2<const double> dnorm,
                 View3<const double> bc, ConstExpansionView moment1, ConstExpansionView moment2,
                 ExpansionView local1, ExpansionView local2, double xmax, double xmin, double ymax, double ymin,
                 View1<const int> elem_perm, View1<const int> cell_pos, View1<const int> level_start,
                 View1<const int> cell_first, View1<const int> cell_count, View1<const int> cell_parent,
                 int num_terms, int num_local_terms, int ncellmx, int num_levels, int max_leaf_elems,
                 View1<double> precond_work, View1<const int> leaf_list, double alpha,
                 View1<const double> beta_ele, double ref_length, const PassFrame& frame);

// Name of the file that receives the diagnostic line of " icell error".
inline constexpr const char* kIcellErrorFile = "output_icell_error.dat";

}  // namespace crackbem
