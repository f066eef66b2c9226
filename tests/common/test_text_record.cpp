/*
 * Pins the exact output of the text-record writers with literal strings, blanks included. The
 * FreeRecord cases cover how items join and where a line breaks; the free_real_item cases cover
 * the choice between fixed and exponent form within 24 columns; the fixed_* cases cover width,
 * rounding, sign and overflow. A field that moves by one column therefore fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/text_record.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem {
namespace {

TEST(FreeRecord, EmptyRecordIsOneEmptyLine)
{
    EXPECT_EQ(FreeRecord().lines(), Lines{""});
}

TEST(FreeRecord, StepHeadingIs58Columns)
{
    const Lines l = FreeRecord().text(" Start calculation for propagation step no. =").integer(0).lines();
    // Stops the test on a wrong line count, before l[0] could be read from an empty list.
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], "  Start calculation for propagation step no. =           0");
    // One leading blank, 45 characters of text and 12 columns for the integer.
    EXPECT_EQ(l[0].size(), 58u);
}

TEST(FreeRecord, ZoneLineWrapsAtColumn80)
{
    const Lines l = FreeRecord()
                        .text("ZONE T=\"Plate\", N=")
                        .integer(46)
                        .text(", E=")
                        .integer(46)
                        .text("DATAPACKING=POINT, ZONETYPE=FELINESEG")
                        .lines();
    ASSERT_EQ(l.size(), 2u);
    // An integer takes 12 columns, and a blank separates it from text that follows. That blank
    // stays on the first line: 1 + 18 + 12 + 1 + 4 + 12 + 1 = 49. The next text has 37 characters
    // and would reach column 86, so it moves whole to a new line.
    EXPECT_EQ(l[0], " ZONE T=\"Plate\", N=          46 , E=          46 ");
    EXPECT_EQ(l[0].size(), 49u);
    EXPECT_EQ(l[1], " DATAPACKING=POINT, ZONETYPE=FELINESEG");
}

TEST(FreeRecord, TextItemsJoinWithoutBlank)
{
    EXPECT_EQ(FreeRecord().text("ab").text("cd").lines(), Lines{" abcd"});
}

TEST(FreeRecord, NumbersFollowEachOther)
{
    // Unlike text after a number, a number after text gets no extra blank; the gaps come from the
    // 12-column fields.
    EXPECT_EQ(FreeRecord().text("x =").integer(-5).integer(7).lines(),
              Lines{" x =          -5           7"});
}

struct RealCase {
    double value;
    const char* text;
};

class FreeReal : public ::testing::TestWithParam<RealCase> {};

TEST_P(FreeReal, TwentyFourColumns)
{
    const std::string s = free_real_item(GetParam().value);
    EXPECT_EQ(s, GetParam().text);
    EXPECT_EQ(s.size(), 24u);
}

// The fixed form shows 15 significant digits in 19 columns and then five blanks: 1.0 has 14
// decimals, 0.5 has 15 and 1e14 none, only the point. The exponent form shows 16 digits and a
// three-digit exponent.
INSTANTIATE_TEST_SUITE_P(
    Forms, FreeReal,
    ::testing::Values(RealCase{1.0, "   1.00000000000000     "}, RealCase{0.5, "  0.500000000000000     "},
                      RealCase{-0.5, " -0.500000000000000     "}, RealCase{0.1, "  0.100000000000000     "},
                      RealCase{0.09, "  9.000000000000000E-002"},
                      RealCase{-0.09, " -9.000000000000000E-002"},
                      RealCase{1e14, "   100000000000000.     "},
                      RealCase{1e15, "  1.000000000000000E+015"},
                      RealCase{0.0, "  0.000000000000000E+000"},
                      RealCase{123.456, "   123.456000000000     "},
                      RealCase{-2.5e-300, " -2.500000000000000E-300"},
                      RealCase{std::numeric_limits<double>::quiet_NaN(), "                     NaN"},
                      RealCase{-std::numeric_limits<double>::infinity(), "               -Infinity"},
                      // The edges of the fixed form, decided by the value itself.
                      RealCase{-0.1, " -0.100000000000000     "},
                      RealCase{0.09999999999999999, "  9.999999999999999E-002"},
                      RealCase{-0.09999999999999999, " -9.999999999999999E-002"},
                      RealCase{0.09999999999999995, "  9.999999999999995E-002"},
                      RealCase{999999999999999.4, "   999999999999999.     "},
                      RealCase{-999999999999999.9, " -9.999999999999999E+014"},
                      RealCase{-1e15, " -1.000000000000000E+015"}),
    [](const ::testing::TestParamInfo<RealCase>& p) { return test::numbered_case_name(p.index, p.param.text); });

TEST(FreeReal, TheValueAndItsRoundingDecideTheForm)
{
    // Below 0.1, although it rounds to 0.1 at 15 digits: exponent form.
    EXPECT_EQ(free_real_item(0.09999999999999999), "  9.999999999999999E-002");
    // Just below 1e15 rounds up to 1e15 at 15 digits, which the fixed form
    // cannot show: exponent form.
    EXPECT_EQ(free_real_item(999999999999999.9), "  9.999999999999999E+014");
}

TEST(FixedFormat, ExponentFieldsWithD)
{
    // The mantissa lies between 0.1 and 1, so 210000 is 0.210 times 10^6 and 1.0e-6 is 0.100 times
    // 10^-5.
    EXPECT_EQ(fixed_exponent(210000.0, 12, 3, 'D'), "   0.210D+06");
    EXPECT_EQ(fixed_exponent(0.3, 12, 3, 'D'), "   0.300D+00");
    EXPECT_EQ(fixed_exponent(1.0e-6, 12, 3, 'D'), "   0.100D-05");
    EXPECT_EQ(fixed_exponent(-0.3, 12, 3, 'D'), "  -0.300D+00");
    // A three-digit exponent takes the place of the letter, so the exponent part stays four
    // columns wide.
    EXPECT_EQ(fixed_exponent(1.0e-120, 12, 3, 'D'), "   0.100-119");
    EXPECT_EQ(fixed_exponent(0.0, 8, 2), "0.00E+00");
    EXPECT_EQ(fixed_exponent(1.0e-5, 8, 2), "0.10E-04");
}

TEST(FixedFormat, ExponentDropsLeadingZeroThenAsterisks)
{
    // With its sign and leading zero the number needs 21 columns. Width 20 still holds it once the
    // zero is dropped; width 19 does not, and the whole field turns into asterisks.
    EXPECT_EQ(fixed_exponent(-1.5, 22, 14), " -0.15000000000000E+01");
    EXPECT_EQ(fixed_exponent(1.5, 22, 14), "  0.15000000000000E+01");
    EXPECT_EQ(fixed_exponent(-1.5, 20, 14), "-.15000000000000E+01");
    EXPECT_EQ(fixed_exponent(-1.5, 19, 14), "*******************");
}

TEST(FixedFormat, NonFiniteExponentFields)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The long word is used where it fits: -Infinity needs nine columns, so a field of eight falls
    // back to -Inf.
    EXPECT_EQ(fixed_exponent(nan, 12, 4), "         NaN");
    EXPECT_EQ(fixed_exponent(inf, 12, 4), "    Infinity");
    EXPECT_EQ(fixed_exponent(-inf, 12, 4), "   -Infinity");
    EXPECT_EQ(fixed_exponent(-inf, 8, 2), "    -Inf");
    EXPECT_EQ(fixed_exponent(inf, 4, 2), " Inf");
}

TEST(FixedFormat, FixedPointAndAsterisks)
{
    EXPECT_EQ(fixed_point(1.234, 10, 2), "      1.23");
    // Rounding comes before the width check: 9999999.994 keeps ten characters, while 9999999.996
    // becomes 10000000.00, which has eleven.
    EXPECT_EQ(fixed_point(9999999.994, 10, 2), "9999999.99");
    EXPECT_EQ(fixed_point(9999999.996, 10, 2), "**********");
    EXPECT_EQ(fixed_point(10000000.0, 10, 2), "**********");
}

TEST(FixedFormat, ExactTiesRoundToEven)
{
    // These values are exact in binary, so they are true ties: 0.125 goes down to the even 2,
    // 0.375 up to the even 8.
    EXPECT_EQ(fixed_point(0.125, 10, 2), "      0.12");
    EXPECT_EQ(fixed_point(0.375, 10, 2), "      0.38");
    EXPECT_EQ(fixed_point(-2.5, 4, 0), "  -2");
    EXPECT_EQ(fixed_exponent(0.125, 8, 2), "0.12E+00");
    EXPECT_EQ(fixed_exponent(-0.375, 9, 2), "-0.38E+00");
    EXPECT_EQ(fixed_exponent(2.5, 8, 1), " 0.2E+01");
}

TEST(FixedFormat, ExponentFieldsAtTheEdgesOfTheDoubles)
{
    // Rounding up into a three-digit exponent.
    EXPECT_EQ(fixed_exponent(9.9999999e99, 12, 4), "  0.1000+101");
    // Rounding to four digits carries into the next decade: 0.1000 times 10^99 still has room for
    // the letter, while the next case reaches 10^100 and loses it.
    EXPECT_EQ(fixed_exponent(9.99995e97, 12, 4), "  0.1000E+99");
    EXPECT_EQ(fixed_exponent(9.99995e98, 12, 4), "  0.1000+100");
    EXPECT_EQ(fixed_exponent(std::numeric_limits<double>::max(), 22, 14), "  0.17976931348623+309");
    EXPECT_EQ(fixed_exponent(std::numeric_limits<double>::denorm_min(), 22, 14), "  0.49406564584125-323");
    // Negative zero keeps its sign in both the fixed-width and the free format.
    EXPECT_EQ(fixed_exponent(-0.0, 16, 8), " -0.00000000E+00");
    EXPECT_EQ(free_real_item(-0.0), " -0.000000000000000E+000");
    EXPECT_EQ(free_real_item(std::numeric_limits<double>::max()), "  1.797693134862316E+308");
}

TEST(FixedFormat, IntegerAndText)
{
    EXPECT_EQ(fixed_integer(22, 12), "          22");
    EXPECT_EQ(fixed_integer(1000000, 6), "******");
    // Written as a difference because the literal 2147483648 does not fit an int.
    EXPECT_EQ(fixed_integer(-2147483647 - 1, 12), " -2147483648");
    EXPECT_EQ(fixed_text("abc", 5), "  abc");
    // Text that is too long keeps its first characters instead of turning into asterisks as
    // numbers do.
    EXPECT_EQ(fixed_text("abcdef", 4), "abcd");
}

}  // namespace
}  // namespace crackbem
