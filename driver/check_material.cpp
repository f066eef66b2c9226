// Refusal of an impossible material, made as its record is read.
#include "driver/check_material.hpp"

#include <cmath>
#include <string>

#include "common/run_end.hpp"
#include "common/text_record.hpp"

namespace crackbem {

void check_material(double E, double nu, bool plane_stress, std::int64_t line)
{
    const std::string where = "input.dat, material record, line " + std::to_string(line) + ": ";
    if (!(E > 0.0 && std::isfinite(E)))
        fail_run(where + "Young's modulus E = " + shortest_real(E) + " must be positive");
    // The kernels divide by 1 - nu and 1 - 2 nu of the effective ratio, and
    // the shear modulus by 1 + nu of the ratio as read.
    if (!(nu > -1.0 && effective_poisson_ratio(nu, plane_stress) < 0.5)) {
        fail_run(where + "Poisson ratio nu = " + shortest_real(nu) + " is outside " +
                 (plane_stress ? "-1 < nu < 1 of plane stress (its effective ratio nu/(1 + nu) must stay below 0.5)"
                               : "-1 < nu < 0.5 of plane strain"));
    }
    const double mu = shear_modulus(E, nu);
    if (!(mu > 0.0 && std::isfinite(mu))) {
        fail_run(where + "E = " + shortest_real(E) + " and nu = " + shortest_real(nu) +
                 " give a shear modulus E/(2(1 + nu)) " +
                 (mu > 0.0 ? "beyond the range of a real number" : "that rounds to 0"));
    }
}

}  // namespace crackbem
