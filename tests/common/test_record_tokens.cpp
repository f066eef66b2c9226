// Integer and real tokens against an oracle that cannot share the reader's
// shortcuts: the forms by regular expression, the values by strtoll and by
// strtod (with E for the D exponent), on a table and on a deterministic
// random sweep.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <regex.h>
#include <string>

#include "common/record_reader.hpp"

namespace crackbem {
namespace {

// A token form as a POSIX extended regular expression; a string with a NUL
// byte matches none of the forms.
class Form {
public:
    // REG_NOSUB suffices because only match or no match is asked for. The result of regcomp is
    // kept, since re_ may be used and freed only after a successful compilation.
    explicit Form(const char* pattern) { ok_ = regcomp(&re_, pattern, REG_EXTENDED | REG_NOSUB) == 0; }
    ~Form()
    {
        if (ok_) regfree(&re_);
    }
    // A copy would hold the same compiled expression, and both destructors would free it.
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    bool matches(const std::string& s) const
    {
        // Reports a pattern that did not compile, which would otherwise look like a token of bad
        // form.
        EXPECT_TRUE(ok_);
        // The search for NUL must come first: regexec stops at the end of the C string, so a "1",
        // a NUL and a "5" would be matched as plain "1".
        return ok_ && s.find('\0') == std::string::npos && regexec(&re_, s.c_str(), 0, nullptr, 0) == 0;
    }

private:
    regex_t re_;
    bool ok_ = false;
};

struct RealOracle {
    // The value has a meaning only when this is ok; the other outcomes carry 0.0 as a filler.
    RealToken kind;
    double value;
};

RealOracle real_oracle(const std::string& token)
{
    // Static, so the pattern is compiled once for the whole sweep. The mantissa needs a digit on
    // at least one side of the point, so "5." and ".5" pass and "." does not; an exponent letter
    // needs digits after it.
    static const Form form(R"(^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([EeDd][+-]?[0-9]+)?$)");
    // The form is settled before strtod is asked, because strtod accepts more: it takes "inf",
    // "nan" and "0x1p3", skips leading blanks, and reads "1.5x" as 1.5.
    if (!form.matches(token)) return {RealToken::bad_form, 0.0};
    std::string s = token;
    // In a token that passed the form, a D can only be the exponent letter, so replacing every one
    // leaves the digits alone.
    for (char& c : s)
        if (c == 'D' || c == 'd') c = 'E';
    // strtod sets errno on a range error but does not clear it on success, so a value left from an
    // earlier call would mislead the next test.
    errno = 0;
    const double v = std::strtod(s.c_str(), nullptr);
    // ERANGE alone is not enough, because underflow may set it too: 1e-400 gives zero and counts
    // as ok, while 1e309 gives infinity and counts as overflow.
    if (errno == ERANGE && std::isinf(v)) return {RealToken::overflow, 0.0};
    return {RealToken::ok, v};
}

// The token converts as the oracle says, to the same bits (signed zeros
// included); a refused token leaves the value alone.
void expect_real_as_oracle(const std::string& token)
{
    const RealOracle want = real_oracle(token);
    // A marker value, which must still be there after a token is refused.
    double got = 12345.0;
    const RealToken kind = scan_real_token(token, got);
    // A failure here leaves only this helper, so a caller that loops has to ask for
    // HasFatalFailure.
    ASSERT_EQ(static_cast<int>(kind), static_cast<int>(want.kind)) << "token '" << token << "'";
    if (kind == RealToken::ok) {
        // Compared as bytes because == takes 0.0 and -0.0 as equal, and "-1D-330" has to give the
        // negative zero.
        EXPECT_EQ(std::memcmp(&got, &want.value, sizeof got), 0)
            << "token '" << token << "': " << got << " against " << want.value;
    } else {
        EXPECT_EQ(got, 12345.0) << "token '" << token << "'";
    }
    // Comes last because the call may overwrite got, which the checks above still need.
    EXPECT_EQ(parse_real_token(token, got), kind == RealToken::ok);
}

struct RealCase {
    const char* name;
    std::string token;
    RealToken kind;  // pinned, besides the oracle
};

class RealTokens : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealTokens, ConvertAsStrtod)
{
    expect_real_as_oracle(GetParam().token);
    double v = 0;
    // The expected kind is written out in the table, so a mistake that the oracle and the scanner
    // had in common would still show.
    EXPECT_EQ(static_cast<int>(scan_real_token(GetParam().token, v)), static_cast<int>(GetParam().kind));
}

// About 3.11 with 302 digits. With D308 it passes the largest double, about 1.80e308, and
// overflows; with D-2 it stays an ordinary number.
const std::string kLongMantissa = "3." + std::string(300, '1') + "9";

// Several rows sit at rounding limits. 9007199254740993 is 2^53 + 1, halfway between two doubles,
// and goes to the even one, 9007199254740992. Half the smallest subnormal is about
// 2.47032822920623272e-324, so the token ending in 328 rounds up to that subnormal and the one
// ending in 327 to zero. In the inner_blank row the literal is split after \0, since "\05" would
// be a single octal escape, and the length 3 keeps the NUL in the string.
INSTANTIATE_TEST_SUITE_P(
    Table, RealTokens,
    ::testing::Values(
        RealCase{"plain", "1.5", RealToken::ok}, RealCase{"plus_sign", "+2.25", RealToken::ok},
        RealCase{"point_first", ".5", RealToken::ok}, RealCase{"point_last", "5.", RealToken::ok},
        RealCase{"integer", "-42", RealToken::ok}, RealCase{"minus_zero", "-0", RealToken::ok},
        RealCase{"e_exponent", "2.1e+05", RealToken::ok}, RealCase{"d_exponent", "2.1D+05", RealToken::ok},
        RealCase{"small_d_exponent", "-1.5d-3", RealToken::ok},
        RealCase{"plus_sign_and_d", "+.5D1", RealToken::ok},
        RealCase{"seventeen_digits", "0.10000000000000001", RealToken::ok},
        RealCase{"hard_rounding", "2.2250738585072011e-308", RealToken::ok},
        RealCase{"hard_rounding_d", "2.2250738585072012D-308", RealToken::ok},
        RealCase{"halfway_rounds_to_even", "9007199254740993", RealToken::ok},
        RealCase{"largest", "1.7976931348623157e308", RealToken::ok},
        RealCase{"rounds_down_to_largest", "1.7976931348623158e308", RealToken::ok},
        RealCase{"rounds_up_beyond_largest", "1.7976931348623159e308", RealToken::overflow},
        RealCase{"overflow", "1e309", RealToken::overflow}, RealCase{"overflow_d", "-1D309", RealToken::overflow},
        RealCase{"overflow_huge_exponent", "1e99999999999999999999", RealToken::overflow},
        RealCase{"zero_with_huge_exponent", "0.0D99999999999999999999", RealToken::ok},
        RealCase{"smallest_subnormal", "4.9406564584124654e-324", RealToken::ok},
        RealCase{"just_above_half_the_smallest", "2.4703282292062328e-324", RealToken::ok},
        RealCase{"below_half_the_smallest", "2.4703282292062327e-324", RealToken::ok},
        RealCase{"subnormal_d", "1.2345D-310", RealToken::ok},
        RealCase{"underflow_to_zero", "1e-400", RealToken::ok},
        RealCase{"underflow_to_minus_zero_d", "-1D-330", RealToken::ok},
        RealCase{"underflow_huge_exponent", "7e-99999999999999999999", RealToken::ok},
        RealCase{"long_mantissa", kLongMantissa, RealToken::ok},
        RealCase{"long_mantissa_d", kLongMantissa + "D-2", RealToken::ok},
        RealCase{"long_mantissa_d_overflow", kLongMantissa + "D308", RealToken::overflow},
        RealCase{"long_mantissa_d_underflow", "-" + kLongMantissa + "d-400", RealToken::ok},
        RealCase{"empty", "", RealToken::bad_form}, RealCase{"sign_only", "-", RealToken::bad_form},
        RealCase{"point_only", ".", RealToken::bad_form}, RealCase{"exponent_only", "e5", RealToken::bad_form},
        RealCase{"exponent_without_digits", "1e", RealToken::bad_form},
        RealCase{"exponent_sign_without_digits", "1D+", RealToken::bad_form},
        RealCase{"two_points", "1.2.3", RealToken::bad_form}, RealCase{"two_signs", "+-1", RealToken::bad_form},
        RealCase{"hexadecimal", "0x1p3", RealToken::bad_form}, RealCase{"infinity", "inf", RealToken::bad_form},
        RealCase{"not_a_number", "nan", RealToken::bad_form},
        RealCase{"fractional_exponent", "1E5.0", RealToken::bad_form},
        RealCase{"q_exponent", "1Q5", RealToken::bad_form}, RealCase{"trailing_letter", "1.5x", RealToken::bad_form},
        RealCase{"inner_blank", std::string("1\0" "5", 3), RealToken::bad_form}),
    [](const ::testing::TestParamInfo<RealCase>& i) { return std::string(i.param.name); });

// Tokens of random digits, points, signs and exponents, and now and then a
// stray character.
std::string random_real_token(std::mt19937_64& gen)
{
    // Gives 0 to n - 1, and n must be above zero. The remainder is taken by hand because the
    // standard fixes the numbers of the engine but not those of uniform_int_distribution.
    const auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    const auto digits = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + pick(10));
        return s;
    };
    std::string t;
    if (pick(3) == 0) t += pick(2) ? '+' : '-';
    // One token in four has no digits before the point; the others have 1 to 18, or now and then
    // up to 40, more than a double can hold exactly.
    const int before = pick(4) == 0 ? 0 : 1 + pick(pick(5) == 0 ? 40 : 18);
    t += digits(before);
    // One point in four has no digits after it, which gives "5." when digits came before and the
    // bad form "." when none did.
    if (pick(2) == 0) t += '.' + digits(pick(4) == 0 ? 0 : 1 + pick(18));
    if (pick(3) != 0) {
        t += "EeDd"[pick(4)];
        if (pick(2) == 0) t += pick(2) ? '+' : '-';
        // Exponents around the ends of the range and beyond.
        const int e = pick(8) == 0 ? pick(100000) : pick(340);
        // One exponent in thirty loses its digits, which gives bad forms such as "1e" or "1D+".
        t += pick(30) == 0 ? std::string() : std::to_string(e);
    }
    // The + 1 lets the stray character land at the end and keeps the argument of pick above zero
    // for an empty token. The result may still be valid, as "1.2" made from "12", so the oracle
    // and not the generator decides what to expect.
    if (pick(40) == 0) t.insert(static_cast<std::size_t>(pick(static_cast<int>(t.size()) + 1)), 1, "x.+e, \t"[pick(7)]);
    return t;
}

