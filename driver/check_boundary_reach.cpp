#include "driver/check_boundary_reach.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "common/coordinate_tolerance.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"
#include "driver/element_grid.hpp"

namespace crackbem {

namespace {

constexpr double kPi = 3.141592653589793;

struct Segment {
    double x1, y1, x2, y2;     // end nodes
    double p1x, p1y, p2x, p2y;  // end nodes relative to the tip
};

bool ahead_of_tip(const Segment& s, double cu, double su)
{
    return cu * s.p1x + su * s.p1y > 0.0 || cu * s.p2x + su * s.p2y > 0.0;
}

// The two nodes lie on opposite sides of the growth line, or one on it.
bool straddles_growth_line(const Segment& s, double cu, double su)
{
    return (cu * s.p1y - su * s.p1x) * (cu * s.p2y - su * s.p2x) <= 0.0;
}

// The growth line from the tip (xt, yt) along (cu, su) meets the line of
// element g, which lies ahead and straddles it, within d_max of the tip.
bool hits_nearest_element(const Segment& g, double xt, double yt, double cu, double su, double d_max)
{
    if (!ahead_of_tip(g, cu, su) || !straddles_growth_line(g, cu, su)) return false;
    const bool vertical = !(std::fabs(g.x1 - g.x2) > 1e-12);
    const double L = vertical ? (g.y1 - g.y2) / 1e-15 : (g.y1 - g.y2) / (g.x1 - g.x2);
    const double M = su - cu * L;
    if (!(std::fabs(M) > 1e-12)) return false;
    double xh, yh;
    if (!vertical) {
        xh = ((g.y2 - yt - g.x2 * L) * cu + su * xt) / M;
        yh = (g.y2 - yt - (g.x2 - xt) * L) * su / M + yt;
    } else {
        xh = g.x2;
        yh = yt + (su / cu) * (g.x2 - xt);
    }
    return d_max >= std::sqrt((xh - xt) * (xh - xt) + (yh - yt) * (yh - yt));
}

struct Point {
    double x, y;
};

double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

double distance_to_segment(Point p, Point a, Point b)
{
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0.0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey));
}

// Segments pq and ab cross, touch or run along each other: they cross
// properly, or they come within tol of each other, which for segments that
// do not cross happens at an end point of one of them. The tolerance covers
// the rounding of coincident nodes (crack faces, a node that lands on
// another); any value that is not a number gives no contact.
bool segments_meet(Point p, Point q, Point a, Point b, double tol)
{
    const double o1 = cross(p, q, a), o2 = cross(p, q, b);
    const double o3 = cross(a, b, p), o4 = cross(a, b, q);
    if (((o1 > 0.0 && o2 < 0.0) || (o1 < 0.0 && o2 > 0.0)) && ((o3 > 0.0 && o4 < 0.0) || (o3 < 0.0 && o4 > 0.0)))
        return true;
    return std::min({distance_to_segment(a, p, q), distance_to_segment(b, p, q), distance_to_segment(p, a, b),
                     distance_to_segment(q, a, b)}) <= tol;
}

// Segments closer than the rounding of the model's coordinates touch; the
// reach counts in the size, since the segment's end lies d_max out.
double contact_tolerance(View2<const double> xy_node, View2<const int> nconn, int N, double d_max)
{
    const ModelExtent e = model_extent(xy_node, nconn, N);
    return coordinate_tolerance(e.size + (std::isfinite(d_max) ? std::fabs(d_max) : 0.0), e.magnitude);
}

// The growth segment of a tip, with its box: read against the elements by
// the third test, then, while the tip stays active, against the others.
struct GrowthSegment {
    int tip;
    Point from, to;
    double lox, hix, loy, hiy;
};

GrowthSegment growth_segment(int tip, Point from, Point to)
{
    return {tip, from, to, std::min(from.x, to.x), std::max(from.x, to.x), std::min(from.y, to.y),
            std::max(from.y, to.y)};
}

// The boxes of the two segments lie more than tol apart, so the segments
// cannot meet. A box with a value that is not a number is never apart.
bool boxes_apart(const GrowthSegment& s, const GrowthSegment& t, double tol)
{
    return s.hix < t.lox - tol || t.hix < s.lox - tol || s.hiy < t.loy - tol || t.hiy < s.loy - tol;
}

