// A coordinate x carries a rounding of up to half a unit in its last
// place, 2^-53 |x|, from each operation that made it; nodes computed
// separately (the two faces of a crack) round apart by a few such units of
// the largest coordinates they came from, by up to n/2 units where one face
// is walked from the tip by n repeated steps (x -= h). Quantities formed
// from lengths of the model, and coordinates near the origin, round
// relative to the model's size instead. 64 units of 2^-52 of both together
// hold faces of up to about 120 such steps, and stay more than 20 times
// below any element at least 1e-12 of its coordinates' magnitude long
// (a 5e-7 element at 1e6: 35 times).
#include "common/coordinate_tolerance.hpp"

#include <cmath>
#include <limits>

namespace crackbem {

namespace {

double usable(double v) { return std::isfinite(v) && v > 0.0 ? v : 0.0; }

}  // namespace

double coordinate_tolerance(double size, double magnitude)
{
    return kCoordinateRoundingUnits * std::numeric_limits<double>::epsilon() * (usable(size) + usable(magnitude));
}

ModelExtent model_extent(View2<const double> xy_node, View2<const int> nconn, int N)
{
    double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
    bool seen[2] = {false, false};
    ModelExtent e;
    for (int k = 1; k <= N; ++k)
        for (int end = 1; end <= 2; ++end)
            for (int c = 1; c <= 2; ++c) {
                const double v = xy_node(c, nconn(end, k));
                if (!std::isfinite(v)) continue;
                if (!seen[c - 1]) {
                    lo[c - 1] = hi[c - 1] = v;
                    seen[c - 1] = true;
                }
                if (v < lo[c - 1]) lo[c - 1] = v;
                if (v > hi[c - 1]) hi[c - 1] = v;
                if (std::fabs(v) > e.magnitude) e.magnitude = std::fabs(v);
            }
    e.size = std::fmax(hi[0] - lo[0], hi[1] - lo[1]);
    return e;
}

}  // namespace crackbem
