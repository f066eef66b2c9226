#include "common/record_reader.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "common/run_end.hpp"

namespace crackbem {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (!is_digit(c)) return false;
    return true;
}

// Conversion of a token of the real form by strtod, which tells an overflow
// (an infinity) from an underflow (a tiny or zero value, which is kept).
RealToken strtod_real(std::string_view token, std::size_t exponent, double& value)
{
    std::string s(token);
    if (exponent < s.size()) s[exponent] = 'E';
    errno = 0;
    const double v = std::strtod(s.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(v)) return RealToken::overflow;
    value = v;
    return RealToken::ok;
}

// "'<token>' <what>".
std::string about_token(std::string_view token, const char* what)
{
    std::string message = "'";
    message.append(token);
    message.append("' ");
    message.append(what);
    return message;
}

// Tokens up to this length with a D exponent are converted from a copy on
// the stack.
constexpr std::size_t kShortToken = 64;

}  // namespace

std::string RecordName::text() const
{
    std::string s(name_);
    if (numbered_) s += " record " + std::to_string(number_);
    return s;
}

bool parse_integer_token(std::string_view token, int& value)
{
    std::string_view digits = token;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (!all_digits(digits)) return false;
    // from_chars takes a minus sign but no plus sign.
    const char* first = token[0] == '+' ? token.data() + 1 : token.data();
    const char* last = token.data() + token.size();
    int v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last) return false;
    value = v;
    return true;
}

bool parse_real_token(std::string_view token, double& value)
{
    return scan_real_token(token, value) == RealToken::ok;
}

RealToken scan_real_token(std::string_view token, double& value)
{
    // [sign] (digits [. [digits]] | . digits) [(E|e|D|d) [sign] digits]
    const std::string_view s = token;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return RealToken::bad_form;
    const std::size_t exponent = i;
    if (i < s.size()) {
        const char e = s[i];
        if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return RealToken::bad_form;
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!all_digits(s.substr(i))) return RealToken::bad_form;
    }

    // from_chars rounds correctly, as strtod does, but takes neither a plus
    // sign nor the letter D: a D exponent is converted from a copy with E.
    const bool d_exponent = exponent < s.size() && (s[exponent] == 'D' || s[exponent] == 'd');
    if (d_exponent && s.size() > kShortToken) return strtod_real(token, exponent, value);
    char copy[kShortToken];
    const char* first = s.data();
    if (d_exponent) {
        std::memcpy(copy, s.data(), s.size());
        copy[exponent] = 'E';
        first = copy;
    }
    const char* last = first + s.size();
    if (*first == '+') ++first;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc() && end == last && !std::isinf(v)) {
        value = v;
        return RealToken::ok;
    }
    // Beyond the range either way (from_chars then gives no value): strtod
    // tells an overflow from an underflow.
    return strtod_real(token, exponent, value);
}

RecordReader::RecordReader(std::string file_name) : file_name_(std::move(file_name)) {}

void RecordReader::restart(std::istream* in)
{
    in_ = in;
    begin_ = end_ = 0;
    at_end_ = bad_ = false;
}

bool RecordReader::open(const std::string& path, std::string* why)
{
    own_.reset();
    restart(nullptr);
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
    restart(own_.get());
    line_number_ = 0;
    return true;
}

void RecordReader::attach(std::istream& in)
{
    own_.reset();
    restart(&in);
    line_number_ = 0;
}

void RecordReader::fill()
{
    // The unread bytes move to the front; a full buffer grows, up to what
    // a line of the longest length and its end need.
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (capacity_ - end_ < 2) {
        const std::size_t grown = capacity_ == 0 ? kReadBlockSize : 2 * capacity_;
        auto bigger = std::make_unique<char[]>(grown);
        if (end_ > 0) std::memcpy(bigger.get(), buffer_.get(), end_);
        buffer_ = std::move(bigger);
        capacity_ = grown;
    }
    char* to = buffer_.get() + end_;
    const std::size_t room = capacity_ - end_;
    if (own_ != nullptr) {
        // A whole block from the file.
        in_->read(to, static_cast<std::streamsize>(room));
        end_ += static_cast<std::size_t>(in_->gcount());
        if (in_->bad()) bad_ = true;
        else if (in_->eof()) at_end_ = true;
        return;
    }
    // From a stream of the caller: up to the end of the current line. The
    // end of line is taken but not stored, and put back here; failbit with
    // the room filled means the line goes on, else the stream gives nothing.
    in_->getline(to, static_cast<std::streamsize>(room));
    const auto taken = static_cast<std::size_t>(in_->gcount());
    end_ += taken;
    if (in_->bad()) {
        bad_ = true;
    } else if (in_->eof()) {
        at_end_ = true;
    } else if (!in_->fail()) {
        to[taken - 1] = '\n';
    } else if (taken + 1 == room) {
        in_->clear();
    } else {
        at_end_ = true;
    }
}

bool RecordReader::next_line(RecordName record, std::string_view& line)
{
    if (in_ == nullptr) return false;
    std::size_t searched = 0;  // unread bytes known to hold no end of line
    for (;;) {
        const char* start = buffer_.get() + begin_;
        const std::size_t unread = end_ - begin_;
        const auto* end_of_line =
            unread > searched ? static_cast<const char*>(std::memchr(start + searched, '\n', unread - searched))
                              : nullptr;
        const std::size_t length = end_of_line != nullptr ? static_cast<std::size_t>(end_of_line - start) : unread;
        // Bounded, so that a line without end cannot take all memory.
        if (length > kMaxLineLength) {
            ++line_number_;
            fail(record, "the line is longer than " + std::to_string(kMaxLineLength) + " characters");
        }
        if (end_of_line == nullptr) {
            // A failing read is not the end of the file.
            if (bad_) {
                ++line_number_;
                fail(record, "read error");
            }
            if (!at_end_) {
                searched = unread;
                fill();
                continue;
            }
            if (unread == 0) return false;
        }
        begin_ += end_of_line != nullptr ? length + 1 : length;
        ++line_number_;
        line = std::string_view(start, length);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
}

void RecordReader::fail(RecordName record, const std::string& what) const
{
    fail_run(file_name_ + ", " + record.text() + ", line " + std::to_string(line_number_) + ": " + what);
}

std::string RecordReader::read_text_line(RecordName record)
{
    std::string_view line;
    if (!next_line(record, line)) fail(record, "end of file, the line is missing");
    std::string text(line.substr(0, 78));
    text.resize(80, ' ');
    return text;
}

void RecordReader::skip_line(RecordName record)
{
    std::string_view line;
    if (!next_line(record, line)) fail(record, "end of file, the line is missing");
}

void RecordReader::read(RecordName record, std::initializer_list<RecordItem> items)
{
    if (items.size() == 0) {
        skip_line(record);
        return;
    }
    auto item = items.begin();
    std::string_view line;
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
            const std::string_view token = line.substr(i, j - i);
            if (int* t = item->int_target()) {
                if (!parse_integer_token(token, *t)) fail(record, about_token(token, "is not an integer"));
            } else {
                const RealToken r = scan_real_token(token, *item->real_target());
                if (r == RealToken::bad_form) fail(record, about_token(token, "is not a real number"));
                if (r == RealToken::overflow) fail(record, about_token(token, "is beyond the range of a real number"));
            }
            ++item;
            after_comma = false;
            i = j;
        }
    }
}

}  // namespace crackbem
