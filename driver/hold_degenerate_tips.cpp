#include "driver/hold_degenerate_tips.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "common/model.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"
#include "driver/crack_increment.hpp"

namespace crackbem {

namespace {

// New elements shorter than this fraction of the tip's shortest element are
// not grown. Such an increment moves nothing that matters, while the new
// elements would be resolved to a few digits only: with tip elements of
// 1e-4 of the coordinates' size, a new element of 1e-6 of a tip element is
// some 5e5 units in the last place of its coordinates long, and shorter ones
// end up of zero length (an increment of 2e-20 on a model of unit size).
constexpr double kShortestNewElement = 1e-6;

}  // namespace

void HOLD_DEGENERATE_TIPS(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                          View2<const int> tip_ele, View1<const double> ki, View1<const double> keff,
                          View1<double> da_tip, int ncracktip, int ntipel, double dk_th, double r_load,
                          double da_min)
{
    for (int i = 1; i <= ncracktip; ++i) {
        if (!tip_passes_growth_test(ki(i), keff(i), dk_th, r_load, da_tip(i), da_min)) continue;

        // The crack direction as the growth takes it: from the mid-point of
        // the two outermost midpoints to the tip node.
        const int tip_node = nconn(2, tip_ele(i, 1));
        const int outer1 = tip_ele(i, ntipel);
        const int outer2 = tip_ele(i, 2 * ntipel);
        const double dx = xy_node(1, tip_node) - 0.5 * (xy_col(1, outer1) + xy_col(1, outer2));
        const double dy = xy_node(2, tip_node) - 0.5 * (xy_col(2, outer1) + xy_col(2, outer2));
        const double len = std::sqrt(dx * dx + dy * dy);

        // The new elements, da/ntipel long, against the shortest of the
        // tip's own elements.
        double shortest = std::numeric_limits<double>::infinity();
        for (int c = 1; c <= 2 * ntipel; ++c) {
            const double l = element_length(xy_node, nconn, tip_ele(i, c));
            if (l < shortest) shortest = l;
        }

        std::string_view reason;
        if (da_tip(i) == 0.0) reason = "zero increment";
        else if (!std::isfinite(da_tip(i))) reason = "increment not finite";
        else if (!(len > 0.0) || !std::isfinite(len)) reason = "undefined direction";
        else if (da_tip(i) < 0.0) reason = "negative increment";
        else if (da_tip(i) / ntipel < kShortestNewElement * shortest) reason = "increment too small";
        else continue;

        write_log(LogTo::console_then_file, FreeRecord()
                                                .text(" Crack tip No.")
                                                .integer(i)
                                                .text("does not grow in this step: " + std::string(reason))
                                                .lines());
        da_tip(i) = std::numeric_limits<double>::quiet_NaN();
    }
}

}  // namespace crackbem