// Marks the segments that cross, touch or run along another one of the
// list, by the rule of the third test. Either all pairs are read, or the
// segments are sorted on the lower edge of their boxes along the axis over
// which the boxes spread the most, and each is read against those whose
// lower edge lies within tol of its upper edge. A segment with a box that
// is not a number starts at a tip with a coordinate that is not a number
// and meets nothing, so the sorted reading passes it over.
std::vector<bool> meeting_segments(const std::vector<GrowthSegment>& segs, double tol, bool all_pairs)
{
    const std::size_t n = segs.size();
    std::vector<bool> meets(n, false);
    auto test = [&](std::size_t a, std::size_t b) {
        if (boxes_apart(segs[a], segs[b], tol)) return;
        if (segments_meet(segs[a].from, segs[a].to, segs[b].from, segs[b].to, tol)) meets[a] = meets[b] = true;
    };
    if (all_pairs) {
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b) test(a, b);
        return meets;
    }
    std::vector<std::size_t> ordered;
    for (std::size_t a = 0; a < n; ++a) {
        const GrowthSegment& s = segs[a];
        if (!(std::isnan(s.lox) || std::isnan(s.hix) || std::isnan(s.loy) || std::isnan(s.hiy))) ordered.push_back(a);
    }
    double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
    for (const std::size_t a : ordered) {
        xmin = std::min(xmin, segs[a].lox);
        xmax = std::max(xmax, segs[a].lox);
        ymin = std::min(ymin, segs[a].loy);
        ymax = std::max(ymax, segs[a].loy);
    }
    const bool along_y = ymax - ymin > xmax - xmin;
    auto lo = [&](std::size_t a) { return along_y ? segs[a].loy : segs[a].lox; };
    auto hi = [&](std::size_t a) { return along_y ? segs[a].hiy : segs[a].hix; };
    std::sort(ordered.begin(), ordered.end(), [&](std::size_t a, std::size_t b) { return lo(a) < lo(b); });
    for (std::size_t p = 0; p < ordered.size(); ++p)
        for (std::size_t q = p + 1; q < ordered.size(); ++q) {
            // Every later box starts further along.
            if (hi(ordered[p]) < lo(ordered[q]) - tol) break;
            test(ordered[p], ordered[q]);
        }
    return meets;
}

}  // namespace

