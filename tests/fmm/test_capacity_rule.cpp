// The capacities that the README gives for input.fmm, on the bundled fast
// multipole example: what its quad-tree needs, counted on a tree built with
// room to spare, for a table of leaf sizes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bem/prep_model.hpp"
#include "common/array.hpp"
#include "fmm/build_quadtree.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

struct Needs {
    int N = 0;
    int cells = 0;
    int leaves = 0;
    long long reals = 0;  // 4 Q^2 over the leaves of Q elements
};

// The example's model (its records from the node block on) and the tree
// over its collocation points.
Needs tree_needs(int max_leaf_elems, int max_level)
{
    std::ifstream in(std::string(CRACKBEM_SOURCE_DIR) + "/examples/edge-crack-fmm/input.dat");
    std::string line, model;
    for (int l = 1; std::getline(in, line); ++l)
        if (l > 9) model += line + "\n";
    const int N = 320;  // the example's size record

    test::CapturedRun run;
    run.set_input_dat(model);
    Array2<double> xy_col("xy_col", 2, N), xy_node("xy_node", 2, N), dnorm("dnorm", 2, N), xy_field("xy_field", 2, 0);
    Array2<int> nconn("nconn", 2, N);
    Array3<double> bc("bc", 2, 2, N);
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    PREP_MODEL(N, xy_col, xy_node, nconn, bc, dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 0);

    const int room = 100 * N;
    Array1<int> elem_perm("elem_perm", N), cell_pos("cell_pos", room), cell_first("cell_first", room),
        cell_count("cell_count", room), cell_parent("cell_parent", room),
        level_start("level_start", max_level + 2, 0), leaf_list("leaf_list", 3LL * room + 2LL * N + 1);
    int num_levels = 0;
    BUILD_QUADTREE(N, xy_col, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first, cell_count,
                   cell_parent, num_levels, max_leaf_elems, max_level, room, room, 1 << 30, leaf_list);
    Needs n;
    n.N = N;
    n.cells = level_start(num_levels + 1) - 1;
    n.leaves = leaf_list(1);
    for (int k = 1; k <= n.leaves; ++k) {
        const long long q = cell_count(leaf_list(3 * k - 1));
        n.reals += 4 * q * q;
    }
    return n;
}

class CapacityRule : public ::testing::TestWithParam<int> {};

// ncellmx = max_level N + 1 and nleafmx = N always hold (the cells of one
// level, and the leaves, are disjoint and not empty); nwksz = 4
// max_leaf_elems N holds while no leaf of the deepest level has more than
// max_leaf_elems elements, as here from a leaf size of 2 on.
TEST_P(CapacityRule, CellsLeavesAndBlockRealsFitTheReadmeValues)
{
    const int m = GetParam(), max_level = 12;
    const Needs n = tree_needs(m, max_level);
    EXPECT_LE(n.cells, max_level * n.N + 1);
    EXPECT_LE(n.leaves, n.N);
    EXPECT_LE(n.reals, 4LL * m * n.N);
}

INSTANTIATE_TEST_SUITE_P(LeafSizes, CapacityRule, ::testing::Values(2, 3, 5, 10, 20),
                         [](const ::testing::TestParamInfo<int>& p) { return "leaf_size_" + std::to_string(p.param); });

// With a leaf size of 1 the two faces of the crack, whose collocation
// points coincide, share leaves of the deepest level: the blocks need more
// than 4 N reals.
TEST(CapacityRuleLeafSizeOne, NeedsMoreThanFourBlockRealsPerElement)
{
    const Needs n = tree_needs(1, 12);
    EXPECT_LE(n.cells, 12 * n.N + 1);
    EXPECT_LE(n.leaves, n.N);
    EXPECT_GT(n.reals, 4LL * n.N);
}

}  // namespace
}  // namespace crackbem
