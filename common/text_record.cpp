#include "common/text_record.hpp"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace crackbem {

namespace {

constexpr std::size_t kMargin = 80;

// Digits of the exact decimal expansion of a double: at most 767
// significant ones, at most 1074 after the point, zeros beyond. Longer
// requests are converted up to these counts and padded with zeros.
constexpr int kMaxSignificant = 780;
constexpr int kMaxDecimals = 1100;

// Text right-justified in w columns; never cut.
void put_right(std::string& out, std::string_view s, int w)
{
    if (static_cast<int>(s.size()) < w) out.append(static_cast<std::size_t>(w - static_cast<int>(s.size())), ' ');
    out.append(s);
}

void put_asterisks(std::string& out, int w) { out.append(static_cast<std::size_t>(std::max(w, 0)), '*'); }

void put_non_finite(std::string& out, double value, int w)
{
    std::string_view s;
    if (std::isnan(value)) {
        s = "NaN";
    } else {
        s = value < 0 ? "-Infinity" : "Infinity";
        if (static_cast<int>(s.size()) > w) s = value < 0 ? "-Inf" : "Inf";
    }
    if (static_cast<int>(s.size()) > w) put_asterisks(out, w);
    else put_right(out, s, w);
}

// A finite value rounded to a number of significant digits: the digits
// and the decimal exponent of the first.
struct Scientific {
    char buf[kMaxSignificant + 16];
    char* digits = nullptr;        // the digits, without the point
    int count = 0;                 // digits held
    int exponent = 0;
};

// Reads d[.ddd]e+XX, written by to_chars at s.buf and ending at end.
void read_scientific(char* end, Scientific& s)
{
    char* first = s.buf;
    char* e = std::find(first, end, 'e');
    if (first[1] == '.') {  // move the first digit onto the point
        first[1] = first[0];
        ++first;
    }
    s.digits = first;
    s.count = static_cast<int>(e - first);
    int exponent = 0;
    for (const char* c = e + 2; c < end; ++c) exponent = 10 * exponent + (*c - '0');
    s.exponent = e[1] == '-' ? -exponent : exponent;
}

// |value| (which is not zero) rounded to decimals + 1 significant digits.
void to_scientific(double value, int decimals, Scientific& s)
{
    decimals = std::min(decimals, kMaxSignificant - 1);
    const auto r =
        std::to_chars(s.buf, s.buf + sizeof s.buf, std::fabs(value), std::chars_format::scientific, decimals);
    read_scientific(r.ptr, s);
}

// |value| (a normal double) rounded to `count` significant digits, 1 to 15,
// from its shortest round-trip digits S: about twice as fast as the exact
// conversion, with the same result. S lies within half a unit in the last
// place of the value, which is less than half a step of `count` digits for
// a 53-bit significand, and no decimal shorter than S (a half-way point
// between two `count`-digit decimals, say) lies between the value and S.
// So S padded with zeros when it has at most `count` digits, else S rounded
// at `count` digits; but when the digits past `count` are a single 5, S is
// that half-way point, the value may lie on either side of it, and false
// asks for the exact conversion.
bool round_shortest(double value, int count, Scientific& s)
{
    const auto r = std::to_chars(s.buf, s.buf + sizeof s.buf, std::fabs(value), std::chars_format::scientific);
    read_scientific(r.ptr, s);
    if (s.count <= count) return true;
    const char next = s.digits[count];
    if (next == '5' && s.count == count + 1) return false;
    s.count = count;
    if (next < '5') return true;
    char* digits = s.digits;
    int i = count - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
        ++digits[i];
    } else {  // 9...9 rounds up to 10...0
        digits[0] = '1';
        ++s.exponent;
    }
    return true;
}

void put_integer(std::string& out, long long value, int w, bool cut_to_asterisks)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    if (cut_to_asterisks && static_cast<int>(s.size()) > w) put_asterisks(out, w);
    else put_right(out, s, w);
}

}  // namespace

// ---------------------------------------------------------- free format

void FreeRecord::place(std::string_view item)
{
    std::string& line = lines_.back();
    if (line.empty()) line.push_back(' ');
    if (line.size() > 1 && line.size() + item.size() > kMargin) lines_.emplace_back(1, ' ');
    lines_.back() += item;
}

FreeRecord& FreeRecord::text(std::string_view item)
{
    if (last_was_number_) lines_.back() += ' ';
    place(item);
    last_was_number_ = false;
    return *this;
}

FreeRecord& FreeRecord::integer(long long value)
{
    place(free_integer_item(value));
    last_was_number_ = true;
    return *this;
}

FreeRecord& FreeRecord::real(double value)
{
    place(free_real_item(value));
    last_was_number_ = true;
    return *this;
}

const Lines& FreeRecord::lines() const { return lines_; }

Lines free_text(std::string_view item) { return FreeRecord().text(item).lines(); }

std::string free_integer_item(long long value)
{
    std::string s;
    put_integer(s, value, 12, false);
    return s;
}

