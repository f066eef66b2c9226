// Reader of the input files: text lines, header lines and free-format
// records.
//
// A free-format record holds values separated by blanks or commas; it may
// run on over further lines; the rest of the line on which its last value
// stands is ignored; each record starts on a new line. An integer item needs
// an integer token; a real item also takes an integer token and the
// exponent letters E, e, D and d. Repeat counts and empty values between two
// commas are refused.
//
// A record that cannot be read ends the run with a message naming the file,
// the record, the line and the offending token. A real token beyond the
// range of double precision is refused (a value that underflows is taken
// as the nearest double, zero included). A line longer than
// kMaxLineLength characters is refused, and so is a failing read, each
// with its own message.
//
// A file the reader opens itself is read in blocks of kReadBlockSize bytes;
// from a stream it is given, the reader takes no byte past the end of the
// line it needs, so the stream stays where the last record ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace crackbem {

// Longest line the reader takes, far above any record of the input files.
inline constexpr std::size_t kMaxLineLength = 1 << 20;

// Size of the blocks in which an opened file is read.
inline constexpr std::size_t kReadBlockSize = 1 << 16;

// Name of a record in messages: a text such as "size record", or the number
// of a record in its block ("node record 7"), put into words only when a
// message needs it. It refers to the text it is given, which outlives it
// as the argument of a call does.
class RecordName {
public:
    RecordName(const char* name) : name_(name) {}
    RecordName(std::string_view name) : name_(name) {}
    RecordName(const std::string& name) : name_(name) {}
    // "<block> record <number>".
    RecordName(std::string_view block, long long number) : name_(block), number_(number), numbered_(true) {}

    std::string text() const;

private:
    std::string_view name_;
    long long number_ = 0;
    bool numbered_ = false;
};

// A target of one item of a free-format record.
class RecordItem {
public:
    RecordItem(int& target) : int_(&target) {}
    RecordItem(double& target) : real_(&target) {}
    int* int_target() const { return int_; }
    double* real_target() const { return real_; }

private:
    int* int_ = nullptr;
    double* real_ = nullptr;
};

class RecordReader {
public:
    explicit RecordReader(std::string file_name);

    // Opens the file for reading; false when it does not exist or cannot be
    // read (a directory, no permission), with the reason in `why` (left
    // empty when the file does not exist).
    bool open(const std::string& path, std::string* why = nullptr);
    // Reads from a stream the caller owns (tests).
    void attach(std::istream& in);

    // Text line: the first 78 characters of the next line, blank-padded to 80.
    std::string read_text_line(RecordName record);
    // Header line: skips one line whatever it holds.
    void skip_line(RecordName record);
    // One free-format record into the given items, in order.
    void read(RecordName record, std::initializer_list<RecordItem> items);

    // Number of the last line read (1-based; 0 before the first).
    std::int64_t line_number() const { return line_number_; }
    const std::string& file_name() const { return file_name_; }

private:
    // The next line, without its end, into `line` (valid until the next
    // call); false at the end of the file. A read that fails, or a line
    // beyond kMaxLineLength, ends the run.
    bool next_line(RecordName record, std::string_view& line);
    // Appends what the source holds next to the unread bytes; at the end of
    // the source or when it fails, sets at_end_ or bad_.
    void fill();
    void restart(std::istream* in);
    [[noreturn]] void fail(RecordName record, const std::string& what) const;

    std::string file_name_;
    std::unique_ptr<std::ifstream> own_;
    std::istream* in_ = nullptr;
    std::int64_t line_number_ = 0;

    // Bytes taken from the source; [begin_, end_) not yet read as lines.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0, begin_ = 0, end_ = 0;
    bool at_end_ = false;  // the source has no more bytes
    bool bad_ = false;     // the source failed
};

// Token checks, shared with the tests: whole-token integer and real forms.
// Both refuse a value their type cannot hold.
bool parse_integer_token(std::string_view token, int& value);
bool parse_real_token(std::string_view token, double& value);

// Why a token is not a real: its form, or a magnitude beyond double
// precision.
enum class RealToken { ok, bad_form, overflow };
RealToken scan_real_token(std::string_view token, double& value);

}  // namespace crackbem
