// Interaction lists of one quad-tree: for every target cell of level 2 or
// deeper, its well separated partners (moment-to-local conversions) and its
// near partners (direct near field), each in increasing source cell number.
// Well separated cells are converted only when their elements are short
// enough against their side for the order (conversion_rule); other well
// separated pairs are near partners, evaluated from the source's moments
// at the target points where that converges fast enough.
// These are exactly the pairs, in exactly the order, that a scan of every
// cell of the target's level meets; built once per tree, they make a
// product cost linear in the number of cells.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// The conversions of an order p = min(num_terms, num_local_terms). The
// truncation error of a conversion falls per term by about (r_A + r_B) / d,
// r the reach of a cell's elements from its centre and d the distance of
// the two centres. Cells of side s whose elements stay inside them reach at
// most half their diagonal and meet at d >= 2 s, so the ratio is at most
// 1 / sqrt(2): that sets the error of an order. An element of length L,
// whose midpoint lies in the cell, reaches L / 2 past it, and the ratio
// grows to (sqrt(2) + L / s) / 2; its error weighs more as the cells shrink
// (the traction kernel goes as 1 / r^2), so with no limit the error at an
// order would grow as the leaves get smaller. A cell is converted when its
// elements are at most kappa(p) s long, where the series of its
// conversions lose at most a factor kConvertErrorGrowth over p terms,
//     (1 + kappa / sqrt(2))^p = kConvertErrorGrowth,
//     kappa(p) = sqrt(2) (kConvertErrorGrowth^(1 / p) - 1),
// 0.136 at p = 10, 0.082 at 16, 0.054 at 24. High orders keep cells of
// kConvertLengthPerSideLeast (20 element lengths a side: within 2x of
// leaves of 50 at p = 30), low orders stop where the nearest conversions
// shrink by kConvertRatioLimit per term, kappa = 2 * 0.9 - sqrt(2).
// Well separated pairs with a cell that is not converted are near partners
// (point_series_ratio).
inline constexpr double kConvertErrorGrowth = 2.5;
inline constexpr double kConvertLengthPerSideLeast = 0.05;
inline constexpr double kConvertRatioLimit = 0.9;

// kappa(p), the longest element per side of a converted cell, for
// expansions of num_terms moments and num_local_terms local terms.
double convert_length_per_side(int num_terms, int num_local_terms);

// A well separated pair that is not converted evaluates the moments of its
// source cell B directly at each target point z (a conversion with the
// target centre at z) where that series converges fast enough,
//     r_B / |z - z_B| <= rho(p) = kPointSeriesRate kPointSeriesMargin^(-1 / p),
// r_B the reach of B's elements from its centre z_B, p as for kappa; the
// other points take the near field of B's elements. The conversions of an
// order lose in effect about kPointSeriesRate per term (most points lie well
// inside their cells); a point series at rho(p) ends kPointSeriesMargin
// below that after p terms: rho = 0.25 at p = 10, 0.375 at 24, 0.40 at 30.
// The conversions' worst ratio, (sqrt(2) + kappa) / 2, as the limit made
// the error of an order grow 10-100x as the leaves shrank.
inline constexpr double kPointSeriesRate = 0.5;
inline constexpr double kPointSeriesMargin = 1000.0;

// rho(p), the largest reach per distance of a point series.
double point_series_ratio(int num_terms, int num_local_terms);

// The conversion rule of one tree at one order.
struct ConversionRule {
    // convertible(c) = 1 when every element of cell c is no longer than
    // kappa(p) times the smaller side of c, else 0.
    Array1<int> convertible;  // (cells)
    // Whether well separated cells A and B are converted.
    bool converted(int A, int B) const { return convertible(A) != 0 && convertible(B) != 0; }
    // reach(c), the largest distance of an element end of cell c from the
    // cell's centre, in the units of the model.
    Array1<double> reach;  // (cells)
    double point_ratio = 0.0;  // point_series_ratio of the order
    // Whether the moments of cell B are evaluated at a point at `distance`
    // (units of the model) from its centre, rather than its elements.
    bool point_series(int B, double distance) const { return reach(B) <= point_ratio * distance; }
};

struct InteractionLists {
    int num_cells = 0;
    // Well separated partners of target A: far_src(far_start(A) .. far_start(A + 1) - 1).
    Array1<int> far_start;  // (num_cells + 1)
    Array1<int> far_src;
    // Near partners of target A (A itself for a leaf): near_src(near_start(A) .. near_start(A + 1) - 1).
    Array1<int> near_start;  // (num_cells + 1)
    Array1<int> near_src;
    // Number s of A's self pair in the order the pass meets them (cell
    // number order), 0 when A has none; leaf s of leaf_list must be A.
    Array1<int> self_rank;  // (num_cells)
    // The conversion rule of the tree at the order of the lists.
    ConversionRule rule;
};

// The rule for the cells 1 .. level_start(num_levels + 1) - 1 of the tree
// over the root box (given largest value first): the elements of cell c
// are elem_perm(cell_first(c) .. + cell_count(c) - 1), end nodes from
// xy_node and nconn, its place cell_pos(c). BUILD_INTERACTION_LISTS (for
// DWNWRD) and DWNWRD_SCAN both use it.
ConversionRule conversion_rule(View2<const double> xy_node, View2<const int> nconn, View1<const int> elem_perm,
                               double xmax, double xmin, double ymax, double ymin, View1<const int> cell_pos,
                               View1<const int> level_start,
                               View1<const int> cell_first, View1<const int> cell_count, int num_levels,
                               int num_terms, int num_local_terms);

// Builds the lists of the tree (cells 1 .. level_start(num_levels + 1) - 1)
// with the pair rule of the downward pass: partners are cells of the same
// level whose parents are adjacent; well separated ones are converted when
// the conversion rule of the order admits them and take the near field
// otherwise, and adjacent ones
// (the cell itself included) take the near field when either is a leaf,
// that is has no children (max_leaf_elems is not needed for that).
void BUILD_INTERACTION_LISTS(View2<const double> xy_node, View2<const int> nconn, View1<const int> elem_perm,
                             double xmax, double xmin, double ymax, double ymin, View1<const int> cell_pos,
                             View1<const int> level_start, View1<const int> cell_first,
                             View1<const int> cell_count, View1<const int> cell_parent, int num_levels,
                             int num_terms, int num_local_terms, int max_leaf_elems, InteractionLists& lists);

}  // namespace crackbem
