// Growth increments, the growth test and the holding back of tips that
// cannot be grown.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "driver/crack_increment.hpp"
#include "driver/hold_degenerate_tips.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

// Inputs for the growth and hold tests. A comparison with NaN is false, while infinity passes a
// greater-than test, so the two have to be dealt with by different checks.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Copies a zero-based vector into the one-based array type the routines take; an empty vector
// gives an array of extent zero, which the tests without tips use.
Array1<double> values(const std::vector<double>& v)
{
    Array1<double> a("values", static_cast<long long>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<long long>(i) + 1) = v[i];
    return a;
}

// Pure mode I tips: K_eff equals K_I exactly (kink angle 0).
struct Increment {
    // da starts at -9.0, a value no test expects, so an entry the routine failed to write shows up
    // as a mismatch.
    Array1<double> ki, kii, da;
    explicit Increment(const std::vector<double>& k)
        : ki(values(k)), kii(values(std::vector<double>(k.size(), 0.0))), da(values(std::vector<double>(k.size(), -9.0)))
    {
    }
    // A negative n stands for the full length of ki, so a count of zero has to be passed
    // explicitly and a negative tip count cannot be tested through this helper.
    void run(double eKIC, double delta, int idelta, double c_paris, double m_paris, double r_load, int n = -1)
    {
        CALC_CRACK_INCREMENT(eKIC, n < 0 ? static_cast<int>(ki.size()) : n, ki, kii, da, delta, idelta, c_paris,
                             m_paris, r_load);
    }
};

// In mode 0 each tip gets delta * (K_eff / K_max)^m. With K_max = 4 and m = 2, tip 1 gets 0.1 *
// (1/4)^2 = 0.1 / 16 and tip 2 gets 0.1 * (2/4)^2 = 0.1 / 4. The Paris constant 123 and the load
// ratio 0.3 must have no influence here, and K_max stays below the toughness of 10, so nothing is
// printed.
TEST(CrackIncrement, FixedIncrementScaledByKeffRatio)
{
    Increment inc({1.0, 2.0, 4.0});
    test::CapturedRun run;
    inc.run(10.0, 0.1, 0, 123.0, 2.0, 0.3);
    EXPECT_DOUBLE_EQ(inc.da(1), 0.1 / 16.0);
    EXPECT_DOUBLE_EQ(inc.da(2), 0.1 / 4.0);
    // Compared exactly, because the ratio is 1 and any power of 1 is exactly 1.
    EXPECT_EQ(inc.da(3), 0.1);  // the tip with K_max gets delta exactly
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.log(), "");
}

