// The quad-tree: exact partition order, cell table, leaf list with block
// positions, capacity errors and the geometric edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/run_files.hpp"
#include "fmm/build_quadtree.hpp"
#include "tests/support/run_capture.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem {
namespace {

struct Box {
    double xmax, xmin, ymax, ymin;
};

// A tree over the given points with arrays sized from the settings.
struct Tree {
    int N = 0;
    int max_leaf_elems = 0, max_level = 0;
    Array2<double> xy_col;
    // Elements of zero length at the points, unless a test sets them: the
    // size rule then never stops a split.
    Array2<double> xy_node;
    Array2<int> nconn;
    Array1<int> elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, leaf_list;
    int num_levels = -1;

    Tree(const std::vector<std::pair<double, double>>& points, int mle, int ml, int ncellmx, int nleafmx)
        : N(static_cast<int>(points.size())), max_leaf_elems(mle), max_level(ml),
          xy_col("xy_col", 2, N), xy_node("xy_node", 2, 2 * N), nconn("nconn", 2, N), elem_perm("elem_perm", N),
          cell_pos("cell_pos", ncellmx),
          level_start("level_start", std::max(ml, 1) + 2, 0), cell_first("cell_first", ncellmx),
          cell_count("cell_count", ncellmx), cell_parent("cell_parent", ncellmx),
          leaf_list("leaf_list", 3LL * nleafmx + 2LL * N + 1)
    {
        for (int i = 1; i <= N; ++i) {
            xy_col(1, i) = points[i - 1].first;
            xy_col(2, i) = points[i - 1].second;
            set_element(i, points[i - 1].first, points[i - 1].second, points[i - 1].first, points[i - 1].second);
        }
    }
    // Element i from (x1, y1) to (x2, y2), nodes 2i - 1 and 2i.
    void set_element(int i, double x1, double y1, double x2, double y2)
    {
        xy_node(1, 2 * i - 1) = x1;
        xy_node(2, 2 * i - 1) = y1;
        xy_node(1, 2 * i) = x2;
        xy_node(2, 2 * i) = y2;
        nconn(1, i) = 2 * i - 1;
        nconn(2, i) = 2 * i;
    }
    void build(Box b, int ncellmx, int nleafmx, int nwksz)
    {
        BUILD_QUADTREE(N, xy_col, xy_node, nconn, b.xmax, b.xmin, b.ymax, b.ymin, elem_perm, cell_pos, level_start,
                       cell_first, cell_count, cell_parent, num_levels, max_leaf_elems, max_level, ncellmx, nleafmx,
                       nwksz, leaf_list);
    }
    int cells() const { return level_start(num_levels + 1) - 1; }
    int level_of(int c) const
    {
        for (int l = 0; l <= num_levels; ++l)
            if (c < level_start(l + 1)) return l;
        return -1;
    }
    std::vector<int> perm() const { return std::vector<int>(elem_perm.data(), elem_perm.data() + N); }
};

constexpr Box kUnit{1.0, 0.0, 1.0, 0.0};
constexpr Box kFour{4.0, 0.0, 4.0, 0.0};

TEST(BuildQuadtree, PartitionKeepsPassersInOrderAndLeavesExchangeOrderForTheRest)
{
    // a and c above the centre line, b and d below: (a, b, c, d) -> (b, d, c, a).
    Tree t({{0.25, 0.75}, {0.25, 0.25}, {0.3, 0.8}, {0.3, 0.2}}, 1, 1, 10, 10);
    t.build(kUnit, 10, 10, 100);
    EXPECT_EQ(t.perm(), (std::vector<int>{2, 4, 3, 1}));
    // max_level = 1: the root splits into level-1 cells and nothing more.
    EXPECT_EQ(t.num_levels, 1);
    EXPECT_EQ(t.cells(), 3);
    EXPECT_EQ(t.leaf_list(1), 0);
    // lower-left (pos 0) holds (b, d), upper-left (pos 2) holds (c, a).
    EXPECT_EQ(t.cell_pos(2), 0);
    EXPECT_EQ(t.cell_first(2), 1);
    EXPECT_EQ(t.cell_count(2), 2);
    EXPECT_EQ(t.cell_pos(3), 2);
    EXPECT_EQ(t.cell_first(3), 3);
    EXPECT_EQ(t.cell_count(3), 2);
    EXPECT_EQ(t.cell_parent(2), 1);
    EXPECT_EQ(t.cell_parent(3), 1);
}

// Leaves of 1, 2 and 3 elements, created in this order at level 2 of the box [0, 4]^2.
std::vector<std::pair<double, double>> three_leaves()
{
    return {{0.5, 0.5}, {2.5, 0.5}, {2.6, 0.4}, {0.5, 2.5}, {0.4, 2.6}, {0.6, 2.4}};
}

TEST(BuildQuadtree, BlockPositionsFollowTheLeafSizes)
{
    Tree t(three_leaves(), 10, 2, 7, 3);
    t.build(kFour, 7, 3, 56);
    EXPECT_EQ(t.num_levels, 2);
    EXPECT_EQ(t.cells(), 7);
    ASSERT_EQ(t.leaf_list(1), 3);
    const int expected[3][3] = {{5, 2, 1}, {6, 6, 1}, {7, 22, 1}};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(t.leaf_list(3 * k - 1), expected[k - 1][0]) << "leaf " << k;
        EXPECT_EQ(t.leaf_list(3 * k), expected[k - 1][1]) << "leaf " << k;
        EXPECT_EQ(t.leaf_list(3 * k + 1), expected[k - 1][2]) << "leaf " << k;
        EXPECT_EQ(t.cell_count(expected[k - 1][0]), k);
    }
}

