// Crack-tip table upkeep: dropping stopped tips, numbering and gathering the
// growing tips, writing their new tip elements back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/model.hpp"
#include "driver/tip_table.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

// A table whose row j holds elements 10 j + 1 .. 10 j + 6 and per-tip
// values that name the tip.
CrackTipTable numbered_table(int n)
{
    CrackTipTable t;
    t.allocate(n, 3);
    for (int j = 1; j <= n; ++j) {
        // Six columns under a step of 10 keep the numbers of different tips apart: tip 1 has 11 to
        // 16, tip 2 has 21 to 26. A value found in the wrong row thus tells where it came from.
        for (int c = 1; c <= 6; ++c) t.tip_ele(j, c) = 10 * j + c;
        // ki, keff and da_tip are positive for each tip, so with zero thresholds each one passes
        // the growth test until a test changes it.
        t.ki(j) = 1.0 * j;
        t.kii(j) = 0.1 * j;
        t.keff(j) = 2.0 * j;
        t.da_tip(j) = 0.01 * j;
        t.theta_tip(j) = -0.5 * j;
    }
    return t;
}

// Row and tip are separate because compaction moves tips up: after tip 2 is dropped, row 2 must
// hold 31 to 36 and the other values of tip 3. The doubles can be compared exactly, as they are
// copies of the same products.
void expect_row_is_tip(const CrackTipTable& t, int row, int tip)
{
    SCOPED_TRACE("row " + std::to_string(row) + " holds tip " + std::to_string(tip));
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(t.tip_ele(row, c), 10 * tip + c);
    EXPECT_EQ(t.ki(row), 1.0 * tip);
    EXPECT_EQ(t.kii(row), 0.1 * tip);
    EXPECT_EQ(t.keff(row), 2.0 * tip);
    EXPECT_EQ(t.da_tip(row), 0.01 * tip);
    EXPECT_EQ(t.theta_tip(row), -0.5 * tip);
}

// Sizes the scratch for ncracktipnew rows and copies the active tips of from into it. The caller
// states the new count, which lets a test pass one that disagrees with the table.
void compact(const CrackTipTable& from, int ncracktip, CrackTipTable& scratch, int ncracktipnew)
{
    scratch.allocate(ncracktipnew, 3, "_new");
    COMPACT_ACTIVE_TIPS(scratch.tip_ele, scratch.ki, scratch.kii, scratch.keff, scratch.da_tip, scratch.theta_tip,
                        ncracktipnew, from.tip_ele, from.ki, from.kii, from.keff, from.da_tip, from.theta_tip,
                        ncracktip, 3);
}

TEST(TipTable, StoppedMiddleTipIsDroppedAndTheRestRenumbered)
{
    CrackTipTable t = numbered_table(3);
    // A zero in the first column alone marks the tip as stopped; columns 2 to 6 still hold 22 to
    // 26.
    t.tip_ele(2, 1) = 0;  // tip 2 stopped
    test::CapturedRun run;
    CrackTipTable scratch;
    compact(t, 3, scratch, 2);
    // The step loop re-sizes the table, then restores it from the scratch.
    t.allocate(2, 3);
    RESTORE_ACTIVE_TIPS(scratch.tip_ele, scratch.ki, scratch.kii, scratch.keff, scratch.da_tip, scratch.theta_tip, 2,
                        t.tip_ele, t.ki, t.kii, t.keff, t.da_tip, t.theta_tip, 3);
    expect_row_is_tip(t, 1, 1);
    expect_row_is_tip(t, 2, 3);
    // Matching counts must leave both console and log silent.
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.log(), "");
}

TEST(TipTable, CompactionSizeMismatchIsReportedAndNothingOverflows)
{
    const std::string message = " ERROR: Size of arraies of new crack tip info does not match\n";
    CrackTipTable t = numbered_table(3);
    t.tip_ele(2, 1) = 0;
    {
        // More active tips than scratch rows: only the first is copied.
        test::CapturedRun run;
        CrackTipTable scratch;
        // Tips 1 and 3 are active but there is one row, so tip 3 must be left out instead of
        // written past the end.
        compact(t, 3, scratch, 1);
        expect_row_is_tip(scratch, 1, 1);
        EXPECT_EQ(run.console(), message);
        EXPECT_EQ(run.log(), message);
    }
    {
        // A fresh capture per block keeps the message of the block before out of this comparison.
        test::CapturedRun run;
        CrackTipTable scratch;
        // Too many rows is reported too, yet both active tips are still copied to the front.
        compact(t, 3, scratch, 3);
        expect_row_is_tip(scratch, 1, 1);
        expect_row_is_tip(scratch, 2, 3);
        EXPECT_EQ(run.console(), message);
    }
}

