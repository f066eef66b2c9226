// The number fields of the text-record writer against a reference built on
// C printf: hand-picked edge values and a deterministic sweep over all
// exponents, for every field the program writes and a few more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/text_record.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem {
namespace {

// ------------------------------------------------ reference through printf

namespace printf_reference {

// Text longer than w comes back whole; callers that need asterisks must check the width first. The
// free integer item relies on this, since a long long can need 20 characters where its field has
// 12.
std::string right_justify(const std::string& s, std::size_t w)
{
    if (s.size() >= w) return s;
    return std::string(w - s.size(), ' ') + s;
}

// NaN is written without a sign. For infinities the long word is tried first and the short one
// only when it does not fit: Infinity fits eight columns, -Infinity does not.
std::string non_finite_text(double value, int w)
{
    std::string s;
    if (std::isnan(value)) {
        s = "NaN";
    } else {
        s = value < 0 ? "-Infinity" : "Infinity";
        if (static_cast<int>(s.size()) > w) s = value < 0 ? "-Inf" : "Inf";
    }
    // A negative w would turn into a huge count on conversion to an unsigned size, so it gives an
    // empty string.
    if (static_cast<int>(s.size()) > w) return std::string(w > 0 ? w : 0, '*');
    return right_justify(s, w);
}

std::string free_integer_item(long long value) { return right_justify(std::to_string(value), 12); }

std::string free_real_item(double value)
{
    if (!std::isfinite(value)) return non_finite_text(value, 24);
    char buf[64];
    // Fifteen significant digits; the exponent is read back from the printed text, so it already
    // includes a carry from rounding.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const int e10 = std::atoi(std::strchr(buf, 'e') + 1);
    const double magnitude = std::fabs(value);
    // Both the value and its rounded exponent must lie in range. 0.09999999999999999 rounds to
    // 1.0e-01 but is itself below 0.1; 999999999999999.9 is below 1e15 but rounds to exponent 15.
    // Both take the exponent form.
    if (magnitude >= 0.1 && magnitude < 1e15 && e10 >= -1 && e10 <= 14) {
        // Subtracting the exponent keeps 15 significant digits: 123.456 has exponent 2 and gets 12
        // decimals, 0.5 has exponent -1 and gets 15.
        std::snprintf(buf, sizeof buf, "%.*f", 14 - e10, value);
        std::string s(buf);
        // With no decimals printf leaves out the point, which the field still shows.
        if (e10 == 14) s += '.';
        // The five blanks stand where the exponent form has its E+ddd, so both forms fill 24
        // columns.
        return right_justify(s, 19) + "     ";
    }
    // The exponent form has 16 significant digits, one more than the fixed form.
    std::snprintf(buf, sizeof buf, "%.15E", value);
    std::string s(buf);
    const std::size_t epos = s.find('E');
    const int exponent = std::atoi(s.c_str() + epos + 1);
    char ebuf[16];
    // printf writes at least two exponent digits; the field has three, so E+15 is rebuilt as
    // E+015.
    std::snprintf(ebuf, sizeof ebuf, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return right_justify(s.substr(0, epos) + ebuf, 24);
}

std::string fixed_integer(long long value, int w)
{
    const std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return right_justify(s, w);
}

// Takes the digits from printf and moves the point. printf puts one digit before the point, the
// field puts none there, so the exponent grows by one: 210000 with d = 3 prints as 2.10e+05, which
// gives the digits 210 and exponent 6, and so 0.210E+06.
std::string fixed_exponent(double value, int w, int d, char letter)
{
    if (!std::isfinite(value)) return non_finite_text(value, w);
    std::string digits;
    int exponent = 0;
    // Zero is handled apart because the shift by one would give it the exponent 1 instead of 0.
    if (value == 0.0) {
        digits.assign(d, '0');
    } else {
        char buf[128];
        // Rounding is left to printf, at d significant digits. For d = 0 it still prints one
        // digit, which the resize below removes.
        std::snprintf(buf, sizeof buf, "%.*e", d > 0 ? d - 1 : 0, std::fabs(value));
        const char* e = std::strchr(buf, 'e');
        for (const char* c = buf; c < e; ++c)
            if (*c >= '0' && *c <= '9') digits += *c;
        digits.resize(d, '0');
        exponent = std::atoi(e + 1) + 1;
    }
    char ebuf[16];
    const int ae = std::abs(exponent);
    // The letter is written only for exponents of up to two digits; with three digits the sign
    // follows the mantissa directly. Both forms take four columns.
    if (ae <= 99) {
        std::snprintf(ebuf, sizeof ebuf, "%c%c%02d", letter, exponent < 0 ? '-' : '+', ae);
    } else if (ae <= 999) {
        std::snprintf(ebuf, sizeof ebuf, "%c%03d", exponent < 0 ? '-' : '+', ae);
    } else {
        return std::string(w, '*');
    }
    // signbit also sees the minus of -0.0, which a comparison with zero would miss.
    const std::string sign = std::signbit(value) ? "-" : "";
    std::string s = sign + "0." + digits + ebuf;
    // The leading zero is given up only when the field is too narrow: -1.5 with d = 14 takes 21
    // characters with it and 20 without.
    if (static_cast<int>(s.size()) > w) s = sign + "." + digits + ebuf;
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return right_justify(s, w);
}

std::string fixed_point(double value, int w, int d)
{
    if (!std::isfinite(value)) return non_finite_text(value, w);
    // The largest double has 309 digits before the point. With a sign, the point and the 25
    // decimals used at most below, that makes 336 characters; a field with many more decimals
    // needs a larger buffer.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", d, value);
    std::string s(buf);
    // Values below one in magnitude can give up the leading zero: 0.50 becomes .50 in three
    // columns, and for a negative value the zero after the sign goes.
    if (static_cast<int>(s.size()) > w) {
        if (s.rfind("0.", 0) == 0) s.erase(0, 1);
        else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    }
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return right_justify(s, w);
}

}  // namespace printf_reference

// ------------------------------------------------ the fields compared

using Random = std::mt19937_64;

// An exact binary value whose decimal expansion has n significant digits,
// the last a 5: a tie when rounded to n - 1 digits (n at most 19).
double tie_of_digits(int n, Random& gen)
{
    // The limit of 19 digits comes from here: 10^19 still fits 64 unsigned bits, 10^20 does not.
    std::uint64_t low = 1, high = 1;  // 10^(n-1), 10^n
    for (int i = 1; i < n; ++i) low *= 10;
    high = low * 10;
    for (;;) {
        // x = q / 2^k = q 5^k / 10^k: q odd, q 5^k of n digits.
        const int k = 1 + static_cast<int>(gen() % 25);
        std::uint64_t five = 1;
        bool fits = true;
        // Multiplies up to 5^k and stops as soon as it has n digits or more left no room; such a k
        // is drawn again.
        for (int i = 0; i < k && fits; ++i) fits = (five *= 5) < high;
        if (!fits) continue;
        // The bounds keep q 5^k at exactly n digits, and the cap of 2^53 keeps q exact as a
        // double. For n = 2 and k = 1, q runs from 2 to 19; q = 5 gives 25 and the value 2.5, a
        // tie at one digit.
        const std::uint64_t q_low = (low + five - 1) / five, q_high = std::min<std::uint64_t>((high - 1) / five, 1ULL << 53);
        // Too narrow a range is drawn again. This also keeps the unsigned difference below from
        // wrapping or being zero as a divisor.
        if (q_high < q_low + 2) continue;
        // An odd q times a power of five is an odd multiple of five, so its last digit is 5.
        const std::uint64_t q = (q_low + gen() % (q_high - q_low)) | 1;
        if (q > q_high) continue;
        return std::ldexp(static_cast<double>(q), -k);
    }
}

// Exact binary values with d + 1 decimals, the last a 5: ties at d decimals.
double tie_of_decimals(int d, Random& gen)
{
    // The shift leaves 1 to 40 bits, so q converts to double exactly. For d = 2, q = 3 gives 3/8 =
    // 0.375, half-way between 0.37 and 0.38.
    const std::uint64_t q = (gen() >> (24 + gen() % 40)) | 1;
    return std::ldexp(static_cast<double>(q), -(d + 1));
}

// "E22_14" and the like.
std::string field_name(const char* kind, int w, int d)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%d_%d", kind, w, d);
    return buf;
}

// One output field under test: writer and reference get the same double and must return the same
// string.
struct RealField {
    std::string name;
    std::function<std::string(double)> writer, reference;
    std::function<double(Random&)> tie;  // values rounded exactly half-way
};

RealField exponent_field(int w, int d, char letter = 'E')
{
    const char kind[] = {letter, '\0'};
    // A tie at d digits needs d + 1 digits. The clamp keeps the request within what tie_of_digits
    // can build, so for d = 0 or d = 50 the values are exact but not ties at the field's own
    // digits. The lambdas copy w, d and letter, which are gone once this function returns.
    return {field_name(kind, w, d),
            [=](double x) { return fixed_exponent(x, w, d, letter); },
            [=](double x) { return printf_reference::fixed_exponent(x, w, d, letter); },
            [=](Random& gen) { return tie_of_digits(std::clamp(d + 1, 2, 19), gen); }};
}

RealField point_field(int w, int d)
{
    return {field_name("F", w, d), [=](double x) { return fixed_point(x, w, d); },
            [=](double x) { return printf_reference::fixed_point(x, w, d); },
            [=](Random& gen) { return tie_of_decimals(d, gen); }};
}

// The appended form, after text already on the line.
RealField appended_exponent_field(int w, int d)
{
    return {field_name("appended_E", w, d),
            [=](double x) {
                // The text before the field shows that appending neither changes it nor counts it
                // in the width.
                std::string line("ab");
                append_fixed_exponent(line, x, w, d);
                return line;
            },
            [=](double x) { return "ab" + printf_reference::fixed_exponent(x, w, d, 'E'); },
            [=](Random& gen) { return tie_of_digits(d + 1, gen); }};
}

std::vector<RealField> real_fields()
{
    // The position in this list is the test parameter and enters the seed of the sweep, so an
    // entry put in the middle changes the random values of those after it. Names must stay
    // distinct, since they become test names.
    return {
        // The fields of the program's files and messages.
        exponent_field(22, 14), exponent_field(16, 8), exponent_field(20, 8), exponent_field(12, 4),
        exponent_field(12, 3, 'D'), exponent_field(8, 2), point_field(10, 2),
        {"free_real", [](double x) { return free_real_item(x); },
         [](double x) { return printf_reference::free_real_item(x); },
         [](Random& gen) { return tie_of_digits(16, gen); }},
        appended_exponent_field(22, 14),
        // Narrow fields (leading zero dropped, asterisks), no digits, one
        // digit, and more digits than a double holds.
        exponent_field(20, 14), exponent_field(19, 14), exponent_field(7, 2), exponent_field(6, 2),
        exponent_field(9, 0), exponent_field(5, 0), exponent_field(12, 1), exponent_field(21, 15), exponent_field(24, 16), exponent_field(30, 17),
        exponent_field(60, 50), point_field(4, 2), point_field(3, 2), point_field(6, 0), point_field(20, 10),
        point_field(40, 25), point_field(12, 6), point_field(340, 2), point_field(330, 20)};
}

const std::vector<RealField>& all_real_fields()
{
    // Built once and kept until the program ends, because Compare holds a reference to an element.
    static const std::vector<RealField> fields = real_fields();
    return fields;
}

// Values at the edges of rounding, of the forms and of the double range.
std::vector<double> edge_values()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v = {
        0.0, -0.0, inf, -inf, nan, -nan,
        // Exact ties: to even at 2, 1 and 0 decimals or digits.
        0.125, 0.375, 0.625, 0.875, -0.125, 2.5, 3.5, 0.5, 1.5, 0.25, 0.75, 12.5, 0.0625, 1.0 / 1024,
        1e15 + 0.5, 1e15 + 1.5, 123456789012345.5, 4503599627370495.5, 0.5e-300 * 0x1p-20,
        // Near-ties that are not exact in binary.
        0.005, 0.015, 0.045, 1.005, 2.675, 9.995, 9999999.995, 9999999.994, 9999999.996,
        // Rounding up into the next decade, also into a three-digit exponent.
        9.9999999e99, 9.99999999999999999e99, 9.9995e99, 9.95e99, 9.9999999999999e98, 0.99995, 0.9995, 0.995,
        0.95, 9.5, 99.5, 999.9999999999999, 9.999999999999999e-100, 9.9999999999999e-101,
        // Exponents at the two- and three-digit edges.
        1e-100, 1e-99, 1e-98, 1e98, 1e99, 1e100, 1e101, 0.1e-98, 0.1e100, 1e-120, 1e200, 1e-300,
        // The double range.
        DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN, 2.2250738585072009e-308,
        4.9406564584124654e-320, 1e308, 1e-308, 1e-323, 1e22, 1e23, 9007199254740993.0, 18014398509481984.0,
        // The edges of the free-format fixed form.
        0.1, -0.1, std::nextafter(0.1, 0.0), std::nextafter(0.1, 1.0), 0.09999999999999999, 0.09999999999999995,
        0.09, 1e14, 99999999999999.95, 99999999999999.99, 999999999999999.4, 999999999999999.5, 999999999999999.9,
        1e15, -1e15, std::nextafter(1e15, 0.0), std::nextafter(1e15, 2e15), 9.99999999999999e14, 0.999999999999999,
        9.999999999999995, 0.9999999999999995, 123.456, -2.5e-300, 1.0, -1.0, 10.0, 100.0,
        // Ordinary values of the files.
        210000.0, 0.3, -0.3, 1.0e-6, 1.0e-5, -1.5, 1.5, 3.14159265358979, -2.718281828459045, 1234567.0,
        12345678.0, 0.000123456789, 5e-5, 9.87654321e-7,
    };
    // The size is taken first because the loop appends to the same vector; otherwise it would
    // negate its own additions without end. Zeros, infinities and NaN are left out, as the list
    // has both signs of them.
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(v[i]) && v[i] != 0.0) v.push_back(-v[i]);
    return v;
}