// Capacity limits at and one below what the three-leaf tree needs
// (7 cells, 3 leaves, 56 reals); the checks come in the order cell number,
// leaf count, block offset.
struct CapacityCase {
    int ncellmx, nleafmx, nwksz;
    const char* message;  // nullptr: the tree is built
    const char* need;     // the line naming what the tree needs
    const char* advice;
};

class BuildQuadtreeCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(BuildQuadtreeCapacity, StopsWithTheMessageOfTheFirstExhaustedCapacity)
{
    const CapacityCase c = GetParam();
    if (c.message == nullptr) {
        Tree t(three_leaves(), 10, 2, c.ncellmx, c.nleafmx);
        t.build(kFour, c.ncellmx, c.nleafmx, c.nwksz);
        EXPECT_EQ(t.cells(), 7);
        EXPECT_EQ(t.leaf_list(1), 3);
        return;
    }
    test::ScratchDir dir("fmm_capacity");
    const std::string log_path = (dir.path() / "output.dat").string();
    const auto run = [&] {
        std::ofstream log(log_path);
        run_files().console = TextOut{&std::cerr, "console"};
        run_files().log = TextOut{&log, "output.dat"};
        Tree t(three_leaves(), 10, 2, c.ncellmx, c.nleafmx);
        t.build(kFour, c.ncellmx, c.nleafmx, c.nwksz);
    };
    const std::string expected_console =
        std::string("^  ") + c.message + "\n  " + c.need + "\n  " + c.advice + "\n";
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), expected_console);
    std::ifstream in(log_path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // output.dat has the message and, right after it, the same need and advice.
    std::string advice;
    for (const char* a = c.advice; *a != '\0'; ++a)
        if (*a != '\\') advice += *a;
    EXPECT_EQ(log, std::string("  ") + c.message + "\n  " + c.need + "\n  " + advice + "\n");
}

#define ADVICE(setting, value) \
    "Raise " setting " in input\\.fmm \\(second record, value " value "\\), or give 0 to size it to each step's tree"

INSTANTIATE_TEST_SUITE_P(
    Limits, BuildQuadtreeCapacity,
    ::testing::Values(
        CapacityCase{7, 3, 56, nullptr, nullptr, nullptr},
        CapacityCase{6, 3, 56, "ncellmx error", "ncellmx = 6 is too small for this tree: it needs 7",
                     ADVICE("ncellmx", "2")},
        CapacityCase{7, 2, 56, "nleafmx error", "nleafmx = 2 is too small for this tree: it needs 3",
                     ADVICE("nleafmx", "3")},
        CapacityCase{7, 3, 55, "nwksz error", "nwksz = 55 is too small for this tree: it needs 56",
                     ADVICE("nwksz", "5")},
        CapacityCase{6, 2, 55, "ncellmx error", "ncellmx = 6 is too small for this tree: it needs 7",
                     ADVICE("ncellmx", "2")},
        CapacityCase{7, 2, 55, "nleafmx error", "nleafmx = 2 is too small for this tree: it needs 3",
                     ADVICE("nleafmx", "3")},
        CapacityCase{0, 3, 56, "ncellmx error", "ncellmx = 0 is too small for this tree: it needs 7",
                     ADVICE("ncellmx", "2")}),
    [](const ::testing::TestParamInfo<CapacityCase>& p) {
        return test::numbered_case_name(p.index, p.param.message == nullptr ? "fits" : p.param.message);
    });

