// Names the growing tips whose new elements are much shorter than the
// element they extend: the constant elements cannot resolve the opening
// near such a tip, and the next step's K of that tip reads high.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// For each tip that passes the growth test and whose new elements, da/ntipel
// long, are shorter than a third of its tip element (the longer of its two
// faces' tip elements), names the tip and both lengths in one line (console,
// then output.dat).
void WARN_SHORT_NEW_ELEMENTS(View2<const double> xy_node, View2<const int> nconn, View2<const int> tip_ele,
                             View1<const double> ki, View1<const double> keff, View1<const double> da_tip,
                             int ncracktip, int ntipel, double dk_th, double r_load, double da_min);

}  // namespace crackbem