// The arrays that link tips to growing tips. prop has an entry per tip, its growing number or 0;
// inv goes the other way, from growing number to tip; the prop_ arrays have a row per growing
// number.
struct PropMaps {
    Array1<int> prop, inv;
    Array2<int> prop_tip_ele;
    Array1<double> prop_ki, prop_kii, prop_da;
    PropMaps(int nprop, int ncracktip)
        : prop("ncracktip_prop", ncracktip), inv("ncracktip_prop_inv", nprop),
          prop_tip_ele("prop_tip_ele", nprop, 6), prop_ki("prop_ki", nprop), prop_kii("prop_kii", nprop),
          prop_da("prop_da", nprop)
    {
        // -1 is neither a tip nor the 0 for "not growing", so a 0 found later was written by the
        // routine under test.
        prop.view().fill(-1);
        inv.view().fill(-1);
    }
};

// Growth test with dk_th = 0, r_load = 0, da_min = 0: tip j grows when its
// ki, keff and da_tip are positive.
void stop_growth(CrackTipTable& t, int j) { t.ki(j) = -1.0; }

TEST(TipTable, FiveTipsOfWhichTwoAndFiveGrow)
{
    CrackTipTable t = numbered_table(5);
    for (int j : {1, 3, 4}) stop_growth(t, j);
    const int nprop = 2;
    PropMaps m(nprop, 5);
    test::CapturedRun run;
    // Must run first: the gathering below reads prop, and the write-back reads inv. Growing
    // numbers are given in tip order, so tip 2 becomes 1 and tip 5 becomes 2.
    SET_PROP_TIP_MAPS(nprop, 5, t.ki, m.prop, m.inv, t.keff, 0.0, 0.0, t.da_tip, 0.0);
    EXPECT_EQ((std::vector<int>{m.prop(1), m.prop(2), m.prop(3), m.prop(4), m.prop(5)}),
              (std::vector<int>{0, 1, 0, 0, 2}));
    EXPECT_EQ(m.inv(1), 2);
    EXPECT_EQ(m.inv(2), 5);

    GATHER_PROP_TIPS(m.prop_tip_ele, m.prop_ki, m.prop_kii, m.prop_da, m.prop, nprop, t.tip_ele, t.ki, t.kii, t.da_tip,
                     5, 3);
    for (int b = 1; b <= 2; ++b) {
        const int tip = b == 1 ? 2 : 5;
        for (int c = 1; c <= 6; ++c) EXPECT_EQ(m.prop_tip_ele(b, c), 10 * tip + c);
        EXPECT_EQ(m.prop_ki(b), t.ki(tip));
        EXPECT_EQ(m.prop_kii(b), t.kii(tip));
        EXPECT_EQ(m.prop_da(b), t.da_tip(tip));
    }

    // The growth hands back new tip elements; they go into rows 2 and 5.
    for (int b = 1; b <= 2; ++b)
        for (int c = 1; c <= 6; ++c) m.prop_tip_ele(b, c) = 100 * b + c;
    // Row b goes to table row inv(b): 101 to 106 into row 2 and 201 to 206 into row 5. Rows 1, 3
    // and 4 must keep their elements.
    UPDATE_TIP_ELEMENTS(m.prop_tip_ele, m.inv, nprop, t.tip_ele, 5, 3);
    for (int j = 1; j <= 5; ++j)
        for (int c = 1; c <= 6; ++c) {
            const int expected = j == 2 ? 100 + c : j == 5 ? 200 + c : 10 * j + c;
            EXPECT_EQ(t.tip_ele(j, c), expected) << j << "," << c;
        }
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.log(), "");
}

TEST(TipTable, NoGrowingTip)
{
    CrackTipTable t = numbered_table(3);
    for (int j = 1; j <= 3; ++j) stop_growth(t, j);
    // With nprop = 0 the arrays per growing tip have no rows, so the three calls must do without
    // touching them.
    PropMaps m(0, 3);
    test::CapturedRun run;
    SET_PROP_TIP_MAPS(0, 3, t.ki, m.prop, m.inv, t.keff, 0.0, 0.0, t.da_tip, 0.0);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.prop(j), 0);
    GATHER_PROP_TIPS(m.prop_tip_ele, m.prop_ki, m.prop_kii, m.prop_da, m.prop, 0, t.tip_ele, t.ki, t.kii, t.da_tip, 3,
                     3);
    UPDATE_TIP_ELEMENTS(m.prop_tip_ele, m.inv, 0, t.tip_ele, 3, 3);
    for (int j = 1; j <= 3; ++j)
        for (int c = 1; c <= 6; ++c) EXPECT_EQ(t.tip_ele(j, c), 10 * j + c);
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.log(), "");
}