#undef ADVICE

TEST(BuildQuadtree, PointsOnCentreLinesGoToTheLowerAndLeftChild)
{
    // (2, 2) is on both centre lines of the root; (1, 3) on both centre lines
    // of its level-1 cell.
    Tree t({{2.0, 2.0}, {1.0, 3.0}}, 1, 2, 20, 20);
    t.build(kFour, 20, 20, 100);
    ASSERT_EQ(t.num_levels, 2);
    ASSERT_EQ(t.leaf_list(1), 2);
    std::vector<int> pos_of(3);
    for (int k = 1; k <= 2; ++k) {
        const int c = t.leaf_list(3 * k - 1);
        ASSERT_EQ(t.cell_count(c), 1);
        pos_of[t.elem_perm(t.cell_first(c))] = t.cell_pos(c);
    }
    EXPECT_EQ(pos_of[1], 1 * 4 + 1);  // upper-right child of the lower-left cell
    EXPECT_EQ(pos_of[2], 2 * 4 + 0);  // lower-left child of the upper-left cell
}

TEST(BuildQuadtree, CoincidentMidpointsDescendToTheDeepestLevel)
{
    // Three crack-face midpoints in one place (more than max_leaf_elems = 2)
    // and two points elsewhere.
    Tree t({{0.3, 0.3}, {0.3, 0.3}, {0.9, 0.1}, {0.3, 0.3}, {0.7, 0.8}}, 2, 6, 100, 100);
    t.build(kUnit, 100, 100, 1000);
    EXPECT_EQ(t.num_levels, 6);
    int found = 0;
    for (int k = 1; k <= t.leaf_list(1); ++k) {
        const int c = t.leaf_list(3 * k - 1);
        if (t.cell_count(c) == 3) {
            ++found;
            EXPECT_EQ(t.level_of(c), 6);
            // Its block takes 4 Q^2 = 36 reals, more than 4 max_leaf_elems^2.
            if (k < t.leaf_list(1)) {
                EXPECT_EQ(t.leaf_list(3 * k + 3) - t.leaf_list(3 * k), 36);
            }
        }
    }
    EXPECT_EQ(found, 1);
}

// Three coincident crack-face elements of one length along x, centred at
// (0.3, 0.3) of the unit box, and two points elsewhere; max_leaf_elems 2,
// max_level 6. The cell holding the three is split only while the length
// is no more than 0.7716 times its children's side 2^-(level + 1): 0.0964
// at level 2, 0.0482 at 3, 0.0241 at 4, 0.0121 at 5; levels 0 and 1 are
// always split. Length 0 is the point case, which reaches max_level.
struct SizeCase {
    double length;
    int leaf_level;
};

class BuildQuadtreeSizeRule : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BuildQuadtreeSizeRule, ACellWhoseElementsExceedItsChildrenIsALeafWhateverItsCount)
{
    const SizeCase c = GetParam();
    Tree t({{0.3, 0.3}, {0.3, 0.3}, {0.9, 0.1}, {0.3, 0.3}, {0.7, 0.8}}, 2, 6, 100, 100);
    for (int i : {1, 2, 4}) t.set_element(i, 0.3 - c.length / 2, 0.3, 0.3 + c.length / 2, 0.3);
    t.build(kUnit, 100, 100, 1000);
    int found = 0;
    for (int k = 1; k <= t.leaf_list(1); ++k) {
        const int cell = t.leaf_list(3 * k - 1);
        if (t.cell_count(cell) != 3) continue;
        ++found;
        EXPECT_EQ(t.level_of(cell), c.leaf_level);
    }
    EXPECT_EQ(found, 1);
    // Every leaf is a cell without children and every other cell of level
    // 2 or deeper has children: the passes tell the leaves by that.
    std::vector<bool> listed(t.cells() + 1, false);
    for (int k = 1; k <= t.leaf_list(1); ++k) listed[t.leaf_list(3 * k - 1)] = true;
    for (int cell = t.level_start(2); cell <= t.cells(); ++cell)
        EXPECT_EQ(cell_has_children(t.level_start, t.cell_parent, t.num_levels, cell, t.level_of(cell)), !listed[cell])
            << "cell " << cell;
}

