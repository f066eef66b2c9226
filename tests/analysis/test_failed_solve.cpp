// Whole runs whose solve fails: a fast multipole solve that does not
// converge and a dense solve of an exactly singular system. Each run writes
// its message to the console and output.dat, goes on to the end as usual
// and ends with the failed-solve status.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_end.hpp"
#include "driver/run_analysis.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

struct FailedSolveCase {
    const char* name;
    const char* size_record;  // replaces "22, 0, 0" of the example
    const char* fmm;          // input.fmm
    bool duplicate_element;   // a 23rd element over element 8: two equal columns
    const char* message;      // the first line of the failure message
    const char* next_line;    // the start of the line after it ("" for none)
};

void PrintTo(const FailedSolveCase& c, std::ostream* os) { *os << c.name; }

std::string example_input_dat(const FailedSolveCase& c)
{
    std::ifstream in(std::string(CRACKBEM_SOURCE_DIR) + "/examples/edge-crack/input.dat");
    std::string out, line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (n == 3) line = c.size_record;
        if (n == 7) line = "1, 1, 1";  // one crack, one tip, one step
        out += line + "\n";
        if (c.duplicate_element && line.rfind("  22     0.500000", 0) == 0) out += "  23     5.000000     1.000000\n";
        if (c.duplicate_element && line.rfind("  22     22      1", 0) == 0)
            out += "  23      8      9   2.0  2.0    0.0    0.0\n";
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

class FailedSolveRun : public ::testing::TestWithParam<FailedSolveCase> {};

TEST_P(FailedSolveRun, ReportsTheFailureGoesOnAndEndsWithTheFailedSolveStatus)
{
    const FailedSolveCase c = GetParam();
    test::ScratchDir dir(std::string("failed_solve_") + c.name);
    dir.write_file("input.dat", example_input_dat(c));
    dir.write_file("input.fmm", c.fmm);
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
        const int message = find_line(lines, c.message);
        ASSERT_GE(message, 0);
        EXPECT_EQ(find_line(lines, c.message, message + 1), -1) << "one message per failed solve";
        if (*c.next_line != '\0') {
            ASSERT_LT(message + 1, static_cast<int>(lines.size()));
            EXPECT_EQ(lines[message + 1].rfind(c.next_line, 0), 0u) << lines[message + 1];
        }
        // The run goes on: the SIF table, the step footer and the time line follow.
        const int sif = find_line(lines, "   Crack Tip No.     1:  K_I =", message);
        EXPECT_GT(sif, message);
        const int footer = find_line(lines, "  Completed calculation for current propagation step", sif);
        EXPECT_GT(footer, sif);
        EXPECT_GT(find_line(lines, " Total CPU time, wall-clock time used =", footer), footer);
    }
    EXPECT_FALSE(lines_of((dir.path() / "output_propagation_final.plt").string()).empty());
    EXPECT_FALSE(lines_of((dir.path() / "output_field.plt").string()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Solvers, FailedSolveRun,
    ::testing::Values(
        // The GMRES iteration limit with restart 1 and an unreachable tolerance.
        FailedSolveCase{"fast_multipole_not_converged", "22, 0, 1", "10 4 6 6 1.0e-30\n0 200 200 1 8000\n", false,
                        "    GMRES solve failed, status =          -4 iterations =       10000 ",
                        " backward error =  0."},
        // Two equal elements give two equal columns: an exactly zero pivot.
        FailedSolveCase{"dense_singular", "23, 0, 0", "10, 10, 20, 20, 1.0e-8\n0, 0, 0, 50, 0\n", true,
                        "    LAPACK solver info =             45", ""}),
    [](const ::testing::TestParamInfo<FailedSolveCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crackbem
