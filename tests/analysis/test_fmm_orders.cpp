// The largest expansion orders that start-up accepts, on whole solves: at
// the limit of each max_level, a tree that converts at its deepest level
// between the nearest cells stays finite and gives the conventional solve's
// stress intensity factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "fmm/check_fmm_settings.hpp"
#include "fmm/interaction_lists.hpp"
#include "tests/analysis/example_model.hpp"
#include "tests/analysis/model_tree.hpp"
#include "tests/analysis/whole_solve.hpp"

namespace crackbem {
namespace {

using test::Result;
using test::Solver;

// A crack of ten elements per face from (-1, 0) to (1, 0), which sets the
// root box (side 2.1), and above it a short crack of 150 elements per face,
// six cells of level `level` long (at most 1.2), its elements at most a
// 26th of such a cell, short enough for its cells to be converted: with leaf
// size 1 the tree splits down to `level` along it.
test::SolveModel two_scale_cracks(int level)
{
    const double half = std::min(0.6, 6.0 * std::ldexp(1.0, -level));
    return test::crack_plate("two-scale cracks", {{-1.0, 0.0, 1.0, 0.0, 10}, {0.1 - half, 0.5, 0.1 + half, 0.5, 150}});
}

// Whether the tree has a conversion at `level` between cells two cell
// sides apart, the nearest the passes convert.
bool converts_nearest_cells_at(const test::Geometry& g, const test::Tree& t, int level, const FmmSettings& s)
{
    InteractionLists lists;
    BUILD_INTERACTION_LISTS(g.xy_node, g.nconn, t.elem_perm, g.xmax, g.xmin, g.ymax, g.ymin, t.cell_pos, t.level_start,
                            t.cell_first, t.cell_count, t.cell_parent, t.num_levels, s.num_terms, s.num_local_terms,
                            t.max_leaf_elems, lists);
    const LevelSize size = level_size(g.xmax, g.xmin, g.ymax, g.ymin, level);
    for (int A = t.level_start(level); A < t.level_start(level + 1); ++A) {
        const CellPlace a = cell_place(t.cell_pos(A), level, size, g.xmin, g.ymin);
        for (int i = lists.far_start(A); i < lists.far_start(A + 1); ++i) {
            const CellPlace b = cell_place(t.cell_pos(lists.far_src(i)), level, size, g.xmin, g.ymin);
            const double d = std::hypot(a.xc - b.xc, a.yc - b.yc);
            if (std::fabs(d - 2.0 * size.w) < 1e-9 * size.w && t.cell_count(lists.far_src(i)) > 0) return true;
        }
    }
    return false;
}

class OrdersAtTheLimit : public ::testing::TestWithParam<int> {};

TEST_P(OrdersAtTheLimit, SolveStaysFiniteAndMatchesTheConventionalSolve)
{
    const int level = GetParam();
    const test::SolveModel m = two_scale_cracks(level);
    const int orders = largest_expansion_orders(level);
    FmmSettings s;
    s.max_leaf_elems = 1;
    s.max_level = level;
    s.num_terms = orders / 2;
    s.num_local_terms = orders - s.num_terms;
    s.tol = 1e-12;
    s.restart = 50;
    s.ncellmx = 2 * m.N + 100;
    s.nleafmx = m.N;
    s.nwksz = 4 * m.N * m.N;  // shallow trees have large leaves
    CHECK_FMM_SETTINGS(s.max_level, s.num_terms, s.num_local_terms, s.restart, s.tol);  // accepted

    const test::Geometry g(m);
    const test::Tree t(g, s.max_leaf_elems, s.max_level);
    ASSERT_EQ(t.num_levels, level);
    ASSERT_TRUE(converts_nearest_cells_at(g, t, level, s));

    const test::Material mat;
    const Result conv = solve(Solver::conventional, m.N, m.model_text, s, mat, m.tips, 0);
    const Result fast = solve(Solver::fast_multipole, m.N, m.model_text, s, mat, m.tips, 0);
    EXPECT_EQ(fast.error, "");
    for (double v : fast.x_sol) ASSERT_TRUE(std::isfinite(v));
    // Each tip against its own K_I: the short crack's are far smaller.
    for (size_t k = 0; k < m.tips.size(); ++k) {
        SCOPED_TRACE("tip " + std::to_string(k + 1));
        ASSERT_GT(conv.ki[k], 0.0);
        EXPECT_LT(std::fabs(fast.ki[k] - conv.ki[k]), 1e-6 * conv.ki[k]);
        EXPECT_LT(std::fabs(fast.kii[k] - conv.kii[k]), 1e-6 * conv.ki[k]);
    }
}

INSTANTIATE_TEST_SUITE_P(MaxLevels, OrdersAtTheLimit, ::testing::Range(2, 16),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "max_level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace crackbem
