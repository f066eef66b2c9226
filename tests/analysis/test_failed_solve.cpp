// Whole runs whose solve fails: a fast multipole solve that does not
// converge. The run writes its message to the console and output.dat, goes
// on to the end as usual and ends with the failed-solve status. (The dense
// solve's message marks the run in the same way; an exactly singular model
// is not singular to every threaded LAPACK, so that is checked on the
// message itself.)
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/run_end.hpp"
#include "driver/run_analysis.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

// examples/edge-crack on the fast multipole solver for one step.
std::string example_input_dat()
{
    std::ifstream in(std::string(CRACKBEM_SOURCE_DIR) + "/examples/edge-crack/input.dat");
    std::string out, line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (n == 3) line = "22, 0, 1";  // solver 1
        if (n == 7) line = "1, 1, 1";   // one crack, one tip, one step
        out += line + "\n";
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Index of the first line at or after `from` that starts with `prefix`; -1 when none.
int find_line(const std::vector<std::string>& lines, const std::string& prefix, int from = 0)
{
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    return -1;
}

TEST(FailedSolveRun, ReportsTheFailureGoesOnAndEndsWithTheFailedSolveStatus)
{
    // The GMRES iteration limit, with restart 1 and a tolerance no solve
    // reaches.
    const std::string message = "    GMRES solve failed, status =          -4 iterations =       10000 ";
    test::ScratchDir dir("failed_solve_fmm");
    dir.write_file("input.dat", example_input_dat());
    dir.write_file("input.fmm", "10 4 6 6 1.0e-30\n0 200 200 1 8000\n");
    EXPECT_EXIT(
        {
            if (std::freopen("console.txt", "w", stdout) == nullptr) std::_Exit(100);
            omp_set_num_threads(1);  // many small products: no thread start-up per pass
            RUN_ANALYSIS();
        },
        ::testing::ExitedWithCode(kSolveFailedStatus), "");

    for (const char* file : {"console.txt", "output.dat"}) {
        SCOPED_TRACE(file);
        const std::vector<std::string> lines = lines_of((dir.path() / file).string());
        const int at = find_line(lines, message);
        ASSERT_GE(at, 0);
        EXPECT_EQ(find_line(lines, message, at + 1), -1) << "one message per failed solve";
        ASSERT_LT(at + 1, static_cast<int>(lines.size()));
        // The last backward error: finite, and above the tolerance asked for.
        const std::string head = " backward error = ";
        ASSERT_EQ(lines[at + 1].rfind(head, 0), 0u) << lines[at + 1];
        const double backward_error = std::stod(lines[at + 1].substr(head.size()));
        EXPECT_TRUE(std::isfinite(backward_error)) << lines[at + 1];
        EXPECT_GT(backward_error, 1.0e-30) << lines[at + 1];
        // The run goes on: the SIF table, the step footer and the time line follow.
        const int sif = find_line(lines, "   Crack Tip No.     1:  K_I =", at);
        EXPECT_GT(sif, at);
        const int footer = find_line(lines, "  Completed calculation for current propagation step", sif);
        EXPECT_GT(footer, sif);
        EXPECT_GT(find_line(lines, " Total CPU time, wall-clock time used =", footer), footer);
    }
    EXPECT_FALSE(lines_of((dir.path() / "output_propagation_final.plt").string()).empty());
    EXPECT_FALSE(lines_of((dir.path() / "output_field.plt").string()).empty());
}

}  // namespace
}  // namespace crackbem
