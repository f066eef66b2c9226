// Multipole moments: the closed forms of the leaf moments against a
// numerical quadrature of their integrals, and the upward pass against
// moments formed directly about each cell's centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "fmm/build_quadtree.hpp"
#include "fmm/upward.hpp"
#include "tests/support/segment_model.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem {
namespace {

// Gauss-Legendre nodes and weights on [-1, 1] (Newton on P_n).
void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w)
{
    // P_n(t) and its derivative, by the three-term recurrence.
    auto legendre = [n](double t, double& p, double& dp) {
        // p1 holds P_(k-1) and p0 holds P_(k-2) on entry to each step, so the loop leaves P_n in
        // p1 and P_(n-1) in p0, the pair the derivative formula needs. n must be at least 1.
        double p0 = 1.0, p1 = t;
        for (int k = 2; k <= n; ++k) {
            // For k = 2 and t = 0.5 this gives (3 * 0.5 * 0.5 - 1) / 2 = -0.125.
            const double p2 = ((2.0 * k - 1.0) * t * p1 - (k - 1.0) * p0) / k;
            p0 = p1;
            p1 = p2;
        }
        p = p1;
        // The quotient is singular at t = 1 and t = -1, so the iterates must stay strictly inside
        // the interval, where all roots of P_n lie.
        dp = n * (t * p1 - p0) / (t * t - 1.0);
    };
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        // Close starting guesses send each i to its own root. They run downwards from near 1
        // (about 0.995 for n = 24, i = 0), so the nodes come out in descending order.
        double t = std::cos(M_PI * (i + 0.75) / (n + 0.5));
        double p = 0.0, dp = 1.0;
        for (int it = 0; it < 100; ++it) {
            legendre(t, p, dp);
            const double dt = p / dp;
            t -= dt;
            // The cap of 100 passes ends the loop when rounding keeps the step from falling below
            // this threshold.
            if (std::abs(dt) < 1e-16) break;
        }
        // dp still belongs to the point before the last step; it is evaluated again so that the
        // weight matches the final node.
        legendre(t, p, dp);
        x[i] = t;
        // The weights sum to 2, the length of [-1, 1], which is why the caller scales them by half
        // the element length.
        w[i] = 2.0 / ((1.0 - t * t) * dp * dp);
    }
}

// (z - zc)^j / j!, 0 for j < 0.
std::complex<double> power_term(std::complex<double> r, int j)
{
    // Zero for negative orders lets the integrands below use orders k - 1 and k - 2 at k = 0 and k
    // = 1 without separate cases.
    if (j < 0) return 0.0;
    std::complex<double> v = 1.0;
    double fact = 1.0;
    for (int i = 1; i <= j; ++i) {
        v *= r;
        fact *= i;
    }
    // Order 0 gives 1 for every r, even r = 0. With r = 2 and j = 3 the result is 8 / 6.
    return v / fact;
}

// A small model: element i from node 2i-1 to node 2i.
struct Elements : test::SegmentModel {
    using SegmentModel::SegmentModel;
    void set(int i, double x1, double y1, double x2, double y2, double type_x, double type_y)
    {
        // The qualified name is needed because this method hides the base class's set.
        SegmentModel::set(i, {x1, y1}, {x2, y2}, type_x, type_y);
    }
};

// What v1 and v2 mean depends on the type of their direction: a traction where the type is exactly
// 1.0, a displacement for any other value.
struct SingleElementCase {
    double x1, y1, x2, y2;  // the element
    double xc, yc;          // the centre
    double type_x, type_y;
    double v1, v2;  // the element's unknown pair
};

class LeafMomentsQuadrature : public ::testing::TestWithParam<SingleElementCase> {};

