#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace crackbem