// A plain test, listed as RealTokens, whereas the table's tests are listed under Table/RealTokens;
// a test filter has to cover both names.
TEST(RealTokens, RandomSweepConvertsAsStrtod)
{
    std::mt19937_64 gen(20261226);
    int ok = 0, overflow = 0, bad = 0;
    for (int i = 0; i < 100000; ++i) {
        const std::string token = random_real_token(gen);
        expect_real_as_oracle(token);
        // Stops at the first token with the wrong kind, so that one error does not fill the log
        // with thousands.
        if (::testing::Test::HasFatalFailure()) return;
        double v = 0;
        const RealToken kind = scan_real_token(token, v);
        (kind == RealToken::ok ? ok : kind == RealToken::overflow ? overflow : bad) += 1;
    }
    // The sweep reaches every outcome, not only the common one.
    EXPECT_GT(ok, 10000);
    EXPECT_GT(overflow, 1000);
    EXPECT_GT(bad, 1000);
}

// Integer tokens: whole-token form by regular expression, value by strtoll
// within the range of int.
void expect_integer_as_oracle(const std::string& token)
{
    static const Form form("^[+-]?[0-9]+$");
    bool want_ok = form.matches(token);
    long long want = 0;
    if (want_ok) {
        errno = 0;
        // Base 10 is given explicitly: with base 0, leading zeros would mean octal and "012" would
        // be 10.
        want = std::strtoll(token.c_str(), nullptr, 10);
        // strtoll works in long long, so 2147483648 converts without an error and only the
        // comparison with INT_MAX refuses it. A token beyond long long is reported by ERANGE.
        want_ok = errno != ERANGE && want >= INT_MIN && want <= INT_MAX;
    }
    int got = 12345;
    ASSERT_EQ(parse_integer_token(token, got), want_ok) << "token '" << token << "'";
    // Also checks that a refused token leaves the marker 12345 in place.
    EXPECT_EQ(got, want_ok ? want : 12345) << "token '" << token << "'";
}

