// The remote biaxial stress sigma_inf = (sigma_x, sigma_y) and its terms:
// the right-hand-side contribution alpha u_inf - beta t_inf at a collocation
// point, and the remote field added at interior field points.
#pragma once

#include "bem/element_integrals.hpp"
#include "common/array.hpp"

namespace crackbem {

// The remote stress a solver reads on its first step and keeps for the run.
struct RemoteStress {
    double sigma_x = 0.0;
    double sigma_y = 0.0;
};

// Reads the remote-stress record of input.dat (sigma_x, sigma_y).
void read_remote_stress(RemoteStress& sigma_inf);

// alpha*u_inf - beta*t_inf at collocation point xy with unit normal n and
// weight beta: component 1 and 2 of the right-hand-side term.
Vec2 remote_stress_term(const RemoteStress& sigma_inf, Vec2 xy, Vec2 n, double beta, double mu, double nu,
                        double alpha);

// Adds the remote displacement and stress to the field-point results, so
// that they are the total field: u += (cm(sx - h sy) x, cm(sy - h sx) y),
// s_field(1) += sx, s_field(4) += sy.
void add_remote_field(const RemoteStress& sigma_inf, View2<const double> xy_field, int NF, View2<double> u_field,
                      View2<double> s_field, double mu, double nu);

}  // namespace crackbem
