// Names the growing tips whose new elements are much shorter than the
// element they extend: the constant elements cannot resolve the opening
// near such a tip, and the next step's K of that tip reads high.
#pragma once

#include <string>

#include "common/array.hpp"

namespace crackbem {

// The line for tip `tip`: its new elements of new_length against its tip
// element of tip_length.
std::string short_new_elements_line(int tip, double new_length, double tip_length);

// For each tip that passes the growth test and whose new elements, da/ntipel
// long, are shorter than a third of its tip element (the longer of its two
// faces' tip elements), writes the line above (console, then output.dat).
void WARN_SHORT_NEW_ELEMENTS(View2<const double> xy_node, View2<const int> nconn, View2<const int> tip_ele,
                             View1<const double> ki, View1<const double> keff, View1<const double> da_tip,
                             int ncracktip, int ntipel, double dk_th, double r_load, double da_min);

}  // namespace crackbem
