// The size rule of the quad-tree on whole models: every conversion joins
// cells whose expansions converge where they are used, the bundled
// examples keep their trees, and fixed capacities hold on these models for
// every leaf size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "bem/prep_model.hpp"
#include "bem/remote_stress.hpp"
#include "fmm/build_quadtree.hpp"
#include "fmm/interaction_lists.hpp"
#include "tests/analysis/example_model.hpp"
#include "tests/analysis/model_tree.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

using test::Geometry;
using test::Tree;

const std::vector<test::SolveModel>& models()
{
    static const std::vector<test::SolveModel> all = {test::load_example("edge-crack"),
                                                      test::load_example("edge-crack-fmm"),
                                                      test::many_crack_plate(40, 10), test::slit_next_to_a_crack()};
    return all;
}

// Centre of a cell of the given level, as the passes place it.
std::complex<double> centre(const Geometry& g, const Tree& t, int c, int level)
{
    const CellPlace p = cell_place(t.cell_pos(c), level, level_size(g.xmax, g.xmin, g.ymax, g.ymin, level), g.xmin,
                                   g.ymin);
    return {p.xc, p.yc};
}

// The largest ratio (r_A + R_B) / |zA - zB| over the conversions of the
// tree: r_A the farthest collocation point of A from zA, R_B the farthest
// element end point of B from zB (the farthest point of a segment is an end
// point). The series of a conversion converges where the ratio is below 1.
// The lists are those of the lowest order, which admits the most
// conversions. With `point_elements` the conversions are chosen as if every element were
// of zero length, as the tree of Tree(..., true) is built.
constexpr int kLowestOrder = 1;

double largest_conversion_ratio(const Geometry& g, const Tree& t, bool point_elements = false)
{
    Array2<int> point_conn("point_conn", 2, g.N);
    for (int i = 1; i <= g.N; ++i) point_conn(1, i) = point_conn(2, i) = g.nconn(1, i);
    InteractionLists lists;
    BUILD_INTERACTION_LISTS(g.xy_node, point_elements ? point_conn.view() : g.nconn.view(), t.elem_perm, g.xmax, g.xmin,
                            g.ymax, g.ymin, t.cell_pos, t.level_start, t.cell_first, t.cell_count, t.cell_parent,
                            t.num_levels, kLowestOrder, kLowestOrder, t.max_leaf_elems, lists);
    const int ncell = t.cells();
    std::vector<int> level(ncell + 1);
    std::vector<double> target_reach(ncell + 1), source_reach(ncell + 1);
    for (int l = 0; l <= t.num_levels; ++l) {
        for (int c = t.level_start(l); c < t.level_start(l + 1); ++c) {
            level[c] = l;
            const std::complex<double> zc = centre(g, t, c, l);
            for (int p = t.cell_first(c); p < t.cell_first(c) + t.cell_count(c); ++p) {
                const int e = t.elem_perm(p);
                const std::complex<double> z(g.xy_col(1, e), g.xy_col(2, e));
                target_reach[c] = std::max(target_reach[c], std::abs(z - zc));
                for (int k = 1; k <= 2; ++k) {
                    const int n = g.nconn(k, e);
                    const std::complex<double> zeta(g.xy_node(1, n), g.xy_node(2, n));
                    source_reach[c] = std::max(source_reach[c], std::abs(zeta - zc));
                }
            }
        }
    }
    double largest = 0.0;
    for (int A = 1; A <= ncell; ++A) {
        for (int i = lists.far_start(A); i < lists.far_start(A + 1); ++i) {
            const int B = lists.far_src(i);
            // Level 2 cells with elements too long to convert are taken
            // directly by the downward pass.
            if (level[B] == 2 && !elements_fit_cells(g.xy_node, g.nconn, t.elem_perm, t.cell_first(B), t.cell_count(B),
                                                     level_size(g.xmax, g.xmin, g.ymax, g.ymin, 2)))
                continue;
            const double d = std::abs(centre(g, t, A, level[A]) - centre(g, t, B, level[B]));
            largest = std::max(largest, (target_reach[A] + source_reach[B]) / d);
        }
    }
    return largest;
}

// The ratio every conversion is to keep; 1 is the edge of convergence.
const double kRatioBound = 0.9;

