// Every line the solver writes, line by line: errors, warnings, header,
// history and closing lines, on the streams the settings name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/text_record.hpp"
#include "gmres_test_caller.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem::test {
namespace {

using Text = std::vector<std::string>;

// Pads expected numbers to their printed column: in the warnings on M and LWORK, blanks(10) +
// "20", blanks(9) + "814" and blanks(11) + "9" each make twelve characters, so a value with one
// more digit needs one blank less.
std::string blanks(int k) { return std::string(k, ' '); }

// The captured output of the stream with that number.
std::string stream_text(const CapturedRun& run, int unit)
{
    // Each number other than 0 and 6 counts as the console, so a negative error_unit must be
    // turned into 6 before it is passed in.
    return unit == 0 ? run.error() : unit == 6 ? run.log() : run.console();
}

// The last count lines of a text, or the whole text when it is shorter; the clamp keeps the start
// iterator from falling before begin().
Text tail(const Text& t, std::size_t count)
{
    return Text(t.end() - static_cast<long>(std::min(count, t.size())), t.end());
}

// Maps (1, 0) to (0, -1), at right angles to it. With b = (1, 0) and restart length 1, the single
// search direction cannot reduce the residual, so the backward error stays at 1 in each iteration
// and the solve runs to its iteration limit.
Dense rotation()
{
    Dense a(2);
    a(1, 2) = 1.0;
    a(2, 1) = -1.0;
    return a;
}

// Two one-line texts, the title that opens the header and the column heading that closes it. The
// heading is a Text of its own so that it can be compared directly with a console that holds
// nothing else.
const Text kHeaderTitleAndEnd[2] = {
    {blanks(20) + "CONVERGENCE HISTORY FOR GMRES"},
    {" Iteration   Arnoldi b.e.    True b.e."},
};

// ------------------------------------------------------------------ errors

struct ErrorCase {
    // Becomes part of the test's name, so it has to be unique within the table and made of
    // letters, digits and underscores.
    const char* name;
    int n, nl, m, lwork, side;
    int error_unit;  // the stream the message must reach: 0, 6 (given as -1) or the console (7)
    // The exact lines, empty ones and trailing blanks included: the M message ends in "GMRES :"
    // while the others end in "GMRES : ".
    Text lines;
};

class GmresErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(GmresErrorText, LineByLine)
{
    const ErrorCase& k = GetParam();
    CapturedRun run;
    // The matrix has at least order 1 even when the case asks for n = 0; the order under test is
    // put into c.n afterwards, and that is the value call() hands to the solver.
    GmresTestCaller c(test_matrix(std::max(k.n, 1)), k.m, k.lwork, k.nl);
    c.n = k.n;
    c.setting(1) = k.error_unit;
    c.setting(4) = k.side;
    // Bad arguments must end the solve on the very first call, so no request is ever served and b
    // need not be set.
    ASSERT_EQ(c.call(), kGmresFinished);
    // -1 stands for the log, as the header test also shows by printing unit 6 for it.
    const int unit = k.error_unit < 0 ? 6 : k.error_unit;
    EXPECT_EQ(split_lines(stream_text(run, unit)), k.lines);
    for (int other : {0, 6, 7}) {
        if (other == unit) continue;
        EXPECT_EQ(stream_text(run, other), "") << "stream " << other;
    }
}

// The two space cases differ in why they fail. With n = nl = 100 even m = 1 needs 1 + 105 + 500 +
// 1 + 1 = 608 entries, one more than the 607 given. With nl = 50 and n = 100, m = 1 would need
// only 308 of the 500, but m is not lowered when nl differs from n, so the line about no m is
// absent.
INSTANTIATE_TEST_SUITE_P(
    Table, GmresErrorText,
    ::testing::Values(
        ErrorCase{"n_below_one", 0, 0, 5, 1000, 0, 0, {"", "  ERROR GMRES : ", "      N < 1 ", ""}},
        ErrorCase{"m_below_one", 10, 10, 0, 1000, 0, 0, {"", "  ERROR GMRES :", "      M < 1 ", ""}},
        ErrorCase{"preconditioner", 10, 10, 5, 1000, 4, -1, {"", "  ERROR GMRES : ", "      Undefined preconditioner ", ""}},
        ErrorCase{"space_nl_differs", 100, 50, 10, 500, 0, 7,
                  {"", "  ERROR GMRES : ", "      Not enough space for the problem", ""}},
        ErrorCase{"space_no_m", 100, 100, 20, 607, 0, 0,
                  {"", "  ERROR GMRES : ", "      Not enough space for the problem",
                   "      the space does not permit any m", ""}}),
    [](const ::testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- warnings

// Every first-call warning at once, in their order: n = 12, m = 20,
// orthogonalisation 9, initial guess 3, max_iterations 0, restart_residual 5
// and LWORK = 300. lwork_min is 814 for m = 20 and 422 for m = 12 (the
// residual strategy as passed counts as the recurrence residual); with the
// corrected settings 300 fits m = 9.
TEST(GmresWarningText, AllFirstCallWarningsInOrder)
{
    CapturedRun run;
    const int n = 12;
    // b is an eigenvector of 2I, so one step solves the system and the iteration count plays no
    // part in this test.
    GmresTestCaller c(diagonal_matrix(std::vector<double>(n, 2.0)), 20, 300);
    c.setting(2) = 6;
    c.setting(5) = 9;
    c.setting(6) = 3;
    c.setting(7) = 0;
    c.setting(8) = 5;
    c.set_b(std::vector<double>(n, 1.0));
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    EXPECT_EQ(c.m, 9);
    // Holds the need for M after its cut to n, not for the final 9: 144 + 12 * 17 + 60 + 1 + 12 +
    // 1 = 422. The 12 before the last term is the extra vector counted because restart_residual
    // was still 5.
    EXPECT_EQ(c.info[2], 422);
    EXPECT_EQ(c.ints, (std::array<int, 8>{0, 6, 0, 0, 0, 0, 12, 1}));
    // The order shows when each value is taken. The 814 is for M = 20 before any cut, 400 + 340 +
    // 60 + 1 + 12 + 1. The final 9 uses the corrected settings: m = 9 needs 81 + 153 + 60 + 1 + 1
    // = 296, which fits 300, while m = 10 needs 332.
    const Text want = {
        "", "  WARNING  GMRES : ", "        Undefined orthogonalisation ", "        Default MGS ", "",
        "", "  WARNING GMRES : ", "        For M = " + blanks(10) + "20  optimal value ",
        "        for LWORK =  " + blanks(9) + "814", "",
        "", "  WARNING GMRES : ", "        Undefined intial guess ", "        Default x0 = 0 ", "",
        "", "  WARNING GMRES :", "        Negative max number of iterations", "        Default N ", "",
        "", "  WARNING GMRES :", "        Undefined strategy for the residual", "        at restart",
        "        Default 1 ", "",
        "", "  WARNING GMRES : ", "        Parameter M bigger than N", "        New value for M " + blanks(10) + "12", "",
        "", "  WARNING GMRES : ", "        Workspace too small for M", "        New value for M " + blanks(11) + "9", "",
    };
    EXPECT_EQ(split_lines(run.log()), want);
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.error(), "");
}

// Valid settings: the workspace note is the one warning.
TEST(GmresWarningText, ValidSettingsWriteOnlyTheWorkspaceNote)
{
    CapturedRun run;
    const int n = 12;
    // The 1000 entries are ample, so M stays 10; the note still reports the optimal size, 100 +
    // 170 + 60 + 1 + 10 = 341, where the last 10 is the room classical Gram-Schmidt takes for m
    // dot products.
    GmresTestCaller c(test_matrix(n), 10, 1000);
    c.setting(2) = 7;
    c.setting(5) = 2;
    c.setting(7) = 100;
    c.set_b(std::vector<double>(n, 1.0));
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], 0);
    const Text want = {"", "  WARNING GMRES : ", "        For M = " + blanks(10) + "10  optimal value ",
                       "        for LWORK =  " + blanks(9) + "341", ""};
    EXPECT_EQ(split_lines(run.console()), want);
    EXPECT_EQ(run.log(), "");
    EXPECT_EQ(run.error(), "");
}

