// The conventional solve: its reading order, the saved remote stress, the
// boundary-condition swap, the LAPACK status message and the outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "bem/boundary_condition_swap.hpp"
#include "bem/cbem_solve.hpp"
#include "bem/check_finite_solution.hpp"
#include "common/model.hpp"
#include "common/run_end.hpp"
#include "common/text_record.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

using test::CapturedRun;
using test::split_lines;

// ---------------------------------------------------------------- swap

TEST(BoundaryConditionSwap, OnlyTypeExactlyOnePrescribesTheDisplacement)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Per element: types (x, y), values (x, y), raw solution (x, y).
    struct Case {
        double type[2], value[2], raw[2];
        double u[2], t[2];  // expected x_sol and t_bound
    };
    const Case cases[] = {
        {{1.0, 2.0}, {0.5, -3.0}, {7.0, 8.0}, {0.5, 8.0}, {7.0, -3.0}},
        {{0.0, -1.0}, {0.25, 0.75}, {1.0, 2.0}, {1.0, 2.0}, {0.25, 0.75}},
        {{nan, 1.0}, {4.0, -0.5}, {3.0, 6.0}, {3.0, -0.5}, {4.0, 6.0}},
        {{std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0)}, {9.0, 10.0}, {11.0, 12.0}, {11.0, 12.0}, {9.0, 10.0}},
    };
    const int N = static_cast<int>(std::size(cases));
    Array3<double> bc("bc", 2, 2, N);
    Array1<double> x_sol("x_sol", 2 * N), t_bound("t_bound", 2 * N);
    for (int i = 1; i <= N; ++i) {
        for (int k = 1; k <= 2; ++k) {
            bc(k, 1, i) = cases[i - 1].type[k - 1];
            bc(k, 2, i) = cases[i - 1].value[k - 1];
            x_sol(2 * (i - 1) + k) = cases[i - 1].raw[k - 1];
        }
    }
    swap_boundary_conditions(N, bc, x_sol, t_bound);
    for (int i = 1; i <= N; ++i) {
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(x_sol(2 * (i - 1) + k), cases[i - 1].u[k - 1]) << "element " << i << " direction " << k;
            EXPECT_EQ(t_bound(2 * (i - 1) + k), cases[i - 1].t[k - 1]) << "element " << i << " direction " << k;
        }
    }
    EXPECT_TRUE(std::isnan(bc(1, 1, 3)));  // bc is not changed
    EXPECT_EQ(bc(1, 2, 1), 0.5);
}

// ------------------------------------------------------ LAPACK message

// Records every line written to it, with the name of the stream, into a
// shared list: the order of writes across two streams.
class Recorder : public std::streambuf {
public:
    Recorder(std::string tag, std::vector<std::string>& out) : tag_(std::move(tag)), out_(out) {}

protected:
    int overflow(int c) override
    {
        if (c == '\n') {
            out_.push_back(tag_ + ":" + line_);
            line_.clear();
        } else if (c != EOF) {
            line_ += static_cast<char>(c);
        }
        return c;
    }

private:
    std::string tag_, line_;
    std::vector<std::string>& out_;
};

// A captured run whose output.dat and console lines are recorded, in the
// order written, into one list.
struct RecordedRun {
    CapturedRun run;
    std::vector<std::string> order;
    Recorder log_buf{"log", order}, console_buf{"console", order};
    std::ostream log{&log_buf}, console{&console_buf};
    RecordedRun()
    {
        run_files().log.stream = &log;
        run_files().console.stream = &console;
    }
};

TEST(LapackInfo, MessageGoesToOutputDatThenToTheConsole)
{
    RecordedRun run;
    ASSERT_FALSE(run_outcome().solve_failed);
    write_lapack_info(3);
    const std::string line = " " + std::string("   LAPACK solver info =   ") + std::string(11, ' ') + "3";
    EXPECT_EQ(run.order, (std::vector<std::string>{"log:" + line, "console:" + line}));
    // The run is marked: its normal end exits with the failed-solve status.
    EXPECT_TRUE(run_outcome().solve_failed);
    EXPECT_EXIT(stop_run(0), ::testing::ExitedWithCode(kSolveFailedStatus), "");
    run_outcome().solve_failed = false;
}

