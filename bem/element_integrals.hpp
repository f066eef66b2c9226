// Closed-form integrals of the plane-strain kernels over one straight
// constant element seen from a point: the blocks U, T and, per direction n'
// at the point, K and S; and the free terms of collocation at midpoints.
#pragma once

#include <array>

#include "common/array.hpp"

namespace crackbem {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

// Column i of a 2 x n array of points or directions.
inline Vec2 column_of(View2<const double> v, long long i) { return {v(1, i), v(2, i)}; }

// A 2 x 2 block, (row a, column k), 1-based: row = direction of the
// equation at the point, column = direction of the element's density.
class Block2 {
public:
    double& operator()(int a, int k) { return v_[(a - 1) + 2 * (k - 1)]; }
    double operator()(int a, int k) const { return v_[(a - 1) + 2 * (k - 1)]; }

private:
    std::array<double, 4> v_{};
};

// Normalisation of the displacement kernel U: the real form, or the
// complex-variable form of the multipole expansions (smaller by
// delta_ij / (16 pi mu (1 - nu))).
enum class UForm { real, complex_variable };

struct ElementBlocks {
    Block2 U;
    Block2 T;
    std::array<Block2, 2> K;  // one per requested direction n'
    std::array<Block2, 2> S;
};

// P the point, A and B the element's first and second node, n its stored
// unit normal; ndir (1 or 2) directions n' at P; mu, nu the shear modulus
// and effective Poisson ratio; ref_length the reference length of the run:
// every logarithm of U is taken of r / ref_length, so that U scales with
// the unit of length like the other blocks. Fills U, T and K(d), S(d) for
// d < ndir.
void ELEMENT_INTEGRALS(Vec2 P, Vec2 A, Vec2 B, Vec2 n, const std::array<Vec2, 2>& directions, int ndir,
                       double mu, double nu, UForm u_form, double ref_length, ElementBlocks& blocks);

// Free terms at the midpoint of collocation element l for source element j:
// the own element gets T = +1/2 I, K = -1/2 I; an element whose midpoint
// lies less than coordinate_tolerance(ref_length / kReferenceLengthPerBoxSide,
// max(|P.x|, |P.y|)) from the point gets T = +1/2 I, K = +1/2 I. P is the
// collocation point, Pj the source element's midpoint.
void apply_free_terms(bool own_element, Vec2 P, Vec2 Pj, double ref_length, ElementBlocks& blocks);

// The composite coefficients of one (collocation element, source element)
// pair, from blocks with the free terms applied and the first direction n'
// the collocation element's normal: Hc = alpha T - beta S multiplies the
// source element's displacement, Gc = alpha U - beta K its traction.
struct CompositeBlocks {
    Block2 Hc;
    Block2 Gc;
};
CompositeBlocks composite_blocks(const ElementBlocks& blocks, double alpha, double beta);

// The column of source direction k (1 or 2) in the system: -Gc(:, k) where
// the displacement is prescribed (type exactly 1.0), Hc(:, k) otherwise.
// coef(a, k) for a = 1, 2 and both k, given the types of the two directions.
Block2 system_coefficients(const CompositeBlocks& c, double type_x, double type_y);

}  // namespace crackbem