// A tip stops when its growth segment, of the step's largest increment d_max,
// reaches an element ahead of it: first against the midpoint distance of
// every straddling element, then against the exact hit point on the line of
// the nearest element ahead, and last when the segment from the tip over
// d_max would cross, touch or run along any element but the tip's own two
// tip elements (the nearest element ahead can hide another behind it from
// the second test, and an element along the growth line is never hit).
// Last, the growth segments of the tips still active are tested against one
// another by the same rule: two that cross, touch or run along each other
// stop both tips, since the new elements of the two would.
//
// The elements are read through a grid of their collocation points: the
// first two tests read the cells out to the nearest element ahead and to
// d_max, the third the cells around the growth segment. A tip whose position
// or direction is not finite, or an increment that is not, reads every
// element, as does the full scan kept for comparison.
void check_boundary_reach_by(ReachSearch search, View2<const double> xy_col, View2<const double> xy_node,
                             View2<const int> nconn, View2<int> tip_ele, View1<const double> da_tip,
                             View1<const double> theta_tip, int N, int ncracktip, int ntipel, int& ncracktipnew,
                             ReachTrace* trace)
{
    ncracktipnew = 0;
    if (ncracktip > 0) {
        double d_max = -std::numeric_limits<double>::infinity();
        for (int j = 1; j <= ncracktip; ++j)
            if (da_tip(j) > d_max) d_max = da_tip(j);

        const int ncols = 2 * ntipel;
        const double tol = d_max > 0.0 ? contact_tolerance(xy_node, nconn, N, d_max) : 0.0;
        const bool use_grid = search == ReachSearch::element_grid && d_max < std::numeric_limits<double>::infinity();
        std::optional<ElementGrid> grid;
        if (use_grid) grid.emplace(xy_col, xy_node, nconn, N);
        std::vector<int> own(static_cast<std::size_t>(ncols));
        std::vector<GrowthSegment> active;
        if (trace) {
            trace->nearest.assign(static_cast<std::size_t>(ncracktip), 0);
            trace->stopped_by.assign(static_cast<std::size_t>(ncracktip), 0);
        }
        for (int j = 1; j <= ncracktip; ++j) {
            // A row already marked stopped has no tip node to look from.
            if (tip_ele(j, 1) == 0) continue;
            // The tip's own elements, taken before column 1 may be cleared.
            for (int c = 1; c <= ncols; ++c) own[static_cast<std::size_t>(c - 1)] = tip_ele(j, c);

            const int tip_node = nconn(2, own[0]);
            const double xt = xy_node(1, tip_node);
            const double yt = xy_node(2, tip_node);
            const int outer1 = own[static_cast<std::size_t>(ntipel - 1)];
            const int outer2 = own[static_cast<std::size_t>(ncols - 1)];
            const double dx = xt - (xy_col(1, outer1) + xy_col(1, outer2)) * 0.5;
            const double dy = yt - (xy_col(2, outer1) + xy_col(2, outer2)) * 0.5;
            const double s = dy / std::sqrt(dx * dx + dy * dy);
            const double u = dx >= 0.0 ? theta_tip(j) + std::asin(s) : (theta_tip(j) - kPi) + std::asin(-s);
            const double cu = std::cos(u);
            const double su = std::sin(u);
            const bool near_only = use_grid && std::isfinite(xt) && std::isfinite(yt) && std::isfinite(cu) &&
                                   std::isfinite(su);

            auto segment = [&](int k) {
                Segment g;
                g.x1 = xy_node(1, nconn(1, k));
                g.y1 = xy_node(2, nconn(1, k));
                g.x2 = xy_node(1, nconn(2, k));
                g.y2 = xy_node(2, nconn(2, k));
                g.p1x = g.x1 - xt;
                g.p1y = g.y1 - yt;
                g.p2x = g.x2 - xt;
                g.p2y = g.y2 - yt;
                return g;
            };

            // First test, and the nearest element ahead: the one of least
            // midpoint distance, the highest-numbered on equal distances (a
            // scan in element order keeps the later one).
            double nearest_dist = 1e10;
            int nearest = 0;
            int stopped_by = 0;
            auto first_test = [&](int k) {
                if (std::find(own.begin(), own.end(), k) != own.end()) return;
                const Segment g = segment(k);
                const double J = std::sqrt((xy_col(1, k) - xt) * (xy_col(1, k) - xt) +
                                           (xy_col(2, k) - yt) * (xy_col(2, k) - yt));
                if (!ahead_of_tip(g, cu, su)) return;
                if (J < nearest_dist || (J == nearest_dist && k > nearest)) {
                    nearest = k;
                    nearest_dist = J;
                }
                if (d_max >= J && straddles_growth_line(g, cu, su)) stopped_by |= 1;
            };
            if (near_only) {
                grid->outwards(xt, yt, first_test, [&] { return std::max(nearest_dist, d_max); });
            } else {
                for (int k = 1; k <= N; ++k) first_test(k);
            }

            // Second test: the hit point of the growth line on the nearest
            // element's line.
            if (nearest != 0 && hits_nearest_element(segment(nearest), xt, yt, cu, su, d_max)) stopped_by |= 2;
            if (trace) {
                trace->nearest[static_cast<std::size_t>(j - 1)] = nearest;
                trace->stopped_by[static_cast<std::size_t>(j - 1)] = stopped_by;
            }
            if (stopped_by != 0) tip_ele(j, 1) = 0;

            // Third test: the growth segment against every element but the
            // two that end at the tip, of those whose box comes within tol of
            // the segment's box. A reach of zero or less grows nothing forward.
            if (tip_ele(j, 1) == 0 || !(d_max > 0.0)) continue;
            const Point tip{xt, yt}, reach{xt + d_max * cu, yt + d_max * su};
            const GrowthSegment seg = growth_segment(j, tip, reach);
            const double lox = seg.lox - tol, hix = seg.hix + tol, loy = seg.loy - tol, hiy = seg.hiy + tol;
            auto third_test = [&](int k) {
                if (tip_ele(j, 1) == 0 || k == own[0] || k == own[static_cast<std::size_t>(ntipel)]) return;
                const Point a{xy_node(1, nconn(1, k)), xy_node(2, nconn(1, k))};
                const Point b{xy_node(1, nconn(2, k)), xy_node(2, nconn(2, k))};
                if ((a.x < lox && b.x < lox) || (a.x > hix && b.x > hix) || (a.y < loy && b.y < loy) ||
                    (a.y > hiy && b.y > hiy))
                    return;
                if (segments_meet(tip, reach, a, b, tol)) {
                    tip_ele(j, 1) = 0;
                    if (trace) trace->stopped_by[static_cast<std::size_t>(j - 1)] |= 4;
                }
            };
            if (near_only) {
                // A cell holds no element reaching further than a cell side
                // from its collocation point.
                const double w = grid->cell_side();
                grid->box(lox - w, hix + w, loy - w, hiy + w, third_test);
            } else {
                for (int k = 1; k <= N; ++k) third_test(k);
            }
            if (tip_ele(j, 1) != 0) active.push_back(seg);
        }

        // The growth segments of the active tips against one another; both
        // tips of a meeting pair stop.
        const std::vector<bool> meets = meeting_segments(active, tol, !use_grid);
        for (std::size_t a = 0; a < active.size(); ++a) {
            if (!meets[a]) continue;
            tip_ele(active[a].tip, 1) = 0;
            if (trace) trace->stopped_by[static_cast<std::size_t>(active[a].tip - 1)] |= 8;
        }

        for (int j = 1; j <= ncracktip; ++j)
            if (tip_ele(j, 1) != 0) ++ncracktipnew;
    }

    if (ncracktipnew > ncracktip)
        write_log(LogTo::console_then_file, free_text(" ERROR: ncracktipnew is larger than ncracktip."));
}

void CHECK_BOUNDARY_REACH(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                          View2<int> tip_ele, View1<const double> da_tip, View1<const double> theta_tip, int N,
                          int ncracktip, int ntipel, int& ncracktipnew)
{
    check_boundary_reach_by(ReachSearch::element_grid, xy_col, xy_node, nconn, tip_ele, da_tip, theta_tip, N,
                            ncracktip, ntipel, ncracktipnew);
}

}  // namespace crackbem
