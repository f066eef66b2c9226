// A model far from the origin gives the results it gives at the origin:
// crack faces whose nodes are computed apart still face each other where
// their coordinates carry a rounding far above that of the model's size.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/analysis/whole_solve.hpp"

namespace crackbem {
namespace {

using test::Material;
using test::Result;
using test::Solver;

struct PlateModel {
    int N = 0;
    std::string text;
    std::vector<std::array<int, 6>> tips;
};

// A 10 x 10 plate with its lower left corner at (x0, y0), bottom edge held,
// top edge pulled by 100, 10 elements a side walked counter-clockwise; an
// interior crack of length 2 at 30 degrees through the centre, 15 elements a
// face, walked clockwise: face 1 from the left tip to the right tip, face 2
// back. With `apart` the nodes of face 2 are computed on their own, by
// stepping back from the right tip (x -= h), so that they round apart from
// those of face 1; otherwise face 2 runs through face 1's very nodes.
PlateModel inclined_crack_plate(double x0, double y0, bool apart)
{
    const int side = 10, nc = 15;
    const double W = 10.0, a = 1.0, angle = 30.0 * 3.141592653589793 / 180.0;
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<double, 4>> bc;  // types, values
    const double corner[5][2] = {{0, 0}, {W, 0}, {W, W}, {0, W}, {0, 0}};
    for (int s = 0; s < 4; ++s) {
        const std::array<double, 4> b = s == 0 ? std::array<double, 4>{1, 1, 0, 0}
                                        : s == 2 ? std::array<double, 4>{2, 2, 0, 100}
                                                 : std::array<double, 4>{2, 2, 0, 0};
        for (int j = 0; j < side; ++j) {
            const double t = static_cast<double>(j) / side;
            nodes.push_back({x0 + corner[s][0] + (corner[s + 1][0] - corner[s][0]) * t,
                             y0 + corner[s][1] + (corner[s + 1][1] - corner[s][1]) * t});
            bc.push_back(b);
        }
    }
    const double cx = x0 + 0.5 * W, cy = y0 + 0.5 * W;
    const double hx = 2.0 * a * std::cos(angle) / nc, hy = 2.0 * a * std::sin(angle) / nc;
    const double lx = cx - a * std::cos(angle), ly = cy - a * std::sin(angle);
    const size_t left = nodes.size();
    for (int j = 0; j < nc; ++j) nodes.push_back({lx + j * hx, ly + j * hy});
    double x = cx + a * std::cos(angle), y = cy + a * std::sin(angle);
    for (int j = 0; j < nc; ++j) {
        if (apart) {
            nodes.push_back({x, y});
            x -= hx;
            y -= hy;
        } else {
            nodes.push_back(j == 0 ? std::array<double, 2>{x, y} : nodes[left + nc - j]);
        }
    }
    for (int j = 0; j < 2 * nc; ++j) bc.push_back({2, 2, 0, 0});

    PlateModel m;
    m.N = static_cast<int>(nodes.size());
    std::ostringstream t;
    t.precision(17);
    t << "0.0 0.0\nNodes\n";
    for (int i = 0; i < m.N; ++i) t << i + 1 << ' ' << nodes[i][0] << ' ' << nodes[i][1] << '\n';
    t << "Elements\n";
    const int first_crack = static_cast<int>(left) + 1;
    for (int i = 1; i <= m.N; ++i) {
        int next = i + 1;
        if (i == 4 * side) next = 1;
        if (i == m.N) next = first_crack;
        const auto& b = bc[static_cast<size_t>(i - 1)];
        t << i << ' ' << i << ' ' << next << ' ' << b[0] << ' ' << b[1] << ' ' << b[2] << ' ' << b[3] << '\n';
    }
    m.text = t.str();
    const int e1 = first_crack;  // first element of face 1, from the left tip
    const int right = e1 + nc - 1, last = m.N;
    m.tips = {{right, right - 1, right - 2, right + 1, right + 2, right + 3},
              {last, last - 1, last - 2, e1, e1 + 1, e1 + 2}};
    return m;
}

FmmSettings unused_settings() { return FmmSettings{}; }

// The dense solve of the faces computed apart, far out, against that of the
// faces through one set of nodes at the origin.
TEST(FarFromOrigin, CrackFacesComputedApartGiveTheSifsOfTheModelAtTheOrigin)
{
    const Material mat;
    const PlateModel ref = inclined_crack_plate(0.0, 0.0, false);
    const Result r0 = test::solve(Solver::conventional, ref.N, ref.text, unused_settings(), mat, ref.tips, 0);
    // Near the inclined crack of an infinite plate, sigma sqrt(pi a) cos^2 30:
    // 132.9, raised by the finite plate and its held edge.
    for (int t = 0; t < 2; ++t) {
        ASSERT_GT(r0.ki[t], 132.9);
        ASSERT_LT(r0.ki[t], 1.3 * 132.9);
    }

    for (const auto& at : {std::array<double, 2>{0.0, 0.0}, std::array<double, 2>{3e4, 2.1e4},
                           std::array<double, 2>{-7e5, 4e5}, std::array<double, 2>{1.2e8, 0.0}}) {
        SCOPED_TRACE("corner at (" + std::to_string(at[0]) + ", " + std::to_string(at[1]) + ")");
        const PlateModel m = inclined_crack_plate(at[0], at[1], true);
        const Result r = test::solve(Solver::conventional, m.N, m.text, unused_settings(), mat, m.tips, 0);
        EXPECT_EQ(r.error, "");
        // The plate's geometry is known to the rounding of its coordinates:
        // 2^-52 * 1.2e8 is 3e-8 of an element length 0.13 at the farthest.
        const double tol = 1e-7 + 1e-14 * std::fmax(std::fabs(at[0]), std::fabs(at[1]));
        for (int t = 0; t < 2; ++t) {
            EXPECT_NEAR(r.ki[t], r0.ki[t], tol * r0.ki[0]) << "tip " << t + 1;
            EXPECT_NEAR(r.kii[t], r0.kii[t], tol * r0.ki[0]) << "tip " << t + 1;
        }
    }
}

}  // namespace
}  // namespace crackbem
