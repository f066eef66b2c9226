// The material constants of the run, and the refusal of a material that
// the plane-strain kernels cannot take.
#pragma once

#include <cstdint>

namespace crackbem {

// Shear modulus from Young's modulus and the Poisson ratio as read.
inline double shear_modulus(double E, double nu) { return (E / (1.0 + nu)) * 0.5; }

// The Poisson ratio of the plane-strain kernels: nu in plane strain,
// nu/(1 + nu) in plane stress.
inline double effective_poisson_ratio(double nu, bool plane_stress) { return plane_stress ? nu / (1.0 + nu) : nu; }

// Ends the run, naming the material record of input.dat and its line, when
// E is not positive, when the Poisson ratio leaves the range of the
// analysis type (a positive shear modulus, nu > -1, and an effective ratio
// below 0.5: -1 < nu < 0.5 in plane strain, -1 < nu < 1 in plane stress),
// or when the shear modulus is beyond the range of a real number.
void check_material(double E, double nu, bool plane_stress, std::int64_t line);

}  // namespace crackbem
