// The reader on a file it opens (read in blocks) and on a stream it is given
// (read line by line): the same text gives the same values, line numbers and
// messages, wherever the block boundaries fall.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../support/run_capture.hpp"
#include "common/record_reader.hpp"

namespace crackbem {
namespace {

constexpr std::size_t B = kReadBlockSize;

// A header line of `bytes` bytes, its end of line included.
std::string header(std::size_t bytes) { return std::string(bytes - 1, 'h') + "\n"; }

// "7 1 2" padded with blanks to a line of `length` characters.
std::string padded_record(std::size_t length) { return "7 1 2" + std::string(length - 5, ' '); }

struct Triple {
    int k = -1;
    double x = -1, y = -1;
};

// After the header line, records "node record 1", 2, ... of (integer, real,
// real): `want` are read; then, with a message, the next one ends the run.
struct FileCase {
    const char* name;
    std::string text;
    std::vector<Triple> want;
    std::int64_t lines_used;  // line number after the records of `want`
    const char* message;
};

enum class Source { stream, file };

class ReaderSources : public ::testing::TestWithParam<std::tuple<FileCase, Source>> {
protected:
    // The reader on the case's text, from the chosen source.
    RecordReader& reader()
    {
        const auto& [c, source] = GetParam();
        if (source == Source::stream) {
            text_.str(c.text);
            reader_.attach(text_);
        } else {
            const std::string path = ::testing::TempDir() + "/reader_sources_" + c.name + ".dat";
            std::ofstream(path, std::ios::binary) << c.text;
            EXPECT_TRUE(reader_.open(path));
        }
        return reader_;
    }

private:
    std::istringstream text_;
    RecordReader reader_{"input.dat"};
};

TEST_P(ReaderSources, ReadTheSameRecordsLinesAndMessages)
{
    test::CapturedRun run(false);
    const FileCase& c = std::get<0>(GetParam());
    RecordReader& r = reader();
    r.skip_line("node block header");
    int n = 0;
    for (const Triple& want : c.want) {
        Triple t;
        ++n;
        r.read(RecordName("node", n), {t.k, t.x, t.y});
        EXPECT_EQ(t.k, want.k) << "record " << n;
        EXPECT_EQ(t.x, want.x) << "record " << n;
        EXPECT_EQ(t.y, want.y) << "record " << n;
    }
    EXPECT_EQ(r.line_number(), c.lines_used);
    if (c.message != nullptr) {
        Triple t;
        EXPECT_EXIT(r.read(RecordName("node", n + 1), {t.k, t.x, t.y}), ::testing::ExitedWithCode(1), c.message);
    }
}

const FileCase kFileCases[] = {
    {"boundary_inside_a_token", header(B - 4) + "7 1.5 2.0\n8 3 4\n", {{7, 1.5, 2.0}, {8, 3, 4}}, 3, nullptr},
    {"boundary_after_an_end_of_line", header(B - 10) + "7 1.5 2.0\n8 3 4\n", {{7, 1.5, 2.0}, {8, 3, 4}}, 3,
     nullptr},
    {"boundary_between_cr_and_lf", header(B - 10) + "7 1.5 2.0\r\n8 3 4\r\n", {{7, 1.5, 2.0}, {8, 3, 4}}, 3,
     nullptr},
    {"boundary_inside_a_record_over_lines", header(B - 3) + "7\n1.5,\n 2.0\n8 3 4\n", {{7, 1.5, 2.0}, {8, 3, 4}},
     5, nullptr},
    {"boundary_inside_a_long_line", header(3 * B + 17) + "7 1.5 2.0\n", {{7, 1.5, 2.0}}, 2, nullptr},
    {"last_token_without_end_of_line", "h\n7 1.5 2.0\n8 3 4", {{7, 1.5, 2.0}, {8, 3, 4}}, 3,
     "input.dat, node record 3, line 3: end of file before the record is complete"},
    {"file_ends_at_the_boundary_without_end_of_line", header(B - 9) + "7 1.5 2.0", {{7, 1.5, 2.0}}, 2,
     "input.dat, node record 2, line 2: end of file before the record is complete"},
    {"record_missing_after_the_last", "h\n7 1 2\n", {{7, 1, 2}}, 2,
     "input.dat, node record 2, line 2: end of file before the record is complete"},
    {"bad_token_after_the_boundary", header(B - 4) + "7 1.5 2.0\n8 3 4x\n", {{7, 1.5, 2.0}}, 2,
     "input.dat, node record 2, line 3: '4x' is not a real number"},
    {"header_at_the_limit", header(kMaxLineLength + 1) + "7 1 2\n", {{7, 1, 2}}, 2, nullptr},
    {"record_at_the_limit", "h\n" + padded_record(kMaxLineLength) + "\n8 3 4\n", {{7, 1, 2}, {8, 3, 4}}, 3,
     nullptr},
    {"record_at_the_limit_at_the_end", "h\n" + padded_record(kMaxLineLength), {{7, 1, 2}}, 2, nullptr},
    {"record_past_the_limit", "h\n" + padded_record(kMaxLineLength + 1) + "\n", {}, 1,
     "input.dat, node record 1, line 2: the line is longer than 1048576 characters"},
    {"record_past_the_limit_at_the_end", "h\n" + padded_record(kMaxLineLength + 1), {}, 1,
     "input.dat, node record 1, line 2: the line is longer than 1048576 characters"},
    // The carriage return of a line end counts towards the length.
    {"record_at_the_limit_with_cr", "h\n" + padded_record(kMaxLineLength) + "\r\n", {}, 1,
     "input.dat, node record 1, line 2: the line is longer than 1048576 characters"},
    {"past_the_limit_on_the_second_line_of_a_record", "h\n7 1\n" + padded_record(kMaxLineLength + 1) + "\n", {}, 1,
     "input.dat, node record 1, line 3: the line is longer than 1048576 characters"},
};

INSTANTIATE_TEST_SUITE_P(
    Texts, ReaderSources,
    ::testing::Combine(::testing::ValuesIn(kFileCases), ::testing::Values(Source::stream, Source::file)),
    [](const ::testing::TestParamInfo<std::tuple<FileCase, Source>>& i) {
        return std::string(std::get<0>(i.param).name) +
               (std::get<1>(i.param) == Source::file ? "_from_file" : "_from_stream");
    });

TEST(ReaderFile, AFailingReadOfTheFileIsAReadErrorNotTheEndOfTheFile)
{
    test::CapturedRun run(false);
    // The first bytes of a process's memory are not mapped: reading them fails.
    RecordReader r("input.dat");
    ASSERT_TRUE(r.open("/proc/self/mem"));
    EXPECT_EXIT(r.read_text_line("title record"), ::testing::ExitedWithCode(1),
                "input.dat, title record, line 1: read error");
}

TEST(ReaderFile, AnEmptyFileHasNoLine)
{
    test::CapturedRun run(false);
    const std::string path = ::testing::TempDir() + "/reader_empty.dat";
    std::ofstream(path).close();
    RecordReader r("input.dat");
    ASSERT_TRUE(r.open(path));
    EXPECT_EXIT(r.read_text_line("title record"), ::testing::ExitedWithCode(1),
                "input.dat, title record, line 0: end of file, the line is missing");
}

TEST(ReaderFile, OpeningAgainStartsFromTheFirstLine)
{
    const std::string path = ::testing::TempDir() + "/reader_again.dat";
    std::ofstream(path) << "first\nsecond\n";
    RecordReader r("input.dat");
    ASSERT_TRUE(r.open(path));
    EXPECT_EQ(r.read_text_line("title record").substr(0, 6), "first ");
    ASSERT_TRUE(r.open(path));
    EXPECT_EQ(r.read_text_line("title record").substr(0, 6), "first ");
    EXPECT_EQ(r.line_number(), 1);
}

TEST(RecordNames, NumberedRecordsAreNamedByTheirBlock)
{
    EXPECT_EQ(RecordName("field-point", 12).text(), "field-point record 12");
    EXPECT_EQ(RecordName("size record").text(), "size record");
    EXPECT_EQ(RecordName(std::string("crack-tip record 3")).text(), "crack-tip record 3");
}

}  // namespace
}  // namespace crackbem
