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

#include "bem/cbem_solve.hpp"
#include "common/run_end.hpp"
#include "driver/run_analysis.hpp"
#include "tests/analysis/whole_solve.hpp"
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

// The centre-cracked plate 2 x 4 of tests/cases/unconstrained-plate,
// loaded by tractions on its top and bottom edges with no support, and the
// same plate held at the middle element of each edge in the one direction
// that its symmetry leaves at rest there (u_x on the top and bottom, u_y on
// the sides). Both loads balance, so the held plate's supports carry
// nothing: it has the same stresses and K, and its displacements differ
// from any solution of the free plate by a rigid-body motion alone.
struct PlatePair {
    test::BundledExample free;
    std::string held_text;
};

PlatePair unconstrained_plate()
{
    PlatePair p;
    p.free = test::load_bundled("unconstrained-plate", "tests/cases");
    const int N = p.free.h.N;
    EXPECT_EQ(N, 144);  // 21 + 41 + 21 + 41 outline elements and 10 per crack face
    std::vector<std::string> lines = test::split_lines(p.free.model_text);
    const auto hold = [&](int element, int direction) {
        std::istringstream in(lines[static_cast<size_t>(N + 2 + element)]);
        int k = 0, a = 0, b = 0;
        double type[2], value[2];
        in >> k >> a >> b >> type[0] >> type[1] >> value[0] >> value[1];
        EXPECT_EQ(k, element);
        type[direction - 1] = 1.0;
        value[direction - 1] = 0.0;
        std::ostringstream out;
        out << k << ' ' << a << ' ' << b << ' ' << type[0] << ' ' << type[1] << ' ' << value[0] << ' ' << value[1];
        lines[static_cast<size_t>(N + 2 + element)] = out.str();
    };
    hold(11, 1);   // bottom
    hold(42, 2);   // right
    hold(73, 1);   // top
    hold(104, 2);  // left
    for (const std::string& l : lines) p.held_text += l + "\n";
    return p;
}

TEST(UnconstrainedPlate, IsSingularToWorkingPrecisionYetGivesTheHeldPlatesKAndStresses)
{
    const PlatePair p = unconstrained_plate();
    const int N = p.free.h.N;
    FmmSettings s = test::with_safe_capacities(p.free.s, N);

    run_outcome().solve_failed = false;
    const test::Result held = test::solve(test::Solver::conventional, N, p.held_text, s, p.free.mat, p.free.tips);
    const double held_rcond = last_dense_solve_report().rcond;
    EXPECT_FALSE(run_outcome().solve_failed);
    EXPECT_GT(held_rcond, 1e3 * kSingularRcond);
    EXPECT_EQ(held.log.find("singular"), std::string::npos);

    const test::Result free = test::solve(test::Solver::conventional, N, p.free.model_text, s, p.free.mat, p.free.tips);
    const double free_rcond = last_dense_solve_report().rcond;
    EXPECT_EQ(last_dense_solve_report().info, 0);
    EXPECT_LT(free_rcond, 1e-3 * kSingularRcond);
    EXPECT_TRUE(run_outcome().solve_failed);
    run_outcome().solve_failed = false;
    const std::string message =
        "    The displacements are not determined: a rigid-body motion is left free,\n    or elements lie on one "
        "another\n";
    EXPECT_NE(free.log.find(message), std::string::npos) << free.log.substr(0, 400);
    EXPECT_NE(free.console.find(message), std::string::npos);
    EXPECT_EQ(free.log.find("    The system is singular to working precision, rcond ="),
              free.log.find("    The system is singular"));

    // K of both tips, and the boundary stresses, as on the held plate.
    ASSERT_EQ(free.ki.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        EXPECT_NEAR(free.ki[t], held.ki[t], 1e-6 * held.ki[t]) << "tip " << t + 1;
        EXPECT_NEAR(free.kii[t], held.kii[t], 1e-6 * held.ki[t]) << "tip " << t + 1;
    }
    EXPECT_NEAR(held.ki[0], 86.28, 0.01);
    const auto table_free = test::boundary_table(free.log), table_held = test::boundary_table(held.log);
    ASSERT_EQ(table_free.size(), static_cast<size_t>(N));
    ASSERT_EQ(table_held.size(), static_cast<size_t>(N));
    for (int i = 0; i < N; ++i)
        for (int c = 4; c < 7; ++c)
            EXPECT_NEAR(table_free[i][c], table_held[i][c], 1e-6 * 100.0) << "element " << i + 1 << " column " << c;

    // The displacements differ by a rigid-body motion (a, b) + w (-y, x):
    // fitted by least squares at the midpoints, nothing else is left.
    double sxx = 0, syy = 0, sx = 0, sy = 0, su = 0, sv = 0, sxv = 0, syu = 0, scale = 0;
    for (int i = 0; i < N; ++i) {
        const double x = table_held[i][0], y = table_held[i][1];
        const double du = free.x_sol[2 * i] - held.x_sol[2 * i], dv = free.x_sol[2 * i + 1] - held.x_sol[2 * i + 1];
        sxx += x * x, syy += y * y, sx += x, sy += y, su += du, sv += dv, sxv += x * dv, syu += y * du;
        scale = std::max({scale, std::fabs(held.x_sol[2 * i]), std::fabs(held.x_sol[2 * i + 1])});
    }
    // The outline and the crack are symmetric about the origin: sx = sy = 0
    // up to rounding, so the three unknowns decouple.
    ASSERT_LT(std::fabs(sx) + std::fabs(sy), 1e-9 * N);
    const double a = su / N, b = sv / N, w = (sxv - syu) / (sxx + syy);
    double residual = 0;
    for (int i = 0; i < N; ++i) {
        const double x = table_held[i][0], y = table_held[i][1];
        const double du = free.x_sol[2 * i] - held.x_sol[2 * i], dv = free.x_sol[2 * i + 1] - held.x_sol[2 * i + 1];
        residual = std::max({residual, std::fabs(du - (a - w * y)), std::fabs(dv - (b + w * x))});
    }
    EXPECT_LT(residual, 1e-6 * scale) << "rigid motion a = " << a << ", b = " << b << ", w = " << w;
}

}  // namespace
}  // namespace crackbem
