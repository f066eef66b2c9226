/*
 * Checks how RecordReader turns lines of text into values and how it ends the run when it cannot.
 * Most tests attach a reader to an in-memory stream and then call read, read_text_line or
 * skip_line in file order, since each call goes on from the line after the last one used. The
 * tables pair a text with the values it must give or with the message of its refusal. Refusals run
 * under EXPECT_EXIT, in a child process, so the exit with code 1 does not end the test program.
 * Opening by path is checked here only for paths that must be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <streambuf>
#include <type_traits>

#include "../support/run_capture.hpp"
#include "common/record_reader.hpp"

namespace crackbem {
namespace {

// Reads one record of (integer, real, real) from the given text.
struct Triple {
    // No expected value in the table of good cases is -1, so an item that the reader left unset
    // shows up as a mismatch.
    int k = -1;
    double x = -1, y = -1;
};

struct GoodCase {
    const char* name;
    const char* text;
    Triple want;
    // Blank lines inside a record count too: "7 1.5", an empty line and "2.0" make 3.
    int lines_used;
};

class ReaderAccepts : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ReaderAccepts, IntegerRealReal)
{
    std::istringstream in(GetParam().text);
    RecordReader r("input.dat");
    r.attach(in);
    Triple t;
    // The type of each target selects the conversion: "3" is accepted for the real x and gives
    // 3.0, while "3.0" for the integer k is refused in the error table below.
    r.read("node record 1", {t.k, t.x, t.y});
    EXPECT_EQ(t.k, GetParam().want.k);
    EXPECT_DOUBLE_EQ(t.x, GetParam().want.x);
    EXPECT_DOUBLE_EQ(t.y, GetParam().want.y);
    EXPECT_EQ(r.line_number(), GetParam().lines_used);
    // The next record starts on the next line.
    std::string rest;
    // Taken straight from the stream, not through the reader, so it also shows that an attached
    // reader consumes nothing beyond the line that completes the record.
    std::getline(in, rest);
    EXPECT_EQ(rest, "next");
}

// Words after the third value are dropped with the rest of their line. A magnitude too small for a
// double, as in 1e-400, is read as zero and not refused, unlike one that is too large.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReaderAccepts,
    ::testing::Values(GoodCase{"blanks", "7 1.5 2.0\nnext\n", {7, 1.5, 2.0}, 1},
                      GoodCase{"commas", "7,1.5,2.0\nnext\n", {7, 1.5, 2.0}, 1},
                      GoodCase{"mixed", "  7 ,  1.5,\t2.0  \nnext\n", {7, 1.5, 2.0}, 1},
                      GoodCase{"trailing_words", "7 1.5 2.0 node at corner 99\nnext\n", {7, 1.5, 2.0}, 1},
                      GoodCase{"split", "7\n1.5,\n 2.0\nnext\n", {7, 1.5, 2.0}, 3},
                      GoodCase{"blank_line_inside", "7 1.5\n\n2.0\nnext\n", {7, 1.5, 2.0}, 3},
                      GoodCase{"integer_for_real", "7 3 -2\nnext\n", {7, 3.0, -2.0}, 1},
                      GoodCase{"d_exponent", "+7 2.1D+05 -1.5d-3\nnext\n", {7, 2.1e5, -1.5e-3}, 1},
                      GoodCase{"e_forms", "-7 .5e1 5.\nnext\n", {-7, 5.0, 5.0}, 1},
                      GoodCase{"crlf", "7 1.5 2.0\r\nnext\n", {7, 1.5, 2.0}, 1},
                      GoodCase{"largest_reals", "7 1.7976931348623157e308 -1.7976931348623157D+308\nnext\n",
                               {7, 1.7976931348623157e308, -1.7976931348623157e308}, 1},
                      GoodCase{"underflow_to_zero", "7 1e-400 -1D-330\nnext\n", {7, 0.0, -0.0}, 1}),
    [](const ::testing::TestParamInfo<GoodCase>& i) { return std::string(i.param.name); });

struct BadCase {
    const char* name;
    const char* text;
    // A regular expression searched for in the child's error output, so part of the message is
    // enough. A literal star has to be escaped, as in the repeat_count case.
    const char* message;
};

class ReaderRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(ReaderRefuses, WithFileRecordLineAndToken)
{
    test::CapturedRun run(false);
    std::istringstream in(GetParam().text);
    RecordReader r("input.dat");
    r.attach(in);
    Triple t;
    // The read has to end the process by itself; if it returned, the death test would fail. Values
    // stored in t by the child never reach this process.
    EXPECT_EXIT(r.read("element record 17", {t.k, t.x, t.y}), ::testing::ExitedWithCode(1),
                GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ReaderRefuses,
    ::testing::Values(
        BadCase{"real_for_integer", "3.0 1 2\n", "input.dat, element record 17, line 1: '3.0' is not an integer"},
        BadCase{"word", "3 x 2\n", "input.dat, element record 17, line 1: 'x' is not a real number"},
        BadCase{"repeat_count", "3 2*1.0\n", "input.dat, element record 17, line 1: '2\\*1.0' is not a real"},
        BadCase{"empty_value", "3,,1.0 2.0\n", "input.dat, element record 17, line 1: empty value before ','"},
        BadCase{"leading_comma", ",3 1.0 2.0\n", "line 1: empty value before ','"},
        BadCase{"end_of_file", "3 1.0\n", "input.dat, element record 17, line 1: end of file before the record"},
        BadCase{"integer_overflow", "3000000000 1 2\n", "'3000000000' is not an integer"},
        BadCase{"inf_text", "3 inf 2\n", "'inf' is not a real number"},
        BadCase{"real_overflow", "3 1e400 2\n",
                "input.dat, element record 17, line 1: '1e400' is beyond the range of a real number"},
        BadCase{"real_overflow_just", "3 1e309 2\n", "'1e309' is beyond the range of a real number"},
        BadCase{"real_overflow_d", "3 1.0 1D309\n", "'1D309' is beyond the range of a real number"},
        BadCase{"real_overflow_negative", "3 -1.8e308 2\n", "'-1.8e308' is beyond the range of a real number"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// A stream that serves `text` and then fails, as a file whose device fails
// after its first bytes.
class FailingAfter : public std::streambuf {
public:
    explicit FailingAfter(std::string text) : text_(std::move(text))
    {
        // The get area points into text_ itself, so that string must not be changed or moved while
        // the buffer is in use.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    // Called once the get area is used up. Throwing makes an istream input function set badbit,
    // where returning end of file would set eofbit; that difference is what the test needs.
    int_type underflow() override { throw std::ios_base::failure("device error"); }

private:
    std::string text_;
};

struct LineCase {
    const char* name;
    // A std::string because the long texts are built at run time and one of them consists of NUL
    // bytes, which a C string could not carry.
    std::string text;
    bool text_line;  // read as a text line, else as a record of three items
    const char* message;
};

class ReaderLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReaderLines, RefusesWithItsOwnMessage)
{
    test::CapturedRun run(false);
    std::istringstream in(GetParam().text);
    RecordReader r("input.dat");
    r.attach(in);
    Triple t;
    EXPECT_EXIT(
        {
            if (GetParam().text_line) r.read_text_line("title record");
            else r.read("node record 1", {t.k, t.x, t.y});
        },
        ::testing::ExitedWithCode(1), GetParam().message);
}

// The limit is 1048576 characters, and one more is refused, even when the excess is only blanks.
// The zeros case holds 3 * 1048576 NUL bytes and no end of line, so the refusal cannot depend on
// finding one.
INSTANTIATE_TEST_SUITE_P(
    Limits, ReaderLines,
    ::testing::Values(
        LineCase{"title_past_limit", std::string(kMaxLineLength + 1, 'x') + "\n", true,
                 "input.dat, title record, line 1: the line is longer than 1048576 characters"},
        LineCase{"record_past_limit", "7 1.5\n" + std::string(kMaxLineLength + 1, ' ') + "2.0\n", false,
                 "input.dat, node record 1, line 2: the line is longer than 1048576 characters"},
        LineCase{"zeros_without_end", std::string(3 << 20, '\0'), true,
                 "input.dat, title record, line 1: the line is longer than"}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST(Reader, ALineAtTheLimitIsRead)
{
    // Exactly the limit, the end of line not counted. The second read returning "next" shows that
    // the long line was consumed whole although only 78 of its characters are kept.
    std::istringstream in(std::string(kMaxLineLength, 'x') + "\nnext\n");
    RecordReader r("input.dat");
    r.attach(in);
    EXPECT_EQ(r.read_text_line("title record"), std::string(78, 'x') + "  ");
    EXPECT_EQ(r.read_text_line("analysis-type record"), "next" + std::string(76, ' '));
}

TEST(Reader, AFailingReadIsAReadErrorNotTheEndOfTheFile)
{
    test::CapturedRun run(false);
    FailingAfter buf("7 1.5\n");
    std::istream in(&buf);
    RecordReader r("input.dat");
    r.attach(in);
    Triple t;
    EXPECT_EXIT(r.read("node record 1", {t.k, t.x, t.y}), ::testing::ExitedWithCode(1),
                "input.dat, node record 1, line 2: read error");
}

TEST(Reader, ADirectoryIsRefusedWhenOpened)
{
    RecordReader r("input.dat");
    std::string why;
    EXPECT_FALSE(r.open(::testing::TempDir(), &why));
    EXPECT_EQ(why, "it is a directory");
    // The string still holds the reason from the directory, so the empty result shows that a
    // failed open resets it when it has no reason of its own to give.
    EXPECT_FALSE(r.open(::testing::TempDir() + "/no-such-input.dat", &why));
    EXPECT_EQ(why, "");
}

// Line numbers past 2^31 stay positive.
static_assert(std::is_same_v<decltype(RecordReader("x").line_number()), std::int64_t>);

TEST(Reader, HeaderLinesAreSkippedWholeWhatTheyHold)
{
    std::istringstream in("1 2.0 3.0 looks like data\n4 5.0 6.0\n");
    RecordReader r("input.dat");
    r.attach(in);
    // The header would parse as a valid record with k = 1; getting k = 4 shows that it was skipped
    // and not read.
    r.skip_line("node block header");
    Triple t;
    r.read("node record 1", {t.k, t.x, t.y});
    EXPECT_EQ(t.k, 4);
    EXPECT_EQ(t.x, 5.0);
}

TEST(Reader, TextLinesKeepTheFirst78Characters)
{
    const std::string long_title(100, 'x');
    // The results are 80 characters wide, padded with blanks: the empty line gives 80 blanks, the
    // 100 characters are cut to 78 plus two blanks, and "short" gets 75 blanks.
    std::istringstream in("\n" + long_title + "\nshort\n");
    RecordReader r("input.dat");
    r.attach(in);
    const std::string empty = r.read_text_line("title record");
    EXPECT_EQ(empty, std::string(80, ' '));
    const std::string cut = r.read_text_line("title record");
    EXPECT_EQ(cut, std::string(78, 'x') + "  ");
    EXPECT_EQ(r.read_text_line("analysis-type record"), "short" + std::string(75, ' '));
}

}  // namespace
}  // namespace crackbem
