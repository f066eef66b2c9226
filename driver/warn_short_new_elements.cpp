#include "driver/warn_short_new_elements.hpp"

#include <algorithm>
#include <string>

#include "common/model.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"
#include "driver/crack_increment.hpp"

namespace crackbem {

namespace {

// New elements shorter than this fraction of the tip element are named. On
// a straight crack of equal elements K_I of the next step reads 10 % above
// the closed form for new elements as long as the tip element, 22 % for a
// third, 57 % for a tenth and 3.9 times for a hundredth.
constexpr double kShortFraction = 1.0 / 3.0;
// An increment chosen as exactly a third is not named for rounding.
constexpr double kRounding = 1e-9;

// The line for tip `tip`: its new elements of new_length against its tip
// element of tip_length.
std::string short_new_elements_line(int tip, double new_length, double tip_length)
{
    return "  Crack tip No." + fixed_integer(tip, 5) + ": new elements" + fixed_exponent(new_length, 11, 4) +
           " shorter than a third of its tip element" + fixed_exponent(tip_length, 11, 4) +
           ": the next K of this tip reads high";
}

}  // namespace

void WARN_SHORT_NEW_ELEMENTS(View2<const double> xy_node, View2<const int> nconn, View2<const int> tip_ele,
                             View1<const double> ki, View1<const double> keff, View1<const double> da_tip,
                             int ncracktip, int ntipel, double dk_th, double r_load, double da_min)
{
    for (int i = 1; i <= ncracktip; ++i) {
        if (!tip_passes_growth_test(ki(i), keff(i), dk_th, r_load, da_tip(i), da_min)) continue;
        const double tip_length = std::max(element_length(xy_node, nconn, tip_ele(i, 1)),
                                           element_length(xy_node, nconn, tip_ele(i, ntipel + 1)));
        const double new_length = da_tip(i) / ntipel;
        if (!(new_length < kShortFraction * tip_length * (1.0 - kRounding))) continue;
        write_log(LogTo::console_then_file, Lines{short_new_elements_line(i, new_length, tip_length)});
    }
}

}  // namespace crackbem
