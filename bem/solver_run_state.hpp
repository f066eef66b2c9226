// What each solver keeps from the first step of a run for all later steps:
// the remote stress of input.dat and the reference length of the
// displacement kernel.
#pragma once

#include "bem/remote_stress.hpp"
#include "common/array.hpp"

namespace crackbem {

// The reference length as a multiple of the side of the first step's root
// box. Far above the degenerate scale of the logarithmic kernel for every
// outline the box can hold, and on the plateau where the discrete solution
// hardly depends on it.
inline constexpr double kReferenceLengthPerBoxSide = 10.0;

struct SolverRunState {
    RemoteStress sigma_inf;
    // Every logarithm of the displacement kernel is taken of r / ref_length.
    double ref_length = 1.0;
};

// The reference length of a run: kReferenceLengthPerBoxSide times the side
// xmax - xmin of the root box; when all midpoints coincide (a box of side
// 0), the same multiple of the longest element.
double reference_length(double xmin, double xmax, int N, View2<const double> xy_node, View2<const int> nconn);

}  // namespace crackbem
