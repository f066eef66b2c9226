// The fast multipole solve does not depend on where the model sits, nor,
// at a given order, on the leaf size: the bundled example moved far from
// the origin gives the K of its own place, and a three-point bend specimen
// and the example give the K error of leaves of 50 elements with leaves
// of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fmm/fmm_gmres_solve.hpp"
#include "tests/analysis/example_model.hpp"
#include "tests/analysis/model_tree.hpp"
#include "tests/analysis/whole_solve.hpp"

namespace crackbem {
namespace {

using test::Material;
using test::Result;
using test::Solver;
using test::sif_difference;
using test::solve;

FmmSettings settings(int N, int leaf, int level, int terms, double tol)
{
    FmmSettings s;
    s.max_leaf_elems = leaf;
    s.max_level = level;
    s.num_terms = s.num_local_terms = terms;
    s.tol = tol;
    s.restart = 50;
    s.ncellmx = 2 * N + 100;
    s.nleafmx = N;
    s.nwksz = 4 * std::max(leaf, 50) * N;
    return s;
}

Material material_of(const test::SolveModel& m)
{
    Material mat;
    mat.E = m.E;
    mat.poisson = m.poisson;
    return mat;
}

Result fast_solve(const test::SolveModel& m, const FmmSettings& s)
{
    return solve(Solver::fast_multipole, m.N, m.model_text, s, material_of(m), m.tips, 0);
}

// Whether two trees are the same cell for cell.
void expect_same_tree(const test::Tree& a, const test::Tree& b, int N)
{
    ASSERT_EQ(a.num_levels, b.num_levels);
    ASSERT_EQ(a.cells(), b.cells());
    ASSERT_EQ(a.leaves(), b.leaves());
    for (int i = 1; i <= N; ++i) EXPECT_EQ(a.elem_perm(i), b.elem_perm(i)) << "tree position " << i;
    for (int c = 1; c <= a.cells(); ++c) {
        EXPECT_EQ(a.cell_pos(c), b.cell_pos(c)) << "cell " << c;
        EXPECT_EQ(a.cell_count(c), b.cell_count(c)) << "cell " << c;
        EXPECT_EQ(a.cell_parent(c), b.cell_parent(c)) << "cell " << c;
    }
}

// ------------------------------------------------------------ placement

class MovedExample : public ::testing::TestWithParam<double> {};

TEST_P(MovedExample, GivesTheKOfItsOwnPlaceAtLowOrders)
{
    // One step of the bundled example at 10 12 12 12 1.0e-8, moved by
    // (d, d): its midpoints fall into the same cells, so the operator is
    // the same but for rounding. Moved by 1e3 this gave K_I = 1449 against
    // 1266, moved by 1e4 K_I = -1105.
    const double d = GetParam();
    const test::SolveModel here = test::load_example("edge-crack-fmm");
    const test::SolveModel there = test::moved(here, d, d);
    expect_same_tree(test::Tree(test::Geometry(here), 10, 12), test::Tree(test::Geometry(there), 10, 12), here.N);

    const FmmSettings s = settings(here.N, 10, 12, 12, 1e-8);
    const Result a = fast_solve(here, s);
    const Result b = fast_solve(there, s);
    ASSERT_EQ(last_fmm_gmres_report().status, 0);
    ASSERT_GT(a.ki[0], 1000.0);
    EXPECT_NEAR(b.ki[0], a.ki[0], 1e-5 * a.ki[0]);
    EXPECT_NEAR(b.kii[0], a.kii[0], 1e-5 * a.ki[0]);
}

INSTANTIATE_TEST_SUITE_P(Offsets, MovedExample, ::testing::Values(1e3, 1e4),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "by_" + std::to_string(static_cast<long long>(info.param));
                         });

TEST(MovedExample, ConvergesFarFromTheOriginAtHighOrders)
{
    // Moved by 1e6 at p = q = 30 and tol 1e-10, the iteration reached a
    // backward error of 3.5e-11 only and stopped with status 3 (a different
    // plate), or ran to its limit; now it converges to the conventional K.
    const test::SolveModel m = test::moved(test::load_example("edge-crack-fmm"), 1e6, 1e6);
    const Result conv = solve(Solver::conventional, m.N, m.model_text, m.settings, material_of(m), m.tips, 0);
    const Result fast = fast_solve(m, settings(m.N, 10, 12, 30, 1e-10));
    EXPECT_EQ(last_fmm_gmres_report().status, 0);
    EXPECT_EQ(fast.error, "");
    EXPECT_LT(sif_difference(fast, conv), 1e-8);
}

// ------------------------------------------------------------ leaf size

struct LeafCase {
    int model;  // 0 three-point bend specimen, 1 edge-crack-fmm
    int terms;  // p = q
    std::vector<int> leaves;  // compared with leaves of 50
};

const test::SolveModel& leaf_model(int index)
{
    static const std::vector<test::SolveModel> all = {test::bend_specimen(), test::load_example("edge-crack-fmm")};
    return all.at(index);
}

const Result& conventional_of(int index)
{
    static std::vector<Result> all = [] {
        std::vector<Result> v;
        for (int i = 0; i < 2; ++i) {
            const test::SolveModel& m = leaf_model(i);
            v.push_back(solve(Solver::conventional, m.N, m.model_text, m.settings, material_of(m), m.tips, 0));
        }
        return v;
    }();
    return all.at(index);
}

class LeafSize : public ::testing::TestWithParam<LeafCase> {};

TEST_P(LeafSize, KErrorAtAnOrderDoesNotGrowAsTheLeavesShrink)
{
    // On the bend specimen at p = q = 10 the error against the conventional
    // solve was 1e-3 with leaves of 50 and 1.0 with leaves of 1. The example
    // at p = q = 12 is the order whose conversions are the nearest to the
    // limit: elements of 0.115 of the cell side there give 3.4x.
    const LeafCase c = GetParam();
    const test::SolveModel& m = leaf_model(c.model);
    const Result& conv = conventional_of(c.model);
    const double at50 = sif_difference(fast_solve(m, settings(m.N, 50, 12, c.terms, 1e-12)), conv);
    EXPECT_LT(at50, 1e-3);
    for (int leaf : c.leaves) {
        SCOPED_TRACE("leaf size " + std::to_string(leaf));
        const Result r = fast_solve(m, settings(m.N, leaf, 12, c.terms, 1e-12));
        EXPECT_EQ(last_fmm_gmres_report().status, 0);
        EXPECT_LT(sif_difference(r, conv), 3.0 * at50);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, LeafSize,
                         ::testing::Values(LeafCase{0, 10, {1, 10}}, LeafCase{0, 30, {1}},
                                           LeafCase{1, 10, {1, 2, 4, 10}}, LeafCase{1, 12, {1, 10}},
                                           LeafCase{1, 30, {1, 2, 4, 10}}),
                         [](const ::testing::TestParamInfo<LeafCase>& info) {
                             return std::string(info.param.model == 0 ? "bend_specimen" : "edge_crack_fmm") + "_p" +
                                    std::to_string(info.param.terms);
                         });

}  // namespace
}  // namespace crackbem
