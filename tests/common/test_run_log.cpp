/*
 * Checks where each LogTo destination puts its lines, in what form, and that a failed write to the
 * log ends the process.
 */
#include <gtest/gtest.h>

#include "../support/run_capture.hpp"
#include "common/run_log.hpp"

namespace crackbem {
namespace {

TEST(RunLog, DestinationsAndWholeMessages)
{
    test::CapturedRun run(false);
    write_log(LogTo::console, Lines{"c"});
    write_log(LogTo::file, Lines{"f"});
    write_log(LogTo::console_then_file, Lines{"a1", "a2"});
    write_log(LogTo::file_then_console, FreeRecord().text("b"));
    EXPECT_EQ(run.console(), "c\na1\na2\n b\n");
    EXPECT_EQ(run.log(), "f\na1\na2\n b\n");
}

TEST(RunLog, AFailedWriteEndsTheRun)
{
    test::CapturedRun run(false);
    // EXPECT_EXIT runs the write in a child process, so the exit does not end the tests.
    run_files().log.stream->setstate(std::ios::badbit);
    EXPECT_EXIT(write_log(LogTo::file, Lines{"x"}), ::testing::ExitedWithCode(1), "write to output.dat failed");
}

}  // namespace
}  // namespace crackbem