struct TreeCase {
    int model;  // index into models()
    int leaf, level;
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << models()[c.model].name << " leaf " << c.leaf << " level " << c.level;
}

std::vector<TreeCase> every_model(std::initializer_list<int> leaves, std::initializer_list<int> levels)
{
    std::vector<TreeCase> cases;
    for (int m = 0; m < static_cast<int>(models().size()); ++m)
        for (int leaf : leaves)
            for (int level : levels) cases.push_back({m, leaf, level});
    return cases;
}

std::string case_name(const ::testing::TestParamInfo<TreeCase>& info)
{
    std::string name = models()[info.param.model].name + "_leaf" + std::to_string(info.param.leaf) + "_level" +
                       std::to_string(info.param.level);
    std::replace(name.begin(), name.end(), '-', '_');
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

class ConversionRadius : public ::testing::TestWithParam<TreeCase> {};

TEST_P(ConversionRadius, EveryConversionJoinsCellsWhoseSeriesConverge)
{
    const TreeCase c = GetParam();
    const Geometry g(models()[c.model]);
    const Tree t(g, c.leaf, c.level);
    EXPECT_LE(largest_conversion_ratio(g, t), kRatioBound * (1.0 + 1e-12));
}

INSTANTIATE_TEST_SUITE_P(Models, ConversionRadius, ::testing::ValuesIn(every_model({1, 2, 4, 10, 30}, {4, 8, 12, 15})),
                         case_name);

TEST(ConversionRadius, CountsAloneWouldConvertCellsSmallerThanTheirElements)
{
    // The same check on the trees and conversions that the counts alone
    // give: crack faces share midpoints and descend far below their element
    // size.
    for (int m = 0; m < static_cast<int>(models().size()); ++m) {
        SCOPED_TRACE(models()[m].name);
        const Geometry g(models()[m]);
        EXPECT_GT(largest_conversion_ratio(g, Tree(g, 1, 15, true), true), 1.0);
    }
}

class ShippedTree : public ::testing::TestWithParam<int> {};

TEST_P(ShippedTree, TheSizeRuleStopsNoSplitOfTheBundledExample)
{
    const test::SolveModel& m = models()[GetParam()];
    const Geometry g(m);
    const Tree sized(g, m.settings.max_leaf_elems, m.settings.max_level);
    const Tree counted(g, m.settings.max_leaf_elems, m.settings.max_level, true);
    ASSERT_EQ(sized.num_levels, counted.num_levels);
    ASSERT_EQ(sized.cells(), counted.cells());
    ASSERT_EQ(sized.leaves(), counted.leaves());
    for (int i = 1; i <= g.N; ++i) EXPECT_EQ(sized.elem_perm(i), counted.elem_perm(i));
    for (int c = 1; c <= sized.cells(); ++c) {
        EXPECT_EQ(sized.cell_pos(c), counted.cell_pos(c));
        EXPECT_EQ(sized.cell_first(c), counted.cell_first(c));
        EXPECT_EQ(sized.cell_count(c), counted.cell_count(c));
        EXPECT_EQ(sized.cell_parent(c), counted.cell_parent(c));
    }
    for (int k = 1; k <= 3 * sized.leaves() + 1; ++k) EXPECT_EQ(sized.leaf_list(k), counted.leaf_list(k));
}

INSTANTIATE_TEST_SUITE_P(Examples, ShippedTree, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = models()[info.param].name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Fixed capacities that these models hold for every leaf size m:
// ncellmx = 2N + 100, nleafmx = N, nwksz = 4 max(m, 8) N.
TEST(TreeCapacities, HoldForEveryLeafSizeFromOneToFifty)
{
    for (const test::SolveModel& m : models()) {
        const Geometry g(m);
        for (int leaf = 1; leaf <= 50; ++leaf) {
            for (int level : {8, 12, 15}) {
                SCOPED_TRACE(m.name + " leaf " + std::to_string(leaf) + " level " + std::to_string(level));
                const Tree t(g, leaf, level);
                EXPECT_LE(t.cells(), 2 * g.N + 100);
                EXPECT_LE(t.leaves(), g.N);
                EXPECT_LE(t.block_reals(), 4LL * std::max(leaf, 8) * g.N);
            }
        }
    }
}

}  // namespace
}  // namespace crackbem
