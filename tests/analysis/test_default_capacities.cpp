// Capacities that input.fmm leaves to the solver (values <= 0): sized to
// the tree of the model, never below the defaults of the element count,
// and the solve they give agrees with the conventional solve.
#include <gtest/gtest.h>

#include <string>

#include "bem/prep_model.hpp"
#include "fmm/build_quadtree.hpp"
#include "fmm/tree_capacities.hpp"
#include "tests/analysis/whole_solve.hpp"

namespace crackbem {
namespace {

using test::Result;
using test::Solver;

// The bundled edge-crack plate with 30 elements per crack face, the model
// of a whole-run case.
const test::BundledExample& fine_crack()
{
    static const test::BundledExample ex = test::load_input_folder("tests/cases/fmm-default-capacities-fine-crack");
    return ex;
}

const Result& fine_crack_conventional()
{
    static const Result r = [] {
        const test::BundledExample& ex = fine_crack();
        return test::solve(Solver::conventional, ex.h.N, ex.model_text, ex.s, ex.mat, ex.tips, 0);
    }();
    return r;
}

class FineCrackLeafSize : public ::testing::TestWithParam<int> {};

TEST_P(FineCrackLeafSize, SizedCapacitiesSolveAsTheConventionalSolver)
{
    const test::BundledExample& ex = fine_crack();
    ASSERT_EQ(ex.h.N, 76);
    FmmSettings s = ex.s;
    s.max_leaf_elems = GetParam();
    s.tol = 1e-11;
    s.ncellmx = s.nleafmx = s.nwksz = 0;
    const Result fast = test::solve(Solver::fast_multipole, ex.h.N, ex.model_text, s, ex.mat, ex.tips, 0);
    EXPECT_EQ(fast.console.find("error"), std::string::npos) << fast.console;
    EXPECT_LT(test::sif_difference(fast, fine_crack_conventional()), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Leaves, FineCrackLeafSize, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& p) { return "leaf" + std::to_string(p.param); });

// The capacities of size_tree_capacities against the counts of the tree:
// the geometry of the fine crack at leaf size 4.
struct Sizing {
    int N = 0;
    ModelArrays m;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    QuadtreeNeeds needs;
    static constexpr int kLeaf = 4, kLevel = 10;

    Sizing()
    {
        const test::BundledExample& ex = fine_crack();
        N = ex.h.N;
        test::CapturedRun run;
        run.set_input_dat(ex.model_text.substr(ex.model_text.find('\n') + 1));  // after the remote stress
        m.allocate(N);
        Array2<double> xy_field("xy_field", 2, 0);
        PREP_MODEL(N, m.xy_col, m.xy_node, m.nconn, m.bc, m.dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 0);
        needs = count_quadtree(N, m.xy_col, m.xy_node, m.nconn, xmax, xmin, ymax, ymin, kLeaf, kLevel);
    }
    TreeCapacities size(int ncellmx, int nleafmx, int nwksz, int leaf_list_size)
    {
        return size_tree_capacities(N, m.xy_col, m.xy_node, m.nconn, xmax, xmin, ymax, ymin, kLeaf, kLevel, ncellmx,
                                    nleafmx, nwksz, leaf_list_size);
    }
};

TEST(SizeTreeCapacities, TheNeedOrTheLowerBoundWhicheverIsLarger)
{
    Sizing z;
    // The defaults of N = 76 at leaf size 4 fall short of this tree's blocks.
    ASSERT_GT(z.needs.block_reals, 100 * 4 * 4);
    ASSERT_LT(z.needs.cells, 100);
    ASSERT_LT(z.needs.leaves, 100);
    const TreeCapacities d = z.size(-100, -100, -1600, 3 * 100 + 2 * z.N + 1);
    EXPECT_EQ(d.ncellmx, 100);
    EXPECT_EQ(d.nleafmx, 100);
    EXPECT_EQ(d.nwksz, z.needs.block_reals);
    EXPECT_EQ(d.leaf_list_size, 3 * 100 + 2 * z.N + 1);
    // No lower bound: exactly what the tree needs, the leaf list for it.
    const TreeCapacities e = z.size(0, 0, 0, 0);
    EXPECT_EQ(e.ncellmx, z.needs.cells);
    EXPECT_EQ(e.nleafmx, z.needs.leaves);
    EXPECT_EQ(e.nwksz, z.needs.block_reals);
    EXPECT_EQ(e.leaf_list_size, 3 * z.needs.leaves + 2 * z.N + 1);
}

TEST(SizeTreeCapacities, GivenValuesAreKeptEvenWhenTooSmall)
{
    Sizing z;
    const TreeCapacities g = z.size(5, 6, 7, 8);
    EXPECT_EQ(g.ncellmx, 5);
    EXPECT_EQ(g.nleafmx, 6);
    EXPECT_EQ(g.nwksz, 7);
    EXPECT_EQ(g.leaf_list_size, 8);
    // One sized, the others as given.
    const TreeCapacities w = z.size(5, 6, 0, 8);
    EXPECT_EQ(w.ncellmx, 5);
    EXPECT_EQ(w.nleafmx, 6);
    EXPECT_EQ(w.nwksz, z.needs.block_reals);
    EXPECT_EQ(w.leaf_list_size, 8);
}

TEST(SizeTreeCapacities, ASizedCapacityBeyond32BitsEndsTheRunWithItsValue)
{
    // 23200 coincident points: one leaf of level 2 whose block needs
    // 4 * 23200^2 = 2152960000 reals.
    const int N = 23200;
    Array2<double> xy_col("xy_col", 2, N), xy_node("xy_node", 2, 1);
    Array2<int> nconn("nconn", 2, N);
    xy_node(1, 1) = xy_node(2, 1) = 0.3;
    for (int i = 1; i <= N; ++i) {
        xy_col(1, i) = xy_col(2, i) = 0.3;
        nconn(1, i) = nconn(2, i) = 1;
    }
    EXPECT_EXIT(size_tree_capacities(N, xy_col, xy_node, nconn, 1.0, 0.0, 1.0, 0.0, 1, 2, 0, 0, 0, 0),
                ::testing::ExitedWithCode(1),
                "the fast multipole tree of this step needs nwksz = 2152960000, more than a 32-bit integer holds");
}

}  // namespace
}  // namespace crackbem
