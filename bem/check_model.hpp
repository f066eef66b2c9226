// Refusal of a boundary element model that cannot be computed: no elements,
// a node number outside 1..N in an element, an element of zero length or
// too short for the rounding of its coordinates, two elements that lie on
// one another in the same direction, or a field point on an element.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// Ends the run with a message naming the element (on step 0 its record of
// input.dat, later the element of the grown model) and a failure status.
// Node numbers are checked before any coordinate is looked up.
void CHECK_MODEL(int N, View2<const double> xy_node, View2<const int> nconn, int istep);

// Ends the run, naming the point and the element, when a field point lies
// on an element within the rounding of its coordinates: the interior
// representation does not hold there. For a model that CHECK_MODEL passed.
void check_field_points(int NF, View2<const double> xy_field, int N, View2<const double> xy_node,
                        View2<const int> nconn, int istep);

}  // namespace crackbem
