// Stops the tips whose growth would reach the boundary, another crack or the
// growth of another tip in the same step.
#pragma once

#include <vector>

#include "common/array.hpp"

namespace crackbem {

// tip_ele in/out: column 1 of a stopped tip set to 0; ncracktipnew out.
void CHECK_BOUNDARY_REACH(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
                          View2<int> tip_ele, View1<const double> da_tip, View1<const double> theta_tip, int N,
                          int ncracktip, int ntipel, int& ncracktipnew);

// How the elements near a tip are found: through a grid of their collocation
// points (what CHECK_BOUNDARY_REACH uses), or by reading every element. Both
// give the same outcome; the full scan is kept to show it.
enum class ReachSearch { element_grid, every_element };

// What the tests found for each tip (row order): the nearest element ahead
// (0 if none) and which tests stopped it (1 first, 2 second, 4 third, 8 the
// growth segment of another active tip).
struct ReachTrace {
    std::vector<int> nearest, stopped_by;
};

void check_boundary_reach_by(ReachSearch search, View2<const double> xy_col, View2<const double> xy_node,
                             View2<const int> nconn, View2<int> tip_ele, View1<const double> da_tip,
                             View1<const double> theta_tip, int N, int ncracktip, int ntipel, int& ncracktipnew,
                             ReachTrace* trace = nullptr);

}  // namespace crackbem
