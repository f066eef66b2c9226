// Whole runs (with the solver double, which opens every crack in mode I, so
// every tip grows straight on) of models whose growth would cross or run
// along existing elements: the tip stops, and the grown model is checked by
// a segment test of its own over all pairs of elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "grown_geometry.hpp"
#include "model_builder.hpp"
#include "run_fixture.hpp"

namespace crackbem::test {
namespace {

// A model built from its parts: closed loops of elements (outline, slits)
// and cracks with three equal elements per face and one tip each.
struct GrowthModel : ModelBuilder {
    std::vector<std::array<int, 6>> tips;

    // A closed loop through the points (a slit: two points).
    void loop(const std::vector<Point>& points)
    {
        const int first = static_cast<int>(nodes.size()) + 1;
        for (const Point& p : points) node(p);
        const int n = static_cast<int>(points.size());
        for (int k = 0; k < n; ++k) element(first + k, first + (k + 1) % n);
    }
    // A crack from `from` to its tip: face 1 runs to the tip, face 2 back;
    // the faces share the tip node and the far node.
    void crack(Point from, Point tip)
    {
        auto at = [&](double t) { return Point{from[0] + t * (tip[0] - from[0]), from[1] + t * (tip[1] - from[1])}; };
        const int f = node(from), a1 = node(at(1.0 / 3.0)), a2 = node(at(2.0 / 3.0)), t = node(tip);
        const int b2 = node(at(2.0 / 3.0)), b1 = node(at(1.0 / 3.0));
        const int e3 = element(f, a1), e2 = element(a1, a2), e1 = element(a2, t);
        const int e4 = element(t, b2), e5 = element(b2, b1), e6 = element(b1, f);
        tips.push_back({e1, e2, e3, e4, e5, e6});
    }
    // Node and element blocks plus the crack-tip block.
    std::string blocks() const
    {
        std::ostringstream s;
        s.precision(17);
        s << "Nodes\n";
        for (std::size_t i = 0; i < nodes.size(); ++i) s << i + 1 << ", " << nodes[i][0] << ", " << nodes[i][1] << "\n";
        s << "Elements\n";
        for (std::size_t i = 0; i < elements.size(); ++i)
            s << i + 1 << ", " << elements[i][0] << ", " << elements[i][1] << ", 2.0, 2.0, 0.0, 0.0\n";
        s << "tip  face-1 elements  face-2 elements\n";
        for (std::size_t j = 0; j < tips.size(); ++j) {
            s << j + 1;
            for (int e : tips[j]) s << ", " << e;
            s << "\n";
        }
        return s.str();
    }
};

TEST(SegmentCheck, FindsCrossingsTouchesAndOverlapsButNotNodesOrCrackFaces)
{
    GrownGeometry g;
    g.nodes = {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {0.5, -1}, {0.5, 1}, {1.5, 0}, {1.5, 1}, {3, 1}, {3, 2}};
    g.elements = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {7, 8}, {9, 10}};
    // 1-2 meet at a node; 2-3 and 3-4 are crack-face pairs with 1..4; 5
    // crosses 1 and 4; 6 starts inside 2 and 3; 7 lies apart.
    const Strings found = contacts(g);
    EXPECT_EQ(found, (Strings{"elements 1 and 5", "elements 2 and 6", "elements 3 and 6", "elements 4 and 5"}));
    g.elements = {{1, 2}, {1, 3}};  // running along each other
    EXPECT_EQ(contacts(g), (Strings{"elements 1 and 2"}));
}

// ------------------------------------------------------------- the cases

// The solver double, fixed increments: every tip gets `delta` (m = 0).
PlateInput growth_input(const GrowthModel& m, int nstep, const std::string& delta)
{
    PlateInput in;
    in.size = std::to_string(m.elements.size()) + ", 0, 0";
    in.growth_law = "1.0e-10, 0.0, 0.0";
    in.counts = std::to_string(m.tips.size()) + ", " + std::to_string(m.tips.size()) + ", " + std::to_string(nstep);
    in.increment = "0, " + delta;
    in.model = m.blocks();
    in.tip_block = "";
    return in;
}

// An outline far from everything, and a free crack (the last tip) that
// grows in every step so that the run goes on.
void add_outline_and_free_crack(GrowthModel& m)
{
    m.loop({{-6, -6}, {0, -6}, {6, -6}, {6, 0}, {6, 6}, {0, 6}, {-6, 6}, {-6, 0}});
    m.crack({-4.0, -4.0}, {-3.0, -4.0});
}

struct ContactCase {
    const char* name;
    void (*build)(GrowthModel&);  // the cracks before the free one
    int stopped;                  // tips that stop in step 0
};

class GrowthContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(GrowthContact, TipStopsAndTheGrownModelHasNoContacts)
{
    const ContactCase& c = GetParam();
    GrowthModel m;
    c.build(m);
    add_outline_and_free_crack(m);
    const int ntips = static_cast<int>(m.tips.size());
    const int nstep = 2;
    const RunOutcome r =
        run_analysis(std::string("contact-") + c.name, growth_input(m, nstep, "1.0").text(), default_fmm());
    ASSERT_EQ(r.status, 0);

