/*
 * Checks values and text derived from a run's input: the plane-stress choice, the capacities of
 * the fast multipole solver, the time line and the banner. The capacity tests fill an FmmSettings,
 * pass it with an element count to SET_FMM_DEFAULTS, which updates it in place, and read the
 * fields back. Where two calls share one object, the second starts from the values and sized flags
 * the first left, so their order matters. A refused size ends the process, so those calls run as
 * death tests.
 */
#include <gtest/gtest.h>

#include "driver/fmm_defaults.hpp"
#include "driver/input_header.hpp"
#include "driver/run_log_lines.hpp"
#include "fmm/fmm_solve.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem {
namespace {

struct PlaneStressCase {
    const char* line;
    bool plane_stress;
};

// The match is on case and on the single leading blank; trailing blanks are ignored, but any
// further text makes it fail.
class PlaneStress : public ::testing::TestWithParam<PlaneStressCase> {};

TEST_P(PlaneStress, OnlyTheExactTextSelectsPlaneStress)
{
    std::string line = GetParam().line;
    // Pads to a fixed 80 columns, so the empty case reaches the function as a line of blanks.
    line.resize(80, ' ');
    EXPECT_EQ(selects_plane_stress(line), GetParam().plane_stress) << "[" << GetParam().line << "]";
}

INSTANTIATE_TEST_SUITE_P(Lines, PlaneStress,
                         ::testing::Values(PlaneStressCase{" Plane stress", true},
                                           PlaneStressCase{" Plane stress    ", true},
                                           PlaneStressCase{"Plane stress", false},
                                           PlaneStressCase{" plane stress", false},
                                           PlaneStressCase{" Plane Stress", false},
                                           PlaneStressCase{" Plane stress analysis", false},
                                           PlaneStressCase{"  Plane stress", false},
                                           PlaneStressCase{"", false}),
                         [](const ::testing::TestParamInfo<PlaneStressCase>& p) {
                             // Some lines differ only in blanks or case, so the index is passed
                             // along with the text to tell the cases apart.
                             return test::numbered_case_name(p.index, p.param.line);
                         });

struct DefaultsCase {
    int N;
    int ncellmx, nleafmx, nwksz, leaf_list_size;
};

// Instantiated as Models/FmmDefaults. The plain TESTs of the same suite name derive from
// ::testing::Test and take no parameter.
class FmmDefaults : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(FmmDefaults, ComputedFromLeafSizeAndElementCount)
{
    FmmSettings s;
    s.max_leaf_elems = 10;
    SET_FMM_DEFAULTS(GetParam().N, s, true);
    EXPECT_EQ(s.ncellmx, GetParam().ncellmx);
    EXPECT_EQ(s.nleafmx, GetParam().nleafmx);
    EXPECT_EQ(s.nwksz, GetParam().nwksz);
    EXPECT_EQ(s.leaf_list_size, GetParam().leaf_list_size);
}

// With 10 elements per leaf, N = 3000 gives 4000/10 = 400 cells, 3000/10 = 300 leaves, a workspace
// of 300*10^2 = 30000 and a leaf list of 3*300 + 2*3000 + 1 = 6901. For N = 100 the quotients are
// far smaller, and both counts stay at the minimum of 100.
INSTANTIATE_TEST_SUITE_P(Models, FmmDefaults,
                         ::testing::Values(DefaultsCase{100, 100, 100, 10000, 501},
                                           DefaultsCase{3000, 400, 300, 30000, 6901}),
                         [](const ::testing::TestParamInfo<DefaultsCase>& p) {
                             return "N_" + test::case_name(std::to_string(p.param.N));
                         });

// The first call leaves positive numbers in the settings, which alone would look like values read
// from the input. The sized flags mark them as defaults, so the second call computes them again
// for the larger N; quotients round up, as 300.6 to 301.
TEST(FmmDefaults, FollowTheElementCountOfEveryStepAsLowerBounds)
{
    FmmSettings s;
    s.max_leaf_elems = 10;
    SET_FMM_DEFAULTS(3000, s, true);
    EXPECT_TRUE(s.ncellmx_sized && s.nleafmx_sized && s.nwksz_sized);
    // After one tip grew: q = 4008, ncellmx = 401, nleafmx = 301.
    SET_FMM_DEFAULTS(3006, s, true);
    EXPECT_TRUE(s.ncellmx_sized && s.nleafmx_sized && s.nwksz_sized);
    EXPECT_EQ(s.ncellmx, 401);
    EXPECT_EQ(s.nleafmx, 301);
    EXPECT_EQ(s.nwksz, 30100);
    EXPECT_EQ(s.leaf_list_size, 6916);
    // The solver gets them as sized, with the lower bound negated.
    EXPECT_EQ(solver_capacity(s.nwksz, s.nwksz_sized), -30100);
}

// The leaf list has no setting of its own: it follows the given nleafmx and the N of the latest
// call, here 3*5 + 2*106 + 1 = 228. A given capacity reaches the solver with its sign unchanged.
TEST(FmmDefaults, PositiveSettingsAreUsedAsRead)
{
    FmmSettings s;
    s.max_leaf_elems = 0;  // no default is due, so no division
    s.ncellmx = 7;
    s.nleafmx = 5;
    s.nwksz = 3;
    SET_FMM_DEFAULTS(100, s, true);
    SET_FMM_DEFAULTS(106, s, true);
    EXPECT_EQ(s.ncellmx, 7);
    EXPECT_EQ(s.nleafmx, 5);
    EXPECT_EQ(s.nwksz, 3);
    EXPECT_FALSE(s.ncellmx_sized || s.nleafmx_sized || s.nwksz_sized);
    EXPECT_EQ(s.leaf_list_size, 3 * 5 + 212 + 1);
    EXPECT_EQ(solver_capacity(s.nwksz, s.nwksz_sized), 3);
}

// The product is 1000*100000^2 = 10^13. Giving ncellmx and nleafmx leaves nwksz as the only
// default to compute.
TEST(FmmDefaults, AWorkspaceDefaultBeyond32BitsEndsTheRun)
{
    FmmSettings s;
    s.max_leaf_elems = 100000;
    s.ncellmx = 1;
    s.nleafmx = 1000;
    EXPECT_EXIT(SET_FMM_DEFAULTS(100, s, true), ::testing::ExitedWithCode(1), "the default nwksz");
}

// Capacities past 32 bits: settings of input.fmm (max_leaf_elems,
// ncellmx, nleafmx, nwksz) and the element count N.
struct CapacityCase {
    // Also used as the test name, so it may hold only letters, digits and underscores and must be
    // unique.
    const char* name;
    int N;
    // A zero in ncellmx, nleafmx or nwksz asks for the default.
    int max_leaf_elems, ncellmx, nleafmx, nwksz;
    const char* message;  // what the fast multipole solver is refused with
};

FmmSettings capacity_settings(const CapacityCase& c)
{
    FmmSettings s;
    s.max_leaf_elems = c.max_leaf_elems;
    s.ncellmx = c.ncellmx;
    s.nleafmx = c.nleafmx;
    s.nwksz = c.nwksz;
    return s;
}

class FmmCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(FmmCapacity, RefusedWithTheTrueSizeWhereTheFastMultipoleSolverRuns)
{
    FmmSettings s = capacity_settings(GetParam());
    // The message is a regular expression searched for in the child's stderr, hence the escaped *,
    // ^, + and parentheses in the cases; a case may quote just part of the text.
    EXPECT_EXIT(SET_FMM_DEFAULTS(GetParam().N, s, true), ::testing::ExitedWithCode(1), GetParam().message);
}

// Runs in the test process itself, so an exit here would end the whole test program. The sizes
// must still come out positive, although the true ones do not fit 32 bits.
TEST_P(FmmCapacity, UnusedByTheConventionalSolverAndRefuseNothing)
{
    FmmSettings s = capacity_settings(GetParam());
    SET_FMM_DEFAULTS(GetParam().N, s, false);
    EXPECT_GT(s.ncellmx, 0);
    EXPECT_GT(s.nleafmx, 0);
    EXPECT_GT(s.nwksz, 0);
    EXPECT_GT(s.leaf_list_size, 0);
    // Settings given are kept as read.
    if (GetParam().nleafmx > 0) {
        EXPECT_EQ(s.nleafmx, GetParam().nleafmx);
    }
    if (GetParam().nwksz > 0) {
        EXPECT_EQ(s.nwksz, GetParam().nwksz);
    }
}

// The limit in leaf_list_from_nleafmx is (2147483647 - 2*100 - 1)/3 rounded down, 715827815. In
// workspace_beyond_64_bits, nleafmx falls back to its minimum of 100, giving 100*2147483647^2.
INSTANTIATE_TEST_SUITE_P(
    Limits, FmmCapacity,
    ::testing::Values(
        // 200 * 303700050^2 wraps to 290948384 in 64 bits.
        CapacityCase{"workspace_wrapping_64_bits", 100, 303700050, 0, 200, 0,
                     "input.fmm: the default nwksz = nleafmx\\*max_leaf_elems\\^2 = 18446744074000500000 does "
                     "not fit a 32-bit integer; set nwksz in the second record or lower max_leaf_elems"},
        CapacityCase{"workspace_beyond_64_bits", 100, 2147483647, 0, 0, 0,
                     "the default nwksz = nleafmx\\*max_leaf_elems\\^2 = 461168601413242060900 does not fit"},
        CapacityCase{"workspace_beyond_32_bits", 100, 100, 0, 300000000, 0,
                     "the default nwksz = nleafmx\\*max_leaf_elems\\^2 = 3000000000000 does not fit"},
        CapacityCase{"leaf_list_from_nleafmx", 100, 100, 100, 800000000, 100,
                     "input.fmm: nleafmx = 800000000 is too large for the fast multipole solver with N = 100 "
                     "elements: its leaf list needs 3\\*nleafmx \\+ 2\\*N \\+ 1 = 2400000201 entries, more "
                     "than 2147483647; set nleafmx \\(second record, value 3\\) to at most 715827815"},
        CapacityCase{"leaf_list_from_the_model", 1 << 30, 10, 100, 100, 100,
                     "input.dat: the model of N = 1073741824 elements is too large for the fast multipole "
                     "solver: its leaf list needs 3\\*nleafmx \\+ 2\\*N \\+ 1 = 2147483949 entries"},
        CapacityCase{"cells_of_a_huge_model", 2147483647, 1, 0, 100, 100,
                     "input.fmm: the default ncellmx = .* = 2863311530 does not fit"}),
    [](const ::testing::TestParamInfo<CapacityCase>& i) { return std::string(i.param.name); });

// Each time takes ten columns with two decimals. 9999999.994 rounds to 9999999.99 and just fits;
// 9999999.996 rounds to 10000000.00, which needs eleven, so the field is filled with asterisks.
TEST(TimeLine, SeventyTwoColumnsAndAsterisksWhenTooLong)
{
    EXPECT_EQ(time_line(1.5, 2.254), " Total CPU time, wall-clock time used =      1.50 (sec),      2.25 (sec)");
    EXPECT_EQ(time_line(0.0, 0.0).size(), 72u);
    EXPECT_EQ(time_line(9999999.994, 1.0),
              " Total CPU time, wall-clock time used =9999999.99 (sec),      1.00 (sec)");
    EXPECT_EQ(time_line(9999999.996, 1.0e8),
              " Total CPU time, wall-clock time used =********** (sec),********** (sec)");
}

TEST(Banner, ElevenLinesOf79Columns)
{
    const Lines b = banner_lines();
    // Fatal on a mismatch, so b[1] below is not read from a list that is too short.
    ASSERT_EQ(b.size(), 11u);
    for (const std::string& l : b) EXPECT_EQ(l.size(), 79u) << "[" << l << "]";
    // One blank, "Program:", three blanks, name and version, twelve blanks,
    // the build date, one blank.
    EXPECT_EQ(b[1], std::string(" Program:   crackbem 1.0.0 - 2-D crack propagation, BEM") + std::string(12, ' ') +
                        __DATE__ + " ");
}

}  // namespace
}  // namespace crackbem
