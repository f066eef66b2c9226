#include <gtest/gtest.h>

#include "driver/fmm_defaults.hpp"
#include "driver/input_header.hpp"
#include "driver/run_log_lines.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem {
namespace {

struct PlaneStressCase {
    const char* line;
    bool plane_stress;
};

class PlaneStress : public ::testing::TestWithParam<PlaneStressCase> {};

TEST_P(PlaneStress, OnlyTheExactTextSelectsPlaneStress)
{
    std::string line = GetParam().line;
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
                             return test::numbered_case_name(p.index, p.param.line);
                         });

struct DefaultsCase {
    int N;
    int ncellmx, nleafmx, nwksz, leaf_list_size;
};

class FmmDefaults : public ::testing::TestWithParam<DefaultsCase> {};

TEST_P(FmmDefaults, ComputedFromLeafSizeAndElementCount)
{
    FmmSettings s;
    s.max_leaf_elems = 10;
    SET_FMM_DEFAULTS(GetParam().N, s);
    EXPECT_EQ(s.ncellmx, GetParam().ncellmx);
    EXPECT_EQ(s.nleafmx, GetParam().nleafmx);
    EXPECT_EQ(s.nwksz, GetParam().nwksz);
    EXPECT_EQ(s.leaf_list_size, GetParam().leaf_list_size);
}

INSTANTIATE_TEST_SUITE_P(Models, FmmDefaults,
                         ::testing::Values(DefaultsCase{100, 100, 100, 10000, 501},
                                           DefaultsCase{3000, 400, 300, 30000, 6901}),
                         [](const ::testing::TestParamInfo<DefaultsCase>& p) {
                             return "N_" + test::case_name(std::to_string(p.param.N));
                         });

TEST(FmmDefaults, KeptWhileTheModelGrowsExceptTheLeafListSize)
{
    FmmSettings s;
    s.max_leaf_elems = 10;
    SET_FMM_DEFAULTS(3000, s);
    SET_FMM_DEFAULTS(3006, s);
    EXPECT_EQ(s.ncellmx, 400);
    EXPECT_EQ(s.nleafmx, 300);
    EXPECT_EQ(s.nwksz, 30000);
    EXPECT_EQ(s.leaf_list_size, 6913);
}

TEST(FmmDefaults, PositiveSettingsAreUsedAsRead)
{
    FmmSettings s;
    s.max_leaf_elems = 0;  // no default is due, so no division
    s.ncellmx = 7;
    s.nleafmx = 5;
    s.nwksz = 3;
    SET_FMM_DEFAULTS(100, s);
    EXPECT_EQ(s.ncellmx, 7);
    EXPECT_EQ(s.nleafmx, 5);
    EXPECT_EQ(s.nwksz, 3);
    EXPECT_EQ(s.leaf_list_size, 3 * 5 + 200 + 1);
}

TEST(FmmDefaults, AWorkspaceDefaultBeyond32BitsEndsTheRun)
{
    FmmSettings s;
    s.max_leaf_elems = 100000;
    s.ncellmx = 1;
    s.nleafmx = 1000;
    EXPECT_EXIT(SET_FMM_DEFAULTS(100, s), ::testing::ExitedWithCode(1), "the default nwksz");
}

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
    ASSERT_EQ(b.size(), 11u);
    for (const std::string& l : b) EXPECT_EQ(l.size(), 79u) << "[" << l << "]";
    // One blank, "Program:", three blanks, name and version, twelve blanks,
    // the build date, one blank.
    EXPECT_EQ(b[1], std::string(" Program:   crackbem 1.0.0 - 2-D crack propagation, BEM") + std::string(12, ' ') +
                        __DATE__ + " ");
}

}  // namespace
}  // namespace crackbem
