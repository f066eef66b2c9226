// The element grid: searches through it find what a scan of every element
// finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/array.hpp"
#include "driver/element_grid.hpp"
#include "tests/support/segment_model.hpp"

namespace crackbem {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct GridCase {
    const char* name;
    // Counts of generated elements by kind. The model holds more than their sum, because every
    // ninth short element is stored twice: 400 short ones give 445.
    int short_elements, long_elements, not_finite;
    double width, height;  // of the box the midpoints are drawn from
    bool clustered;        // most elements in one small corner
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest makes a new fixture for each test, so rng restarts from its fixed seed. SetUp takes
// the first draws for the elements, and the queries of a test continue the same sequence.
class ElementGridSearch : public ::testing::TestWithParam<GridCase> {
protected:
    void SetUp() override
    {
        e = random_elements(GetParam());
        grid.emplace(e.xy_col, e.xy_node, e.nconn, e.N);
    }

    std::mt19937_64 rng{1226};
    // The top 53 bits, scaled by 2^-53, give a fraction in [0, 1) that a double holds exactly.
    // Equal bounds return lo, which the cases of zero width or height rely on.
    double uniform(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(rng() >> 11) * 0x1.0p-53; }

    test::SegmentModel random_elements(const GridCase& c)
    {
        std::vector<std::array<double, 4>> ends;
        auto element = [&](double x, double y, double length) {
            const double a = uniform(-kPi, kPi);
            const double dx = 0.5 * length * std::cos(a), dy = 0.5 * length * std::sin(a);
            ends.push_back({x - dx, y - dy, x + dx, y + dy});
        };
        for (int k = 0; k < c.short_elements; ++k) {
            // In a clustered case four of five short elements fall in a corner 0.05 times the box
            // in each direction, 2 by 2 for a 40 by 40 box.
            const double f = c.clustered && k % 5 != 0 ? 0.05 : 1.0;
            element(uniform(0.0, f * c.width), uniform(0.0, f * c.height), uniform(0.0, 0.2));
            // Coinciding midpoints give exactly equal distances, which puts the tie rule of the
            // nearest search to use.
            if (k % 9 == 0) ends.push_back(ends.back());  // two elements on one place
        }
        // Lengths follow the size of the box: 12 to 40 in a box of 20 by 20, against at most 0.2
        // for a short element.
        for (int k = 0; k < c.long_elements; ++k)
            element(uniform(0.0, c.width), uniform(0.0, c.height), uniform(0.3, 1.0) * (c.width + c.height));
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        for (int k = 0; k < c.not_finite; ++k) ends.push_back(k % 2 ? std::array<double, 4>{nan, 0.0, 1.0, 1.0}
                                                                    : std::array<double, 4>{0.0, 0.0, inf, 1.0});
        // Without shuffling, the long and not finite elements would have the highest numbers and
        // each pair of duplicates would be neighbours.
        std::shuffle(ends.begin(), ends.end(), rng);
        std::vector<std::pair<Vec2, Vec2>> elements;
        for (const auto& p : ends) elements.push_back({Vec2{p[0], p[1]}, Vec2{p[2], p[3]}});
        return test::SegmentModel(elements, 1.0, 2.0);
    }

    // Query points inside the box, on and beyond its edges and corners.
    std::array<double, 2> query(const GridCase& c)
    {
        // A box of no width or height still gets queries spread over a length of 2, from -0.5 to
        // 1.5.
        const double w = std::max(c.width, 1.0), h = std::max(c.height, 1.0);
        return {uniform(-0.5 * w, 1.5 * w), uniform(-0.5 * h, 1.5 * h)};
    }

