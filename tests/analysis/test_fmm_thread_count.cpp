// The fast multipole solve gives the same bits on any number of threads.
// Every parallel loop forks here, as loops of any size may in the
// program's own set-up, where the teams follow the cores that other work
// leaves free; a thread count above the machine's cores still forks those
// teams, so the comparison holds on one core too. Three threads: a team
// that cuts the Krylov products of this size differently from one thread
// in a threaded BLAS.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/analysis/example_model.hpp"
#include "tests/analysis/whole_solve.hpp"
#include "tests/support/fork_every_loop.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

using test::Result;

struct ThreadCase {
    const char* name;
    int cracks, per_face;  // many-crack plate
    int leaf;              // max_leaf_elems
    int restart;
};

class FmmThreadCount : public ::testing::TestWithParam<ThreadCase> {};

Result solve_on(int threads, const test::SolveModel& m, const FmmSettings& s)
{
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    const test::ForkEveryLoop every_loop;
    test::Material mat;
    Result r = test::solve(test::Solver::fast_multipole, m.N, m.model_text, s, mat, m.tips);
    omp_set_num_threads(saved);
    return r;
}

// The first line where two texts differ, as "line n: [a] against [b]";
// empty when they are equal.
std::string first_difference(const std::string& a, const std::string& b)
{
    const std::vector<std::string> la = test::split_lines(a), lb = test::split_lines(b);
    for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
        const std::string x = i < la.size() ? la[i] : "(end)", y = i < lb.size() ? lb[i] : "(end)";
        if (x != y) return "line " + std::to_string(i + 1) + ": [" + x + "] against [" + y + "]";
    }
    return "";
}

TEST_P(FmmThreadCount, OneAndThreeThreadsGiveTheSameBits)
{
    const ThreadCase c = GetParam();
    const test::SolveModel m = test::many_crack_plate(c.cracks, c.per_face);
    FmmSettings s;
    s.max_leaf_elems = c.leaf;
    s.max_level = 12;
    s.num_terms = s.num_local_terms = 24;
    s.tol = 1e-10;
    s.restart = c.restart;
    s.ncellmx = 2 * m.N + 100;
    s.nleafmx = m.N;
    s.nwksz = 4 * std::max(c.leaf, 8) * m.N;

    const Result one = solve_on(1, m, s);
    const Result three = solve_on(3, m, s);
    ASSERT_EQ(one.x_sol.size(), static_cast<size_t>(2 * m.N));
    ASSERT_EQ(three.x_sol.size(), one.x_sol.size());
    EXPECT_EQ(one.error, "");
    EXPECT_EQ(std::memcmp(one.x_sol.data(), three.x_sol.data(), one.x_sol.size() * sizeof(double)), 0);
    // The Boundary Solutions table of output.dat and the boundary zone of
    // output_field.plt, to the last character.
    EXPECT_NE(one.log.find("Boundary Solutions"), std::string::npos);
    EXPECT_EQ(first_difference(one.log, three.log), "");
    EXPECT_NE(one.field_plt.find("ZONETYPE=FELINESEG"), std::string::npos);
    EXPECT_EQ(first_difference(one.field_plt, three.field_plt), "");
}

INSTANTIATE_TEST_SUITE_P(
    Models, FmmThreadCount,
    // 4000 unknowns in long Krylov cycles; leaf blocks of 100 rows, whose
    // factorisation a threaded LAPACK would split.
    ::testing::Values(ThreadCase{"cracks_100_by_10", 100, 10, 10, 50}, ThreadCase{"leaf_blocks_100", 40, 25, 50, 30}),
    [](const ::testing::TestParamInfo<ThreadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crackbem
