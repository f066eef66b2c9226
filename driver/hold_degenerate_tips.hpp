// Holds back, for one step, a tip that passes the growth test but cannot be
// grown: a zero, negative, non-finite or vanishingly small increment, or a
// tip node at the point that fixes its crack direction. Each would put
// zero-length or folded-back elements, an undefined direction or non-finite
// coordinates into the model.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// For each such tip writes one line naming it (console, then output.dat)
// and sets its da_tip to NaN, which fails the growth test.
void HOLD_DEGENERATE_TIPS(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                          View2<const int> tip_ele, View1<const double> ki, View1<const double> keff,
                          View1<double> da_tip, int ncracktip, int ntipel, double dk_th, double r_load,
                          double da_min);

}  // namespace crackbem
