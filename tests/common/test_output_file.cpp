#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/run_capture.hpp"
#include "common/output_file.hpp"

namespace crackbem {
namespace {

// More than the stream's own buffer holds: the text reaches the file whole
// and in order, the part past the buffer's size too.
TEST(OutputFile, TextLongerThanItsBufferArrivesWhole)
{
    test::ScratchDir dir("output-file");
    std::string text;
    for (int i = 0; text.size() < OutputFile::kBufferSize * 2 + 17; ++i) text += std::to_string(i) + '\n';
    {
        OutputFile out;
        out.create("table.txt");
        ASSERT_TRUE(out.stream);
        out.stream << text;
        out.stream.flush();
        EXPECT_EQ(dir.read_file("table.txt"), text);
        out.stream << "last\n";
    }
    EXPECT_EQ(dir.read_file("table.txt"), text + "last\n");
}

TEST(OutputFile, CreatingEmptiesAnExistingFile)
{
    test::ScratchDir dir("output-file");
    dir.write_file("old.txt", "old contents\n");
    OutputFile out;
    out.create("old.txt");
    ASSERT_TRUE(out.stream);
    out.stream.close();
    EXPECT_EQ(dir.read_file("old.txt"), "");
}

TEST(OutputFile, AFileThatCannotBeCreatedFailsTheStream)
{
    test::ScratchDir dir("output-file");
    OutputFile out;
    out.create("no-such-directory/table.txt");
    EXPECT_FALSE(out.stream);
}


// A run stopped by a signal after the buffer has filled once: the file holds
// the first lines of the text, each with its line end, and no part of the
// line that did not fit.
struct StoppedWriteCase {
    const char* name;
    std::size_t shortest, longest;  // line lengths, cycled from shortest to longest
};

class StoppedWrite : public ::testing::TestWithParam<StoppedWriteCase> {};

TEST_P(StoppedWrite, LeavesOnlyWholeLines)
{
    const StoppedWriteCase& c = GetParam();
    test::ScratchDir dir("stopped-write");
    std::vector<std::string> lines;
    std::size_t total = 0;
    for (std::size_t i = 0; total < OutputFile::kBufferSize * 3 / 2; ++i) {
        std::string line = std::to_string(i);
        const std::size_t width = c.shortest + i % (c.longest - c.shortest + 1);
        line.resize(std::max(width, line.size()), 'x');
        total += line.size() + 1;
        lines.push_back(line);
    }
    EXPECT_EXIT(
        {
            OutputFile out;
            out.create("table.txt");
            for (const std::string& line : lines) out.stream << line << '\n';
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const std::string got = dir.read_file("table.txt");
    ASSERT_GT(got.size(), OutputFile::kBufferSize - c.longest - 1);
    ASSERT_LE(got.size(), OutputFile::kBufferSize);
    std::string expected;
    for (std::size_t i = 0; expected.size() < got.size(); ++i) expected += lines[i] + '\n';
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Lines, StoppedWrite,
                         ::testing::Values(StoppedWriteCase{"BoundaryTableRows", 161, 161},
                                           StoppedWriteCase{"FieldPointRows", 112, 112},
                                           StoppedWriteCase{"GeometryRows", 40, 40},
                                           StoppedWriteCase{"OneToThreeHundredCharacters", 1, 300}),
                         [](const ::testing::TestParamInfo<StoppedWriteCase>& p) { return std::string(p.param.name); });

// A line longer than the whole buffer cannot wait for its end: it goes out
// in pieces, and reaches the file whole and in order.
TEST(OutputFile, LineLongerThanTheBufferArrivesWhole)
{
    test::ScratchDir dir("output-file");
    const std::string first = "first\n";
    const std::string longest(OutputFile::kBufferSize * 2 + 5, 'y');
    {
        OutputFile out;
        out.create("long.txt");
        out.stream << first << longest << '\n' << "after\n";
        out.stream.close();
        EXPECT_TRUE(out.stream);
    }
    EXPECT_EQ(dir.read_file("long.txt"), first + longest + "\nafter\n");
}

// A new file is never one that exists: not a file, not a link (not even
// one that points nowhere), and what was there stays.
TEST(OutputFile, CreatingANewFileRefusesATakenName)
{
    test::ScratchDir dir("output-file");
    dir.write_file("taken.txt", "kept\n");
    std::filesystem::create_symlink("target.txt", "link.txt");
    for (const char* name : {"taken.txt", "link.txt"}) {
        OutputFile out;
        out.create_new(name);
        EXPECT_FALSE(out.stream) << name;
    }
    EXPECT_EQ(dir.read_file("taken.txt"), "kept\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "target.txt"));
    OutputFile fresh;
    fresh.create_new("fresh.txt");
    ASSERT_TRUE(fresh.stream);
    fresh.stream << "new\n";
    fresh.stream.close();
    EXPECT_EQ(dir.read_file("fresh.txt"), "new\n");
}

}  // namespace
}  // namespace crackbem
