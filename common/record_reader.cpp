#include "common/record_reader.hpp"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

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
    if (mantissa_digits == 0) return false;
    if (i < s.size()) {
        char& e = s[i];
        if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
        e = 'E';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!all_digits(std::string_view(s).substr(i))) return false;
    }
    value = std::strtod(s.c_str(), nullptr);
    return true;
}

RecordReader::RecordReader(std::string file_name) : file_name_(std::move(file_name)) {}

bool RecordReader::open(const std::string& path)
{
    own_ = std::make_unique<std::ifstream>(path);
    if (!*own_) {
        own_.reset();
        in_ = nullptr;
        return false;
    }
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

bool RecordReader::next_line(std::string& line)
{
    if (in_ == nullptr || !std::getline(*in_, line)) return false;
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
    if (!next_line(line)) fail(record, "end of file, the line is missing");
    line.resize(78, ' ');
    line.resize(80, ' ');
    return line;
}

void RecordReader::skip_line(std::string_view record)
{
    std::string line;
    if (!next_line(line)) fail(record, "end of file, the line is missing");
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
        if (!next_line(line)) fail(record, "end of file before the record is complete");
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
            } else if (!parse_real_token(token, *item->real_target())) {
                fail(record, "'" + token + "' is not a real number");
            }
            ++item;
            after_comma = false;
            i = j;
        }
    }
}

}  // namespace crackbem
