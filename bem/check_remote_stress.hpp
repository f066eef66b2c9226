// Refusal of a remote stress on a bounded model. The remote-stress terms
// are the incident field of an unbounded plate; on a plate with an outer
// outline they load nothing physical, and the outline is loaded by
// tractions instead.
#pragma once

#include "bem/remote_stress.hpp"
#include "common/array.hpp"

namespace crackbem {

// A model is bounded when its enclosed area exceeds this fraction of the
// square of the larger extent of its nodes: far above the rounding of
// crack faces that coincide, far below any outline (a 1e8:1 strip).
inline constexpr double kBoundedAreaFraction = 1.0e-8;

// The signed area the elements enclose, each element walked from its first
// to its second node with the body on its left: positive inside an outer
// outline, zero for a crack (its faces cancel), negative for a hole walked
// clockwise. Taken about the centre of the nodes' bounding box, so that the
// rounding does not grow with the distance of the model from the origin.
double enclosed_area(int N, View2<const double> xy_node, View2<const int> nconn);

// Ends the run, on the first step before any solve, when the remote stress
// is not zero and the model is bounded.
void check_remote_stress(const RemoteStress& sigma_inf, int N, View2<const double> xy_node,
                         View2<const int> nconn);

}  // namespace crackbem
