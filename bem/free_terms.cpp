// Free terms of collocation at element midpoints, and the composite
// coefficients alpha*(displacement equation) - beta*(traction equation) of
// one (collocation element, source element) pair with their column choice
// by boundary-condition type. The dense assembly and the near field of the
// fast multipole solver both take their coefficients from here.
#include <cmath>

#include "bem/element_integrals.hpp"
#include "bem/solver_run_state.hpp"
#include "common/coordinate_tolerance.hpp"

namespace crackbem {

namespace {

void set_identity(Block2& b, double value)
{
    b(1, 1) = value;
    b(2, 1) = 0.0;
    b(1, 2) = 0.0;
    b(2, 2) = value;
}

}  // namespace

// Both K blocks get the free term, so that the blocks stay consistent
// whichever directions were requested; collocation callers use the first.
// Midpoints coincide (strictly) within the rounding of the point's
// coordinates and of the model's size, the side of the first step's root
// box: crack faces whose nodes are computed apart round apart by a few
// units in the last place of their coordinates.
void apply_free_terms(bool own_element, Vec2 P, Vec2 Pj, double ref_length, ElementBlocks& blocks)
{
    double k_value = 0.0;
    if (own_element) {
        k_value = -0.5;
    } else {
        const double dx = P.x - Pj.x;
        const double dy = P.y - Pj.y;
        const double tol =
            coordinate_tolerance(ref_length / kReferenceLengthPerBoxSide, std::fmax(std::fabs(P.x), std::fabs(P.y)));
        if (!(std::sqrt(dx * dx + dy * dy) < tol)) return;
        k_value = 0.5;  // the opposite crack face through the same midpoint
    }
    set_identity(blocks.T, 0.5);
    set_identity(blocks.K[0], k_value);
    set_identity(blocks.K[1], k_value);
}

CompositeBlocks composite_blocks(const ElementBlocks& blocks, double alpha, double beta)
{
    CompositeBlocks c;
    for (int k = 1; k <= 2; ++k) {
        for (int a = 1; a <= 2; ++a) {
            c.Hc(a, k) = alpha * blocks.T(a, k) - beta * blocks.S[0](a, k);
            c.Gc(a, k) = alpha * blocks.U(a, k) - beta * blocks.K[0](a, k);
        }
    }
    return c;
}

// Only the exact type 1.0 prescribes the displacement; 0.0, 2.0, NaN and
// anything else prescribe the traction.
Block2 system_coefficients(const CompositeBlocks& c, double type_x, double type_y)
{
    Block2 coef;
    const double types[2] = {type_x, type_y};
    for (int k = 1; k <= 2; ++k) {
        const bool displacement_prescribed = types[k - 1] == 1.0;
        for (int a = 1; a <= 2; ++a) coef(a, k) = displacement_prescribed ? -c.Gc(a, k) : c.Hc(a, k);
    }
    return coef;
}

}  // namespace crackbem