// A double by its bits, as %a for failure reports.
std::string hex(double x)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%a", x);
    return buf;
}

// Compares writer and reference; reports at most a few differing values.
class Compare {
public:
    explicit Compare(const RealField& f) : field_(f) {}
    void operator()(double x)
    {
        ++count_;
        const std::string got = field_.writer(x), expected = field_.reference(x);
        if (got == expected) return;
        // Every failure is counted, but only the first five are printed.
        if (++failures_ <= 5)
            ADD_FAILURE() << field_.name << " of " << hex(x) << " (" << x << "): \"" << got << "\", printf gives \""
                          << expected << "\"";
    }
    int failures() const { return failures_; }
    int count() const { return count_; }

private:
    const RealField& field_;
    int failures_ = 0, count_ = 0;
};

class RealFieldVsPrintf : public ::testing::TestWithParam<std::size_t> {
protected:
    const RealField& field() const { return all_real_fields()[GetParam()]; }
};

TEST_P(RealFieldVsPrintf, EdgeValues)
{
    Compare compare(field());
    for (double x : edge_values()) compare(x);
    EXPECT_EQ(compare.failures(), 0);
}

// Random bits (every exponent, subnormals, NaN now and then), exact binary
// fractions with few bits, neighbours of powers of ten (carries into the
// next decade), exact ties at the field's digits and their neighbours.
TEST_P(RealFieldVsPrintf, SweepOverAllExponents)
{
    // A fixed seed for each field repeats the engine's sequence in every run. The distributions
    // may map it to other values in another standard library.
    Random gen(20261226 + GetParam());
    std::uniform_int_distribution<int> binary_exponent(-1074, 1023);
    std::uniform_int_distribution<int> decade(-323, 308);
    std::uniform_int_distribution<int> ulps(-3, 3);
    std::uniform_int_distribution<int> bits(1, 24);
    Compare compare(field());
    constexpr int kValues = 1000;
    for (int i = 0; i < kValues; ++i) {
        // One draw serves twice: its bits form the first value, and its lowest three and top four
        // bits later choose signs and a scale.
        const std::uint64_t raw = gen();
        double x;
        std::memcpy(&x, &raw, sizeof x);
        compare(x);

        // Keeps 1 to 24 random bits and makes the number odd, so that few bits of the mantissa are
        // in use.
        const long long m = static_cast<long long>(gen() >> (64 - bits(gen))) | 1;
        const double tie = std::ldexp(static_cast<double>(m), binary_exponent(gen) / 16 - 20);
        compare(raw & 1 ? -tie : tie);

        double p = std::pow(10.0, decade(gen));
        // A draw of zero or less leaves its loop unrun. The two independent draws move p up by at
        // most three doubles and then down by at most three.
        for (int k = ulps(gen); k > 0; --k) p = std::nextafter(p, DBL_MAX);
        for (int k = ulps(gen); k > 0; --k) p = std::nextafter(p, 0.0);
        compare(raw & 2 ? -p : p);
        // The top four bits give 0 to 15, so the factor runs from 0.9995 down to 0.992.
        compare(p * (1.0 - 0.5e-3 * static_cast<double>(1 + (raw >> 60))));  // rounds up at few digits

        const double half_way = (raw & 4 ? -1.0 : 1.0) * field().tie(gen);
        compare(half_way);
        // The neighbours lie just below and just above the tie in magnitude, for either sign, so
        // they are no longer ties and must round by their own value.
        compare(std::nextafter(half_way, 0.0));
        compare(std::nextafter(half_way, 2.0 * half_way));
    }
    // Seven comparisons in each pass: the raw bits, the fraction, two near a power of ten, the tie
    // and its two neighbours. Another comparison in the loop needs another factor here.
    EXPECT_EQ(compare.count(), 7 * kValues);
    EXPECT_EQ(compare.failures(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, RealFieldVsPrintf, ::testing::Range<std::size_t>(0, real_fields().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& p) {
                             return test::case_name(all_real_fields()[p.param].name);
                         });

// ------------------------------------------------ integers

TEST(IntegerFieldVsPrintf, EdgeValuesAndSweep)
{
    std::vector<long long> values = {0,       -1,       1,        9,         10,         -9,        -10,
                                     99,      100,      99999,    100000,    -99999,     -100000,   999999,
                                     1000000, -999999,  INT_MAX,  INT_MIN,   LLONG_MAX,  LLONG_MIN, LLONG_MIN + 1,
                                     4294967296LL, 1234567890123LL};
    std::mt19937_64 gen(7);
    for (int i = 0; i < 20000; ++i) {
        // The shift varies the length of the numbers, from all 64 bits down to 0 or -1; negative
        // values keep their sign.
        const int shift = static_cast<int>(gen() % 64);
        values.push_back(static_cast<long long>(gen()) >> shift);
    }
    int failures = 0;
    for (long long v : values) {
        std::vector<std::pair<std::string, std::string>> pairs = {
            {free_integer_item(v), printf_reference::free_integer_item(v)}};
        // Width 0 must give an empty field, and 20 is exactly the length of LLONG_MIN with its
        // sign.
        for (int w : {0, 1, 2, 5, 6, 7, 12, 20, 25}) {
            pairs.emplace_back(fixed_integer(v, w), printf_reference::fixed_integer(v, w));
            std::string line("x");
            append_fixed_integer(line, v, w);
            std::string expected("x");
            expected += printf_reference::fixed_integer(v, w);
            pairs.emplace_back(line, expected);
        }
        for (const auto& [got, expected] : pairs)
            if (got != expected && ++failures <= 5)
                ADD_FAILURE() << v << ": \"" << got << "\", reference \"" << expected << "\"";
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace crackbem