// One quadrature result q1, q2 per term checks two evaluations of the closed forms: one in the
// identity frame, the other in a shifted and scaled frame.
TEST_P(LeafMomentsQuadrature, ClosedFormsMatchTheIntegralsForEveryTerm)
{
    const SingleElementCase c = GetParam();
    const double mu = 80.0, nu = 0.3, kappa = 3.0 - 4.0 * nu;
    const int p = 12;
    Elements m(1);
    m.set(1, c.x1, c.y1, c.x2, c.y2, c.type_x, c.type_y);
    // The first index starts at 0 and is the term number k = 0..p; the second is the 1-based
    // column, of which there is one here.
    Array2<std::complex<double>> m1("m1", p + 1, 1, 0, 1), m2("m2", p + 1, 1, 0, 1);
    Array1<int> elems("elems", 1);
    elems(1) = 1;
    Array1<double> xv("x", 2);
    xv(1) = c.v1;
    xv(2) = c.v2;
    LEAF_MOMENTS(mu, nu, m1.view().column(1), m2.view().column(1), m.xy_node, m.nconn, elems, 1, p, c.xc, c.yc, xv,
                 m.bc, m.dnorm, PassFrame{});
    // The same moments in a frame of origin (-3.5, 7.25) and unit ell (the
    // centre given in that frame): term k is the integral over ell^k; the
    // origin does not enter.
    const PassFrame frame{-3.5, 7.25, 8.0};
    const double ell = frame.unit;
    Array2<std::complex<double>> s1("s1", p + 1, 1, 0, 1), s2("s2", p + 1, 1, 0, 1);
    LEAF_MOMENTS(mu, nu, s1.view().column(1), s2.view().column(1), m.xy_node, m.nconn, elems, 1, p,
                 frame.x(c.xc), frame.y(c.yc), xv, m.bc, m.dnorm, frame);

    // The integrands along the element, by Gauss-Legendre (exact for these
    // polynomial integrands up to rounding).
    const std::complex<double> z1(c.x1, c.y1), z2(c.x2, c.y2), zc(c.xc, c.yc);
    const double L = std::abs(z2 - z1);
    const std::complex<double> n(m.dnorm(1, 1), m.dnorm(2, 1));
    // In each direction the companion of the unknown is set to zero, since only the unknowns enter
    // these moments. Type 1.5 therefore counts as a displacement unknown, just like 2.0 or 0.0.
    const double t1 = c.type_x == 1.0 ? c.v1 : 0.0, u1 = c.type_x == 1.0 ? 0.0 : c.v1;
    const double t2 = c.type_y == 1.0 ? c.v2 : 0.0, u2 = c.type_y == 1.0 ? 0.0 : c.v2;
    const std::complex<double> U(u1, u2), G = std::complex<double>(t1, t2) / (2.0 * mu);
    // Normal displacement n . u, a real number, whereas the product n * U in the integrands is a
    // complex multiplication.
    const double a = n.real() * u1 + n.imag() * u2;
    std::vector<double> gx, gw;
    // 24 points integrate polynomials up to degree 47 exactly; along the straight element the
    // integrands have degree p = 12 at most.
    gauss_legendre(24, gx, gw);
    for (int k = 0; k <= p; ++k) {
        std::complex<double> q1 = 0.0, q2 = 0.0;
        double scale = 0.0;
        for (std::size_t g = 0; g < gx.size(); ++g) {
            const std::complex<double> z = z1 + 0.5 * (1.0 + gx[g]) * (z2 - z1);
            // Half the element length is the Jacobian of the map from [-1, 1], so the ds values
            // add up to L.
            const double ds = 0.5 * L * gw[g];
            const std::complex<double> r = z - zc;
            const std::complex<double> f1 = n * U * power_term(r, k - 1) - G * power_term(r, k);
            // The second set measures the position of the point from the centre.
            const std::complex<double> f2 = 2.0 * a * std::conj(power_term(r, k - 1)) -
                                            std::conj(n * U) * r * std::conj(power_term(r, k - 2)) +
                                            std::conj(G) * r * std::conj(power_term(r, k - 1)) -
                                            kappa * G * std::conj(power_term(r, k));
            q1 += f1 * ds;
            q2 += f2 * ds;
            // The bound uses the sizes of the integrands rather than of the integral, which may
            // nearly cancel. The last product adds the size of a displacement term formed with the
            // absolute position z instead of r.
            scale = std::max(scale, L * (std::abs(f1) + std::abs(f2) + std::abs(U) * std::abs(z) *
                                                                        std::abs(power_term(r, k - 2))));
        }
        // The floor matters when scale is 0: with only displacement unknowns, every contribution
        // at k = 0 vanishes, and the moments must then be zero to within about 1e-300.
        const double tol = 1e-13 * std::max(scale, 1e-300) + 1e-300;
        EXPECT_NEAR(std::abs(m1(k, 1) - q1), 0.0, tol) << "moment1 k = " << k;
        EXPECT_NEAR(std::abs(m2(k, 1) - q2), 0.0, tol) << "moment2 k = " << k;
        // Multiplying by ell^k undoes the frame's scaling; for k = 2 and ell = 8 the factor is 64.
        EXPECT_NEAR(std::abs(s1(k, 1) * std::pow(ell, k) - q1), 0.0, tol) << "moment1 in the frame, k = " << k;
        EXPECT_NEAR(std::abs(s2(k, 1) * std::pow(ell, k) - q2), 0.0, tol) << "moment2 in the frame, k = " << k;
        EXPECT_TRUE(std::isfinite(m1(k, 1).real()) && std::isfinite(m2(k, 1).imag()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Elements, LeafMomentsQuadrature,
    ::testing::Values(
        // traction-prescribed in both directions: only U and a enter
        SingleElementCase{0.1, 0.2, 0.4, 0.35, 0.2, 0.1, 2.0, 2.0, 0.7, -1.3},
        // displacement-prescribed in both directions: only G enters
        SingleElementCase{-0.3, 0.5, -0.1, 0.2, 0.0, 0.3, 1.0, 1.0, 25.0, -40.0},
        // one direction each way, and type values other than 1.0
        SingleElementCase{0.5, -0.2, 0.3, -0.6, 0.35, -0.35, 1.0, 0.0, 12.0, 0.4},
        SingleElementCase{0.0, 0.0, -0.25, 0.1, 0.1, 0.2, 1.5, 1.0, -0.9, 33.0},
        // an end point on the centre
        SingleElementCase{0.25, 0.25, 0.45, 0.3, 0.25, 0.25, 2.0, 1.0, 0.3, 7.0},
        // vertical element, centre on its line
        SingleElementCase{0.6, 0.1, 0.6, 0.4, 0.6, 0.7, 0.0, 2.0, 1.1, -0.2}),
    [](const ::testing::TestParamInfo<SingleElementCase>& p) {
        // The letter names the prescribed quantity, so types 1.5 and 1.0 at index 3 give "3_tu".
        // The index keeps names unique: the case after it is also "tu".
        const auto kind = [](double type) { return type == 1.0 ? "u" : "t"; };
        return std::to_string(p.index) + "_" + kind(p.param.type_x) + kind(p.param.type_y);
    });

// A tree over scattered elements with random unknowns.
struct TreeModel {
    Elements m;
    // The box must enclose every element. Midpoints stay within 0.05 to 0.95 and half-lengths
    // below 0.012, so no end point leaves it.
    double xmax = 1.0, xmin = 0.0, ymax = 1.0, ymin = 0.0;
    int ncellmx, nleafmx, max_leaf_elems, max_level;
    Array1<int> elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, leaf_list;
    Array1<double> x;
    int num_levels = 0;

    // Members are initialised in declaration order, so the capacities are set before the arrays
    // sized from them. level_start is indexed from 0 and has ml + 2 entries, leaving room for the
    // end marker after level ml.
    TreeModel(int N, int mle, int ml, unsigned seed)
        : m(N), ncellmx(4 * N + 10), nleafmx(4 * N + 10), max_leaf_elems(mle), max_level(ml),
          elem_perm("elem_perm", N), cell_pos("cell_pos", ncellmx), level_start("level_start", ml + 2, 0),
          cell_first("cell_first", ncellmx), cell_count("cell_count", ncellmx), cell_parent("cell_parent", ncellmx),
          leaf_list("leaf_list", 3LL * nleafmx + 2LL * N + 1), x("x", 2LL * N)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        const double types[4] = {1.0, 2.0, 0.0, 1.0};
        for (int i = 1; i <= N; ++i) {
            // a third of the elements crowd into a small patch
            const bool crowd = i % 3 == 0;
            // The crowded third lies in a patch 0.05 wide, which forces local refinement and gives
            // a tree of uneven depth.
            const double cx = crowd ? 0.3 + 0.05 * u(rng) : 0.05 + 0.9 * u(rng);
            const double cy = crowd ? 0.6 + 0.05 * u(rng) : 0.05 + 0.9 * u(rng);
            const double ang = 2.0 * M_PI * u(rng), h = 0.002 + 0.01 * u(rng);
            // The x type changes with every element and the y type with every fourth, so 16
            // consecutive elements cover all pairings of the table. Element 6 gets types[2] = 0.0
            // and types[1] = 2.0.
            m.set(i, cx - h * std::cos(ang), cy - h * std::sin(ang), cx + h * std::cos(ang), cy + h * std::sin(ang),
                  types[i % 4], types[(i / 4) % 4]);
        }
        // The pair x(2 pos - 1), x(2 pos) belongs to the element at tree position pos, not to
        // element number pos.
        for (long long i = 1; i <= 2LL * N; ++i) x(i) = u(rng) - 0.5;
        BUILD_QUADTREE(N, m.xy_col, m.xy_node, m.nconn, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start,
                       cell_first, cell_count, cell_parent, num_levels, max_leaf_elems, max_level, ncellmx, nleafmx,
                       1 << 30, leaf_list);
    }
    // Cells are numbered from 1, level after level, and the entry after the last level points one
    // past the last cell.
    int cells() const { return level_start(num_levels + 1) - 1; }
    void upward(double mu, double nu, ExpansionView m1, ExpansionView m2, int p)
    {
        UPWARD(mu, nu, x, m.N, m.xy_node, m.nconn, m.dnorm, m.bc, m1, m2, xmax, xmin, ymax, ymin, elem_perm,
               cell_pos, level_start, cell_first, cell_count, cell_parent, p, ncellmx, num_levels, max_leaf_elems,
               PassFrame{});
    }
};

TEST(Upward, EveryCellHoldsTheMomentsOfAllItsElementsAboutItsCentre)
{
    const double mu = 1.0, nu = 0.25, kappa = 3.0 - 4.0 * nu;
    const int p = 10;
    TreeModel t(500, 4, 8, 11);
    // A shallow tree would hardly exercise the passing of moments from children to parents, so the
    // test stops here if the depth is not reached.
    ASSERT_GE(t.num_levels, 5);
    ExpansionArray m1 = make_expansion_array("m1", p, t.ncellmx), m2 = make_expansion_array("m2", p, t.ncellmx);
    m1.view().fill(Complex(9.0, 9.0));  // the pass must clear what was there
    m2.view().fill(Complex(9.0, 9.0));
    t.upward(mu, nu, m1, m2, p);

    ExpansionArray d1 = make_expansion_array("d1", p, 1), d2 = make_expansion_array("d2", p, 1);
    int compared = 0;
    for (int l = 0; l <= t.num_levels; ++l) {
        const LevelSize size = level_size(t.xmax, t.xmin, t.ymax, t.ymin, l);
        // This is 1.5 times the distance from centre to corner, leaving room for elements that
        // stick out of the cell: 0.265 against 0.177 for a cell 0.25 by 0.25.
        const double radius = 0.75 * std::hypot(size.w, size.h);
        for (int c = t.level_start(l); c < t.level_start(l + 1); ++c) {
            // No moments are formed on levels 0 and 1, but their columns must still be cleared of
            // the 9.0 filling.
            if (l < 2) {
                for (int k = 0; k <= p; ++k) {
                    EXPECT_EQ(m1(k, c), Complex()) << "cell " << c;
                    EXPECT_EQ(m2(k, c), Complex()) << "cell " << c;
                }
                continue;
            }
            const CellPlace place = cell_place(t.cell_pos(c), l, size, t.xmin, t.ymin);
            d1.view().fill(Complex());
            d2.view().fill(Complex());
            const int f = t.cell_first(c), q = t.cell_count(c);
            // A cell's elements are contiguous in tree order, so parents can be evaluated directly
            // like leaves. With f = 5 and q = 3 the views cover positions 5..7 and unknowns
            // x(9)..x(14).
            LEAF_MOMENTS(mu, nu, d1.view().column(1), d2.view().column(1), t.m.xy_node, t.m.nconn,
                         View1<const int>(t.elem_perm.data() + f - 1, q), q, p, place.xc, place.yc,
                         View1<const double>(t.x.data() + 2 * f - 2, 2LL * q), t.m.bc, t.m.dnorm, PassFrame{});
            // Term k measured against its natural size radius^k / k!.
            double top = 0.0;
            for (int k = 0; k <= p; ++k)
                top = std::max(top, (std::abs(d1(k, 1)) + std::abs(d2(k, 1))) / std::abs(power_term(radius, k)));
            for (int k = 0; k <= p; ++k) {
                const double unit = std::abs(power_term(radius, k));
                // High terms are tiny by nature: radius 0.25 and k = 10 give a unit near 2.6e-13,
                // where an unscaled tolerance of 1e-12 would accept almost anything.
                EXPECT_LE(std::abs(m1(k, c) - d1(k, 1)) / unit, 1e-12 * top) << "cell " << c << " k " << k;
                EXPECT_LE(std::abs(m2(k, c) - d2(k, 1)) / unit, 1e-12 * top) << "cell " << c << " k " << k;
            }
            // At k = 0 the integrands reduce to -G and -kappa G, so the two moments differ exactly
            // by the factor kappa.
            EXPECT_LE(std::abs(m2(0, c) - kappa * m1(0, c)), 1e-14 * std::abs(m2(0, c)) + 1e-300);
            ++compared;
        }
    }
    // Guards against a loop that silently skipped cells: every cell from level 2 to the last must
    // have been compared.
    EXPECT_EQ(compared, t.cells() - t.level_start(2) + 1);
}

TEST(Upward, OrderZeroMomentsAreMinusTheTractionResultants)
{
    const double mu = 3.0, nu = 0.3, kappa = 3.0 - 4.0 * nu;
    TreeModel t(200, 3, 7, 5);
    ExpansionArray m1 = make_expansion_array("m1", 0, t.ncellmx), m2 = make_expansion_array("m2", 0, t.ncellmx);
    t.upward(mu, nu, m1, m2, 0);
    for (int c = t.level_start(2); c <= t.cells(); ++c) {
        Complex sum;
        for (int pos = t.cell_first(c); pos < t.cell_first(c) + t.cell_count(c); ++pos) {
            // Unknowns are looked up by tree position, while types and nodes are looked up by the
            // element number found here.
            const int e = t.elem_perm(pos);
            const double tx = t.m.bc(1, 1, e) == 1.0 ? t.x(2 * pos - 1) : 0.0;
            const double ty = t.m.bc(2, 1, e) == 1.0 ? t.x(2 * pos) : 0.0;
            const double L = std::hypot(t.m.xy_node(1, 2 * e) - t.m.xy_node(1, 2 * e - 1),
                                        t.m.xy_node(2, 2 * e) - t.m.xy_node(2, 2 * e - 1));
            sum -= Complex(tx, ty) / (2.0 * mu) * L;
        }
        // The tolerance is relative for large sums and absolute near zero, where a cell may hold
        // no traction unknowns at all.
        EXPECT_NEAR(std::abs(m1(0, c) - sum), 0.0, 1e-14 * (1.0 + std::abs(sum))) << "cell " << c;
        EXPECT_NEAR(std::abs(m2(0, c) - kappa * sum), 0.0, 1e-14 * (1.0 + std::abs(sum))) << "cell " << c;
    }
}

TEST(Upward, ATreeWithoutLevelTwoLeavesTheMomentsZero)
{
    // A maximum level of 1 stops refinement before level 2, the first level that holds moments, so
    // only the clearing is left to observe.
    TreeModel t(40, 3, 1, 3);
    ASSERT_EQ(t.num_levels, 1);
    const int p = 4;
    ExpansionArray m1 = make_expansion_array("m1", p, t.ncellmx), m2 = make_expansion_array("m2", p, t.ncellmx);
    m1.view().fill(Complex(1.0, 2.0));
    m2.view().fill(Complex(1.0, 2.0));
    t.upward(1.0, 0.3, m1, m2, p);
    for (int c = 1; c <= t.cells(); ++c)
        for (int k = 0; k <= p; ++k) {
            EXPECT_EQ(m1(k, c), Complex());
            EXPECT_EQ(m2(k, c), Complex());
        }
}

}  // namespace
}  // namespace crackbem