// Any ratio to the power 0 is 1, so even the tip with K_I = 1e-6 gets the whole of delta, without
// rounding.
TEST(CrackIncrement, FixedIncrementWithExponentZeroGivesDeltaToEveryTip)
{
    Increment inc({0.5, 3.0, 1e-6});
    test::CapturedRun run;
    inc.run(10.0, 0.25, 0, 1.0, 0.0, 0.0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(inc.da(i), 0.25);
}

TEST(CrackIncrement, ParisLawGivesEachTipItsOwnRange)
{
    // delta cycles * C * |(1 - R) K_eff|^m per tip.
    Increment inc({1.0, 2.0, 3.0});
    test::CapturedRun run;
    // In mode 1 delta is a number of cycles. Here 1000 * 1e-3 = 1, so the increments are just the
    // squared ranges: 0.5, 1.0 and 1.5 give 0.25, 1.0 and 2.25. No tip is scaled by K_max.
    inc.run(10.0, 1000.0, 1, 1e-3, 2.0, 0.5);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(inc.da(i), 1000.0 * 1e-3 * std::pow(0.5 * i, 2.0), 1e-14) << i;
    EXPECT_EQ(run.console(), "");
}

TEST(CrackIncrement, ParisLawWithLoadRatioOneGivesZero)
{
    Increment inc({1.0, 2.0});
    test::CapturedRun run;
    // The range (1 - R) K_eff vanishes at R = 1, and zero to the positive power 3 is exactly zero.
    inc.run(10.0, 1000.0, 1, 1e-3, 3.0, 1.0);
    EXPECT_EQ(inc.da(1), 0.0);
    EXPECT_EQ(inc.da(2), 0.0);
}

// Values on both sides of the valid pair 0 and 1 are tried. The increments must be overwritten
// with zero, not left at their starting -9.0.
TEST(CrackIncrement, InvalidModeMessageOnConsoleOnlyAndZeroIncrements)
{
    for (int idelta : {2, -1}) {
        Increment inc({1.0, 2.0});
        test::CapturedRun run;
        inc.run(10.0, 0.1, idelta, 1.0, 2.0, 0.0);
        EXPECT_EQ(run.console(), " ERROR: idelta is neither 0 nor 1.\n");
        EXPECT_EQ(run.log(), "");
        EXPECT_EQ(inc.da(1), 0.0);
        EXPECT_EQ(inc.da(2), 0.0);
    }
    // Also without tips.
    Increment none({});
    test::CapturedRun run;
    // The mode is checked whatever the number of tips, so the message appears even when there is
    // no increment to set.
    none.run(10.0, 0.1, 7, 1.0, 2.0, 0.0, 0);
    EXPECT_EQ(run.console(), " ERROR: idelta is neither 0 nor 1.\n");
}

TEST(CrackIncrement, WarningAtToughnessNamesLowestTipOfTie)
{
    // Tips 2 and 3 share the largest K_eff, which equals eKIC exactly.
    Increment inc({3.0, 5.0, 5.0});
    test::CapturedRun run;
    // The warning does not stop the calculation: both tips at K_max still get the full delta.
    inc.run(5.0, 0.1, 0, 1.0, 1.0, 0.0);
    EXPECT_EQ(run.console(),
              " error: Unstable crack growth occurs, at crack tip NO.            2\n"
              " error: K_max =   5.00000000000000        5.00000000000000     \n");
    EXPECT_EQ(run.log(), "");
    EXPECT_EQ(inc.da(2), 0.1);
    EXPECT_EQ(inc.da(3), 0.1);
}

TEST(CrackIncrement, NoWarningBelowToughness)
{
    Increment inc({3.0, 5.0});
    test::CapturedRun run;
    // The toughness is the next double above K_max = 5. Together with the test above, where the
    // two are equal, this pins the comparison to greater than or equal.
    inc.run(std::nextafter(5.0, 6.0), 0.1, 0, 1.0, 1.0, 0.0);
    EXPECT_EQ(run.console(), "");
}

TEST(CrackIncrement, NonNumbersArePassedOverForKmax)
{
    // K_I = 0 with K_II = 0 has no K_eff; tip 2 sets K_max.
    Increment inc({0.0, 2.0, 1.0});
    test::CapturedRun run;
    // The NaN of tip 1 stays in its own increment and does not spread: K_max = 2 comes from tip 2,
    // so tip 3 gets 0.4 * (1/2) = 0.2. The toughness is also 2, so the warning must name tip 2 and
    // not the tip without a K_eff.
    inc.run(2.0, 0.4, 0, 1.0, 1.0, 0.0);
    EXPECT_TRUE(std::isnan(inc.da(1)));
    EXPECT_EQ(inc.da(2), 0.4);
    EXPECT_DOUBLE_EQ(inc.da(3), 0.2);
    EXPECT_EQ(run.console(),
              " error: Unstable crack growth occurs, at crack tip NO.            2\n"
              " error: K_max =   2.00000000000000        2.00000000000000     \n");
}

// With a toughness of -1e300 even a K_max of zero would set off the warning, so an empty console
// shows that no maximum was reported when there was no usable K_eff. A negative K_I without K_II
// gives NaN just as zero does.
TEST(CrackIncrement, NoTipsAndOnlyNonNumbersGiveNoWarning)
{
    Increment none({});
    test::CapturedRun run;
    none.run(-1e300, 0.1, 0, 1.0, 1.0, 0.0, 0);
    Increment nan_only({0.0, -1.0});
    nan_only.run(-1e300, 0.1, 0, 1.0, 1.0, 0.0);
    EXPECT_EQ(run.console(), "");
    EXPECT_TRUE(std::isnan(nan_only.da(1)));
    EXPECT_TRUE(std::isnan(nan_only.da(2)));
}

// One tip and the limits it is held against; grows is the expected verdict.
struct GrowthCase {
    const char* name;
    double ki, keff, dk_th, r_load, da, da_min;
    bool grows;
};

class GrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthTest, StrictComparisons)
{
    const GrowthCase& c = GetParam();
    // The same values go through the single-tip test and through the counter, so the two cannot
    // drift apart unnoticed.
    EXPECT_EQ(tip_passes_growth_test(c.ki, c.keff, c.dk_th, c.r_load, c.da, c.da_min), c.grows);
    int nprop = -1;
    Array1<double> ki = values({c.ki}), keff = values({c.keff}), da = values({c.da});
    COUNT_PROP_TIPS(nprop, ki, 1, keff, c.dk_th, c.r_load, da, c.da_min);
    EXPECT_EQ(nprop, c.grows ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrowthTest,
    ::testing::Values(GrowthCase{"AllHold", 1.0, 1.0, 0.4, 0.5, 0.1, 0.05, true},
                      GrowthCase{"RangeEqualsThreshold", 1.0, 1.0, 0.5, 0.5, 0.1, 0.05, false},
                      GrowthCase{"RangeBelowThreshold", 1.0, 0.9, 0.5, 0.5, 0.1, 0.05, false},
                      GrowthCase{"KIZero", 0.0, 1.0, 0.0, 0.0, 0.1, 0.0, false},
                      GrowthCase{"KINegative", -1.0, 1.0, 0.0, 0.0, 0.1, 0.0, false},
                      GrowthCase{"IncrementEqualsMinimum", 1.0, 1.0, 0.0, 0.0, 0.05, 0.05, false},
                      GrowthCase{"NegativeIncrement", 1.0, 1.0, 0.0, 0.0, -0.1, 0.0, false},
                      GrowthCase{"ZeroIncrementNegativeMinimum", 1.0, 1.0, 0.0, 0.0, 0.0, -1.0, true},
                      GrowthCase{"KeffNaN", 1.0, kNaN, 0.0, 0.0, 0.1, 0.0, false},
                      GrowthCase{"KINaN", kNaN, 1.0, 0.0, 0.0, 0.1, 0.0, false},
                      GrowthCase{"IncrementNaN", 1.0, 1.0, 0.0, 0.0, kNaN, 0.0, false}),
    [](const ::testing::TestParamInfo<GrowthCase>& info) { return std::string(info.param.name); });

TEST(CountPropTips, CountsOverTipsAndZeroWithoutTips)
{
    Array1<double> ki = values({1.0, -1.0, 2.0, 3.0}), keff = values({1.0, 1.0, 2.0, 0.1});
    Array1<double> da = values({0.1, 0.1, 0.2, 0.1});
    int nprop = -1;
    // Tips 1 and 3 pass; tip 2 fails on its negative K_I and tip 4 on its range, 0.1 against a
    // threshold of 0.2.
    COUNT_PROP_TIPS(nprop, ki, 4, keff, 0.2, 0.0, da, 0.0);
    EXPECT_EQ(nprop, 2);
    // nprop still holds 2 on entry, so the zero shows that the count is reset and not added to.
    COUNT_PROP_TIPS(nprop, ki, 0, keff, 0.2, 0.0, da, 0.0);
    EXPECT_EQ(nprop, 0);
    COUNT_PROP_TIPS(nprop, ki, -3, keff, 0.2, 0.0, da, 0.0);
    EXPECT_EQ(nprop, 0);
}

// Straight cracks along +x with three elements per face at each tip.
struct TipModel {
    // Each tip takes 7 nodes and 6 elements, the tip node being shared by both faces. Columns 1 to
    // 3 of tip_ele hold face 1 from the tip outwards, columns 4 to 6 face 2 in the same order.
    Array2<double> xy_node, xy_col;
    Array2<int> nconn, tip_ele;
    explicit TipModel(int ntips)
        : xy_node("xy_node", 2, 7LL * ntips), xy_col("xy_col", 2, 6LL * ntips), nconn("nconn", 2, 6LL * ntips),
          tip_ele("tip_ele", ntips, 6)
    {
        for (int m = 1; m <= ntips; ++m) {
            const int n0 = 7 * (m - 1), e0 = 6 * (m - 1);
            const double y = 3.0 * m;
            for (int k = 0; k <= 3; ++k) {  // nodes n0+1 (tip) .. n0+4 face 1, n0+5 .. n0+7 face 2
                xy_node(1, n0 + 1 + k) = -0.1 * k;
                xy_node(2, n0 + 1 + k) = y;
                // Face 2 gets its own nodes at the same coordinates as face 1, except at k = 0,
                // where the tip node already exists.
                if (k > 0) {
                    xy_node(1, n0 + 4 + k) = -0.1 * k;
                    xy_node(2, n0 + 4 + k) = y;
                }
            }
            for (int j = 1; j <= 3; ++j) {
                // Face 1 runs towards the tip, so its first element goes from n0+2 to n0+1 and the
                // second node of element tip_ele(m, 1) is the tip node. The tests look the tip up
                // that way.
                nconn(1, e0 + j) = n0 + 1 + j;
                nconn(2, e0 + j) = n0 + j;
                // Face 2 runs away from the tip. Its first element must start at the shared node
                // n0+1, since n0+3+j would give n0+4 for j = 1, the far end of face 1.
                nconn(1, e0 + 3 + j) = j == 1 ? n0 + 1 : n0 + 3 + j;
                nconn(2, e0 + 3 + j) = n0 + 4 + j;
                tip_ele(m, j) = e0 + j;
                tip_ele(m, 3 + j) = e0 + 3 + j;
            }
            for (int e = e0 + 1; e <= e0 + 6; ++e)
                for (int k = 1; k <= 2; ++k) xy_col(k, e) = 0.5 * (xy_node(k, nconn(1, e)) + xy_node(k, nconn(2, e)));
        }
    }
};

TEST(HoldDegenerateTips, ZeroIncrementAndUndefinedDirectionAreHeldWithALine)
{
    TipModel model(5);
    // Tip 3: its tip node at the mid-point of the outer midpoints.
    for (int k = 1; k <= 2; ++k) {
        // Both outer collocation points are moved onto the tip node, so the vector from their mean
        // to the tip has zero length.
        const int tip = model.nconn(2, model.tip_ele(3, 1));
        model.xy_col(k, model.tip_ele(3, 3)) = model.xy_node(k, tip);
        model.xy_col(k, model.tip_ele(3, 6)) = model.xy_node(k, tip);
    }
    Array1<double> ki = values({1.0, 1.0, 1.0, 1.0, -1.0});
    Array1<double> keff = values({1.0, 1.0, 1.0, 1.0, 1.0});
    Array1<double> da = values({0.1, 0.0, 0.1, kInf, 0.0});
    const double da_min = -1.0;  // lets a zero increment pass the growth test

    test::CapturedRun run;
    HOLD_DEGENERATE_TIPS(model.xy_col, model.xy_node, model.nconn, model.tip_ele, ki, keff, da, 5, 3, 0.0, 0.0,
                         da_min);
    const std::vector<std::string> expected = {
        "  Crack tip No.           2 does not grow in this step: zero increment",
        "  Crack tip No.           3 does not grow in this step: undefined direction",
        "  Crack tip No.           4 does not grow in this step: increment not finite",
    };
    EXPECT_EQ(test::split_lines(run.console()), expected);
    EXPECT_EQ(test::split_lines(run.log()), expected);
    EXPECT_EQ(da(1), 0.1);
    // A held tip is marked by a NaN increment, which fails every later growth test without a
    // separate flag.
    EXPECT_TRUE(std::isnan(da(2)));
    EXPECT_TRUE(std::isnan(da(3)));
    EXPECT_TRUE(std::isnan(da(4)));
    EXPECT_EQ(da(5), 0.0);  // fails the growth test anyway: left alone, no line

    int nprop = -1;
    // Without the hold, tips 1 to 4 would all pass with this da_min; only tip 1 is left.
    COUNT_PROP_TIPS(nprop, ki, 5, keff, 0.0, 0.0, da, da_min);
    EXPECT_EQ(nprop, 1);
}

TEST(HoldDegenerateTips, TinyAndNegativeIncrementsAreHeldWithALine)
{
    // Tip elements 0.1 long: new elements (da / 3) shorter than 1e-6 of
    // them, 1e-7, are not grown; nor is a negative increment, which would
    // fold the new elements back over the tip's own faces.
    TipModel model(5);
    Array1<double> ki = values({1.0, 1.0, 1.0, 1.0, 1.0}), keff = values({1.0, 1.0, 1.0, 1.0, 1.0});
    // Tips 2 and 3 lie on either side of the limit: 2.9e-7 / 3 is about 9.7e-8, below 1e-7, and
    // 3.1e-7 / 3 is about 1.03e-7, above it. The da_min of -1 lets the negative increment of tip 4
    // through the growth test, so that it is the hold that catches it.
    Array1<double> da = values({2e-20, 2.9e-7, 3.1e-7, -0.05, 0.1});
    test::CapturedRun run;
    HOLD_DEGENERATE_TIPS(model.xy_col, model.xy_node, model.nconn, model.tip_ele, ki, keff, da, 5, 3, 0.0, 0.0,
                         -1.0);
    const std::vector<std::string> expected = {
        "  Crack tip No.           1 does not grow in this step: increment too small",
        "  Crack tip No.           2 does not grow in this step: increment too small",
        "  Crack tip No.           4 does not grow in this step: negative increment",
    };
    EXPECT_EQ(test::split_lines(run.console()), expected);
    EXPECT_EQ(test::split_lines(run.log()), expected);
    EXPECT_TRUE(std::isnan(da(1)));
    EXPECT_TRUE(std::isnan(da(2)));
    EXPECT_EQ(da(3), 3.1e-7);
    EXPECT_TRUE(std::isnan(da(4)));
    EXPECT_EQ(da(5), 0.1);
}

TEST(HoldDegenerateTips, SoundTipsAreLeftAlone)
{
    TipModel model(2);
    Array1<double> ki = values({1.0, 2.0}), keff = values({1.0, 2.0}), da = values({0.05, 0.1});
    test::CapturedRun run;
    HOLD_DEGENERATE_TIPS(model.xy_col, model.xy_node, model.nconn, model.tip_ele, ki, keff, da, 2, 3, 0.0, 0.0,
                         0.0);
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.log(), "");
    // Exact comparison: an increment that is not held must come back unchanged.
    EXPECT_EQ(da(1), 0.05);
    EXPECT_EQ(da(2), 0.1);
}

}  // namespace
}  // namespace crackbem
