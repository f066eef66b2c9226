#include "fmm/interaction_lists.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "fmm/build_quadtree.hpp"

namespace crackbem {

namespace {

struct Place {
    int row;
    int col;
};

Place place_of(int pos, int level) { return {pos >> level, pos & ((1 << level) - 1)}; }

bool adjacent(Place a, Place b) { return std::abs(a.col - b.col) <= 1 && std::abs(a.row - b.row) <= 1; }

// The order p of the conversion rule: the shorter of the two expansions.
int conversion_order(int num_terms, int num_local_terms) { return std::max(1, std::min(num_terms, num_local_terms)); }

}  // namespace

double convert_length_per_side(int num_terms, int num_local_terms)
{
    const int order = conversion_order(num_terms, num_local_terms);
    const double kappa = std::numbers::sqrt2 * (std::pow(kConvertErrorGrowth, 1.0 / order) - 1.0);
    return std::clamp(kappa, kConvertLengthPerSideLeast, 2.0 * kConvertRatioLimit - std::numbers::sqrt2);
}

double point_series_ratio(int num_terms, int num_local_terms)
{
    const int order = conversion_order(num_terms, num_local_terms);
    return kPointSeriesRate * std::pow(kPointSeriesMargin, -1.0 / order);
}

ConversionRule conversion_rule(View2<const double> xy_node, View2<const int> nconn, View1<const int> elem_perm,
                               double xmax, double xmin, double ymax, double ymin, View1<const int> cell_pos,
                               View1<const int> level_start, View1<const int> cell_first,
                               View1<const int> cell_count, int num_levels, int num_terms, int num_local_terms)
{
    ConversionRule rule;
    const long long ncell = level_start(num_levels + 1) - 1LL;
    rule.convertible = Array1<int>("convertible", ncell);
    rule.reach = Array1<double>("cell_reach", ncell);
    rule.point_ratio = point_series_ratio(num_terms, num_local_terms);
    const double length_per_side = convert_length_per_side(num_terms, num_local_terms);
    for (int l = 0; l <= num_levels; ++l) {
        const LevelSize size = level_size(xmax, xmin, ymax, ymin, l);
        for (int c = level_start(l); c < level_start(l + 1); ++c) {
            rule.convertible(c) = elements_fit_cells(xy_node, nconn, elem_perm, cell_first(c), cell_count(c), size,
                                                     length_per_side);
            const CellPlace place = cell_place(cell_pos(c), l, size, xmin, ymin);
            double reach = 0.0;
            for (int t = cell_first(c); t < cell_first(c) + cell_count(c); ++t) {
                for (int k = 1; k <= 2; ++k) {
                    const int node = nconn(k, elem_perm(t));
                    const double d = std::hypot(xy_node(1, node) - place.xc, xy_node(2, node) - place.yc);
                    if (!(d <= reach)) reach = d;  // a NaN end reaches everything
                }
            }
            rule.reach(c) = reach;
        }
    }
    return rule;
}

void BUILD_INTERACTION_LISTS(View2<const double> xy_node, View2<const int> nconn, View1<const int> elem_perm,
                             double xmax, double xmin, double ymax, double ymin, View1<const int> cell_pos,
                             View1<const int> level_start, View1<const int> cell_first,
                             View1<const int> cell_count, View1<const int> cell_parent, int num_levels,
                             int num_terms, int num_local_terms, int /*max_leaf_elems*/, InteractionLists& lists)
{
    const int ncell = level_start(num_levels + 1) - 1;
    lists = InteractionLists();
    lists.num_cells = ncell;
    lists.far_start = Array1<int>("far_start", ncell + 1LL);
    lists.near_start = Array1<int>("near_start", ncell + 1LL);
    lists.self_rank = Array1<int>("self_rank", ncell);
    if (ncell <= 0) return;

    // Level of each cell, and the children of each cell: the children of
    // one parent are consecutive cells, created in increasing parent order.
    Array1<int> level("cell_level", ncell);
    for (int l = 0; l <= num_levels; ++l)
        for (int c = level_start(l); c < level_start(l + 1); ++c) level(c) = l;
    lists.rule = conversion_rule(xy_node, nconn, elem_perm, xmax, xmin, ymax, ymin, cell_pos, level_start,
                                 cell_first, cell_count, num_levels, num_terms, num_local_terms);
    const ConversionRule& rule = lists.rule;
    Array1<int> child_first("child_first", ncell);
    Array1<int> child_end("child_end", ncell);
    for (int c = 2; c <= ncell; ++c) {
        const int parent = cell_parent(c);
        if (child_first(parent) == 0) child_first(parent) = c;
        child_end(parent) = c + 1;
    }

    // Colleagues (adjacent cells of the same level, the cell itself
    // included), at most 9 per cell, in increasing cell number. The cells of
    // level l whose parents are adjacent to A's parent are the children of
    // the parent's colleagues, met in increasing cell number.
    Array1<int> coll_start("colleague_start", ncell + 1LL);
    Array1<int> coll("colleagues", 9LL * ncell);
    coll_start(1) = 1;
    coll(1) = 1;
    int ncoll = 1;

    // Calls visit(B, far) for every partner of A: far = true for a well
    // separated cell, false for an adjacent one.
    const auto for_each_partner = [&](int A, auto visit) {
        const int parent = cell_parent(A);
        const Place a = place_of(cell_pos(A), level(A));
        for (int i = coll_start(parent); i < coll_start(parent + 1); ++i) {
            const int pc = coll(i);
            if (child_first(pc) == 0) continue;
            for (int B = child_first(pc); B < child_end(pc); ++B)
                visit(B, !adjacent(a, place_of(cell_pos(B), level(B))));
        }
    };
    // Adjacent cells take the near field when one of them is a leaf (a cell
    // without children); well separated ones when the rule does not admit
    // their conversion.
    const auto near_pair = [&](int A, int B) { return child_first(A) == 0 || child_first(B) == 0; };

    // Pass 1: colleagues, and the number of far and near partners.
    long long nfar = 0, nnear = 0;
    for (int A = 2; A <= ncell; ++A) {
        coll_start(A) = ncoll + 1;
        const bool target = level(A) >= 2;
        for_each_partner(A, [&](int B, bool far) {
            if (far) {
                if (target) ++(rule.converted(A, B) ? nfar : nnear);
            } else {
                coll(++ncoll) = B;
                if (target && near_pair(A, B)) ++nnear;
            }
        });
    }
    coll_start(ncell + 1) = ncoll + 1;

    // Pass 2: the lists themselves.
    lists.far_src = Array1<int>("far_src", nfar);
    lists.near_src = Array1<int>("near_src", nnear);
    int ifar = 0, inear = 0, self = 0;
    for (int A = 1; A <= ncell; ++A) {
        lists.far_start(A) = ifar + 1;
        lists.near_start(A) = inear + 1;
        if (level(A) < 2) continue;
        for_each_partner(A, [&](int B, bool far) {
            if (far && rule.converted(A, B)) {
                lists.far_src(++ifar) = B;
            } else if (far) {
                lists.near_src(++inear) = B;
            } else if (near_pair(A, B)) {
                lists.near_src(++inear) = B;
                if (B == A) lists.self_rank(A) = ++self;
            }
        });
    }
    lists.far_start(ncell + 1) = ifar + 1;
    lists.near_start(ncell + 1) = inear + 1;
}

}  // namespace crackbem