// A system singular to working precision: its estimate, then what that
// means, each line to output.dat then to the console; the run is marked.
TEST(SingularSystem, MessageGoesToOutputDatThenToTheConsole)
{
    RecordedRun run;
    ASSERT_FALSE(run_outcome().solve_failed);
    write_singular_system(3.5e-18);
    const std::vector<std::string> lines = {
        "    The system is singular to working precision, rcond =  3.500000000000000E-018",
        "    The displacements are not determined: a rigid-body motion is left free,",
        "    or elements lie on one another"};
    std::vector<std::string> expected;
    for (const std::string& l : lines) expected.insert(expected.end(), {"log:" + l, "console:" + l});
    EXPECT_EQ(run.order, expected);
    EXPECT_TRUE(run_outcome().solve_failed);
    run_outcome().solve_failed = false;
}

// A solution with a NaN or an infinity anywhere is reported with the count
// of such unknowns and marks the run; a finite one, however large, does not.
TEST(FiniteSolution, NonFiniteUnknownsAreCountedAndMarkTheRun)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double big = std::numeric_limits<double>::max();
    struct Case {
        std::vector<double> x;
        int bad;
    };
    const Case cases[] = {{{0.0, -big, big, 1e-300}, 0}, {{1.0, nan, 2.0, 3.0}, 1}, {{-inf, 1.0}, 1},
                          {{nan, inf, -inf, 0.0, nan, 1.0}, 4}};
    for (const Case& c : cases) {
        CapturedRun run;
        ASSERT_FALSE(run_outcome().solve_failed);
        std::vector<double> x = c.x;
        check_finite_solution(View1<const double>(x.data(), static_cast<long long>(x.size())));
        EXPECT_EQ(run_outcome().solve_failed, c.bad > 0);
        if (c.bad == 0) {
            EXPECT_EQ(run.log(), "");
        } else {
            const std::string text = " " + std::string("   Non-finite unknowns in the solution:") +
                                     free_integer_item(c.bad) + " of" +
                                     free_integer_item(static_cast<long long>(x.size())) +
                                     "\n    The results of this step are not determined\n";
            EXPECT_EQ(run.log(), text);
            EXPECT_EQ(run.console(), text);
        }
        run_outcome().solve_failed = false;
    }
}

// ------------------------------------------------------- whole solves

// A 2 x 2 square plate in 8 elements: bottom fixed, top pulled by (0, 1),
// sides free; walked counter-clockwise (body on the left).
const char* const kPlate =
    "nodes\n"
    "1 0 0\n2 1 0\n3 2 0\n4 2 1\n5 2 2\n6 1 2\n7 0 2\n8 0 1\n"
    "elements\n"
    "1 1 2 1.0 1.0 0.0 0.0\n2 2 3 1.0 1.0 0.0 0.0\n"
    "3 3 4 2.0 2.0 0.0 0.0\n4 4 5 2.0 2.0 0.0 0.0\n"
    "5 5 6 2.0 2.0 0.0 1.0\n6 6 7 2.0 2.0 0.0 1.0\n"
    "7 7 8 2.0 2.0 0.0 0.0\n8 8 1 2.0 2.0 0.0 0.0\n";

// A square hole 2 x 2 in an unbounded plate in 8 elements, walked
// clockwise (the body, outside, on the left): its left side held, the rest
// free, so that a remote stress loads it.
const char* const kHole =
    "nodes\n"
    "1 0 0\n2 0 1\n3 0 2\n4 1 2\n5 2 2\n6 2 1\n7 2 0\n8 1 0\n"
    "elements\n"
    "1 1 2 1.0 1.0 0.0 0.0\n2 2 3 1.0 1.0 0.0 0.0\n"
    "3 3 4 2.0 2.0 0.0 0.0\n4 4 5 2.0 2.0 0.0 0.0\n"
    "5 5 6 2.0 2.0 0.0 0.0\n6 6 7 2.0 2.0 0.0 0.0\n"
    "7 7 8 2.0 2.0 0.0 0.0\n8 8 1 2.0 2.0 0.0 0.0\n";

struct Solve {
    ModelArrays m;
    Array2<double> xy_field;
    int N = 8;
    int NF = 0;
    Solve() : xy_field("xy_field", 2, 0) { m.allocate(N); }
    void run(int istep, int outflag)
    {
        CBEM_SOLVE(N, m.xy_col, m.xy_node, m.nconn, m.dnorm, m.bc, m.x_sol, 0.8, 0.3, 1.0, m.beta_ele, NF, istep,
                   outflag, xy_field);
    }
};