    test::SegmentModel e{0};
    std::optional<ElementGrid> grid;
};

TEST_P(ElementGridSearch, EveryElementIsInOneCellOrLooseAndReachesNoFurtherThanACell)
{
    // Counts rather than flags, so an element missing from the grid and one held twice both fail.
    // Entry 0 stays unused, as elements are numbered from 1.
    std::vector<int> seen(static_cast<std::size_t>(e.N) + 1, 0);
    for (const int k : grid->loose()) ++seen[static_cast<std::size_t>(k)];
    for (int j = 0; j < grid->rows(); ++j)
        for (int i = 0; i < grid->columns(); ++i)
            grid->cell(i, j, [&](int k) {
                ++seen[static_cast<std::size_t>(k)];
                // The bound holds per coordinate, not for the distance. The box search depends on
                // it: an end is never more than one cell side from the midpoint in x or in y.
                for (int end = 1; end <= 2; ++end)
                    for (int c = 1; c <= 2; ++c)
                        EXPECT_LE(std::fabs(e.xy_node(c, e.nconn(end, k)) - e.xy_col(c, k)), grid->cell_side());
                EXPECT_EQ(grid->column_of(e.xy_col(1, k)), i);
                EXPECT_EQ(grid->row_of(e.xy_col(2, k)), j);
            });
    for (int k = 1; k <= e.N; ++k) EXPECT_EQ(seen[static_cast<std::size_t>(k)], 1) << "element " << k;
    // The number of cells is bounded by the number of elements, whatever the shape of the box. The
    // product is taken in double so that it cannot overflow an int.
    EXPECT_LE(static_cast<double>(grid->columns()) * grid->rows(), 2.0 * e.N + 8.0);
}

TEST_P(ElementGridSearch, OutwardsFindsTheNearestElementOfAHalfPlaneAndAllWithinARadius)
{
    const GridCase& c = GetParam();
    for (int q = 0; q < 300; ++q) {
        const auto [x, y] = query(c);
        const double a = uniform(-kPi, kPi), cu = std::cos(a), su = std::sin(a);
        // With radius 0 the nearest element alone decides how far the search must go.
        const double radius = q % 3 == 0 ? 0.0 : uniform(0.0, 0.3 * (c.width + c.height));
        auto distance = [&](int k) { return std::hypot(e.xy_col(1, k) - x, e.xy_col(2, k) - y); };
        // The strict comparison leaves out an element whose midpoint is the query point itself.
        auto in_half_plane = [&](int k) { return cu * (e.xy_col(1, k) - x) + su * (e.xy_col(2, k) - y) > 0.0; };
        // Least distance in the half plane, the highest number on ties.
        auto better = [&](int k, double d, int best, double best_d) {
            // Since best starts at 0 and best_d at infinity, even an element at infinite distance
            // is taken when nothing nearer lies in the half plane.
            return d < best_d || (d == best_d && k > best);
        };

        int scan_best = 0, scan_within = 0;
        double scan_d = std::numeric_limits<double>::infinity();
        for (int k = 1; k <= e.N; ++k) {
            const double d = distance(k);
            if (!in_half_plane(k)) continue;
            if (better(k, d, scan_best, scan_d)) scan_best = k, scan_d = d;
            if (d <= radius) ++scan_within;
        }

        int best = 0, within = 0;
        double best_d = std::numeric_limits<double>::infinity();
        // The last argument is a bound that shrinks as nearer elements turn up. It is infinite
        // until one is found, and never drops below radius: with best_d 2 and radius 5 it is 5, so
        // elements between the two are still counted. An element visited twice would make within
        // too large.
        grid->outwards(
            x, y,
            [&](int k) {
                const double d = distance(k);
                if (!in_half_plane(k)) return;
                if (better(k, d, best, best_d)) best = k, best_d = d;
                if (d <= radius) ++within;
            },
            [&] { return std::max(best_d, radius); });
        ASSERT_EQ(best, scan_best) << "query " << q << " at (" << x << ", " << y << ")";
        ASSERT_EQ(within, scan_within) << "query " << q;
    }
}

TEST_P(ElementGridSearch, ABoxWidenedByACellHoldsEveryElementThatComesIntoTheBox)
{
    const GridCase& c = GetParam();
    for (int q = 0; q < 300; ++q) {
        const auto [x1, y1] = query(c);
        const auto [x2, y2] = query(c);
        const double s = q % 4 == 0 ? 1.0 : 0.1;  // mostly small boxes
        const double xlo = std::min(x1, x1 + s * (x2 - x1)), xhi = std::max(x1, x1 + s * (x2 - x1));
        const double ylo = std::min(y1, y1 + s * (y2 - y1)), yhi = std::max(y1, y1 + s * (y2 - y1));
        // Compares the bounding box of the element with the query box, so a slanted element may
        // count as coming in though its segment passes the corner.
        auto comes_in = [&](int k) {
            const double ax = e.xy_node(1, e.nconn(1, k)), ay = e.xy_node(2, e.nconn(1, k));
            const double bx = e.xy_node(1, e.nconn(2, k)), by = e.xy_node(2, e.nconn(2, k));
            return std::max(ax, bx) >= xlo && std::min(ax, bx) <= xhi && std::max(ay, by) >= ylo &&
                   std::min(ay, by) <= yhi;
        };
        std::vector<char> visited(static_cast<std::size_t>(e.N) + 1, 0);
        const double w = grid->cell_side();
        // Cells are chosen by midpoint, hence the widening. With cell side 1 and xlo 5, an element
        // with midpoint 4.3 and an end at 5.1 is found only because the search starts at 4. Loose
        // elements have to be visited too.
        grid->box(xlo - w, xhi + w, ylo - w, yhi + w, [&](int k) { visited[static_cast<std::size_t>(k)] = 1; });
        for (int k = 1; k <= e.N; ++k) {
            // Checked in one direction only: the search may visit elements that stay outside the
            // box, but may not miss one that comes in.
            if (comes_in(k)) {
                ASSERT_TRUE(visited[static_cast<std::size_t>(k)]) << "query " << q << ", element " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ElementGridSearch,
    ::testing::Values(GridCase{"Square", 400, 0, 0, 20.0, 20.0, false},
                      GridCase{"WideStrip", 300, 0, 0, 200.0, 2.0, false},
                      GridCase{"TallStrip", 300, 0, 0, 1.0, 150.0, false},
                      GridCase{"OneLine", 200, 0, 0, 50.0, 0.0, false},
                      GridCase{"OnePoint", 20, 0, 0, 0.0, 0.0, false},
                      GridCase{"LongAndNotFiniteElementsLoose", 300, 15, 6, 20.0, 20.0, false},
                      GridCase{"DenseCorner", 500, 2, 0, 40.0, 40.0, true},
                      GridCase{"FewElements", 3, 0, 0, 5.0, 5.0, false},
                      GridCase{"NoElements", 0, 0, 0, 5.0, 5.0, false}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crackbem