// warning_unit 0: a corrected restart_residual gives no warning; the header
// (here on the console) shows the corrected value.
TEST(GmresWarningText, NoWarningsWhenWarningUnitIsZero)
{
    CapturedRun run;
    const int n = 8;
    GmresTestCaller c(test_matrix(n), 4, 1000);
    // With the history on unit 7 the header goes to the console too, so the console is the one
    // stream to search for a stray warning.
    c.setting(3) = 7;
    c.setting(8) = 5;
    c.setting(7) = 100;
    c.set_b(std::vector<double>(n, 1.0));
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.setting(8), 1);
    const Text got = split_lines(run.console());
    // The header is 21 lines long; the check stops the test before the fixed indices below could
    // run past the end.
    ASSERT_GE(got.size(), 21u);
    EXPECT_EQ(got[0], kHeaderTitleAndEnd[0][0]);
    EXPECT_EQ(got[3], "Warnings are not displayed:");
    EXPECT_EQ(got[10], "True residual computed at restart");
    for (const std::string& line : got) EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
    EXPECT_EQ(run.log(), "");
    EXPECT_EQ(run.error(), "");
}

// ------------------------------------------------------- header and history

// diag(1, 2, 3, 1, 2, 3) with b = 1: the minimal residuals are 1/sqrt(7)
// after one step, 1/sqrt(57) after two, and 0 after three.
TEST(GmresHistoryText, HeaderHistoryAndClosingLines)
{
    CapturedRun run;
    const int n = 6;
    // 134 is exactly the need for n = m = 6: 36 + 66 + 30 + 1 + 1. It keeps M at 6 and is the
    // optimal size the header prints.
    GmresTestCaller c(diagonal_matrix({1, 2, 3, 1, 2, 3}), 6, 134);
    c.setting(3) = 6;
    // Tighter than the default 1e-5; the third-step checks below use the same 1e-8 as their bound.
    c.real(1) = 1e-8;
    c.set_b(std::vector<double>(n, 1.0));
    ASSERT_TRUE(c.run());
    ASSERT_EQ(c.info[0], 0);
    ASSERT_EQ(c.info[1], 3);
    const Text got = split_lines(run.log());
    const Text header = {
        blanks(20) + "CONVERGENCE HISTORY FOR GMRES",
        "",
        "Errors are displayed in unit:  0",
        "Warnings are not displayed:",
        "Matrix size:       6",
        "Local matrix size:       6",
        "Restart:       6",
        "No preconditioning",
        "Modified Gram-Schmidt",
        "Default initial guess x_0 = 0",
        "True residual computed at restart",
        "Maximum number of iterations:     6",
        "Tolerance for convergence: 0.10E-07",
        "Backward error on the unpreconditioned system Ax = b:",
        "    the residual is normalised by ||b||",
        "Backward error on the preconditioned system (P1)A(P2)y = (P1)b:",
        "    the preconditioned residual is normalised by ||(P1)b||",
        "Optimal size for the local workspace:    134",
        "",
        "Convergence history: b.e. on the preconditioned system",
        " Iteration   Arnoldi b.e.    True b.e.",
    };
    // 21 header lines, 3 iterations and 6 closing lines; no warning is mixed in because
    // warning_unit is 0.
    ASSERT_EQ(got.size(), 21u + 3u + 6u);
    EXPECT_EQ(Text(got.begin(), got.begin() + 21), header);
    EXPECT_EQ(got[21], "    1           0.38E+00       --");
    EXPECT_EQ(got[22], "    2           0.13E+00       --");
    // After three steps, one for each distinct eigenvalue, only rounding error is left and its
    // digits are not predictable. The line is therefore cut into columns: count and blanks in 0 to
    // 15, Arnoldi value in 16 to 23, blanks in 24 to 30, true value in 31 to 38.
    const std::string& third = got[23];
    ASSERT_EQ(third.size(), 39u);
    EXPECT_EQ(third.substr(0, 16), "    3           ");
    EXPECT_EQ(third.substr(24, 7), blanks(7));
    EXPECT_LE(std::strtod(third.substr(16, 8).c_str(), nullptr), 1e-8);
    EXPECT_LE(std::strtod(third.substr(31, 8).c_str(), nullptr), 1e-8);
    // The two backward errors are rounding noise as well, so the expected text is formatted from
    // the estimates the solve returned.
    const Text closing = {
        "",
        "Convergence achieved",
        "B.E. on the preconditioned system:   " + fixed_exponent(c.estimates[0], 8, 2),
        "B.E. on the unpreconditioned system: " + fixed_exponent(c.estimates[1], 8, 2),
        "info(1) =  0",
        "Number of iterations (info(2)):     3",
    };
    EXPECT_EQ(Text(got.begin() + 24, got.end()), closing);
    // Ties the last true value in the history to the preconditioned estimate handed back to the
    // caller.
    EXPECT_EQ(third.substr(31, 8), fixed_exponent(c.estimates[0], 8, 2));
    // The console has the last header line and every history line.
    EXPECT_EQ(split_lines(run.console()), (Text{header[20], got[21], got[22], got[23]}));
    EXPECT_EQ(run.error(), "");
}