TEST(CbemSolve, StepZeroReadsRemoteStressAndModelAndStopsBeforeTheTipBlock)
{
    CapturedRun run;
    // The plate is bounded, so its remote stress is zero (a remote stress
    // loads an unbounded plate only).
    run.set_input_dat(std::string("0.0, 0.0\n") + kPlate + "crack tips\n");
    Solve s;
    s.run(0, 1);
    EXPECT_EQ(run_files().input_dat->read_text_line("next").substr(0, 10), "crack tips");
    EXPECT_EQ(s.m.nconn(2, 8), 1);
    EXPECT_EQ(s.m.bc(2, 2, 5), 1.0);
    EXPECT_DOUBLE_EQ(s.m.beta_ele(1), 1.0 / 0.8);
    // Prescribed displacements come back in x_sol; the top moves up.
    EXPECT_EQ(s.m.x_sol(1), 0.0);
    EXPECT_EQ(s.m.x_sol(4), 0.0);
    EXPECT_GT(s.m.x_sol(10), 0.0);
    EXPECT_TRUE(std::isfinite(s.m.x_sol(15)));

    // The step's table goes to output.dat only, then one field zone block.
    EXPECT_EQ(run.console().find("Boundary Solutions"), std::string::npos);
    const auto log = split_lines(run.log());
    ASSERT_EQ(log.size(), 3u + 8u);
    EXPECT_EQ(log[1], " Boundary Solutions:");
    EXPECT_EQ(log[10].substr(0, 7), "      8");
    const auto plt = split_lines(run.field_plt());
    ASSERT_EQ(plt.size(), 3u);
    EXPECT_EQ(plt[1], " ZONE T=\"Plate\"");
    EXPECT_EQ(plt[2], "");
}

TEST(CbemSolve, LaterStepsReadNothingAndKeepTheRemoteStress)
{
    CapturedRun run;
    run.set_input_dat(std::string("0.5 0.0\n") + kHole + "crack tips\n");
    Solve s;
    s.run(0, 1);
    std::vector<double> first(s.m.x_sol.data(), s.m.x_sol.data() + 16);

    // Step 1 on the same model, with stale geometry and nothing readable.
    run.set_input_dat("not a number\n");
    s.m.xy_col.view().fill(-7.0);
    s.m.dnorm.view().fill(-7.0);
    const std::size_t log_size = run.log().size(), plt_size = run.field_plt().size();
    s.run(1, 0);
    for (int p = 1; p <= 16; ++p) EXPECT_EQ(s.m.x_sol(p), first[p - 1]) << "dof " << p;
    EXPECT_EQ(run_files().input_dat->read_text_line("next").substr(0, 12), "not a number");
    // outflag other than 1: nothing written.
    EXPECT_EQ(run.log().size(), log_size);
    EXPECT_EQ(run.field_plt().size(), plt_size);
    EXPECT_EQ(run.console(), "");

    // The remote stress changes the solution, so it was kept, not reset.
    CapturedRun other;
    other.set_input_dat(std::string("0.0 0.0\n") + kHole);
    Solve t;
    t.run(0, 0);
    EXPECT_GT(std::abs(t.m.x_sol(10) - first[9]), 1e-3);
}

TEST(CbemSolve, UnreadableRemoteStressEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CapturedRun run(false);
            run.set_input_dat(std::string("0.5\nnodes\n") + kPlate);
            Solve s;
            s.run(0, 1);
        },
        ::testing::ExitedWithCode(1), "remote-stress record");
}

TEST(CbemSolve, MatrixThatCannotBeAllocatedEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CapturedRun run(false);
            Array2<double> d2("none", 2, 0);
            Array2<int> i2("none", 2, 0);
            Array3<double> d3("none", 2, 2, 0);
            Array1<double> d1("none", 0);
            CBEM_SOLVE(1 << 30, d2, d2, i2, d2, d3, d1, 1.0, 0.3, 1.0, d1, 0, 0, 1, d2);
        },
        ::testing::ExitedWithCode(1), "insufficient memory: cannot allocate a_coeff");
}

}  // namespace
}  // namespace crackbem
