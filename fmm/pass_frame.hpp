// The frame in which the fast multipole passes measure positions: origin at
// the centre of the root box, unit of length its side.
#pragma once

#include "fmm/build_quadtree.hpp"
#include "fmm/complex_arrays.hpp"

namespace crackbem {

// Every position of the expansions (element ends, cell centres, offsets,
// collocation points) is taken as (x - x0, y - y0) / unit. With the origin
// at the box centre a position is at most about 0.7 wherever the model
// sits, so the rounding of the moments and of the evaluation does not grow
// with the distance of the model from the origin of its coordinates; the
// operator itself does not depend on the origin.
struct PassFrame {
    double x0 = 0.0;
    double y0 = 0.0;
    double unit = 1.0;

    double x(double v) const { return (v - x0) / unit; }
    double y(double v) const { return (v - y0) / unit; }
    Complex point(double vx, double vy) const { return {x(vx), y(vy)}; }
};

// The frame of the root box (given largest value first); a box of side 0
// takes the reference length as its unit (pass_length_unit).
inline PassFrame pass_frame(double xmax, double xmin, double ymax, double ymin, double ref_length)
{
    return {0.5 * (xmax + xmin), 0.5 * (ymax + ymin), pass_length_unit(xmax, xmin, ref_length)};
}

}  // namespace crackbem