struct HeaderCase {
    const char* name;
    int error_unit, warning_unit, side, orth, guess, residual, max_it, m;
    // Go to reals 2 to 5. A pair of zeros selects the norm of the right-hand side as the divisor;
    // one nonzero value is enough for the scaled form, as with 0 and 0.5 in both_sides.
    double s_ux, s_u0, s_px, s_p0;
    // header lines 3, 4, 7 to 12, 15, 17
    Text lines;
};

class GmresHeaderText : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(GmresHeaderText, SettingLines)
{
    const HeaderCase& k = GetParam();
    CapturedRun run;
    const int n = 8;
    GmresTestCaller c(test_matrix(n), k.m, 2000);
    c.setting(1) = k.error_unit;
    c.setting(2) = k.warning_unit;
    c.setting(3) = 6;
    c.setting(4) = k.side;
    c.setting(5) = k.orth;
    c.setting(6) = k.guess;
    c.setting(7) = k.max_it;
    c.setting(8) = k.residual;
    c.real(2) = k.s_ux;
    c.real(3) = k.s_u0;
    c.real(4) = k.s_px;
    c.real(5) = k.s_p0;
    c.left = Precond::diagonal;
    c.right = Precond::lower;
    c.set_b(std::vector<double>(n, 1.0));
    c.set_x0(std::vector<double>(n, 0.1));
    ASSERT_TRUE(c.run());
    const Text got = split_lines(run.log());
    // When warnings share the log, as in both_sides, the workspace note comes before the header,
    // so the title has to be searched for. If it is missing, first equals the size and the next
    // check fails before anything is indexed.
    std::size_t first = 0;
    while (first < got.size() && got[first] != kHeaderTitleAndEnd[0][0]) ++first;
    ASSERT_LE(first + 21, got.size());
    // Offsets count from 0, so they are one less than the line numbers named in HeaderCase; the
    // order must match its lines.
    const Text picked = {got[first + 2], got[first + 3],  got[first + 6],  got[first + 7],
                         got[first + 8], got[first + 9],  got[first + 10], got[first + 11],
                         got[first + 14], got[first + 16]};
    EXPECT_EQ(picked, k.lines);
}