TEST(TipTable, EveryTipGrows)
{
    CrackTipTable t = numbered_table(4);
    PropMaps m(4, 4);
    test::CapturedRun run;
    // When all tips grow, both maps are the identity.
    SET_PROP_TIP_MAPS(4, 4, t.ki, m.prop, m.inv, t.keff, 0.0, 0.0, t.da_tip, 0.0);
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(m.prop(j), j);
        EXPECT_EQ(m.inv(j), j);
    }
    EXPECT_EQ(run.console(), "");
}

TEST(TipTable, GrowthTestAtEqualityDoesNotNumberTheTip)
{
    CrackTipTable t = numbered_table(3);
    // Each tip fails exactly one of the three comparisons, at equality.
    for (int j = 1; j <= 3; ++j) t.da_tip(j) = 0.1;
    // 0.5 * (1 - 0.5) and 0.25 are exact in binary, so this is true equality and not a rounding
    // effect.
    t.keff(1) = 0.5;     // keff (1 - r_load) = 0.25 = dk_th
    t.da_tip(2) = 0.05;  // = da_min
    t.ki(3) = 0.0;       // not positive
    PropMaps m(0, 3);
    test::CapturedRun run;
    SET_PROP_TIP_MAPS(0, 3, t.ki, m.prop, m.inv, t.keff, 0.25, 0.5, t.da_tip, 0.05);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.prop(j), 0);
    EXPECT_EQ(run.console(), "");
}

TEST(TipTable, GrowingCountMismatchesAreReported)
{
    const std::string count = "ERROR: Number of crack tip that is going to prop does not match";
    const std::string numbering = "ERROR: ncracktip_prop_inv numbering is incorrect";
    CrackTipTable t = numbered_table(5);
    for (int j : {1, 3, 4}) stop_growth(t, j);
    {
        // nprop = 3 with two tips passing: the count message once, the
        // numbering message for growing number 3; the update skips it.
        PropMaps m(3, 5);
        test::CapturedRun run;
        SET_PROP_TIP_MAPS(3, 5, t.ki, m.prop, m.inv, t.keff, 0.0, 0.0, t.da_tip, 0.0);
        // Each text is expected with one leading blank, and the count message before the numbering
        // message.
        EXPECT_EQ(test::split_lines(run.console()), (std::vector<std::string>{" " + count, " " + numbering}));
        EXPECT_EQ(test::split_lines(run.log()), (std::vector<std::string>{" " + count, " " + numbering}));
        EXPECT_EQ(m.inv(1), 2);
        EXPECT_EQ(m.inv(2), 5);
        // Growing number 3 has no tip, so its entry is 0, which the update below takes as a row to
        // skip.
        EXPECT_EQ(m.inv(3), 0);
        CrackTipTable u = numbered_table(5);
        // All three rows get 999, including the row without a tip, so a wrong write would show up
        // in the table.
        m.prop_tip_ele.view().fill(999);
        UPDATE_TIP_ELEMENTS(m.prop_tip_ele, m.inv, 3, u.tip_ele, 5, 3);
        for (int c = 1; c <= 6; ++c) {
            EXPECT_EQ(u.tip_ele(2, c), 999);
            EXPECT_EQ(u.tip_ele(1, c), 10 + c);
        }
    }
    {
        // nprop = 1 with two tips passing: the second passing tip gets no
        // growing number and so does not grow.
        PropMaps m(1, 5);
        test::CapturedRun run;
        SET_PROP_TIP_MAPS(1, 5, t.ki, m.prop, m.inv, t.keff, 0.0, 0.0, t.da_tip, 0.0);
        // No numbering message here: the single growing number does have its tip.
        EXPECT_EQ(test::split_lines(run.console()), (std::vector<std::string>{" " + count}));
        EXPECT_EQ(m.prop(2), 1);
        // The numbers run out in tip order, so tip 2 keeps its place and tip 5 is treated like a
        // tip that does not grow.
        EXPECT_EQ(m.prop(5), 0);
        EXPECT_EQ(m.inv(1), 2);
    }
}

}  // namespace
}  // namespace crackbem
