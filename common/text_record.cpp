#include "common/text_record.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace crackbem {

namespace {

constexpr std::size_t kMargin = 80;

std::string right_justify(const std::string& s, std::size_t w)
{
    if (s.size() >= w) return s;
    return std::string(w - s.size(), ' ') + s;
}

std::string non_finite_text(double value, int w)
{
    std::string s;
    if (std::isnan(value)) {
        s = "NaN";
    } else {
        s = value < 0 ? "-Infinity" : "Infinity";
        if (static_cast<int>(s.size()) > w) s = value < 0 ? "-Inf" : "Inf";
    }
    if (static_cast<int>(s.size()) > w) return std::string(w > 0 ? w : 0, '*');
    return right_justify(s, w);
}

}  // namespace

// ---------------------------------------------------------- free format

void FreeRecord::place(const std::string& item)
{
    std::string& line = lines_.back();
    if (line.empty()) line.push_back(' ');
    if (line.size() > 1 && line.size() + item.size() > kMargin) lines_.emplace_back(1, ' ');
    lines_.back() += item;
}

FreeRecord& FreeRecord::text(std::string_view item)
{
    if (last_was_number_) lines_.back() += ' ';
    place(std::string(item));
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

std::string free_integer_item(long long value) { return right_justify(std::to_string(value), 12); }

std::string free_real_item(double value)
{
    if (!std::isfinite(value)) return non_finite_text(value, 24);
    // Fixed point when the value itself lies in [0.1, 1e15) and so does its
    // rounding to 15 significant digits, which the fixed form shows: a
    // value just below 0.1 keeps the exponent form although it rounds to
    // 0.1, and one just below 1e15 that rounds to 1e15 takes it too.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const int e10 = std::atoi(std::strchr(buf, 'e') + 1);
    const double magnitude = std::fabs(value);
    if (magnitude >= 0.1 && magnitude < 1e15 && e10 >= -1 && e10 <= 14) {
        std::snprintf(buf, sizeof buf, "%.*f", 14 - e10, value);
        std::string s(buf);
        if (e10 == 14) s += '.';
        return right_justify(s, 19) + "     ";
    }
    std::snprintf(buf, sizeof buf, "%.15E", value);
    std::string s(buf);
    const std::size_t epos = s.find('E');
    const int exponent = std::atoi(s.c_str() + epos + 1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return right_justify(s.substr(0, epos) + ebuf, 24);
}

// ---------------------------------------------------------- fixed format

std::string fixed_integer(long long value, int w)
{
    const std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return right_justify(s, w);
}

std::string fixed_exponent(double value, int w, int d, char letter)
{
    if (!std::isfinite(value)) return non_finite_text(value, w);
    std::string digits;  // the d digits after "0."
    int exponent = 0;
    if (value == 0.0) {
        digits.assign(d, '0');
    } else {
        // value = 0.d1d2...dd x 10^exponent, rounded to d significant digits.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", d > 0 ? d - 1 : 0, std::fabs(value));
        const char* e = std::strchr(buf, 'e');
        for (const char* c = buf; c < e; ++c)
            if (*c >= '0' && *c <= '9') digits += *c;
        digits.resize(d, '0');
        exponent = std::atoi(e + 1) + 1;
    }
    std::string exp_part;
    char ebuf[16];
    const int ae = std::abs(exponent);
    if (ae <= 99) {
        std::snprintf(ebuf, sizeof ebuf, "%c%c%02d", letter, exponent < 0 ? '-' : '+', ae);
    } else if (ae <= 999) {
        std::snprintf(ebuf, sizeof ebuf, "%c%03d", exponent < 0 ? '-' : '+', ae);
    } else {
        return std::string(w, '*');
    }
    exp_part = ebuf;
    const std::string sign = std::signbit(value) ? "-" : "";
    std::string s = sign + "0." + digits + exp_part;
    if (static_cast<int>(s.size()) > w) s = sign + "." + digits + exp_part;
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return right_justify(s, w);
}

std::string fixed_point(double value, int w, int d)
{
    if (!std::isfinite(value)) return non_finite_text(value, w);
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", d, value);
    std::string s(buf);
    if (static_cast<int>(s.size()) > w) {
        // Fortran drops the optional leading zero before giving up.
        if (s.rfind("0.", 0) == 0) s.erase(0, 1);
        else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
    }
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return right_justify(s, w);
}

std::string fixed_text(std::string_view text, int w)
{
    if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, w));
    return right_justify(std::string(text), w);
}

std::string padded(std::string_view text, std::size_t w)
{
    std::string s(text.substr(0, std::min(text.size(), w)));
    s.resize(w, ' ');
    return s;
}

}  // namespace crackbem
