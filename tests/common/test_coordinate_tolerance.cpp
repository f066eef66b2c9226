// The rounding tolerance of a model's coordinates: it follows the unit and
// the place of the model, stays above what separately computed nodes round
// apart by and far below any element the coordinates resolve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "common/array.hpp"
#include "common/coordinate_tolerance.hpp"

namespace crackbem {
namespace {

TEST(CoordinateTolerance, SixtyFourUnitsOfRoundingOfSizePlusMagnitude)
{
    const double unit = 0x1p-52;
    EXPECT_EQ(coordinate_tolerance(1.0, 0.0), 64.0 * unit);
    EXPECT_EQ(coordinate_tolerance(10.0, 5.0), 64.0 * unit * 15.0);
    // Scaling the model by a power of two scales the tolerance exactly.
    for (const double s : {0x1p-40, 0x1p-3, 0x1p20, 0x1p60})
        EXPECT_EQ(coordinate_tolerance(10.0 * s, 3e4 * s), s * coordinate_tolerance(10.0, 3e4)) << s;
    // Far from the origin the coordinates govern, at the origin the size.
    EXPECT_GT(coordinate_tolerance(1e-5, 1e6), 1e5 * coordinate_tolerance(1e-5, 0.0));
    // What is not a length counts as nothing.
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    EXPECT_EQ(coordinate_tolerance(nan, 2.0), coordinate_tolerance(0.0, 2.0));
    EXPECT_EQ(coordinate_tolerance(2.0, inf), coordinate_tolerance(2.0, 0.0));
    EXPECT_EQ(coordinate_tolerance(-3.0, 2.0), coordinate_tolerance(0.0, 2.0));
    EXPECT_EQ(coordinate_tolerance(0.0, 0.0), 0.0);
}

// Straight cracks of up to 100 elements at random places, sizes and angles,
// one face walked from the tip by repeated subtraction: the midpoints of
// facing elements lie within the tolerance, and every element is more than
// 20 tolerances long when it is at least 1e-12 of its coordinates'
// magnitude.
TEST(CoordinateTolerance, AboveTheRoundingOfSeparateFacesFarBelowTheElements)
{
    std::mt19937_64 rng(18);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double worst_ratio = 0.0;
    for (int trial = 0; trial < 2000; ++trial) {
        const double size = std::pow(10.0, -6.0 + 12.0 * u(rng));
        const double far = size * std::pow(10.0, 8.0 * u(rng)) * (u(rng) < 0.5 ? -1.0 : 1.0);
        const double angle = 6.283185307179586 * u(rng);
        const int n = 5 + static_cast<int>(95 * u(rng));
        const double x0 = far, y0 = far * (u(rng) - 0.5);
        const double hx = size * std::cos(angle) / n, hy = size * std::sin(angle) / n;
        const double tol = coordinate_tolerance(size, std::fmax(std::fabs(x0), std::fabs(y0)) + size);
        std::vector<double> ax, ay, bx, by;
        for (int j = 0; j <= n; ++j) {
            ax.push_back(x0 + j * hx);
            ay.push_back(y0 + j * hy);
        }
        double x = x0 + n * hx, y = y0 + n * hy;
        for (int j = 0; j <= n; ++j, x -= hx, y -= hy) {
            bx.push_back(j == n ? ax[0] : x);
            by.push_back(j == n ? ay[0] : y);
        }
        for (int j = 0; j < n; ++j) {
            const double mx = (ax[j] + ax[j + 1]) * 0.5, my = (ay[j] + ay[j + 1]) * 0.5;
            const int k = n - 1 - j;  // the facing element of the other face
            const double nx = (bx[k] + bx[k + 1]) * 0.5, ny = (by[k] + by[k + 1]) * 0.5;
            worst_ratio = std::fmax(worst_ratio, std::hypot(mx - nx, my - ny) / tol);
        }
        const double L = std::hypot(hx, hy);
        if (L >= 1e-12 * std::fmax(std::fabs(x0), std::fabs(y0))) {
            EXPECT_GT(L, 20.0 * tol) << trial;
        }
    }
    // Up to n/2 units apart, inside the 64.
    EXPECT_LT(worst_ratio, 1.0) << worst_ratio;
}

TEST(ModelExtent, BoxOfTheElementsNodesAndLargestMagnitude)
{
    Array2<double> xy("xy_node", 2, 4);
    Array2<int> nconn("nconn", 2, 4);
    const double pts[4][2] = {{1.0, -2.0}, {4.0, -2.0}, {std::nan(""), 7.0}, {2.5, -3.5}};
    for (int i = 1; i <= 4; ++i) {
        xy(1, i) = pts[i - 1][0];
        xy(2, i) = pts[i - 1][1];
        nconn(1, i) = i;
        nconn(2, i) = i % 4 + 1;
    }
    const ModelExtent e = model_extent(xy, nconn, 4);
    EXPECT_EQ(e.size, 10.5);      // y from -3.5 to 7
    EXPECT_EQ(e.magnitude, 7.0);  // the NaN passed over
    const ModelExtent none = model_extent(xy, nconn, 0);
    EXPECT_EQ(none.size, 0.0);
    EXPECT_EQ(none.magnitude, 0.0);
}

}  // namespace
}  // namespace crackbem