// The first case asks for M = 20 with n = 8, hence "Restart: 8". Numbers too wide for their field
// become asterisks: 123456 in five columns and unit 123 in two. Unit 123 is only printed here,
// since these solves raise no error.
INSTANTIATE_TEST_SUITE_P(
    Table, GmresHeaderText,
    ::testing::Values(
        HeaderCase{"errors_to_log_asterisks", -1, 0, 1, 1, 1, 0, 123456, 20, 0, 0, 0, 0,
                   {"Errors are displayed in unit:  6", "Warnings are not displayed:", "Restart:       8",
                    "Left preconditioning", "Iterative modified Gram-Schmidt", "User supplied initial guess",
                    "Recurrence residual at restart", "Maximum number of iterations: *****",
                    "    the residual is normalised by ||b||",
                    "    the preconditioned residual is normalised by ||(P1)b||"}},
        HeaderCase{"scales_and_wide_unit", 123, 7, 2, 2, 0, 1, 50, 4, 1.5, 0.25, 2e-3, 0,
                   {"Errors are displayed in unit: **", "Warnings are displayed in unit:  7", "Restart:       4",
                    "Right preconditioning", "Classical Gram-Schmidt", "Default initial guess x_0 = 0",
                    "True residual computed at restart", "Maximum number of iterations:    50",
                    "    the residual is normalised by         0.15E+01 * ||x|| + 0.25E+00",
                    "    the preconditioned residual is normalised by 0.20E-02 * ||(P2)y|| + 0.00E+00"}},
        HeaderCase{"both_sides", 0, 6, 3, 3, 1, 1, 40, 5, 0, 0.5, 0, 0,
                   {"Errors are displayed in unit:  0", "Warnings are displayed in unit:  6", "Restart:       5",
                    "Left and right preconditioning", "Iterative classical Gram-Schmidt",
                    "User supplied initial guess", "True residual computed at restart",
                    "Maximum number of iterations:    40",
                    "    the residual is normalised by         0.00E+00 * ||x|| + 0.50E+00",
                    "    the preconditioned residual is normalised by ||(P1)b||"}}),
    [](const ::testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.name); });