INSTANTIATE_TEST_SUITE_P(Lengths, BuildQuadtreeSizeRule,
                         ::testing::Values(SizeCase{0.0, 6}, SizeCase{0.012, 6}, SizeCase{0.02, 5},
                                           SizeCase{0.04, 4}, SizeCase{0.05, 3}, SizeCase{0.096, 3},
                                           SizeCase{0.097, 2}, SizeCase{0.6, 2},
                                           SizeCase{std::numeric_limits<double>::quiet_NaN(), 2}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return "case_" + std::to_string(info.index) + "_leaf_level_" +
                                    std::to_string(info.param.leaf_level);
                         });

TEST(BuildQuadtree, EmptyModelAndShallowSettings)
{
    {
        Tree t({}, 4, 5, 10, 10);
        t.build(kUnit, 10, 10, 10);
        EXPECT_EQ(t.num_levels, 1);
        EXPECT_EQ(t.level_start(2), 2);
        EXPECT_EQ(t.cell_count(1), 0);
        EXPECT_EQ(t.leaf_list(1), 0);
    }
    {
        // max_level < 1: the root is the only cell.
        Tree t({{0.2, 0.2}, {0.8, 0.8}}, 4, 0, 10, 10);
        t.build(kUnit, 10, 10, 10);
        EXPECT_EQ(t.num_levels, 1);
        EXPECT_EQ(t.level_start(2), 2);
        EXPECT_EQ(t.leaf_list(1), 0);
        EXPECT_EQ(t.perm(), (std::vector<int>{1, 2}));
    }
    {
        // max_level = 2: every level-2 cell is a leaf, whatever its count;
        // levels 0 and 1 split although N <= max_leaf_elems.
        Tree t({{0.1, 0.1}, {0.12, 0.1}, {0.1, 0.12}, {0.9, 0.9}}, 1, 2, 20, 20);
        t.build(kUnit, 20, 20, 100);
        EXPECT_EQ(t.num_levels, 2);
        ASSERT_EQ(t.leaf_list(1), 2);
        EXPECT_EQ(t.cell_count(t.leaf_list(2)), 3);
        EXPECT_EQ(t.cell_count(t.leaf_list(5)), 1);
    }
}

