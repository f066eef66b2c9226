// Grown models read back from the propagation files, and a segment test
// of their own over all pairs of elements.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace crackbem::test {

using Point = std::array<double, 2>;
using Strings = std::vector<std::string>;

struct GrownGeometry {
    std::vector<Point> nodes;
    std::vector<std::array<int, 2>> elements;
};

// The geometry blocks of a propagation file, one after another, each of
// 6 + 2 N lines.
inline std::vector<GrownGeometry> read_plt_zones(const Strings& lines)
{
    std::vector<GrownGeometry> zones;
    std::size_t first = 0;
    while (first < lines.size()) {
        EXPECT_GE(lines.size(), first + 5) << "zone at line " << first + 1;
        if (lines.size() < first + 5) break;
        const std::string& head = lines[first + 3];
        EXPECT_NE(head.find("N="), std::string::npos) << "zone at line " << first + 1;
        if (head.find("N=") == std::string::npos) break;
        std::istringstream zone(head.substr(head.find("N=") + 2));
        long n = 0;
        zone >> n;
        const std::size_t end = first + static_cast<std::size_t>(6 + 2 * n);
        EXPECT_LE(end, lines.size()) << "zone at line " << first + 1;
        if (n < 0 || end > lines.size()) break;
        GrownGeometry g;
        for (long i = 0; i < n; ++i) {
            std::istringstream row(lines[first + static_cast<std::size_t>(5 + i)]);
            Point p{};
            row >> p[0] >> p[1];
            g.nodes.push_back(p);
        }
        for (long i = 0; i < n; ++i) {
            std::istringstream row(lines[first + static_cast<std::size_t>(6 + n + i)]);
            std::array<int, 2> e{};
            row >> e[0] >> e[1];
            g.elements.push_back(e);
        }
        zones.push_back(std::move(g));
        first = end;
    }
    return zones;
}

// The geometry block of output_propagation_final.plt.
inline GrownGeometry read_final_plt(const Strings& lines)
{
    std::vector<GrownGeometry> zones = read_plt_zones(lines);
    EXPECT_EQ(zones.size(), 1u);
    return zones.empty() ? GrownGeometry{} : zones.front();
}

// Every pair of elements must either lie apart, meet at an end point of
// both (neighbours along the boundary, a crack mouth, the old tip of a grown
// crack) or be the two faces of a crack (each end of one on the other end
// of the other). Anything else - a crossing, an end point inside another
// element, two elements running along each other - is reported. Worked in
// long double on the parametric form of the two segments, with a tolerance
// of 1e-6 of the model's size for the 8 digits of the file.
inline Strings contacts(const GrownGeometry& g)
{
    using R = long double;
    R size = 0;
    for (const Point& p : g.nodes) size = std::max({size, std::fabs(R(p[0])), std::fabs(R(p[1]))});
    const R tol = 1e-6L * size;
    auto P = [&](int node) { return std::array<R, 2>{R(g.nodes[node - 1][0]), R(g.nodes[node - 1][1])}; };
    auto near = [&](std::array<R, 2> a, std::array<R, 2> b) { return std::hypot(a[0] - b[0], a[1] - b[1]) <= tol; };
    Strings found;
    const std::size_t n = g.elements.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const auto A = P(g.elements[i][0]), B = P(g.elements[i][1]);
            const auto C = P(g.elements[j][0]), D = P(g.elements[j][1]);
            if (near(A, D) && near(B, C)) continue;  // the two faces of a crack
            const std::array<R, 2> r{B[0] - A[0], B[1] - A[1]}, s{D[0] - C[0], D[1] - C[1]};
            const R lr = std::hypot(r[0], r[1]), ls = std::hypot(s[0], s[1]);
            const R denom = r[0] * s[1] - r[1] * s[0];
            const std::array<R, 2> q{C[0] - A[0], C[1] - A[1]};
            bool meets = false;
            if (std::fabs(denom) > 1e-9L * lr * ls) {
                // Lines cross at A + t r = C + u s.
                const R t = (q[0] * s[1] - q[1] * s[0]) / denom, u = (q[0] * r[1] - q[1] * r[0]) / denom;
                const R dt = tol / lr, du = tol / ls;
                if (t < -dt || t > 1 + dt || u < -du || u > 1 + du) continue;
                const bool end_i = std::fabs(t) <= dt || std::fabs(t - 1) <= dt;
                const bool end_j = std::fabs(u) <= du || std::fabs(u - 1) <= du;
                meets = !(end_i && end_j);
            } else {
                // Parallel: apart unless on one line; then the overlap of
                // C..D projected on A..B.
                if (std::fabs(q[0] * r[1] - q[1] * r[0]) / lr > tol) continue;
                const R tc = (q[0] * r[0] + q[1] * r[1]) / (lr * lr);
                const R td = ((D[0] - A[0]) * r[0] + (D[1] - A[1]) * r[1]) / (lr * lr);
                const R lo = std::max(R(0), std::min(tc, td)), hi = std::min(R(1), std::max(tc, td));
                meets = (hi - lo) * lr > tol;  // a single shared end point is a meeting at a node
            }
            if (meets)
                found.push_back("elements " + std::to_string(i + 1) + " and " + std::to_string(j + 1));
        }
    }
    return found;
}

}  // namespace crackbem::test
