// The signed area the elements enclose, against the closed-form areas of
// rectangles and inscribed polygons, and the refusal of a remote stress on
// a model whose area is positive.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "bem/check_remote_stress.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

using std::numbers::pi;

// Closed loops of elements over the nodes in order, and the faces of
// straight cracks; N nodes for N elements, as the model reader gives.
struct LoopModel {
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<int, 2>> elements;

    void loop(const std::vector<std::array<double, 2>>& points)
    {
        const int first = static_cast<int>(nodes.size()) + 1, n = static_cast<int>(points.size());
        for (int k = 0; k < n; ++k) {
            nodes.push_back(points[k]);
            elements.push_back({first + k, first + (k + 1) % n});
        }
    }
    // The faces of a crack from p to q in m elements each; each face's
    // inner nodes are computed on their own (the lower face from q back).
    void crack(std::array<double, 2> p, std::array<double, 2> q, int m)
    {
        auto at = [&](double t) { return std::array<double, 2>{p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t}; };
        std::vector<std::array<double, 2>> points;
        for (int k = 0; k <= m; ++k) points.push_back(at(static_cast<double>(k) / m));
        for (int j = 1; j < m; ++j) points.push_back({q[0] + (p[0] - q[0]) * j / m, q[1] + (p[1] - q[1]) * j / m});
        loop(points);
    }
    int N() const { return static_cast<int>(elements.size()); }
    Array2<double> node_array() const
    {
        Array2<double> a("xy_node", 2, N());
        for (int i = 1; i <= N(); ++i) a(1, i) = nodes[i - 1][0], a(2, i) = nodes[i - 1][1];
        return a;
    }
    Array2<int> element_array() const
    {
        Array2<int> a("nconn", 2, N());
        for (int i = 1; i <= N(); ++i) a(1, i) = elements[i - 1][0], a(2, i) = elements[i - 1][1];
        return a;
    }
};

std::vector<std::array<double, 2>> rectangle(double x0, double y0, double w, double h, int per_side)
{
    std::vector<std::array<double, 2>> p;
    for (int k = 0; k < per_side; ++k) p.push_back({x0 + w * k / per_side, y0});
    for (int k = 0; k < per_side; ++k) p.push_back({x0 + w, y0 + h * k / per_side});
    for (int k = 0; k < per_side; ++k) p.push_back({x0 + w - w * k / per_side, y0 + h});
    for (int k = 0; k < per_side; ++k) p.push_back({x0, y0 + h - h * k / per_side});
    return p;
}

// A regular m-gon of radius r about (xc, yc), anticlockwise or clockwise.
std::vector<std::array<double, 2>> polygon(double xc, double yc, double r, int m, bool clockwise)
{
    std::vector<std::array<double, 2>> p;
    for (int k = 0; k < m; ++k) {
        const double th = (clockwise ? -2.0 : 2.0) * pi * k / m;
        p.push_back({xc + r * std::cos(th), yc + r * std::sin(th)});
    }
    return p;
}

struct AreaCase {
    const char* name;
    LoopModel (*model)();
    double area;     // closed form
    bool refused;    // under a non-zero remote stress
};

double polygon_area(double r, int m) { return 0.5 * m * r * r * std::sin(2.0 * pi / m); }

const AreaCase kCases[] = {
    {"PlateAnticlockwise", [] { LoopModel m; m.loop(rectangle(-1, -2, 2, 4, 10)); return m; }, 8.0, true},
    {"PlateWithCentreCrack",
     [] { LoopModel m; m.loop(rectangle(-1, -2, 2, 4, 10)); m.crack({-0.2, 0.0}, {0.2, 0.0}, 10); return m; }, 8.0,
     true},
    {"InclinedCrackAlone", [] { LoopModel m; m.crack({-0.866, -0.5}, {0.866, 0.5}, 20); return m; }, 0.0, false},
    // Far from the origin the faces' nodes round apart, by far less than
    // what would make the crack a bounded body.
    {"CrackFarFromTheOrigin",
     [] {
         LoopModel m;
         m.crack({1e6 - 0.3, 1e6 - 0.1}, {1e6 + 0.7, 1e6 + 0.4}, 15);
         return m;
     },
     0.0, false},
    {"HoleClockwise", [] { LoopModel m; m.loop(polygon(0, 0, 1, 128, true)); return m; }, -polygon_area(1, 128), false},
    {"HoleAnticlockwise", [] { LoopModel m; m.loop(polygon(0, 0, 1, 128, false)); return m; }, polygon_area(1, 128),
     true},
    {"HolesAndCracksAtAnOffset",
     [] {
         LoopModel m;
         m.loop(polygon(3e4, 2e4, 0.5, 64, true));
         m.loop(polygon(3e4 + 2, 2e4, 0.25, 32, true));
         m.crack({3e4 - 2, 2e4 - 1}, {3e4 - 1, 2e4 + 1}, 8);
         return m;
     },
     -polygon_area(0.5, 64) - polygon_area(0.25, 32), false},
    {"PlateWithClockwiseHole",
     [] { LoopModel m; m.loop(rectangle(0, 0, 4, 4, 8)); m.loop(polygon(2, 2, 1, 64, true)); return m; },
     16.0 - polygon_area(1, 64), true},
    {"SlenderStrip1000To1", [] { LoopModel m; m.loop(rectangle(0, 0, 1000, 1, 200)); return m; }, 1000.0, true},
};

class EnclosedArea : public ::testing::TestWithParam<AreaCase> {};

TEST_P(EnclosedArea, IsTheClosedFormAreaAndDecidesTheRefusal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const AreaCase& c = GetParam();
    const LoopModel m = c.model();
    const Array2<double> xy_node = m.node_array();
    const Array2<int> nconn = m.element_array();
    const double area = enclosed_area(m.N(), xy_node.view(), nconn.view());
    EXPECT_NEAR(area, c.area, 1e-12 * std::max(1.0, std::abs(c.area)));

    // No remote stress: nothing is refused.
    check_remote_stress(RemoteStress{0.0, 0.0}, m.N(), xy_node.view(), nconn.view());
    for (const RemoteStress s : {RemoteStress{0.0, 100.0}, RemoteStress{-1.0, 0.0}}) {
        if (c.refused) {
            EXPECT_EXIT(
                {
                    test::CapturedRun run(false);
                    check_remote_stress(s, m.N(), xy_node.view(), nconn.view());
                },
                ::testing::ExitedWithCode(1),
                "^crackbem: input\\.dat, remote-stress record: sigma_x = .* on a bounded model \\(its elements "
                "enclose an area of .*\\): the remote stress loads an unbounded plate only; load the outline by "
                "tractions, or walk a hole clockwise\n$");
        } else {
            check_remote_stress(s, m.N(), xy_node.view(), nconn.view());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, EnclosedArea, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AreaCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace crackbem
