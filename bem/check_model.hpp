// Refusal of a boundary element model that cannot be computed: no elements,
// a node number outside 1..N in an element, or an element of zero length.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// Ends the run with a message naming the element (on step 0 its record of
// input.dat, later the element of the grown model) and a failure status.
// Node numbers are checked before any coordinate is looked up.
void CHECK_MODEL(int N, View2<const double> xy_node, View2<const int> nconn, int istep);

}  // namespace crackbem
