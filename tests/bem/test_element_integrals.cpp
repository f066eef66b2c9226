// Element integrals against independent quadrature of the point kernels,
// the own-element closed forms, the complex-variable form of U, the free
// terms and the coincidence test.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>

#include "bem/element_integrals.hpp"
#include "kernel_quadrature.hpp"

namespace crackbem {
namespace {

constexpr double pi = std::numbers::pi;

double max_abs(const Block2& b)
{
    double m = 0.0;
    for (int a = 1; a <= 2; ++a)
        for (int k = 1; k <= 2; ++k) m = std::max(m, std::abs(b(a, k)));
    return m;
}

void expect_block_near(const Block2& got, const Block2& want, double rel, const std::string& what)
{
    const double scale = max_abs(want);
    for (int a = 1; a <= 2; ++a) {
        for (int k = 1; k <= 2; ++k) {
            EXPECT_NEAR(got(a, k), want(a, k), rel * scale) << what << " (" << a << "," << k << ")";
            EXPECT_TRUE(std::isfinite(got(a, k))) << what;
        }
    }
}

void expect_block_eq(const Block2& got, const Block2& want, const std::string& what)
{
    for (int a = 1; a <= 2; ++a)
        for (int k = 1; k <= 2; ++k) EXPECT_EQ(got(a, k), want(a, k)) << what << " (" << a << "," << k << ")";
}

Vec2 unit(double angle) { return {std::cos(angle), std::sin(angle)}; }

// `got` is `base` plus `shift` on the diagonal and equal off it.
void expect_diagonal_shift(const Block2& got, const Block2& base, double shift, double tol)
{
    EXPECT_NEAR(got(1, 1) - base(1, 1), shift, tol);
    EXPECT_NEAR(got(2, 2) - base(2, 2), shift, tol);
    EXPECT_NEAR(got(1, 2), base(1, 2), tol);
    EXPECT_NEAR(got(2, 1), base(2, 1), tol);
}

// The stored normal of an element from A to B: (y_B - y_A, x_A - x_B) / L.
Vec2 normal_of(Vec2 A, Vec2 B)
{
    const double L = std::hypot(B.x - A.x, B.y - A.y);
    return {(B.y - A.y) / L, (A.x - B.x) / L};
}

TEST(KernelQuadrature, GaussKronrodIntegratesReferenceFunctions)
{
    // The reference itself: a polynomial of degree 20 and a near-singular
    // logarithm, both with known integrals.
    const std::vector<double> tol{1e-15, 1e-15};
    const auto v = test::adaptive_gk15(
        [](double x) { return std::vector<double>{std::pow(x, 20), std::log(x * x + 1e-4)}; }, 0.0, 1.0, tol);
    EXPECT_NEAR(v[0], 1.0 / 21.0, 1e-15);
    const double e = 1e-2;  // int_0^1 ln(x^2 + e^2) dx
    const double exact = std::log(1.0 + e * e) - 2.0 + 2.0 * e * std::atan(1.0 / e);
    EXPECT_NEAR(v[1], exact, 1e-13);
}

// Points around one element of arbitrary orientation, by their position in
// the element frame: s along the tangent from the midpoint (in units of L),
// d the distance from the line towards the body (positive) or towards n.
struct PointCase {
    const char* name;
    double s;
    double d;
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class ElementIntegralsQuadrature : public ::testing::TestWithParam<PointCase> {};

TEST_P(ElementIntegralsQuadrature, AllBlocksMatchQuadratureOfTheKernels)
{
    const PointCase pc = GetParam();
    const Vec2 A{0.3, -0.2};
    const Vec2 B{1.4, 0.5};
    const Vec2 n = normal_of(A, B);
    const Vec2 t{-n.y, n.x};
    const double L = std::hypot(B.x - A.x, B.y - A.y);
    const Vec2 mid{0.5 * (A.x + B.x), 0.5 * (A.y + B.y)};
    // d > 0: the side away from n.
    const Vec2 P{mid.x + pc.s * L * t.x - pc.d * L * n.x, mid.y + pc.s * L * t.y - pc.d * L * n.y};
    const std::array<Vec2, 2> dirs{unit(0.4), unit(2.1)};

    // The second set with a reference length of its own for the logarithm.
    for (const auto& [mu, nu, ref_length] : {std::tuple{1.0, 0.3, 1.0}, std::tuple{80.0, 0.45, 7.5}}) {
        ElementBlocks got;
        ELEMENT_INTEGRALS(P, A, B, n, dirs, 2, mu, nu, UForm::real, ref_length, got);
        const ElementBlocks want = test::quadrature_blocks(P, A, B, n, dirs, 2, mu, nu, ref_length);
        const std::string tag = std::string(pc.name) + " mu=" + std::to_string(mu);
        expect_block_near(got.U, want.U, 1e-10, tag + " U");
        expect_block_near(got.T, want.T, 1e-10, tag + " T");
        for (int d = 0; d < 2; ++d) {
            expect_block_near(got.K[d], want.K[d], 1e-10, tag + " K" + std::to_string(d));
            expect_block_near(got.S[d], want.S[d], 1e-10, tag + " S" + std::to_string(d));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, ElementIntegralsQuadrature,
    ::testing::Values(PointCase{"near_body_side", 0.1, 0.02}, PointCase{"near_normal_side", -0.2, -0.03},
                      PointCase{"above_midpoint", 0.0, 0.5}, PointCase{"below_midpoint", 0.0, -0.5},
                      PointCase{"beyond_end_body_side", 0.9, 0.1}, PointCase{"beyond_start_normal_side", -1.3, -0.2},
                      PointCase{"collinear_beyond_B", 1.2, 0.0}, PointCase{"collinear_before_A", -3.0, 0.0},
                      PointCase{"far_body_side", 20.0, 35.0}, PointCase{"far_normal_side", -60.0, -80.0}),
    [](const ::testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

TEST(ElementIntegrals, BlocksFollowTheUnitOfLengthWithTheReferenceLength)
{
    // Point, element and reference length times s: U (a length times a
    // compliance) scales with s, T and K not at all, S with 1 / s.
    const Vec2 A{0.3, -0.2}, B{1.4, 0.5}, P{0.9, 0.7};
    const std::array<Vec2, 2> dirs{unit(0.4), unit(2.1)};
    const double mu = 80.0, nu = 0.3, ref_length = 15.0;
    ElementBlocks base;
    ELEMENT_INTEGRALS(P, A, B, normal_of(A, B), dirs, 2, mu, nu, UForm::real, ref_length, base);
    for (double s : {1e-6, 0.37, 1e3, 1e6}) {
        auto times = [s](Vec2 v) { return Vec2{v.x * s, v.y * s}; };
        for (const UForm form : {UForm::real, UForm::complex_variable}) {
            ElementBlocks got, ref;
            ELEMENT_INTEGRALS(P, A, B, normal_of(A, B), dirs, 2, mu, nu, form, ref_length, ref);
            ELEMENT_INTEGRALS(times(P), times(A), times(B), normal_of(times(A), times(B)), dirs, 2, mu, nu, form,
                              ref_length * s, got);
            const std::string tag = "s = " + std::to_string(s);
            Block2 u;
            for (int a = 1; a <= 2; ++a)
                for (int k = 1; k <= 2; ++k) u(a, k) = got.U(a, k) / s;
            expect_block_near(u, ref.U, 1e-13, tag + " U");
            expect_block_near(got.T, ref.T, 1e-13, tag + " T");
            for (int d = 0; d < 2; ++d) {
                Block2 sd;
                for (int a = 1; a <= 2; ++a)
                    for (int k = 1; k <= 2; ++k) sd(a, k) = got.S[d](a, k) * s;
                expect_block_near(got.K[d], ref.K[d], 1e-13, tag + " K");
                expect_block_near(sd, ref.S[d], 1e-13, tag + " S");
            }
        }
    }
    // The logarithm is that of r / ref_length: a larger reference length
    // adds -k1 L ln(factor) / (8 pi mu (1 - nu)) to the diagonal of U only.
    ElementBlocks longer;
    ELEMENT_INTEGRALS(P, A, B, normal_of(A, B), dirs, 2, mu, nu, UForm::real, 10.0 * ref_length, longer);
    const double L = std::hypot(B.x - A.x, B.y - A.y);
    const double shift = (3.0 - 4.0 * nu) * L * std::log(10.0) / (8.0 * pi * mu * (1.0 - nu));
    const double tol = 1e-14 * (max_abs(base.U) + shift);
    expect_diagonal_shift(longer.U, base.U, shift, tol);
    expect_block_eq(longer.T, base.T, "T");
}

TEST(ElementIntegrals, OnlyTheRequestedDirectionsAreWritten)
{
    const Vec2 A{0.0, 0.0}, B{1.0, 0.0};
    ElementBlocks one;
    one.K[1](1, 1) = 123.0;
    one.S[1](2, 2) = -7.0;
    ELEMENT_INTEGRALS({0.3, 0.4}, A, B, normal_of(A, B), {unit(0.3), unit(1.0)}, 1, 1.0, 0.3, UForm::real, 1.0, one);
    EXPECT_EQ(one.K[1](1, 1), 123.0);
    EXPECT_EQ(one.S[1](2, 2), -7.0);
    ElementBlocks two;
    ELEMENT_INTEGRALS({0.3, 0.4}, A, B, normal_of(A, B), {unit(0.3), unit(1.0)}, 2, 1.0, 0.3, UForm::real, 1.0, two);
    expect_block_eq(one.K[0], two.K[0], "K0");
    expect_block_eq(one.S[0], two.S[0], "S0");
}

// Own element, point at its midpoint, n' its own normal.
TEST(ElementIntegrals, OwnElementClosedForms)
{
    struct Case {
        Vec2 A, B;
        double mu, nu;
    };
    for (const Case& c : {Case{{0.0, 0.0}, {1.0, 0.0}, 1.0, 0.3}, Case{{0.2, 0.7}, {-0.1, 1.5}, 26.9, 0.25},
                          Case{{5.0, 3.0}, {5.0, 2.9}, 0.8, 0.4999 / 1.4999}}) {
        const Vec2 n = normal_of(c.A, c.B);
        const Vec2 t{-n.y, n.x};
        const Vec2 P{0.5 * (c.A.x + c.B.x), 0.5 * (c.A.y + c.B.y)};
        const double L = std::hypot(c.B.x - c.A.x, c.B.y - c.A.y);
        ElementBlocks b;
        ELEMENT_INTEGRALS(P, c.A, c.B, n, {n, Vec2{}}, 1, c.mu, c.nu, UForm::real, 1.0, b);

        // U = R diag(k1 I, L + k1 I) R^T / (8 pi mu (1 - nu)), I = L (1 - ln(L/2)).
        const double k1 = 3.0 - 4.0 * c.nu;
        const double I = L * (1.0 - std::log(L / 2.0));
        const double un = k1 * I / (8.0 * pi * c.mu * (1.0 - c.nu));
        const double ut = (L + k1 * I) / (8.0 * pi * c.mu * (1.0 - c.nu));
        Block2 U;
        U(1, 1) = un * n.x * n.x + ut * t.x * t.x;
        U(2, 2) = un * n.y * n.y + ut * t.y * t.y;
        U(1, 2) = U(2, 1) = un * n.x * n.y + ut * t.x * t.y;
        expect_block_near(b.U, U, 1e-14, "own U");

        Block2 S;
        S(1, 1) = S(2, 2) = -2.0 * c.mu / (pi * (1.0 - c.nu) * L);
        expect_block_near(b.S[0], S, 1e-14, "own S");

        const ElementBlocks before = b;
        apply_free_terms(true, P, P, 1.0, b);
        Block2 half, minus_half;
        half(1, 1) = half(2, 2) = 0.5;
        minus_half(1, 1) = minus_half(2, 2) = -0.5;
        expect_block_eq(b.T, half, "own T");
        expect_block_eq(b.K[0], minus_half, "own K");
        expect_block_eq(b.U, before.U, "own U kept");
        expect_block_eq(b.S[0], before.S[0], "own S kept");

        // alpha T - beta S with alpha = 1, beta = L / mu.
        const CompositeBlocks comp = composite_blocks(b, 1.0, L / c.mu);
        const double diag = 0.5 + 2.0 / (pi * (1.0 - c.nu));
        EXPECT_NEAR(comp.Hc(1, 1), diag, 1e-14);
        EXPECT_NEAR(comp.Hc(2, 2), diag, 1e-14);
        EXPECT_NEAR(comp.Hc(1, 2), 0.0, 1e-14);
        EXPECT_NEAR(comp.Hc(2, 1), 0.0, 1e-14);
        // Gc = U + beta/2 I.
        EXPECT_NEAR(comp.Gc(1, 1), U(1, 1) + 0.5 * L / c.mu, 1e-13 * (1.0 + L / c.mu));
        EXPECT_NEAR(comp.Gc(1, 2), U(1, 2), 1e-13 * (1.0 + L / c.mu));
    }
    // nu = 0.3: about 1.41.
    EXPECT_NEAR(0.5 + 2.0 / (0.7 * pi), 1.4095, 1e-4);
}

TEST(ElementIntegrals, CollinearNeighbourHasAntisymmetricT)
{
    const double nu = 0.3;
    const Vec2 A{1.0, 1.0}, B{1.6, 1.8};  // L = 1
    const Vec2 n = normal_of(A, B);
    for (double s : {1.5, 2.0, -0.5, -4.0}) {  // along the line, from A, in units of L
        const Vec2 P{A.x + s * (B.x - A.x), A.y + s * (B.y - A.y)};
        ElementBlocks b;
        ELEMENT_INTEGRALS(P, A, B, n, {unit(0.2), unit(1.9)}, 2, 1.0, nu, UForm::real, 1.0, b);
        const double Lg = std::log(std::abs(1.0 - s) / std::abs(s));  // ln(r2 / r1)
        const double k2 = 1.0 - 2.0 * nu;
        Block2 T;
        T(1, 2) = -k2 * Lg / (4.0 * pi * (1.0 - nu));
        T(2, 1) = k2 * Lg / (4.0 * pi * (1.0 - nu));
        expect_block_near(b.T, T, 1e-12, "collinear T");
        for (int d = 0; d < 2; ++d) {
            EXPECT_TRUE(std::isfinite(max_abs(b.K[d]) + max_abs(b.S[d]) + max_abs(b.U)));
        }
    }
}

TEST(ElementIntegrals, ComplexFormDiffersByAConstantOnTheDiagonal)
{
    const Vec2 A{0.3, -0.2}, B{1.4, 0.5};
    const Vec2 n = normal_of(A, B);
    const double L = std::hypot(B.x - A.x, B.y - A.y);
    const Vec2 mid{0.85, 0.15};
    for (const auto& [mu, nu] : {std::pair{1.0, 0.3}, std::pair{3.5, 0.2}}) {
        for (const Vec2 P : {mid, Vec2{0.5, 0.9}, Vec2{3.0, 1.0 - 0.0}, Vec2{-10.0, 7.0}}) {
            ElementBlocks re, cv;
            ELEMENT_INTEGRALS(P, A, B, n, {unit(0.4), unit(2.0)}, 2, mu, nu, UForm::real, 1.0, re);
            ELEMENT_INTEGRALS(P, A, B, n, {unit(0.4), unit(2.0)}, 2, mu, nu, UForm::complex_variable, 1.0, cv);
            const double shift = L / (16.0 * pi * mu * (1.0 - nu));
            const double tol = 4e-16 * (max_abs(re.U) + shift);
            expect_diagonal_shift(re.U, cv.U, shift, tol);
            expect_block_eq(cv.T, re.T, "T");
            for (int d = 0; d < 2; ++d) {
                expect_block_eq(cv.K[d], re.K[d], "K");
                expect_block_eq(cv.S[d], re.S[d], "S");
            }
        }
    }
}

TEST(FreeTerms, CoincidenceWithinStrictToleranceOfTheModelSizeAndThePointsCoordinates)
{
    const Vec2 A{1.0, 0.0}, B{0.0, 0.0};  // the opposite face of the element (0,0)-(1,0)
    ElementBlocks computed;
    ELEMENT_INTEGRALS({0.5, 0.0}, A, B, normal_of(A, B), {Vec2{0.0, -1.0}, Vec2{}}, 1, 1.0, 0.3, UForm::real, 1.0,
                      computed);

    Block2 half;
    half(1, 1) = half(2, 2) = 0.5;

    // The tolerance is 64 * 2^-52 of the model's size (the reference length
    // over 10) plus the larger magnitude of the point's coordinates: it
    // follows the unit of the model and the rounding of coordinates far out.
    struct Place {
        double ell;
        Vec2 P;
    };
    for (const Place c : {Place{10.0, {0.5, 0.0}}, Place{1e-5, {0.0, -2e-7}}, Place{1e7, {-3e5, 1e5}},
                          Place{105.0, {3e4, 2.1e4}}, Place{1e-4, {1e6, -1e6}}}) {
        SCOPED_TRACE("reference length " + std::to_string(c.ell) + ", point " + std::to_string(c.P.x) + ", " +
                     std::to_string(c.P.y));
        const double tol = 64.0 * 0x1p-52 * (c.ell / 10.0 + std::fmax(std::fabs(c.P.x), std::fabs(c.P.y)));

        // A tenth of it away: coincident.
        ElementBlocks b = computed;
        apply_free_terms(false, c.P, {c.P.x, c.P.y + 0.1 * tol}, c.ell, b);
        expect_block_eq(b.T, half, "T within");
        expect_block_eq(b.K[0], half, "K within");
        expect_block_eq(b.U, computed.U, "U within");
        expect_block_eq(b.S[0], computed.S[0], "S within");

        // Exactly the tolerance away (from a point at the same magnitude): not
        // coincident (strict comparison).
        const Vec2 Pj{c.P.x, c.P.y + tol};
        const Vec2 P{c.P.x, c.P.y};
        if (std::sqrt((Pj.y - P.y) * (Pj.y - P.y)) == tol) {
            b = computed;
            apply_free_terms(false, P, Pj, c.ell, b);
            expect_block_eq(b.T, computed.T, "T at the tolerance");
            expect_block_eq(b.K[0], computed.K[0], "K at the tolerance");
        }
        // Twice the tolerance away: not coincident.
        b = computed;
        apply_free_terms(false, P, {P.x + 2.0 * tol, P.y}, c.ell, b);
        expect_block_eq(b.T, computed.T, "T at twice the tolerance");

        // The own element always gets its own free terms.
        b = computed;
        apply_free_terms(true, c.P, {7.0, 7.0}, c.ell, b);
        expect_block_eq(b.T, half, "own T");
        EXPECT_EQ(b.K[0](1, 1), -0.5);
        EXPECT_EQ(b.K[0](2, 2), -0.5);
        EXPECT_EQ(b.K[0](1, 2), 0.0);
    }
    // At the origin of a model of size 1 the tolerance is 1.4e-14: 1e-12 is
    // far apart, 1e-15 coincident.
    ElementBlocks b = computed;
    apply_free_terms(false, {0.0, 0.0}, {0.0, 1e-12}, 10.0, b);
    expect_block_eq(b.T, computed.T, "T at 1e-12");
    b = computed;
    apply_free_terms(false, {0.0, 0.0}, {1e-15, 0.0}, 10.0, b);
    expect_block_eq(b.T, half, "T at 1e-15");
    // Faces of a plate at (3e4, 2.1e4) that round 2.6e-11 apart face each other.
    b = computed;
    apply_free_terms(false, {3e4, 2.1e4}, {3e4 + 2.6e-11, 2.1e4}, 105.0, b);
    expect_block_eq(b.T, half, "T 2.6e-11 apart at 3e4");
}

TEST(CompositeBlocks, ColumnChoiceByExactType)
{
    ElementBlocks b;
    for (int a = 1; a <= 2; ++a) {
        for (int k = 1; k <= 2; ++k) {
            b.U(a, k) = 1.0 + a + 10 * k;
            b.T(a, k) = 2.0 + a + 10 * k;
            b.K[0](a, k) = 3.0 + a + 10 * k;
            b.S[0](a, k) = 4.0 + a + 10 * k;
            b.K[1](a, k) = 1e9;  // never used
            b.S[1](a, k) = 1e9;
        }
    }
    const double alpha = 1.5, beta = 0.25;
    const CompositeBlocks c = composite_blocks(b, alpha, beta);
    for (int a = 1; a <= 2; ++a) {
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(c.Hc(a, k), alpha * b.T(a, k) - beta * b.S[0](a, k));
            EXPECT_EQ(c.Gc(a, k), alpha * b.U(a, k) - beta * b.K[0](a, k));
        }
    }
    struct Case {
        double type;
        bool traction_unknown;
    };
    for (const Case tc : {Case{1.0, true}, Case{0.0, false}, Case{2.0, false}, Case{std::nan(""), false},
                          Case{std::nextafter(1.0, 2.0), false}}) {
        const Block2 x = system_coefficients(c, tc.type, 2.0);
        const Block2 y = system_coefficients(c, 0.0, tc.type);
        for (int a = 1; a <= 2; ++a) {
            EXPECT_EQ(x(a, 1), tc.traction_unknown ? -c.Gc(a, 1) : c.Hc(a, 1)) << tc.type;
            EXPECT_EQ(x(a, 2), c.Hc(a, 2));
            EXPECT_EQ(y(a, 2), tc.traction_unknown ? -c.Gc(a, 2) : c.Hc(a, 2)) << tc.type;
            EXPECT_EQ(y(a, 1), c.Hc(a, 1));
        }
    }
}

}  // namespace
}  // namespace crackbem