struct IntegerCase {
    const char* name;
    const char* token;
};

class IntegerTokens : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerTokens, ConvertAsStrtoll) { expect_integer_as_oracle(GetParam().token); }

INSTANTIATE_TEST_SUITE_P(
    Table, IntegerTokens,
    ::testing::Values(IntegerCase{"plain", "7"}, IntegerCase{"plus_sign", "+7"}, IntegerCase{"minus", "-7"},
                      IntegerCase{"leading_zeros", "000000000000000000000012"}, IntegerCase{"largest", "2147483647"},
                      IntegerCase{"largest_plus", "+2147483647"}, IntegerCase{"smallest", "-2147483648"},
                      IntegerCase{"above_largest", "2147483648"}, IntegerCase{"below_smallest", "-2147483649"},
                      IntegerCase{"beyond_long_long", "99999999999999999999999"}, IntegerCase{"empty", ""},
                      IntegerCase{"sign_only", "+"}, IntegerCase{"two_signs", "+-1"},
                      IntegerCase{"sign_after", "1+"}, IntegerCase{"real", "3.0"}, IntegerCase{"exponent", "1e3"},
                      IntegerCase{"letter", "12a"}),
    [](const ::testing::TestParamInfo<IntegerCase>& i) { return std::string(i.param.name); });

TEST(IntegerTokens, RandomSweepConvertsAsStrtoll)
{
    std::mt19937_64 gen(1226);
    for (int i = 0; i < 50000; ++i) {
        std::string t;
        const int sign = static_cast<int>(gen() % 4);
        if (sign == 1) t += '+';
        if (sign == 2) t += '-';
        // From 0 to 12 digits: none gives an empty token or a lone sign, and ten digits fall on
        // both sides of 2147483647.
        const int n = static_cast<int>(gen() % 13);
        for (int k = 0; k < n; ++k) t += static_cast<char>('0' + gen() % 10);
        // The size plus one allows a place at the end and avoids a remainder by zero for an empty
        // token.
        if (gen() % 30 == 0) t.insert(gen() % (t.size() + 1), 1, "x.+-e"[gen() % 5]);
        expect_integer_as_oracle(t);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace crackbem
