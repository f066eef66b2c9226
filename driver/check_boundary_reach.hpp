// Stops the tips whose growth would reach the boundary or another crack.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// tip_ele in/out: column 1 of a stopped tip set to 0; ncracktipnew out.
void CHECK_BOUNDARY_REACH(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                          View2<int> tip_ele, View1<const double> da_tip, View1<const double> theta_tip, int N,
                          int ncracktip, int ntipel, int& ncracktipnew);

}  // namespace crackbem
