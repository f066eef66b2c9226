// The distance within which two points of a model are one point: the
// rounding that its coordinates carry. Crack faces whose midpoints lie
// closer face each other, the boundary-reach check takes segments that
// come closer as touching, and an element no longer than it, or a field
// point no farther from an element, is refused.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// Units of double-precision rounding (2^-52) per unit of length of the
// model's size plus its coordinates' magnitude.
inline constexpr double kCoordinateRoundingUnits = 64.0;

// size       in  the model's size (the side of the square around it)
// magnitude  in  the largest magnitude of the coordinates compared
// Returns kCoordinateRoundingUnits * 2^-52 * (size + magnitude); a size or
// magnitude that is not finite, or negative, counts as 0.
double coordinate_tolerance(double size, double magnitude);

// The size and coordinate magnitude of a model of N elements: the larger
// side of the box around the nodes of its elements and the largest
// magnitude of their coordinates. Coordinates that are not finite are
// passed over; node numbers must lie in 1..N.
struct ModelExtent {
    double size = 0.0;
    double magnitude = 0.0;
};
ModelExtent model_extent(View2<const double> xy_node, View2<const int> nconn, int N);

}  // namespace crackbem