// Every cell holds exactly the elements whose point lies in its rectangle
// (found by descending from the root with the lower/left rule on the
// centre lines), and the leaf list, block positions and slices are those of
// a finished tree.
TEST(BuildQuadtree, RandomTreeSatisfiesTheTreeInvariants)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 300; ++i) pts.emplace_back(u(rng), u(rng));
    for (int i = 0; i < 200; ++i) pts.emplace_back(0.6 + 0.02 * u(rng), 0.2 + 0.3 * u(rng));  // a dense strip
    for (int i = 0; i < 7; ++i) pts.emplace_back(0.5, 0.25);                                      // coincident, on lines
    const int mle = 5, ml = 9;
    Tree t(pts, mle, ml, 4000, 4000);
    t.build(kUnit, 4000, 4000, 1000000);
    const int nc = t.cells();
    const int N = t.N;

    // Descending position of element e at level l.
    const auto position_at = [&](int e, int l) {
        int row = 0, col = 0;
        for (int j = 0; j < l; ++j) {
            const double w = 1.0 / std::ldexp(1.0, j);
            const double xc = (col + 0.5) * w, yc = (row + 0.5) * w;
            row = 2 * row + (t.xy_col(2, e) <= yc ? 0 : 1);
            col = 2 * col + (t.xy_col(1, e) <= xc ? 0 : 1);
        }
        return row * (1 << l) + col;
    };
    std::vector<int> is_leaf(nc + 1, 0);
    for (int k = 1; k <= t.leaf_list(1); ++k) is_leaf[t.leaf_list(3 * k - 1)] = 1;

    std::vector<int> in_leaf(N + 1, 0);
    bool any_deep_leaf_by_level = false;
    for (int c = 1; c <= nc; ++c) {
        const int l = t.level_of(c);
        for (int p = t.cell_first(c); p < t.cell_first(c) + t.cell_count(c); ++p)
            ASSERT_EQ(position_at(t.elem_perm(p), l), t.cell_pos(c)) << "cell " << c;
        if (c > 1) {
            const int parent = t.cell_parent(c);
            EXPECT_EQ(t.level_of(parent), l - 1);
            const int prow = (t.cell_pos(c) >> l) / 2, pcol = (t.cell_pos(c) & ((1 << l) - 1)) / 2;
            EXPECT_EQ(t.cell_pos(parent), prow * (1 << (l - 1)) + pcol);
        }
        const bool leaf_rule = l >= 2 && (t.cell_count(c) <= mle || l == ml);
        EXPECT_EQ(is_leaf[c], leaf_rule ? 1 : 0) << "cell " << c;
        if (l == t.num_levels) {
            EXPECT_TRUE(is_leaf[c]);
        }
        if (is_leaf[c]) {
            if (l == ml && t.cell_count(c) > mle) any_deep_leaf_by_level = true;
            for (int p = t.cell_first(c); p < t.cell_first(c) + t.cell_count(c); ++p) ++in_leaf[t.elem_perm(p)];
        }
        // Children take the parent's slice in quarter order, without gaps.
        int next = t.cell_first(c), last_quarter = -1;
        for (int d = c + 1; d <= nc; ++d) {
            if (t.cell_parent(d) != c) continue;
            EXPECT_EQ(t.cell_first(d), next);
            next += t.cell_count(d);
            const int quarter = ((t.cell_pos(d) >> (l + 1)) % 2) * 2 + (t.cell_pos(d) & 1);
            EXPECT_GT(quarter, last_quarter);
            last_quarter = quarter;
        }
        if (next != t.cell_first(c)) {
            EXPECT_EQ(next, t.cell_first(c) + t.cell_count(c)) << "cell " << c;
        }
    }
    EXPECT_TRUE(any_deep_leaf_by_level);
    for (int e = 1; e <= N; ++e) EXPECT_EQ(in_leaf[e], 1) << "element " << e;
    // Leaves in increasing cell number, blocks packed from position 2.
    int pos = 2;
    for (int k = 1; k <= t.leaf_list(1); ++k) {
        if (k > 1) {
            EXPECT_GT(t.leaf_list(3 * k - 1), t.leaf_list(3 * k - 4));
        }
        EXPECT_EQ(t.leaf_list(3 * k), pos);
        EXPECT_EQ(t.leaf_list(3 * k + 1), 1);
        const int q = t.cell_count(t.leaf_list(3 * k - 1));
        pos += 4 * q * q;
    }
    std::vector<int> sorted = t.perm();
    std::sort(sorted.begin(), sorted.end());
    for (int i = 1; i <= N; ++i) EXPECT_EQ(sorted[i - 1], i);
}

TEST(BuildQuadtree, NotANumberFailsBothTests)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Tree t({{nan, nan}, {0.1, 0.1}}, 4, 2, 20, 20);
    t.build(kUnit, 20, 20, 100);
    // The NaN point goes to the upper-right side at every split.
    for (int c = 2; c <= t.cells(); ++c) {
        if (t.elem_perm(t.cell_first(c)) != 1) continue;
        const int l = t.level_of(c);
        EXPECT_EQ(t.cell_pos(c), ((1 << l) - 1) * (1 << l) + (1 << l) - 1);
    }
}

// Trees whose needs count_quadtree gives: the three leaves; a random cloud
// with a dense strip and coincident points (deep leaves beyond
// max_leaf_elems); crack-like pairs of coincident midpoints at leaf size 1;
// one long element that stops the splits around it (a large leaf at a
// coarse level).
struct NeedsCase {
    const char* name;
    int max_leaf_elems, max_level;
};

Tree needs_tree(const NeedsCase& c)
{
    std::vector<std::pair<double, double>> pts;
    const std::string name = c.name;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    if (name == "three_leaves") {
        for (auto [x, y] : three_leaves()) pts.emplace_back(x / 4.0, y / 4.0);
    } else if (name == "cloud") {
        for (int i = 0; i < 300; ++i) pts.emplace_back(u(rng), u(rng));
        for (int i = 0; i < 200; ++i) pts.emplace_back(0.6 + 0.02 * u(rng), 0.2 + 0.3 * u(rng));
        for (int i = 0; i < 7; ++i) pts.emplace_back(0.5, 0.25);
    } else {
        for (int i = 0; i < 60; ++i) {
            const double x = 0.2 + 0.01 * i;
            pts.emplace_back(x, 0.5);
            pts.emplace_back(x, 0.5);  // the opposite face
        }
        if (name == "long_element") pts.emplace_back(0.5, 0.45);
    }
    Tree t(pts, c.max_leaf_elems, c.max_level, 20000, 20000);
    for (int i = 1; i <= t.N; ++i)
        t.set_element(i, t.xy_col(1, i) - 0.005, t.xy_col(2, i), t.xy_col(1, i) + 0.005, t.xy_col(2, i));
    if (name == "long_element") t.set_element(t.N, 0.2, 0.45, 0.8, 0.45);
    return t;
}

