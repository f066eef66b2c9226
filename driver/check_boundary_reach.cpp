#include "driver/check_boundary_reach.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/run_log.hpp"
#include "common/text_record.hpp"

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

}  // namespace

// A tip stops when its growth segment, of the step's largest increment d_max,
// reaches an element ahead of it: first against the midpoint distance of
// every straddling element, then against the exact hit point on the line of
// the nearest element ahead.
void CHECK_BOUNDARY_REACH(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                          View2<int> tip_ele, View1<const double> da_tip, View1<const double> theta_tip, int N,
                          int ncracktip, int ntipel, int& ncracktipnew)
{
    ncracktipnew = 0;
    if (ncracktip > 0) {
        double d_max = -std::numeric_limits<double>::infinity();
        for (int j = 1; j <= ncracktip; ++j)
            if (da_tip(j) > d_max) d_max = da_tip(j);

        const int ncols = 2 * ntipel;
        std::vector<int> own(static_cast<std::size_t>(ncols));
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

            // First test, and the nearest element ahead (the later one on
            // equal distances).
            double nearest_dist = 1e10;
            int nearest = 0;
            for (int k = 1; k <= N; ++k) {
                if (std::find(own.begin(), own.end(), k) != own.end()) continue;
                const Segment g = segment(k);
                const double J = std::sqrt((xy_col(1, k) - xt) * (xy_col(1, k) - xt) +
                                           (xy_col(2, k) - yt) * (xy_col(2, k) - yt));
                if (!ahead_of_tip(g, cu, su)) continue;
                if (nearest_dist >= J) nearest = k;
                if (d_max >= J && straddles_growth_line(g, cu, su)) tip_ele(j, 1) = 0;
                nearest_dist = std::min(nearest_dist, J);
            }

            // Second test: the hit point of the growth line on the nearest
            // element's line.
            if (nearest == 0) continue;
            const Segment g = segment(nearest);
            if (!ahead_of_tip(g, cu, su) || !straddles_growth_line(g, cu, su)) continue;
            const bool vertical = !(std::fabs(g.x1 - g.x2) > 1e-12);
            const double L = vertical ? (g.y1 - g.y2) / 1e-15 : (g.y1 - g.y2) / (g.x1 - g.x2);
            const double M = su - cu * L;
            if (!(std::fabs(M) > 1e-12)) continue;
            double xh, yh;
            if (!vertical) {
                xh = ((g.y2 - yt - g.x2 * L) * cu + su * xt) / M;
                yh = (g.y2 - yt - (g.x2 - xt) * L) * su / M + yt;
            } else {
                xh = g.x2;
                yh = yt + (su / cu) * (g.x2 - xt);
            }
            if (d_max >= std::sqrt((xh - xt) * (xh - xt) + (yh - yt) * (yh - yt))) tip_ele(j, 1) = 0;
        }

        for (int j = 1; j <= ncracktip; ++j)
            if (tip_ele(j, 1) != 0) ++ncracktipnew;
    }

    if (ncracktipnew > ncracktip)
        write_log(LogTo::console_then_file, free_text(" ERROR: ncracktipnew is larger than ncracktip."));
}

}  // namespace crackbem