// Zero right-hand side: its warning, then the zero line (no console copy).
TEST(GmresHistoryText, ZeroRightHandSide)
{
    CapturedRun run;
    // b is never set: the constructor fills the workspace with zeros, and these serve as the
    // right-hand side.
    GmresTestCaller c(test_matrix(4), 2, 500);
    c.setting(2) = 6;
    c.setting(3) = 6;
    c.setting(7) = 10;
    ASSERT_TRUE(c.run());
    const Text want = {"", "  WARNING GMRES : ", "        Null right hand side", "        solution set to zero", "",
                       "    0           0.00E+00       0.00E+00"};
    const Text got = split_lines(run.log());
    // Five lines of workspace note, the 21-line header, then the lines in want.
    ASSERT_EQ(got.size(), 5u + 21u + want.size());
    EXPECT_EQ(tail(got, want.size()), want);
    EXPECT_EQ(split_lines(run.console()), kHeaderTitleAndEnd[1]);
}

// Zero initial residual: the zero line, then its warning.
TEST(GmresHistoryText, ZeroInitialResidual)
{
    CapturedRun run;
    GmresTestCaller c(diagonal_matrix({2, 4, 8}), 2, 500);
    c.setting(2) = 6;
    c.setting(3) = 6;
    // Makes the solve start from the x0 given. A times (1, 1, 1) is the diagonal (2, 4, 8), which
    // equals b, so the residual is exactly zero without rounding.
    c.setting(6) = 1;
    c.setting(7) = 10;
    c.set_x0({1, 1, 1});
    c.set_b({2, 4, 8});
    ASSERT_TRUE(c.run());
    const Text want = {"    0           0.00E+00       0.00E+00", "", "  WARNING GMRES : ",
                       "        Intial residual is zero", "        initial guess is solution", ""};
    const Text got = split_lines(run.log());
    ASSERT_EQ(got.size(), 5u + 21u + want.size());
    EXPECT_EQ(tail(got, want.size()), want);
    EXPECT_EQ(split_lines(run.console()), kHeaderTitleAndEnd[1]);
}