    // Step 1 has only the free crack's tip left.
    const auto heading1 = std::find(r.output_dat.begin(), r.output_dat.end(),
                                    "  Start calculation for propagation step no. =           1");
    ASSERT_NE(heading1, r.output_dat.end());
    const long tips1 = std::count_if(heading1, r.output_dat.end(),
                                     [](const std::string& l) { return l.rfind("   Crack Tip No.", 0) == 0; });
    EXPECT_EQ(tips1, ntips - c.stopped);

    // The free tip grew in both steps; nothing else did.
    const GrownGeometry g = read_final_plt(r.file("output_propagation_final.plt"));
    EXPECT_EQ(g.elements.size(), m.elements.size() + 6u * nstep);
    ASSERT_GE(g.nodes.size(), m.nodes.size());
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        if (i + 1 >= m.nodes.size() - 5) continue;  // the free crack's own nodes
        EXPECT_NEAR(g.nodes[i][0], m.nodes[i][0], 1e-7) << "node " << i + 1;
        EXPECT_NEAR(g.nodes[i][1], m.nodes[i][1], 1e-7) << "node " << i + 1;
    }
    EXPECT_EQ(contacts(g), Strings{});
}

// Tip (1,0) grows 1.0 along +x. A slit at x = 1.7 crosses the growth line,
// its midpoints out of reach; a short slit at y = 0.6 ahead, nearer, does
// not cross it and hides the wall from the hit-point test.
void hidden_wall(GrowthModel& m)
{
    m.crack({0.0, 0.0}, {1.0, 0.0});
    m.loop({{1.2, 0.6}, {1.4, 0.6}});
    m.loop({{1.7, -3.0}, {1.7, 1.0}});
}

// The same wall hidden by the tie rule: an element ahead at exactly the
// wall's midpoint distance, numbered later, is the nearest.
void wall_hidden_by_tie(GrowthModel& m)
{
    m.crack({0.0, 0.0}, {1.0, 0.0});
    m.loop({{1.75, -3.0}, {1.75, 0.5}});
    m.loop({{1.75, 1.0}, {1.75, 1.5}});
}

// Two tips growing straight at each other along one line, 1.0 apart.
void collinear_approach(GrowthModel& m)
{
    m.crack({-1.0, 0.0}, {0.0, 0.0});
    m.crack({2.0, 0.0}, {1.0, 0.0});
}

INSTANTIATE_TEST_SUITE_P(Cases, GrowthContact,
                         ::testing::Values(ContactCase{"HiddenWall", hidden_wall, 1},
                                           ContactCase{"WallHiddenByTie", wall_hidden_by_tie, 1},
                                           ContactCase{"CollinearApproach", collinear_approach, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GrowthHold, IncrementFarBelowTheElementSizeIsHeldEveryStep)
{
    // The plate's tip elements are 1/3 long; an increment of 2e-20 would
    // put the new nodes on the old tip.
    PlateInput in;
    in.increment = "0, 2.0e-20";
    const RunOutcome r = run_analysis("tiny-increment", in.text(), default_fmm());
    ASSERT_EQ(r.status, 0);
    const std::string held = "  Crack tip No.           1 does not grow in this step: increment too small";
    EXPECT_EQ(std::count(r.output_dat.begin(), r.output_dat.end(), held), 2);
    EXPECT_EQ(std::count(r.console.begin(), r.console.end(), held), 2);
    const GrownGeometry g = read_final_plt(r.file("output_propagation_final.plt"));
    EXPECT_EQ(g.elements.size(), 11u);
    EXPECT_EQ(contacts(g), Strings{});
}

}  // namespace
}  // namespace crackbem::test