std::string free_real_item(double value)
{
    std::string out;
    if (!std::isfinite(value)) {
        put_non_finite(out, value, 24);
        return out;
    }
    // Fixed point when the value itself lies in [0.1, 1e15) and so does its
    // rounding to 15 significant digits, which the fixed form shows: a
    // value just below 0.1 keeps the exponent form although it rounds to
    // 0.1, and one just below 1e15 that rounds to 1e15 takes it too.
    out.reserve(24);
    char buf[40];
    const double magnitude = std::fabs(value);
    if (magnitude >= 0.1 && magnitude < 1e15) {
        Scientific rounded;
        to_scientific(value, 14, rounded);
        const int e10 = rounded.exponent;
        if (e10 >= -1 && e10 <= 14) {
            // 15 significant digits: 14 - e10 decimals, none but the point
            // for 15 digits before it.
            const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 14 - e10);
            char* end = r.ptr;
            if (e10 == 14) *end++ = '.';
            put_right(out, std::string_view(buf, static_cast<std::size_t>(end - buf)), 19);
            out.append(5, ' ');
            return out;
        }
    }
    // d.ddddddddddddddd, E, sign and a three-digit exponent.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 15);
    char* e = std::find(buf, r.ptr, 'e');
    const int exp_digits = static_cast<int>(r.ptr - e) - 2;
    char* end = e + 2;
    *e = 'E';
    if (exp_digits < 3) {  // e+XX: one leading zero more
        end[2] = end[1];
        end[1] = end[0];
        end[0] = '0';
    }
    end += 3;
    put_right(out, std::string_view(buf, static_cast<std::size_t>(end - buf)), 24);
    return out;
}

// ---------------------------------------------------------- fixed format

void append_fixed_integer(std::string& line, long long value, int w) { put_integer(line, value, w, true); }

std::string fixed_integer(long long value, int w)
{
    std::string s;
    append_fixed_integer(s, value, w);
    return s;
}

void append_fixed_exponent(std::string& line, double value, int w, int d, char letter)
{
    if (!std::isfinite(value)) {
        put_non_finite(line, value, w);
        return;
    }
    // value = 0.d1d2...dd x 10^exponent, rounded to d significant digits.
    Scientific rounded;
    int exponent = 0;
    int held = 0;  // digits of the conversion shown; zeros fill up to d
    if (value != 0.0) {
        if (d < 1 || d > 15 || std::fabs(value) < DBL_MIN || !round_shortest(value, d, rounded))
            to_scientific(value, d > 0 ? d - 1 : 0, rounded);
        exponent = rounded.exponent + 1;
        held = std::min(rounded.count, d);
    }
    // Exponent: letter, sign, two digits; beyond 99 sign and three digits.
    char exp_part[4];
    const int ae = std::abs(exponent);
    if (ae > 999) {
        put_asterisks(line, w);
        return;
    }
    char* c = exp_part;
    if (ae <= 99) *c++ = letter;
    *c++ = exponent < 0 ? '-' : '+';
    if (ae > 99) *c++ = static_cast<char>('0' + ae / 100);
    *c++ = static_cast<char>('0' + ae / 10 % 10);
    *c = static_cast<char>('0' + ae % 10);

    const bool negative = std::signbit(value);
    const int bare = (negative ? 1 : 0) + 1 + d + 4;  // without the leading zero
    int size = bare + 1;
    if (size > w) size = bare;
    if (size > w) {
        put_asterisks(line, w);
        return;
    }
    // The blanks first, then the field written over its end.
    const std::size_t at = line.size();
    line.append(static_cast<std::size_t>(w), ' ');
    char* f = line.data() + at + (w - size);
    if (negative) *f++ = '-';
    if (size > bare) *f++ = '0';
    *f++ = '.';
    f = std::copy_n(rounded.digits, held, f);
    f = std::fill_n(f, d - held, '0');
    std::copy_n(exp_part, sizeof exp_part, f);
}

std::string fixed_exponent(double value, int w, int d, char letter)
{
    std::string s;
    s.reserve(static_cast<std::size_t>(std::max(w, 0)));
    append_fixed_exponent(s, value, w, d, letter);
    return s;
}

std::string fixed_point(double value, int w, int d)
{
    std::string out;
    if (!std::isfinite(value)) {
        put_non_finite(out, value, w);
        return out;
    }
    // 309 digits before the point at most.
    char buf[kMaxDecimals + 320];
    const int decimals = std::min(d, kMaxDecimals);
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
    const int zeros = d - decimals;  // beyond the exact expansion
    if (static_cast<int>(s.size()) + zeros > w) {
        // Fortran drops the optional leading zero before giving up.
        if (s.starts_with("0.")) {
            s.remove_prefix(1);
        } else if (s.starts_with("-0.")) {
            buf[1] = '-';
            s = std::string_view(buf + 1, s.size() - 1);
        }
    }
    const int size = static_cast<int>(s.size()) + zeros;
    if (size > w) {
        put_asterisks(out, w);
        return out;
    }
    out.append(static_cast<std::size_t>(w - size), ' ');
    out.append(s);
    out.append(static_cast<std::size_t>(zeros), '0');
    return out;
}

std::string fixed_text(std::string_view text, int w)
{
    if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, static_cast<std::size_t>(w)));
    std::string s;
    put_right(s, text, w);
    return s;
}

std::string padded(std::string_view text, std::size_t w)
{
    std::string s(text.substr(0, std::min(text.size(), w)));
    s.resize(w, ' ');
    return s;
}

std::string shortest_real(double value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

}  // namespace crackbem