// No convergence: the history ends with the history copy of the warning and
// the summary; the warning stream (here the console) gets its own copy.
TEST(GmresHistoryText, NoConvergence)
{
    CapturedRun run;
    GmresTestCaller c(rotation(), 1, 100);
    c.setting(2) = 7;
    c.setting(3) = 6;
    // With restart length 1 these are three cycles of one step each; the true backward error
    // appears only on the last line.
    c.setting(7) = 3;
    c.set_b({1.0, 0.0});
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], -4);
    const Text history = {
        "    1           0.10E+01       --",
        "    2           0.10E+01       --",
        "    3           0.10E+01       0.10E+01",
    };
    // The history copy of the warning has no blank after "GMRES :", while the copy on the warning
    // stream has one, so the two texts cannot be shared.
    Text want_log = {"", "  WARNING GMRES :", "        No convergence after ", blanks(12) + "3  iterations ", "",
                     "B.E. on the preconditioned system:   0.10E+01",
                     "B.E. on the unpreconditioned system: 0.10E+01", "info(1) = -4",
                     "Number of iterations (info(2)):     3"};
    want_log.insert(want_log.begin(), history.begin(), history.end());
    const Text log = split_lines(run.log());
    ASSERT_EQ(log.size(), 21u + want_log.size());
    EXPECT_EQ(tail(log, want_log.size()), want_log);

    // The console serves as warning stream and as receiver of the history copy, so this fixes how
    // they interleave: workspace note, heading, iterations, warning. The 20 is the need for m = 1,
    // nl = 2: 1 + 7 + 10 + 1 + 1.
    Text want_console = {"", "  WARNING GMRES : ", "        For M = " + blanks(11) + "1  optimal value ",
                         "        for LWORK =  " + blanks(10) + "20", "", kHeaderTitleAndEnd[1][0]};
    want_console.insert(want_console.end(), history.begin(), history.end());
    for (const std::string& line :
         {std::string(), std::string("  WARNING GMRES : "), std::string("        No convergence after "),
          blanks(12) + "3  iterations ", std::string()})
        want_console.push_back(line);
    EXPECT_EQ(split_lines(run.console()), want_console);
}

// Counts above 99999 fill their five-column fields with asterisks.
TEST(GmresHistoryText, CountsAboveFiveDigits)
{
    CapturedRun run;
    GmresTestCaller c(rotation(), 1, 100);
    // Keeps the caller from storing every request of 100000 iterations.
    c.record = false;
    c.setting(3) = 6;
    c.setting(7) = 100000;
    c.set_b({1.0, 0.0});
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.info[0], -4);
    EXPECT_EQ(c.info[1], 100000);
    const Text log = split_lines(run.log());
    // Header, one line for each iteration, five lines of warning and four of summary.
    ASSERT_EQ(log.size(), 21u + 100000u + 5u + 4u);
    EXPECT_EQ(log[11], "Maximum number of iterations: *****");
    // Iteration 99999 is the last whose count fits; the next line, the first in want, already
    // shows asterisks.
    EXPECT_EQ(log[21 + 99998], "99999           0.10E+01       --");
    const Text want = {"*****           0.10E+01       0.10E+01",
                       "",
                       "  WARNING GMRES :",
                       "        No convergence after ",
                       blanks(7) + "100000  iterations ",
                       "",
                       "B.E. on the preconditioned system:   0.10E+01",
                       "B.E. on the unpreconditioned system: 0.10E+01",
                       "info(1) = -4",
                       "Number of iterations (info(2)): *****"};
    EXPECT_EQ(tail(log, want.size()), want);
    // The heading and the iterations; warning_unit is 0, so the warning reaches only the history
    // stream.
    EXPECT_EQ(split_lines(run.console()).size(), 1u + 100000u);
}

// The fast multipole caller's streams (errors to standard error, no
// warnings, no history): a solve, also with b = 0, writes nothing.
TEST(GmresHistoryText, SilentSolves)
{
    for (bool zero_rhs : {false, true}) {
        CapturedRun run;
        const int n = 10;
        // The workspace is exactly the need for orthogonalisation 3, so the 3 here has to agree
        // with setting 5 below: 16 + 60 + 50 + 1 + 4 = 131. With less, m would be lowered.
        GmresTestCaller c(test_matrix(n), 4, static_cast<int>(lwork_need(4, n, 3, 1)));
        c.setting(4) = 2;
        c.setting(5) = 3;
        c.setting(6) = 1;
        c.setting(7) = 10000;
        c.right = Precond::lower;
        const std::vector<double> b(n, zero_rhs ? 0.0 : 1.0);
        c.set_b(b);
        // b doubles as the initial guess, so the second pass starts from zero with a zero
        // right-hand side.
        c.set_x0(b);
        ASSERT_TRUE(c.run());
        EXPECT_EQ(c.info[0], 0);
        EXPECT_EQ(run.console(), "");
        EXPECT_EQ(run.log(), "");
        EXPECT_EQ(run.error(), "");
    }
}

}  // namespace
}  // namespace crackbem::test
