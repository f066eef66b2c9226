#include "common/record_reader.hpp"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "common/run_end.hpp"

namespace crackbem {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool all_digits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

bool parse_integer_token(std::string_view token, int& value)
{
    std::string_view digits = token;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (!all_digits(digits)) return false;
    const std::string s(token);
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

bool parse_real_token(std::string_view token, double& value)
{
    return scan_real_token(token, value) == RealToken::ok;
}

RealToken scan_real_token(std::string_view token, double& value)
{
    // [sign] (digits [. [digits]] | . digits) [(E|e|D|d) [sign] digits]
    std::string s(token);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa_digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return RealToken::bad_form;
    if (i < s.size()) {
        char& e = s[i];
        if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return RealToken::bad_form;
        e = 'E';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!all_digits(std::string_view(s).substr(i))) return RealToken::bad_form;
    }
    errno = 0;
    const double v = std::strtod(s.c_str(), nullptr);
    // Overflow gives an infinity; underflow a tiny or zero value, which is kept.
    if (errno == ERANGE && std::isinf(v)) return RealToken::overflow;
    value = v;
    return RealToken::ok;
}

RecordReader::RecordReader(std::string file_name) : file_name_(std::move(file_name)) {}

bool RecordReader::open(const std::string& path, std::string* why)
{
    own_.reset();
    in_ = nullptr;
    // A directory opens as a stream but cannot be read: refuse it here.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (why != nullptr) *why = "it is a directory";
        return false;
    }
    errno = 0;
    auto file = std::make_unique<std::ifstream>(path);
    if (!*file) {
        if (why != nullptr) {
            if (errno == ENOENT) *why = "";
            else *why = errno != 0 ? std::strerror(errno) : "it cannot be opened";
        }
        return false;
    }
    own_ = std::move(file);
    in_ = own_.get();
    line_number_ = 0;
    return true;
}

void RecordReader::attach(std::istream& in)
{
    own_.reset();
    in_ = &in;
    line_number_ = 0;
}

bool RecordReader::next_line(std::string_view record, std::string& line)
{
    if (in_ == nullptr) return false;
    line.clear();
    // Character by character, so that a line without end stops at the
    // limit instead of taking all memory.
    bool any = false;
    for (int c = in_->get(); c != std::char_traits<char>::eof(); c = in_->get()) {
        any = true;
        if (c == '\n') break;
        if (line.size() == kMaxLineLength) {
            ++line_number_;
            fail(record, "the line is longer than " + std::to_string(kMaxLineLength) + " characters");
        }
        line.push_back(static_cast<char>(c));
    }
    // A failing read is not the end of the file.
    if (in_->bad()) {
        ++line_number_;
        fail(record, "read error");
    }
    if (!any) return false;
    ++line_number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void RecordReader::fail(std::string_view record, const std::string& what) const
{
    fail_run(file_name_ + ", " + std::string(record) + ", line " + std::to_string(line_number_) + ": " +
             what);
}

std::string RecordReader::read_text_line(std::string_view record)
{
    std::string line;
    if (!next_line(record, line)) fail(record, "end of file, the line is missing");
    line.resize(78, ' ');
    line.resize(80, ' ');
    return line;
}

void RecordReader::skip_line(std::string_view record)
{
    std::string line;
    if (!next_line(record, line)) fail(record, "end of file, the line is missing");
}

void RecordReader::read(std::string_view record, std::initializer_list<RecordItem> items)
{
    if (items.size() == 0) {
        skip_line(record);
        return;
    }
    auto item = items.begin();
    std::string line;
    // A comma ends a value; two commas with nothing between them, or a comma
    // that opens the record, leave an empty value.
    bool after_comma = true;
    while (item != items.end()) {
        if (!next_line(record, line)) fail(record, "end of file before the record is complete");
        std::size_t i = 0;
        while (item != items.end()) {
            while (i < line.size() && is_blank(line[i])) ++i;
            if (i >= line.size()) break;
            if (line[i] == ',') {
                if (after_comma) fail(record, "empty value before ','");
                after_comma = true;
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < line.size() && !is_blank(line[j]) && line[j] != ',') ++j;
            const std::string token = line.substr(i, j - i);
            if (int* t = item->int_target()) {
                if (!parse_integer_token(token, *t)) fail(record, "'" + token + "' is not an integer");
            } else {
                const RealToken r = scan_real_token(token, *item->real_target());
                if (r == RealToken::bad_form) fail(record, "'" + token + "' is not a real number");
                if (r == RealToken::overflow) fail(record, "'" + token + "' is beyond the range of a real number");
            }
            ++item;
            after_comma = false;
            i = j;
        }
    }
}

}  // namespace crackbem
