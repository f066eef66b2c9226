// Stopping tips whose growth would reach the boundary.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "driver/check_boundary_reach.hpp"
#include "model_builder.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Point = std::array<double, 2>;
using Seg = std::array<Point, 2>;

// Cracks with three elements of length 0.1 per face at their tip, plus loose
// boundary elements given by their end points.
struct ReachModel : test::ModelBuilder {
    std::vector<std::array<int, 6>> rows;

    // Tip at t; crack direction (c, s), a unit vector pointing into the tip;
    // elements of length `step`.
    void crack(Point t, Point dir, double step = 0.1)
    {
        const double c = dir[0], s = dir[1];
        auto at = [&](int k) { return Point{t[0] - step * k * c, t[1] - step * k * s}; };
        const int tip = node(t);
        int f[4] = {tip, node(at(1)), node(at(2)), node(at(3))};
        int g[4] = {tip, node(at(1)), node(at(2)), node(at(3))};
        std::array<int, 6> row{};
        for (int j = 1; j <= 3; ++j) row[static_cast<std::size_t>(j - 1)] = element(f[j], f[j - 1]);
        for (int j = 1; j <= 3; ++j) row[static_cast<std::size_t>(j + 2)] = element(g[j - 1], g[j]);
        rows.push_back(row);
    }
    void add(const Seg& s) { element(node(s[0]), node(s[1])); }
};

struct ReachResult {
    ReachTrace trace;
    std::vector<bool> stopped;
    int ncracktipnew = -1;
    std::string console, log;
};

ReachResult check(const ReachModel& m, const std::vector<double>& da, const std::vector<double>& theta,
                  ReachSearch search = ReachSearch::element_grid, bool traced = false)
{
    const int N = static_cast<int>(m.elements.size());
    const int nt = static_cast<int>(m.rows.size());
    Array2<double> xy_node("xy_node", 2, static_cast<long long>(m.nodes.size())), xy_col("xy_col", 2, N);
    Array2<int> nconn("nconn", 2, N), tip_ele("tip_ele", nt, 6);
    Array1<double> da_tip("da_tip", nt), theta_tip("theta_tip", nt);
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        for (int k = 0; k < 2; ++k) xy_node(k + 1, static_cast<long long>(i) + 1) = m.nodes[i][k];
    for (int e = 1; e <= N; ++e) {
        nconn(1, e) = m.elements[e - 1][0];
        nconn(2, e) = m.elements[e - 1][1];
        for (int k = 1; k <= 2; ++k) xy_col(k, e) = 0.5 * (xy_node(k, nconn(1, e)) + xy_node(k, nconn(2, e)));
    }
    for (int j = 1; j <= nt; ++j) {
        for (int c = 1; c <= 6; ++c) tip_ele(j, c) = m.rows[j - 1][c - 1];
        da_tip(j) = da[j - 1];
        theta_tip(j) = theta[j - 1];
    }
    test::CapturedRun run;
    ReachResult r;
    if (search == ReachSearch::element_grid && !traced) {
        CHECK_BOUNDARY_REACH(xy_col, xy_node, nconn, tip_ele, da_tip, theta_tip, N, nt, 3, r.ncracktipnew);
    } else {
        check_boundary_reach_by(search, xy_col, xy_node, nconn, tip_ele, da_tip, theta_tip, N, nt, 3, r.ncracktipnew,
                                &r.trace);
    }
    for (int j = 1; j <= nt; ++j) {
        r.stopped.push_back(tip_ele(j, 1) == 0);
        for (int c = 2; c <= 6; ++c) EXPECT_EQ(tip_ele(j, c), m.rows[j - 1][c - 1]) << "row " << j;
        if (tip_ele(j, 1) != 0) {
            EXPECT_EQ(tip_ele(j, 1), m.rows[j - 1][0]);
        }
    }
    r.console = run.console();
    r.log = run.log();
    return r;
}

struct ReachCase {
    const char* name;
    Point crack_dir;    // crack direction, unit vector
    double theta;       // kink angle
    double d_max;
    std::vector<Seg> boundary;
    bool stopped;
};

class BoundaryReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(BoundaryReach, SingleTipAtTheOrigin)
{
    const ReachCase& c = GetParam();
    ReachModel m;
    m.crack({0.0, 0.0}, c.crack_dir);
    for (const Seg& s : c.boundary) m.add(s);
    for (const ReachSearch search : {ReachSearch::element_grid, ReachSearch::every_element}) {
        SCOPED_TRACE(search == ReachSearch::element_grid ? "element grid" : "every element");
        const ReachResult r = check(m, {c.d_max}, {c.theta}, search);
        EXPECT_EQ(r.stopped[0], c.stopped);
        EXPECT_EQ(r.ncracktipnew, c.stopped ? 0 : 1);
        EXPECT_EQ(r.console, "");
        EXPECT_EQ(r.log, "");
    }
}

// The tip grows along +x (crack along +x, no kink) unless stated; the edge
// lies 0.7 ahead.
const Seg kEdgeShort = {Point{0.7, -0.5}, Point{0.7, 0.5}};   // midpoint 0.7 away
const Seg kEdgeLong = {Point{0.7, -2.0}, Point{0.7, 0.5}};    // midpoint 1.026 away, hit point 0.7
const Seg kCloseAbove = {Point{0.3, 0.5}, Point{0.4, 0.5}};   // nearer, ahead, not straddling
const Seg kLongAbove = {Point{0.7, 0.5}, Point{0.7, 1.0}};    // midpoint as far as kEdgeLong's
const Seg kCollinearAtReach = {Point{1.0, 0.0}, Point{1.4, 0.0}};  // on the growth line from 1.0 on
const Point kPlusX = {1.0, 0.0}, kPlusY = {0.0, 1.0}, kMinusX = {-1.0, 0.0};

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundaryReach,
    ::testing::Values(
        ReachCase{"FirstTestMidpointWithinReach", kPlusX, 0.0, 1.0, {kEdgeShort}, true},
        ReachCase{"OutOfReach", kPlusX, 0.0, 0.6, {kEdgeShort}, false},
        ReachCase{"SecondTestHitPointWithinReach", kPlusX, 0.0, 1.0, {kEdgeLong}, true},
        // The second test looks at the nearest element ahead only; the
        // segment test still finds the edge behind it.
        ReachCase{"SecondTestOnlyOnTheNearestElement", kPlusX, 0.0, 1.0, {kEdgeLong, kCloseAbove}, true},
        ReachCase{"FirstTestWhateverTheNearest", kPlusX, 0.0, 1.0, {kEdgeShort, kCloseAbove}, true},
        ReachCase{"SecondTestNonVerticalElement", kPlusY, 0.0, 1.0, {{Point{-2.0, 0.7}, Point{0.5, 0.7}}}, true},
        ReachCase{"GrowthAlongMinusX", kMinusX, 0.0, 1.0, {{Point{-0.7, 0.5}, Point{-0.7, -0.5}}}, true},
        ReachCase{"MinusXSecondTest", kMinusX, 0.0, 1.0, {{Point{-0.7, 2.0}, Point{-0.7, -0.5}}}, true},
        ReachCase{"KinkTurnsGrowthTowardsEdge", kPlusX, kPi / 2, 1.0, {{Point{0.5, 0.7}, Point{-0.5, 0.7}}}, true},
        ReachCase{"KinkTurnsGrowthAwayFromEdge", kPlusX, kPi / 2, 1.0, {kEdgeShort}, false},
        ReachCase{"BehindTheTipNeverACandidate", kPlusX, 0.0, 1.0, {{Point{-0.05, -0.3}, Point{-0.05, 0.3}}}, false},
        // Never a candidate of the first two tests, but an element through
        // the tip touches the growth segment.
        ReachCase{"AbreastOfTheTipNeverACandidate", kPlusX, 0.0, 1.0, {{Point{0.0, -0.3}, Point{0.0, 0.3}}}, true},
        ReachCase{"NodeOnTheGrowthLineStraddles", kPlusX, 0.0, 1.0, {{Point{0.5, 0.0}, Point{0.5, 0.4}}}, true},
        ReachCase{"NodeJustOffTheGrowthLine", kPlusX, 0.0, 1.0, {{Point{0.5, 1e-9}, Point{0.5, 0.4}}}, false},
        // Equal midpoint distances: the later element is the nearest one;
        // where it hides the edge from the second test, the segment test
        // stops the tip.
        ReachCase{"EqualDistancesLaterIsNearest_Missing", kPlusX, 0.0, 1.0, {kEdgeLong, kLongAbove}, true},
        ReachCase{"EqualDistancesLaterIsNearest_Hitting", kPlusX, 0.0, 1.0, {kLongAbove, kEdgeLong}, true},
        // An element on the growth line is parallel to it: of the first two
        // tests only the first can stop the tip; the segment, which runs
        // along the element from 0.5 on, stops it too.
        ReachCase{"ParallelNearestFirstTest", kPlusX, 0.0, 1.0, {{Point{0.5, 0.0}, Point{0.9, 0.0}}}, true},
        ReachCase{"ParallelNearestNoSecondTest", kPlusX, 0.0, 0.6, {{Point{0.5, 0.0}, Point{0.9, 0.0}}}, true},
        // The segment test: the segment from the tip over d_max along the
        // growth direction against every element.
        ReachCase{"SegmentEndsOnACollinearElement", kPlusX, 0.0, 1.0, {kCollinearAtReach}, true},
        ReachCase{"SegmentEndsOnACollinearElementWithinRounding", kPlusX, 0.0, 1.0,
                  {{Point{1.0, -3.5e-16}, Point{1.4, 0.0}}}, true},
        ReachCase{"SegmentEndsJustShortOfACollinearElement", kPlusX, 0.0, 1.0 - 1e-9, {kCollinearAtReach}, false},
        ReachCase{"SegmentRunsAlongALongElement", kPlusX, 0.0, 1.0, {{Point{0.5, 0.0}, Point{3.0, 0.0}}}, true},
        // Behind a nearer element that hides them from the second test.
        ReachCase{"SegmentEndsOnAnElementAtAnAngle", kPlusX, 0.0, 1.0,
                  {kCloseAbove, {Point{1.0, 0.0}, Point{1.5, 0.9}}}, true},
        ReachCase{"SegmentPassesANodeJustBeyondReach", kPlusX, 0.0, 1.0,
                  {kCloseAbove, {Point{1.0 + 1e-9, 0.0}, Point{1.5, 0.9}}}, false},
        // A slit (two coincident faces) crossing the growth line behind a
        // nearer element that hides it from the second test, and whose
        // midpoints are out of reach.
        ReachCase{"HiddenSlit", kPlusX, 0.0, 1.0, {kCloseAbove, kEdgeLong, {kEdgeLong[1], kEdgeLong[0]}}, true},
        ReachCase{"HiddenSlitOutOfReach", kPlusX, 0.0, 0.69, {kCloseAbove, kEdgeLong, {kEdgeLong[1], kEdgeLong[0]}},
                  false},
        ReachCase{"NegativeReach", kPlusX, 0.0, -0.1, {{Point{0.01, -0.3}, Point{0.01, 0.3}}}, false}),
    [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

TEST(BoundaryReachTips, LargestIncrementOfAllTipsIsUsedForEveryTip)
{
    // Tip 1 has no increment of its own but faces the edge; tip 2, far away,
    // sets d_max = 1.0. A third tip with an increment that is not a number
    // is passed over for d_max.
    ReachModel m;
    m.crack({0.0, 0.0}, kPlusX);
    m.crack({10.0, 10.0}, kPlusX);
    m.crack({10.0, -10.0}, kPlusX);
    m.add(kEdgeShort);
    const ReachResult r = check(m, {0.0, 1.0, std::nan("")}, {0.0, 0.0, 0.0});
    EXPECT_EQ(r.stopped, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(r.ncracktipnew, 2);
}

TEST(BoundaryReachTips, AnotherCracksTipElementsStopATipAndEveryTipCanStop)
{
    // Tip 1 grows towards the tip elements of a second crack, which
    // cross its growth line (a node on it); tip 2 grows towards an edge.
    // Each tip's own elements are no candidates for itself only.
    ReachModel m;
    m.crack({0.0, 0.0}, kPlusX);
    m.crack({0.5, 0.2}, kPlusY);
    m.add({Point{1.0, 0.5}, Point{0.0, 0.5}});
    const ReachResult r = check(m, {0.6, 0.6}, {0.0, 0.0});
    EXPECT_EQ(r.stopped, (std::vector<bool>{true, true}));
    EXPECT_EQ(r.ncracktipnew, 0);
}

TEST(BoundaryReachTips, CollinearApproachOntoAnotherCracksTipStopsBoth)
{
    // Tip 1 at the origin grows along +x straight at tip 2 at (1,0), whose
    // crack points back along -x: each segment ends on the other tip. Their
    // tip elements lie on the growth line (parallel: no second test) with
    // midpoints 1.05 away (out of the first test's reach). Just short of the
    // other tip, the two growth segments still run along each other.
    for (const double d_max : {1.0, 1.0 - 1e-9}) {
        ReachModel m;
        m.crack({0.0, 0.0}, kPlusX);
        m.crack({1.0, 0.0}, kMinusX);
        m.add(kEdgeShort);
        m.nodes[m.nodes.size() - 2] = {5.0, -0.5};  // the edge out of the way
        m.nodes[m.nodes.size() - 1] = {5.0, 0.5};
        const bool reaches = d_max == 1.0;
        for (const ReachSearch search : {ReachSearch::element_grid, ReachSearch::every_element}) {
            const ReachResult r = check(m, {d_max, 0.5}, {0.0, 0.0}, search, true);
            EXPECT_EQ(r.stopped, (std::vector<bool>{true, true})) << "d_max = " << d_max;
            EXPECT_EQ(r.ncracktipnew, 0);
            const int by = reaches ? 4 : 8;
            EXPECT_EQ(r.trace.stopped_by, (std::vector<int>{by, by})) << "d_max = " << d_max;
        }
    }
}

// Two tips besides a third one far off, each growing along its crack by
// d_max = 1.0: the first from the origin along +x, the second from `tip`
// along `dir`.
struct PairCase {
    const char* name;
    Point tip, dir;
    bool meet;
};

class GrowthSegmentPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(GrowthSegmentPairs, SegmentsThatMeetStopBothTips)
{
    const PairCase& c = GetParam();
    ReachModel m;
    m.crack({0.0, 0.0}, kPlusX);
    m.crack(c.tip, c.dir);
    m.crack({20.0, 20.0}, kPlusX);
    for (const ReachSearch search : {ReachSearch::element_grid, ReachSearch::every_element}) {
        SCOPED_TRACE(search == ReachSearch::element_grid ? "element grid" : "every element");
        const ReachResult r = check(m, {1.0, 0.3, 0.2}, {0.0, 0.0, 0.0}, search, true);
        EXPECT_EQ(r.stopped, (std::vector<bool>{c.meet, c.meet, false}));
        EXPECT_EQ(r.ncracktipnew, c.meet ? 1 : 3);
        const int by = c.meet ? 8 : 0;
        EXPECT_EQ(r.trace.stopped_by, (std::vector<int>{by, by, 0}));
        EXPECT_EQ(r.console, "");
    }
}

const Point kMinusY = {0.0, -1.0};

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthSegmentPairs,
    ::testing::Values(PairCase{"Crossing", {0.5, -0.5}, kPlusY, true},
                      PairCase{"CrossingAtAnAngle", {0.8, -0.6}, {-0.6, 0.8}, true},
                      PairCase{"PathsCrossBeyondReach", {0.5, -1.5}, kPlusY, false},
                      PairCase{"HeadOnOverlap", {1.5, 0.0}, kMinusX, true},
                      PairCase{"HeadOnGap", {2.0 + 1e-9, 0.0}, kMinusX, false},
                      PairCase{"HeadOnEndsMeet", {2.0, 0.0}, kMinusX, true},
                      PairCase{"EndTouchesTheOtherSegment", {0.5, 1.0}, kMinusY, true},
                      PairCase{"EndJustShortOfTheOtherSegment", {0.5, 1.0 + 1e-9}, kMinusY, false},
                      PairCase{"EndsMeetAtRightAngles", {1.0, 1.0}, kMinusY, true},
                      PairCase{"ParallelSideBySide", {0.2, 0.01}, kPlusX, false},
                      PairCase{"AwayFromEachOther", {-0.5, 0.5}, kMinusX, false}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(BoundaryReachTips, ATipStoppedByAnElementTakesNoPartInThePairTest)
{
    // Tip 1 grows along +x into an edge at x = 0.3 (first test); tip 2's
    // segment crosses tip 1's would-be segment at x = 0.5 but grows on.
    ReachModel m;
    m.crack({0.0, 0.0}, kPlusX);
    m.crack({0.5, -0.5}, kPlusY);
    m.add({Point{0.3, -0.2}, Point{0.3, 0.2}});
    for (const ReachSearch search : {ReachSearch::element_grid, ReachSearch::every_element}) {
        const ReachResult r = check(m, {1.0, 1.0}, {0.0, 0.0}, search, true);
        EXPECT_EQ(r.stopped, (std::vector<bool>{true, false}));
        EXPECT_EQ(r.trace.stopped_by[1], 0);
        EXPECT_NE(r.trace.stopped_by[0] & 7, 0);
    }
}

TEST(BoundaryReachTips, ATipAtCoordinatesThatAreNotNumbersMeetsNoGrowthSegment)
{
    // Tips 1 and 2 cross as in the crossing case; tip 3 lies at x = NaN on
    // the path of both, and tip 4 at y = NaN: neither stops a tip nor is
    // stopped by the pair test, in either search.
    const double nan = std::nan("");
    ReachModel m;
    m.crack({0.0, 0.0}, kPlusX);
    m.crack({0.5, -0.5}, kPlusY);
    m.crack({nan, 0.0}, kPlusX);
    m.crack({0.5, nan}, kPlusY);
    for (const ReachSearch search : {ReachSearch::element_grid, ReachSearch::every_element}) {
        SCOPED_TRACE(search == ReachSearch::element_grid ? "element grid" : "every element");
        const ReachResult r = check(m, {1.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 0.0, 0.0}, search, true);
        EXPECT_EQ(r.stopped, (std::vector<bool>{true, true, false, false}));
        EXPECT_EQ(r.trace.stopped_by, (std::vector<int>{8, 8, 0, 0}));
        EXPECT_EQ(r.ncracktipnew, 2);
    }
}

TEST(BoundaryReachTips, OnlyTheTwoTipElementsAreExemptFromTheSegmentTest)
{
    // A kink of pi turns the growth back along the tip's own faces: past the
    // two tip elements (0.1 long) the segment runs along the next ones.
    for (const double d_max : {0.05, 0.25}) {
        ReachModel m;
        m.crack({0.0, 0.0}, kPlusX);
        const ReachResult r = check(m, {d_max}, {kPi});
        EXPECT_EQ(r.stopped[0], d_max > 0.1) << "d_max = " << d_max;
    }
}

// A small crack far from the origin: the segment test takes as touching
// only what the rounding of the coordinates cannot tell apart, which stays
// far below the tip's elements however far out they lie. A reach of a third
// of an element, straight on or turned back past the two tip elements.
TEST(BoundaryReachTips, TipElementsFarFromTheOriginAreNotMet)
{
    struct FarCase {
        double x, step;
    };
    for (const FarCase c : {FarCase{0.0, 5e-7}, FarCase{1e5, 5e-7}, FarCase{1e6, 5e-7}, FarCase{-3e4, 1e-8},
                            FarCase{1e9, 1e-3}}) {
        std::ostringstream where;
        where << "tip at x = " << c.x << ", elements " << c.step;
        SCOPED_TRACE(where.str());
        ReachModel m;
        m.crack({c.x, 0.0}, kPlusX, c.step);
        for (const ReachSearch search : {ReachSearch::element_grid, ReachSearch::every_element}) {
            EXPECT_FALSE(check(m, {c.step / 3.0}, {0.0}, search).stopped[0]);
            EXPECT_FALSE(check(m, {c.step / 3.0}, {kPi}, search).stopped[0]);
            EXPECT_TRUE(check(m, {2.5 * c.step}, {kPi}, search).stopped[0]);
        }
    }
}

TEST(BoundaryReachTips, NoTipsAndNegativeCount)
{
    ReachModel m;
    m.add(kEdgeShort);
    Array2<double> xy_node("xy_node", 2, 2), xy_col("xy_col", 2, 1);
    Array2<int> nconn("nconn", 2, 1), tip_ele("tip_ele", 0, 6);
    nconn(1, 1) = 1;
    nconn(2, 1) = 2;
    Array1<double> none("none", 0);
    {
        test::CapturedRun run;
        int ncracktipnew = -5;
        CHECK_BOUNDARY_REACH(xy_col, xy_node, nconn, tip_ele, none, none, 1, 0, 3, ncracktipnew);
        EXPECT_EQ(ncracktipnew, 0);
        EXPECT_EQ(run.console(), "");
        EXPECT_EQ(run.log(), "");
    }
    {
        test::CapturedRun run;
        int ncracktipnew = -5;
        CHECK_BOUNDARY_REACH(xy_col, xy_node, nconn, tip_ele, none, none, 1, -2, 3, ncracktipnew);
        EXPECT_EQ(ncracktipnew, 0);
        // The text item itself begins with a blank.
        EXPECT_EQ(run.console(), "  ERROR: ncracktipnew is larger than ncracktip.\n");
        EXPECT_EQ(run.log(), "  ERROR: ncracktipnew is larger than ncracktip.\n");
    }
}

}  // namespace
}  // namespace crackbem

namespace crackbem {
namespace {

// Random models against the scan of every element: cracks of random place
// and direction among short random elements, a few elements much longer than
// the rest, slits of two coincident faces, and models whose elements all lie
// on one line or at one point (a grid of one row or one cell). The grid must
// stop exactly the tips the full scan stops.
struct RandomReachModel {
    const char* name;
    int cracks, short_elements, long_elements;
    double side;        // of the square the model lies in
    bool on_one_line;   // every node on y = 0
    double d_max_top;   // increments drawn from (-d_max_top/10, d_max_top]
    bool both_outcomes;  // enough tips stop and enough grow
    bool rim_tips = false;  // tips on the rim of the square, growing inwards
};

void PrintTo(const RandomReachModel& c, std::ostream* os) { *os << c.name; }

class ReachSearches : public ::testing::TestWithParam<RandomReachModel> {};

TEST_P(ReachSearches, TheGridStopsExactlyTheTipsTheFullScanStops)
{
    const RandomReachModel& c = GetParam();
    std::mt19937_64 rng(20261226);
    auto uniform = [&](double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(rng() >> 11) * 0x1.0p-53;
    };
    auto place = [&] { return Point{uniform(0.0, c.side), c.on_one_line ? 0.0 : uniform(0.0, c.side)}; };
    int stopped = 0, growing = 0, by_first_two = 0;
    for (int trial = 0; trial < 40; ++trial) {
        ReachModel m;
        for (int k = 0; k < c.cracks; ++k) {
            if (c.rim_tips) {
                // On one of the four sides, pointing at the centre.
                const double t = uniform(0.0, c.side);
                const Point p = k % 4 == 0 ? Point{0.0, t} : k % 4 == 1 ? Point{c.side, t}
                              : k % 4 == 2 ? Point{t, 0.0} : Point{t, c.side};
                const double a = std::atan2(0.5 * c.side - p[1], 0.5 * c.side - p[0]);
                m.crack(p, {std::cos(a), std::sin(a)});
                continue;
            }
            const double a = c.on_one_line ? (k % 2 ? 0.0 : kPi) : uniform(-kPi, kPi);
            m.crack(place(), {std::cos(a), std::sin(a)});
        }
        for (int k = 0; k < c.short_elements; ++k) {
            const Point p = place();
            const double a = c.on_one_line ? 0.0 : uniform(-kPi, kPi), l = uniform(0.05, 0.3);
            const Seg s{p, Point{p[0] + l * std::cos(a), p[1] + l * std::sin(a)}};
            m.add(s);
            if (k % 7 == 0) m.add({s[1], s[0]});  // a slit
        }
        for (int k = 0; k < c.long_elements; ++k) m.add({place(), place()});
        std::vector<double> da, theta;
        for (int k = 0; k < c.cracks; ++k) {
            da.push_back(uniform(-0.1 * c.d_max_top, c.d_max_top));
            theta.push_back(c.on_one_line ? 0.0 : uniform(-1.3, 1.3));
        }
        const ReachResult grid = check(m, da, theta, ReachSearch::element_grid, true);
        const ReachResult scan = check(m, da, theta, ReachSearch::every_element);
        ASSERT_EQ(grid.stopped, scan.stopped) << "trial " << trial;
        // The same nearest element and the same tests stopping each tip.
        ASSERT_EQ(grid.trace.nearest, scan.trace.nearest) << "trial " << trial;
        ASSERT_EQ(grid.trace.stopped_by, scan.trace.stopped_by) << "trial " << trial;
        EXPECT_EQ(grid.ncracktipnew, scan.ncracktipnew);
        for (const bool s : scan.stopped) ++(s ? stopped : growing);
        for (const int b : scan.trace.stopped_by) by_first_two += (b & 3) != 0;
    }
    // Both outcomes occur often enough for the comparison to mean something
    // (in the crowded degenerate models nearly every tip stops).
    EXPECT_GT(by_first_two, 5);
    if (c.both_outcomes) {
        EXPECT_GT(stopped, 10);
        EXPECT_GT(growing, 10);
    } else {
        EXPECT_GT(stopped, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ReachSearches,
    ::testing::Values(RandomReachModel{"SparseCracksShortReach", 40, 300, 0, 30.0, false, 0.5, true},
                      RandomReachModel{"DenseCracksLongReach", 60, 200, 0, 6.0, false, 2.0, true},
                      RandomReachModel{"LongElementsAcross", 30, 150, 12, 10.0, false, 1.0, true},
                      RandomReachModel{"FarReachOverTheWholeModel", 20, 100, 3, 5.0, false, 20.0, true},
                      RandomReachModel{"EverythingOnOneLine", 10, 60, 0, 20.0, true, 2.0, false},
                      RandomReachModel{"EverythingAtOnePoint", 6, 0, 0, 0.0, false, 0.3, false},
                      RandomReachModel{"TipsOnTheRimGrowingInwards", 24, 60, 0, 40.0, false, 8.0, true, true}),
    [](const ::testing::TestParamInfo<RandomReachModel>& info) { return std::string(info.param.name); });

// Closed segments pq and ab share a point (long double orientations; the
// random models below never come within rounding of a touch).
bool closed_segments_intersect(Point p, Point q, Point a, Point b)
{
    using R = long double;
    auto orient = [](Point o, Point u, Point v) {
        const R d = (R(u[0]) - o[0]) * (R(v[1]) - o[1]) - (R(u[1]) - o[1]) * (R(v[0]) - o[0]);
        return d > 0 ? 1 : d < 0 ? -1 : 0;
    };
    auto within = [](Point o, Point u, Point v) {  // v on the line of ou
        return std::min(o[0], u[0]) <= v[0] && v[0] <= std::max(o[0], u[0]) && std::min(o[1], u[1]) <= v[1] &&
               v[1] <= std::max(o[1], u[1]);
    };
    const int o1 = orient(p, q, a), o2 = orient(p, q, b), o3 = orient(a, b, p), o4 = orient(a, b, q);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && within(p, q, a)) || (o2 == 0 && within(p, q, b)) || (o3 == 0 && within(a, b, p)) ||
           (o4 == 0 && within(a, b, q));
}

TEST(ReachSearches, PairStopsAreThoseOfAnAllPairsSegmentTest)
{
    // Many cracks with random tips, directions, kinks and increments in a
    // square or a column; the growth segments of the tips that the element tests leave
    // active, formed here from each tip's position and direction, are tested
    // pair by pair. Their meeting pairs must be exactly the tips stopped by
    // the pair test, in both searches.
    std::mt19937_64 rng(20261231);
    auto uniform = [&](double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(rng() >> 11) * 0x1.0p-53;
    };
    int by_pairs = 0, active = 0;
    for (int trial = 0; trial < 30; ++trial) {
        ReachModel m;
        std::vector<Point> tips, dirs;
        std::vector<double> da, theta;
        const int ntips = trial % 3 == 0 ? 400 : 60;
        const double side = trial % 3 == 0 ? 80.0 : 12.0;
        for (int k = 0; k < ntips; ++k) {
            const double a = uniform(-kPi, kPi);
            // Every third model a narrow column, whose boxes spread along y.
            tips.push_back({uniform(0.0, trial % 3 == 1 ? 1.0 : side), uniform(0.0, side)});
            dirs.push_back({std::cos(a), std::sin(a)});
            m.crack(tips.back(), dirs.back());
            da.push_back(uniform(-0.2, 1.5));
            theta.push_back(uniform(-1.3, 1.3));
        }
        const ReachResult grid = check(m, da, theta, ReachSearch::element_grid, true);
        const ReachResult scan = check(m, da, theta, ReachSearch::every_element);
        ASSERT_EQ(grid.trace.stopped_by, scan.trace.stopped_by) << "trial " << trial;
        double d_max = -1.0;
        for (const double d : da) d_max = std::max(d_max, d);
        std::vector<std::size_t> live;
        std::vector<Seg> segs;
        for (std::size_t j = 0; j < tips.size(); ++j) {
            if ((scan.trace.stopped_by[j] & 7) != 0) continue;
            const double u = std::atan2(dirs[j][1], dirs[j][0]) + theta[j];
            live.push_back(j);
            segs.push_back({tips[j], Point{tips[j][0] + d_max * std::cos(u), tips[j][1] + d_max * std::sin(u)}});
        }
        std::vector<bool> meets(live.size(), false);
        for (std::size_t a = 0; a < live.size(); ++a)
            for (std::size_t b = a + 1; b < live.size(); ++b)
                if (closed_segments_intersect(segs[a][0], segs[a][1], segs[b][0], segs[b][1])) meets[a] = meets[b] = true;
        for (std::size_t a = 0; a < live.size(); ++a) {
            const std::size_t j = live[a];
            EXPECT_EQ((scan.trace.stopped_by[j] & 8) != 0, meets[a]) << "trial " << trial << ", tip " << j + 1;
            EXPECT_EQ(scan.stopped[j], meets[a]) << "trial " << trial << ", tip " << j + 1;
            by_pairs += meets[a];
        }
        active += static_cast<int>(live.size());
    }
    // Enough of each outcome for the comparison to mean something.
    EXPECT_GT(by_pairs, 100);
    EXPECT_GT(active - by_pairs, 100);
}

TEST(ReachSearches, EqualDistancesKeepTheHighestNumberWhateverTheOrderOfTheCells)
{
    // Pairs of elements mirrored about the growth line of a tip at the
    // origin (growing along +x) lie at exactly equal midpoint distances, in
    // cells on either side of it; the lower one has the higher number in
    // some pairs, the upper one in others. Many small elements behind the
    // tip make cells smaller than the pairs' distance from the growth line.
    ReachModel m;
    m.crack({0.0, 0.0}, kPlusX);
    for (int k = 1; k <= 12; ++k) {
        const double x = 0.2 * k, y = 0.15 + 0.05 * k;
        const Seg upper{Point{x, y}, Point{x + 0.1, y + 0.05}}, lower{Point{x, -y}, Point{x + 0.1, -y - 0.05}};
        m.add(k % 2 ? upper : lower);
        m.add(k % 2 ? lower : upper);
    }
    for (int k = 0; k < 2000; ++k) {
        const Point p{-4.0 + 0.07 * (k % 50), -2.0 + 0.1 * (k / 50)};
        m.add({p, Point{p[0] + 0.01, p[1]}});
    }
    for (const int first_pair : {1, 2}) {
        ReachModel mm = m;
        for (int k = 1; k < first_pair; ++k) mm.elements.erase(mm.elements.begin() + 6, mm.elements.begin() + 8);
        const ReachResult grid = check(mm, {0.1}, {0.0}, ReachSearch::element_grid, true);
        const ReachResult scan = check(mm, {0.1}, {0.0}, ReachSearch::every_element);
        EXPECT_EQ(grid.trace.nearest, scan.trace.nearest) << "pairs from " << first_pair;
        EXPECT_EQ(scan.trace.nearest[0], 8) << "the later of the nearest pair";
    }
}

}  // namespace
}  // namespace crackbem