class QuadtreeNeedsCount : public ::testing::TestWithParam<NeedsCase> {};

TEST_P(QuadtreeNeedsCount, AreWhatTheBuiltTreeUsesAndTheLeastThatBuildsIt)
{
    const NeedsCase c = GetParam();
    Tree t = needs_tree(c);
    const QuadtreeNeeds needs = count_quadtree(t.N, t.xy_col, t.xy_node, t.nconn, 1.0, 0.0, 1.0, 0.0,
                                               c.max_leaf_elems, c.max_level);
    // What the tree built with ample capacities holds.
    t.build(kUnit, 20000, 20000, 100000000);
    long long reals = 0;
    for (int k = 1; k <= t.leaf_list(1); ++k) {
        const long long q = t.cell_count(t.leaf_list(3 * k - 1));
        reals += 4 * q * q;
    }
    EXPECT_EQ(needs.cells, t.cells());
    EXPECT_EQ(needs.leaves, t.leaf_list(1));
    EXPECT_EQ(needs.block_reals, reals);

    // Exactly the needs build the same tree; one less of any stops the run.
    const int nc = static_cast<int>(needs.cells), nl = static_cast<int>(needs.leaves);
    const int nw = static_cast<int>(needs.block_reals);
    Tree exact = needs_tree(c);
    exact.build(kUnit, nc, nl, nw);
    EXPECT_EQ(exact.perm(), t.perm());
    EXPECT_EQ(exact.cells(), t.cells());
    const auto build_short = [&](int ncellmx, int nleafmx, int nwksz) {
        run_files().console = TextOut{&std::cerr, "console"};
        Tree s = needs_tree(c);
        s.build(kUnit, ncellmx, nleafmx, nwksz);
    };
    EXPECT_EXIT(build_short(nc - 1, nl, nw), ::testing::ExitedWithCode(1),
                "ncellmx = " + std::to_string(nc - 1) + " is too small for this tree: it needs " + std::to_string(nc));
    EXPECT_EXIT(build_short(nc, nl - 1, nw), ::testing::ExitedWithCode(1),
                "nleafmx = " + std::to_string(nl - 1) + " is too small for this tree: it needs " + std::to_string(nl));
    EXPECT_EXIT(build_short(nc, nl, nw - 1), ::testing::ExitedWithCode(1),
                "nwksz = " + std::to_string(nw - 1) + " is too small for this tree: it needs " + std::to_string(nw));
}

INSTANTIATE_TEST_SUITE_P(Trees, QuadtreeNeedsCount,
                         ::testing::Values(NeedsCase{"three_leaves", 10, 2}, NeedsCase{"cloud", 5, 9},
                                           NeedsCase{"crack_faces", 1, 12}, NeedsCase{"long_element", 4, 12}),
                         [](const ::testing::TestParamInfo<NeedsCase>& p) { return std::string(p.param.name); });

TEST(QuadtreeNeedsCount, ShallowAndEmptyTrees)
{
    Array2<double> xy("xy", 2, 0);
    Array2<int> conn("conn", 2, 0);
    const QuadtreeNeeds empty = count_quadtree(0, xy, xy, conn, 1.0, 0.0, 1.0, 0.0, 4, 5);
    EXPECT_EQ(empty.cells, 1);
    EXPECT_EQ(empty.leaves, 0);
    EXPECT_EQ(empty.block_reals, 0);
    Tree t({{0.2, 0.2}, {0.8, 0.8}}, 4, 0, 10, 10);
    const QuadtreeNeeds root = count_quadtree(t.N, t.xy_col, t.xy_node, t.nconn, 1.0, 0.0, 1.0, 0.0, 4, 0);
    EXPECT_EQ(root.cells, 1);
    EXPECT_EQ(root.leaves, 0);
}

}  // namespace
}  // namespace crackbem
