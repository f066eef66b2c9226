/*
 * Runs the whole program on small edge-cracked plates and checks what a run leaves behind: exit
 * status, error lines, console, output.dat and the propagation plot files. A test edits records of
 * a PlateInput, passes its text and the fast multipole input to run_analysis, and inspects the
 * RunOutcome. Optional arguments prepare the run's directory, set the crack opening the solver
 * double returns, give a command line or stop the run within a step. The expected status is 0 for
 * a completed run, 1 for refused input or a failed write, 2 for a refused command line and 3 when
 * a stress intensity factor was not finite.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "run_fixture.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem::test {
namespace {

using Strings = std::vector<std::string>;

// Compares whole lines, leading and trailing blanks included, so an expected string must carry the
// exact padding of the output. An absent line gives 0, which lets one helper serve for both
// "exactly once" and "not at all".
long count_lines(const Strings& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

// The position of the first line equal to `line` at or after `from`.
std::size_t find_line(const Strings& lines, const std::string& line, std::size_t from = 0)
{
    // A start position at or past the end skips the loop, so searches can be chained: once one
    // line is missing, each search that starts from its result also gives lines.size(). Checking
    // the last position against size() therefore covers the whole chain.
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return lines.size();
}

// Steps count from 0, so a run of two steps prints headings 0 and 1. The number is right-aligned
// in twelve columns after the equals sign; a changed width breaks each comparison with these
// strings.
const std::string kHeading0 = "  Start calculation for propagation step no. =           0";
const std::string kHeading1 = "  Start calculation for propagation step no. =           1";
const std::string kFooter = "  Completed calculation for current propagation step";
// Expected in place of a step's result table and footer when no tip is left to grow, as in the run
// without tips below.
const std::string kAllStopped = "  All cracks are stopped because of reaching boundary";

TEST(RunAnalysis, BannerAndEchoesLineByLine)
{
    PlateInput in;
    const RunOutcome r = run_analysis("echo", in.text(), default_fmm());
    ASSERT_EQ(r.status, 0);
    const Strings expected_start = {
        std::string(79, '-'),
    };
    ASSERT_GE(r.output_dat.size(), 30u);
    // The banner takes indices 0 to 10, each padded to 79 columns. The echoes start at index 11,
    // which is where the offset in the loop further down comes from; a longer banner would move
    // both.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(r.output_dat[i].size(), 79u) << "banner line " << i + 1;
    EXPECT_EQ(r.output_dat[0], std::string(79, '-'));
    EXPECT_EQ(r.output_dat[1].substr(0, 21), " Program:   crackbem ");
    EXPECT_EQ(r.output_dat[2], "            A fast multiplole boundary element method (BEM) code for modeling  ");
    EXPECT_EQ(r.output_dat[3], "            general 2-D crack problems (Calculating stress intensity factors   ");
    EXPECT_EQ(r.output_dat[4], "            and predicting propagation paths of multiple cracks in 2-D solids) ");
    EXPECT_EQ(r.output_dat[5], std::string(79, ' '));
    EXPECT_EQ(r.output_dat[10], std::string(79, '-'));
    // The title and the analysis line are echoed padded to 78 columns: 18 characters and 60
    // blanks, 13 characters and 65 blanks. The 22 degrees of freedom are two for each of the 11
    // elements. Reals have a mantissa below one and a D exponent, so 210000 appears as 0.210D+06.
    const Strings echo = {
        std::string("Edge-cracked plate") + std::string(60, ' '),
        std::string(" Plane strain") + std::string(65, ' '),
        "",
        "  Total number of elements           =          11",
        "  Total number of DOFs               =          22",
        "  Number of field points             =           0",
        "  Young's modulus                    =   0.210D+06",
        "  Poisson ratio                      =   0.300D+00",
        "",
        "  Number of cracks                   =           1",
        "  Number of crack tips               =           1",
        "  Number of propagation steps        =           2",
        "",
        "  Conventional BEM solver is used:",
        "",
        kHeading0,
    };
    // The log and the console must agree on the echoes. The size check comes first because the
    // loop indexes up to 11 + 16 - 1 = 26, and a run that stopped early would otherwise be read
    // out of bounds.
    for (const Strings* s : {&r.output_dat, &r.console}) {
        ASSERT_GE(s->size(), 11 + echo.size());
        for (std::size_t i = 0; i < echo.size(); ++i) EXPECT_EQ((*s)[11 + i], echo[i]) << "echo line " << i;
    }
    // The banner is the same on the console.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(r.console[i], r.output_dat[i]);
}

TEST(RunAnalysis, StepLinesComeInOrderAndEndWithTheTimeLine)
{
    PlateInput in;
    const RunOutcome r = run_analysis("order", in.text(), default_fmm());
    ASSERT_EQ(r.status, 0);
    const Strings& log = r.output_dat;
    // Each search starts where the last one ended, so the positions can only stay equal or grow. A
    // line missing in the middle makes its position and the later ones equal to log.size(), and
    // the strict comparisons below then fail.
    const std::size_t h0 = find_line(log, kHeading0);
    const std::size_t sif = find_line(log, "  Results of Stress Intensity Factors (SIFs):", h0);
    const std::size_t f0 = find_line(log, kFooter, sif);
    const std::size_t h1 = find_line(log, kHeading1, f0);
    const std::size_t f1 = find_line(log, kFooter, h1);
    EXPECT_LT(h0, sif);
    EXPECT_LT(sif, f0);
    EXPECT_LT(f0, h1);
    EXPECT_LT(h1, f1);
    // Needed beside the comparisons above: if just the last footer were missing, f1 would be
    // log.size() and still greater than h1. It also guards the indexing of the lines after the
    // footer.
    ASSERT_LT(f1, log.size());
    // After the last footer come exactly two lines, an empty one and the time line, so f1 + 2 is
    // the last index.
    ASSERT_EQ(log.size(), f1 + 3);
    EXPECT_EQ(log[f1 + 1], "");
    // The time line: label, F10.2, " (sec),", F10.2, " (sec)".
    const std::string& t = log[f1 + 2];
    // The width is the sum of the pieces: a label of 39, a number of 10, a unit of 7, a number of
    // 10 and a unit of 6 give 72. The substr offsets 39, 49, 56 and 66 follow from the same sum.
    ASSERT_EQ(t.size(), 72u);
    EXPECT_EQ(t.substr(0, 39), " Total CPU time, wall-clock time used =");
    EXPECT_EQ(t.substr(49, 7), " (sec),");
    EXPECT_EQ(t.substr(66), " (sec)");
    for (const std::string& field : {t.substr(39, 10), t.substr(56, 10)}) {
        // The times vary from run to run, so just their form is checked. Once the leading blanks
        // are skipped, a sign, an inner blank or a filler character fails the test, and two
        // decimals in ten columns put the point at index 7.
        const std::size_t digits = field.find_first_not_of(' ');
        ASSERT_NE(digits, std::string::npos) << field;
        EXPECT_EQ(field.find_first_not_of("0123456789.", digits), std::string::npos) << field;
        EXPECT_EQ(field[7], '.') << field;
    }
    // The solver double's console line is on the console only.
    EXPECT_EQ(count_lines(r.console, "  [test double] CBEM_SOLVE step           0"), 1);
    EXPECT_EQ(count_lines(r.output_dat, "  [test double] CBEM_SOLVE step           0"), 0);
    // Two steps grew the crack twice: 11 + 6 + 6 elements in the last block.
    const Strings anim = r.file("output_propagation_animation.plt");
    // The animation file gains a block in each step, while the final file holds the last block
    // alone; hence two zone headers against one.
    const Strings fin = r.file("output_propagation_final.plt");
    EXPECT_EQ(count_lines(anim, " ZONES\" "), 2);
    EXPECT_EQ(count_lines(fin, " ZONES\" "), 1);
    EXPECT_EQ(count_lines(fin, " ZONE T=\"Plate\", N=          23 , E=          23 "), 1);
}

// The counts record holds the numbers of cracks, tips and propagation steps in that order. The
// echo is the line expected for the third value as it was read.
struct StepCountCase {
    const char* counts;
    const char* echo;
};

class StepCount : public ::testing::TestWithParam<StepCountCase> {};

// The echo must show the value from the input even where the run uses another: -3 is echoed as -3,
// yet heading 0 and one footer appear and heading 1 does not. The case with the value 1 gives the
// same run without any adjustment.
TEST_P(StepCount, NonPositiveStepCountRunsOneStepAndEchoesAsRead)
{
    PlateInput in;
    in.counts = GetParam().counts;
    const RunOutcome r = run_analysis("nstep", in.text(), default_fmm());
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count_lines(r.output_dat, GetParam().echo), 1);
    EXPECT_EQ(count_lines(r.output_dat, kHeading0), 1);
    EXPECT_EQ(count_lines(r.output_dat, kHeading1), 0);
    EXPECT_EQ(count_lines(r.output_dat, kFooter), 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, StepCount,
                         ::testing::Values(StepCountCase{"1, 1, 0", "  Number of propagation steps        =           0"},
                                           StepCountCase{"1, 1, -3", "  Number of propagation steps        =          -3"},
                                           StepCountCase{"1, 1, 1", "  Number of propagation steps        =           1"}),
                         [](const ::testing::TestParamInfo<StepCountCase>& p) {
                             // GoogleTest accepts only unique names made of letters, digits and
                             // underscores. The counts text has commas, blanks and a minus sign,
                             // so it goes through the naming helper together with the case index.
                             return test::numbered_case_name(p.index, std::string("counts ") + p.param.counts);
                         });

// The third value of the size record is the solver switch. The announcement is what the log says
// about the choice; the solver line is what the double that was really called prints.
struct SolverCase {
    const char* size;
    const char* announcement;
    const char* solver_line;
};

class SolverChoice : public ::testing::TestWithParam<SolverCase> {};

// Checks the announcement and the call separately, since a run could announce one solver and call
// the other. The values 2 and -1 show that the switch is compared with 1 and not merely tested for
// being nonzero.
TEST_P(SolverChoice, OnlyOneSelectsTheFastMultipoleSolver)
{
    PlateInput in;
    in.size = GetParam().size;
    in.counts = "1, 1, 1";
    const RunOutcome r = run_analysis("solver", in.text(), default_fmm());
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count_lines(r.output_dat, GetParam().announcement), 1);
    EXPECT_EQ(count_lines(r.console, GetParam().solver_line), 1);
}

// The solver lines are looked up on the console, because the doubles do not write to output.dat.
INSTANTIATE_TEST_SUITE_P(
    Switch, SolverChoice,
    ::testing::Values(
        SolverCase{"11, 0, 0", "  Conventional BEM solver is used:", "  [test double] CBEM_SOLVE step           0"},
        SolverCase{"11, 0, 2", "  Conventional BEM solver is used:", "  [test double] CBEM_SOLVE step           0"},
        SolverCase{"11, 0, -1", "  Conventional BEM solver is used:", "  [test double] CBEM_SOLVE step           0"},
        SolverCase{"11, 0, 1", "  Fast Multipole BEM solver is used:",
                   "  [test double] FMM_SOLVE step           0"}),
    [](const ::testing::TestParamInfo<SolverCase>& p) {
        return test::numbered_case_name(p.index, std::string("size ") + p.param.size);
    });

TEST(RunAnalysis, FastMultipoleEchoShowsLeafSizeTermsAndTolerance)
{
    PlateInput in;
    in.size = "11, 0, 1";
    in.counts = "1, 1, 1";
    const RunOutcome r = run_analysis("fmmecho", in.text(), default_fmm());
    ASSERT_EQ(r.status, 0);
    const std::size_t a = find_line(r.output_dat, "  Fast Multipole BEM solver is used:");
    // Also fails when the announcement is missing: a is then the size of the log, and a + 3 lies
    // beyond it.
    ASSERT_LT(a + 3, r.output_dat.size());
    EXPECT_EQ(r.output_dat[a + 1], "  Max. number of elements in a leaf  =          10");
    EXPECT_EQ(r.output_dat[a + 2], "  Number of terms used in expansions =          20");
    // 0.100D-05 is 1.0e-6 written with a mantissa below one.
    EXPECT_EQ(r.output_dat[a + 3], "  Tolerance for convergence          =   0.100D-05");
}

TEST(RunAnalysis, ToughnessEndsTheRunAfterTheMarkedStep)
{
    PlateInput in;
    // The third material value is the toughness eKIC. At 100 it lies below the K_eff that the
    // double's K_I of about 240 leads to, so the limit is passed in step 0 although five steps are
    // asked for.
    in.material = "210000.0, 0.3, 100.0";  // K_I of the double is about 240
    in.counts = "1, 1, 5";
    const RunOutcome r = run_analysis("tough", in.text(), default_fmm());
    ASSERT_EQ(r.status, 0);
    const Strings& log = r.output_dat;
    const std::size_t t = find_line(log, "  *** Error: K_eff is larger than eKIC:");
    ASSERT_LT(t + 4, log.size());
    EXPECT_EQ(log[t + 1], "  Step number      =           0");
    EXPECT_EQ(log[t + 2], "  At crack tip No. =           1");
    // K_eff is compared by its label alone, which takes 21 columns; its digits depend on the
    // computation. The toughness on the next line comes straight from the input and is compared in
    // full, with its five trailing blanks.
    EXPECT_EQ(log[t + 3].substr(0, 21), "  K_eff            = ");
    EXPECT_EQ(log[t + 4], "  eKIC             =   100.000000000000     ");
    // The marked step completes; no further step starts.
    EXPECT_LT(t, find_line(log, kFooter));
    EXPECT_EQ(count_lines(log, kHeading1), 0);
    EXPECT_EQ(count_lines(r.file("output_propagation_animation.plt"), " ZONES\" "), 1);
    EXPECT_EQ(log[log.size() - 2], "");
}

TEST(RunAnalysis, NoTipsEndsAtOnceAfterTheAllStoppedMessage)
{
    PlateInput in;
    // The second count is the number of tips. With 0 the tip block keeps just its heading line,
    // and the three steps asked for are never worked through.
    in.counts = "1, 0, 3";
    in.tip_block = "tips\n";
    const RunOutcome r = run_analysis("notips", in.text(), default_fmm());
    ASSERT_EQ(r.status, 0);
    const Strings& log = r.output_dat;
    const std::size_t s = find_line(log, kAllStopped);
    ASSERT_LT(s, log.size());
    // The message is followed by an empty line and the time line, the same ending as that of a
    // normal run, and the status is 0: having no tip to grow counts as a regular end.
    ASSERT_EQ(log.size(), s + 3);
    EXPECT_EQ(log[s + 1], "");
    EXPECT_EQ(count_lines(log, kFooter), 0);
    EXPECT_EQ(count_lines(log, "  Results of Stress Intensity Factors (SIFs):"), 0);
    EXPECT_TRUE(r.file("output_propagation_animation.plt").empty());
    EXPECT_TRUE(r.file("output_propagation_final.plt").empty());
}

TEST(RunAnalysis, ZeroKiIsReportedAndTheRunGoesOn)
{
    PlateInput in;
    in.counts = "1, 1, 1";
    // The fifth argument is the crack opening the solver double returns; an opening of 0.0 makes
    // K_I zero. Despite the word "Error" in its report, this case leaves the exit status at 0.
    const RunOutcome r = run_analysis("zeroki", in.text(), default_fmm(), {}, "0.0");
    ASSERT_EQ(r.status, 0);
    for (const Strings* s : {&r.output_dat, &r.console}) {
        const std::size_t z = find_line(*s, "  *** Error: K_1 is 0.0");
        ASSERT_LT(z + 3, s->size());
        EXPECT_EQ((*s)[z + 1], "  Step number      =           0");
        EXPECT_EQ((*s)[z + 2], "  At crack tip No. =           1");
        EXPECT_EQ((*s)[z + 3], "  *** Error: K_1 equal to 0 at current step!");
    }
}

// ------------------------------------------------------------ failures

TEST(RunAnalysis, MissingInputFileCreatesNoOutputFile)
{
    // Each run lacks one input and has the other, so the message must name the right one. Neither
    // run may print even the banner: both inputs have to be found before the first output is
    // produced.
    PlateInput in;
    const RunOutcome no_fmm = run_analysis("nofmm", in.text(), "");
    EXPECT_EQ(no_fmm.status, 1);
    ASSERT_EQ(no_fmm.error.size(), 1u);
    EXPECT_NE(no_fmm.error[0].find("input.fmm"), std::string::npos);
    const RunOutcome no_dat = run_analysis("nodat", "", default_fmm());
    EXPECT_EQ(no_dat.status, 1);
    ASSERT_EQ(no_dat.error.size(), 1u);
    EXPECT_NE(no_dat.error[0].find("input.dat"), std::string::npos);
    for (const RunOutcome* r : {&no_fmm, &no_dat}) {
        for (const char* f : {"output.dat", "output_field.plt", "output_propagation_final.plt",
                              "output_propagation_animation.plt"})
            EXPECT_FALSE(r->exists(f)) << f;
        EXPECT_TRUE(r->console.empty());
    }
}

// Output files of an earlier run stay as they were when an input is missing.
TEST(RunAnalysis, MissingInputFileLeavesEarlierOutputFilesAsTheyWere)
{
    const char* outputs[] = {"output.dat", "output_field.plt", "output_propagation_final.plt",
                             "output_propagation_animation.plt"};
    // Runs with the run's directory as the working directory, so the relative names reach the
    // files the program would write. Each stream is a temporary that closes at the end of its
    // statement, so the text is on disk before the program starts.
    const auto earlier_run = [&] {
        for (const char* f : outputs) std::ofstream(f) << "earlier " << f << "\n";
    };
    PlateInput in;
    // Both runs finish before the first pass of the loop. The list they are stored in lives until
    // the loop ends, so the reference stays valid.
    for (const RunOutcome& r : {run_analysis("keep_nofmm", in.text(), "", earlier_run),
                                run_analysis("keep_nodat", "", default_fmm(), earlier_run)}) {
        EXPECT_EQ(r.status, 1);
        for (const char* f : outputs) EXPECT_EQ(r.file(f), std::vector<std::string>{std::string("earlier ") + f}) << f;
    }
}

const char* const kOutputFiles[] = {"output.dat", "output_field.plt", "output_propagation_final.plt",
                                    "output_propagation_animation.plt"};

// Any argument: one usage line, status 2, no file opened or created.
class Arguments : public ::testing::TestWithParam<std::vector<std::string>> {};

// Both inputs are in order here, so the refusal can come from the arguments alone. Status 2 keeps
// a wrong call apart from the status 1 of a run whose input is refused.
TEST_P(Arguments, AreRefusedBeforeAnyFileIsOpened)
{
    PlateInput in;
    const RunOutcome r = run_analysis("args", in.text(), default_fmm(), {}, "", GetParam());
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.error.size(), 1u);
    EXPECT_EQ(r.error[0],
              "usage: crackbem (no arguments; run it in the directory that holds input.dat and input.fmm)");
    EXPECT_TRUE(r.console.empty());
    for (const char* f : kOutputFiles) EXPECT_FALSE(r.exists(f)) << f;
}

// The cases have no name generator, so GoogleTest numbers them from 0 in this order; a case
// inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(CommandLines, Arguments,
                         ::testing::Values(std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
                                           std::vector<std::string>{"input.dat"}, std::vector<std::string>{""},
                                           std::vector<std::string>{"a", "b"}));

// An input that exists but cannot be read is refused as a missing one is.
struct UnreadableCase {
    const char* name;
    const char* directory;  // made a directory in place of this input
    const char* message;
};

class UnreadableInput : public ::testing::TestWithParam<UnreadableCase> {};

// On Linux a directory can be opened for reading and fails only when it is read, so a successful
// open does not prove that an input is usable. The run has to find this out before it creates any
// output.
TEST_P(UnreadableInput, EndsTheRunBeforeAnyOutputFile)
{
    PlateInput in;
    const std::string dir = GetParam().directory;
    // The input named by `dir` is not supplied as text, so that the callback can create a
    // directory under that name in the run's directory.
    const RunOutcome r = run_analysis(GetParam().name, dir == "input.dat" ? "" : in.text(),
                                      dir == "input.fmm" ? "" : default_fmm(),
                                      [&] { std::filesystem::create_directory(dir); });
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.error.size(), 1u);
    EXPECT_EQ(r.error[0], GetParam().message);
    EXPECT_TRUE(r.console.empty());
    for (const char* f : kOutputFiles) EXPECT_FALSE(r.exists(f)) << f;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnreadableInput,
    ::testing::Values(UnreadableCase{"fmmdir", "input.fmm",
                                     "crackbem: cannot open input.fmm in the working directory: it is a directory"},
                      UnreadableCase{"datdir", "input.dat",
                                     "crackbem: cannot open input.dat in the working directory: it is a directory"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& i) { return std::string(i.param.name); });

// input.dat without line ends (linked to /dev/zero): refused at the line
// limit, after the banner.
TEST(RunAnalysis, AnInputWithoutLineEndsIsRefusedAtTheLineLimit)
{
    // /dev/zero delivers zero bytes without end and never a newline. Reading up to a line end
    // would use more and more memory, so the reader must stop by itself at 1048576 = 1024 * 1024
    // characters.
    const RunOutcome r = run_analysis("zeros", "", default_fmm(),
                                      [] { std::filesystem::create_symlink("/dev/zero", "input.dat"); });
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.error.size(), 1u);
    EXPECT_EQ(r.error[0], "crackbem: input.dat, title record, line 1: the line is longer than 1048576 characters");
    // Unlike a missing input, this one can be opened, and the fault shows only when the first
    // record is read. By then the banner is in output.dat, and the message follows as its last
    // line.
    ASSERT_FALSE(r.output_dat.empty());
    EXPECT_EQ(r.output_dat[0], std::string(79, '-'));
    EXPECT_EQ(r.output_dat.back(), r.error[0]);
}

// An interrupted run keeps its log up to the last completed step.
TEST(RunAnalysis, TheLogSurvivesARunStoppedInAStep)
{
    PlateInput in;
    in.counts = "1, 1, 3";
    // The last argument makes the run stop inside step 1, after the heading of that step. Three
    // steps are asked for, so the run is cut off well before its regular end.
    const RunOutcome r = run_analysis("terminated", in.text(), default_fmm(), {}, "", {}, "1");
    EXPECT_NE(r.status, 0);
    for (const Strings* lines : {&r.output_dat, &r.console}) {
        ASSERT_GE(lines->size(), 12u);
        EXPECT_EQ((*lines)[0], std::string(79, '-'));
        const std::size_t heading0 = find_line(*lines, kHeading0);
        const std::size_t footer0 = find_line(*lines, kFooter, heading0);
        const std::size_t heading1 = find_line(*lines, kHeading1, footer0);
        // The chain heading 0, footer 0, heading 1 is complete only if this position lies inside
        // the file. Text still held in a buffer when the program is stopped would be lost, so
        // these lines must have been written out before the stop.
        EXPECT_LT(heading1, lines->size());
        EXPECT_EQ(count_lines(*lines, kFooter), 1);
    }
    // Step 0 was completed, so its geometry block must have reached the animation file too.
    EXPECT_FALSE(r.file("output_propagation_animation.plt").empty());
}

// Fast multipole capacities are not checked on conventional runs.
class UnusedFmmLimits : public ::testing::TestWithParam<const char*> {};

TEST_P(UnusedFmmLimits, RefuseNothingOnAConventionalRun)
{
    PlateInput in;
    in.counts = "1, 1, 1";
    // The first record is the same for each case and the parameter supplies the second, which
    // holds the capacities. The size record keeps its default, which selects the conventional
    // solver.
    const RunOutcome r = run_analysis("unusedlimits", in.text(), std::string("10, 8, 20, 20, 1.0e-6\n") + GetParam());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(count_lines(r.output_dat, kFooter), 1);
}

// With the fast multipole solver, nleafmx = 800000000 is refused (case "leaflist" below). With
// 300000000 and a last value of 0, the default workspace would be 300000000 * 10^2 = 30000000000,
// far beyond a 32-bit integer. Here neither number may matter.
INSTANTIATE_TEST_SUITE_P(Limits, UnusedFmmLimits,
                         ::testing::Values("0 100 800000000 50 100\n", "0 100 300000000 50 0\n",
                                           "0, 0, 200, 20, 0\n"));

class FullDevice : public ::testing::TestWithParam<const char*> {};

// On Linux /dev/full can be opened, but each write to it fails for lack of space. The link is in
// place before the program starts, so opening the file succeeds and the failure shows only when
// data is written out.
TEST_P(FullDevice, AFailedWriteEndsTheRunWithAFailureStatus)
{
    const std::string file = GetParam();
    PlateInput in;
    in.counts = "1, 1, 1";
    const RunOutcome r = run_analysis("full", in.text(), default_fmm(), [&] {
        std::filesystem::create_symlink("/dev/full", file);
    });
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.back(), "crackbem: write to " + file + " failed");
    // The log keeps the reason, unless the log itself failed.
    if (file != "output.dat") {
        ASSERT_FALSE(r.output_dat.empty());
        EXPECT_EQ(r.output_dat.back(), "crackbem: write to " + file + " failed");
    }
}

// The final-geometry file is not listed, since a link in its place is replaced and not followed;
// the next test covers it. The file names contain dots, which GoogleTest does not allow in a test
// name, hence case_name.
INSTANTIATE_TEST_SUITE_P(Files, FullDevice, ::testing::Values("output.dat", "output_propagation_animation.plt"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return test::case_name(p.param); });

// The final-geometry file is replaced by a new file in every step, never
// written through: a link in its place (here to a full device, which would
// fail every write) gives way to the file itself, holding the last block.
TEST(RunAnalysis, TheFinalFileReplacesALinkInItsPlace)
{
    PlateInput in;
    in.counts = "1, 1, 1";
    const RunOutcome r = run_analysis("final-link", in.text(), default_fmm(), [&] {
        std::filesystem::create_symlink("/dev/full", "output_propagation_final.plt");
    });
    EXPECT_EQ(r.status, 0);
    const std::filesystem::path final_path = std::filesystem::path(r.dir) / "output_propagation_final.plt";
    EXPECT_FALSE(std::filesystem::is_symlink(final_path));
    const Strings fin = r.file("output_propagation_final.plt");
    const Strings anim = r.file("output_propagation_animation.plt");
    // One step adds 6 elements to the plate's 11, so the block has 17 nodes and 17 elements: 6 + 2
    // * 17 = 40 lines. After a single step both plot files hold this one block and must be equal.
    ASSERT_EQ(fin.size(), 6u + 2u * 17u);
    EXPECT_EQ(fin, anim);
    EXPECT_FALSE(r.exists("output_propagation_final.plt.tmp"));
}

// The plate of plate_model() with its right edge in k elements: N = k + 10.
// Elements 1, 2 the left lower edge and the bottom, 3 .. k + 2 the right
// edge, then the top, the left upper edge and the two crack faces.
std::string plate_model_with_right_edge(int k)
{
    std::string nodes = "Nodes\n", elements = "Elements\n";
    // The list starts with the crack mouth (0, 0) and the lower left corner. The mouth comes again
    // as node k + 5, where the first crack face begins, so the outline and the two faces form one
    // closed loop.
    std::vector<std::pair<double, double>> xy = {{0.0, 0.0}, {0.0, -1.0}};
    // Stops short of y = 1, because the upper right corner is added next. For k = 4 the nodes lie
    // at y = -1, -0.5, 0 and 0.5. Multiplying 2.0 by j first keeps the division in floating point.
    for (int j = 0; j < k; ++j) xy.push_back({2.0, -1.0 + 2.0 * j / k});
    xy.insert(xy.end(), {{2.0, 1.0}, {0.0, 1.0}, {0.0, 0.0}, {1.0 / 3, 0.0}, {2.0 / 3, 0.0}, {1.0, 0.0},
                         {2.0 / 3, 0.0}, {1.0 / 3, 0.0}});
    const int n = static_cast<int>(xy.size());
    for (int i = 1; i <= n; ++i) {
        // std::to_string writes six decimals, so 1/3 becomes 0.333333. The nodes at that place on
        // both faces are rounded alike and still coincide.
        nodes += std::to_string(i) + ", " + std::to_string(xy[i - 1].first) + ", " + std::to_string(xy[i - 1].second) + "\n";
        const char* type = i == 1 ? "1.0, 1.0" : "2.0, 2.0";
        // Element i runs from node i to node i + 1, and the last one returns to node 1 to close
        // the loop.
        elements += std::to_string(i) + ", " + std::to_string(i) + ", " + std::to_string(i == n ? 1 : i + 1) + ", " +
                    type + ", 0.0, 0.0\n";
    }
    return nodes + elements;
}

// A run whose write of the final-geometry file of step 1 goes past a
// file-size limit set between the sizes of the blocks of steps 0 and 1: the
// system stops the program at that write, or, with its signal ignored, the
// write fails and the run ends through its failure path. Either way the
// final file holds the block of step 0, whole, and the log whole lines.
struct FinalStopCase {
    const char* name;
    bool ignore_signal;
    // The status as the shell reports it: a program killed by a signal gives 128 plus the signal
    // number.
    int status;
    const char* last_error;  // the last line on standard error and in output.dat, if the run wrote one
};

class FinalFileStop : public ::testing::TestWithParam<FinalStopCase> {};

TEST_P(FinalFileStop, LeavesThePreviousGeometry)
{
    const FinalStopCase& c = GetParam();
    // The size limit holds for each file the program writes, the log included, so the geometry
    // block has to be large beside the log. With the usual 11 elements the limit would be 1805
    // bytes, of which the banner alone takes 880.
    const int k = 390;
    const int N = k + 10;
    PlateInput in;
    in.size = std::to_string(N) + ", 0, 0";
    in.counts = "1, 1, 3";
    in.model = plate_model_with_right_edge(k);
    // Lists the elements of each face from the tip outwards. With N = 400 the tip is node 398, so
    // face 1 is 397, 396, 395 and face 2 is 398, 399, 400, the pattern of 8, 7, 6 and 9, 10, 11 in
    // the small plate.
    in.tip_block = "tip  face-1 elements  face-2 elements\n1, " + std::to_string(N - 3) + ", " +
                   std::to_string(N - 4) + ", " + std::to_string(N - 5) + ", " + std::to_string(N - 2) + ", " +
                   std::to_string(N - 1) + ", " + std::to_string(N) + "\n";
    // Five header lines of 164 bytes, 2N' rows of 41 and an empty line.
    auto block_bytes = [](int n) { return static_cast<rlim_t>(164 + 82 * n + 1); };
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The block of step 0 has 406 nodes and takes 164 + 82 * 406 + 1 = 33457 bytes, that of step 1
    // has 412 and takes 33949. The limit of 33703 lets the first pass and cuts the second short.
    const rlim_t limit = (block_bytes(N + 6) + block_bytes(N + 12)) / 2;
    // A soft limit cannot be set above the hard one; setrlimit would fail and the run would not be
    // cut short where the test expects it.
    ASSERT_TRUE(saved.rlim_max == RLIM_INFINITY || saved.rlim_max >= limit);
    // The program inherits the limit and an ignored signal through the shell.
    const auto saved_handler = std::signal(SIGXFSZ, c.ignore_signal ? SIG_IGN : SIG_DFL);
    const RunOutcome r = run_analysis(std::string("final-stop-") + c.name, in.text(), default_fmm(), [&] {
        // Lowers just the soft limit. An unprivileged process cannot raise a lowered hard limit
        // again, and the limit could then not be restored after the run.
        const rlimit lowered{limit, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lowered);
    });
    // Limit and signal handling belong to the whole test process. They are restored before the
    // first check, because a failing ASSERT leaves the function and later tests would inherit
    // them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
    EXPECT_EQ(r.status, c.status);
    const Strings fin = r.file("output_propagation_final.plt");
    const Strings anim = r.file("output_propagation_animation.plt");
    // One block, although step 1 had begun: the final file is written before the animation file
    // gains the block of the same step, so a stop at that write leaves both files at step 0.
    ASSERT_EQ(anim.size(), 6u + 2u * (N + 6));
    EXPECT_EQ(fin, anim);
    EXPECT_EQ(fin[3], " ZONE T=\"Plate\", N=         406 , E=         406 ");
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(r.dir) / "output_propagation_final.plt"),
              block_bytes(N + 6));
    // Step 1 had begun: after its heading the log holds at most the
    // solver's and the tip lines and the message, each whole.
    const std::size_t h1 = find_line(r.output_dat, kHeading1);
    ASSERT_LT(h1, r.output_dat.size());
    std::ifstream log(std::filesystem::path(r.dir) / "output.dat", std::ios::binary);
    // Reads the raw bytes, since a list of lines would not show whether the last one ends in a
    // newline. The extra parentheses keep the statement from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // A program killed by the signal has no chance to report anything, so that case carries a null
    // pointer and the message is not checked.
    if (c.last_error != nullptr) {
        ASSERT_FALSE(r.error.empty());
        EXPECT_EQ(r.error.back(), c.last_error);
        EXPECT_EQ(r.output_dat.back(), c.last_error);
    }
}

// The failed write is reported under the temporary name, because the new block goes there first
// and takes the final name only when it is complete. That is why the previous block survives both
// kinds of stop.
INSTANTIATE_TEST_SUITE_P(
    Runs, FinalFileStop,
    ::testing::Values(FinalStopCase{"StoppedBySignal", false, 128 + SIGXFSZ, nullptr},
                      FinalStopCase{"FailedWrite", true, 1, "crackbem: write to output_propagation_final.plt.tmp failed"}),
    [](const ::testing::TestParamInfo<FinalStopCase>& p) { return std::string(p.param.name); });

struct BadInputCase {
    const char* name;
    PlateInput input;
    std::string fmm;
    const char* message;
};

class BadInput : public ::testing::TestWithParam<BadInputCase> {};

// These faults are found after the banner is written, so output.dat has at least 12 lines: 11 of
// the banner and the message.
TEST_P(BadInput, EndsWithAMessageNamingTheRecordAndKeepsTheLog)
{
    const BadInputCase& c = GetParam();
    const RunOutcome r = run_analysis(c.name, c.input.text(), c.fmm);
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.back(), c.message);
    // What was written stays, and the message closes output.dat.
    ASSERT_GE(r.output_dat.size(), 12u);
    EXPECT_EQ(r.output_dat[0], std::string(79, '-'));
    EXPECT_EQ(r.output_dat.back(), c.message);
}

// This helper and the two after it change one record of the default plate and leave the others
// valid, so the message can only come from the changed record.
PlateInput with_material(const char* m)
{
    PlateInput p;
    p.material = m;
    return p;
}
PlateInput with_size(const char* s)
{
    PlateInput p;
    p.size = s;
    return p;
}
PlateInput with_tips(const char* t)
{
    PlateInput p;
    p.tip_block = t;
    return p;
}

// The leaf-list bound comes from (2147483647 - 2 * 11 - 1) / 3, rounded down to 715827874. The
// workspace case is 200 * 303700050^2, just above 2^64: in 64-bit arithmetic it would wrap to
// 290948384, which fits a 32-bit integer and would pass a check made after the multiplication. The
// token and leafsize cases use the default plate, so these checks apply to conventional runs too.
INSTANTIATE_TEST_SUITE_P(
    Records, BadInput,
    ::testing::Values(
        BadInputCase{"real", with_material("210000.0, abc, 1.0e6"), default_fmm(),
                     "crackbem: input.dat, material record, line 4: 'abc' is not a real number"},
        BadInputCase{"integer", with_size("11.0, 0, 0"), default_fmm(),
                     "crackbem: input.dat, size record, line 3: '11.0' is not an integer"},
        BadInputCase{"tipelement", with_tips("tips\n1, 8, 7, 6, 9, 10, 12\n"), default_fmm(),
                     "crackbem: input.dat, crack-tip record 1: element number 12 is outside 1..11"},
        BadInputCase{"tipeof", with_tips("tips\n1, 8, 7, 6\n"), default_fmm(),
                     "crackbem: input.dat, crack-tip record 1, line 35: end of file before the record is complete"},
        BadInputCase{"fmmtoken", PlateInput(), "10, 8, 20, 20, 1.0e-6\n0, 0, x, 50, 0\n",
                     "crackbem: input.fmm, fmm limit record, line 2: 'x' is not an integer"},
        BadInputCase{"realoverflow", with_material("210000.0, 0.3, 1e400"), default_fmm(),
                     "crackbem: input.dat, material record, line 4: '1e400' is beyond the range of a real number"},
        BadInputCase{"leaflist", with_size("11, 0, 1"), "10, 8, 20, 20, 1.0e-6\n0, 100, 800000000, 50, 100\n",
                     "crackbem: input.fmm: nleafmx = 800000000 is too large for the fast multipole solver with "
                     "N = 11 elements: its leaf list needs 3*nleafmx + 2*N + 1 = 2400000023 entries, more than "
                     "2147483647; set nleafmx (second record, value 3) to at most 715827874"},
        BadInputCase{"workspace", with_size("11, 0, 1"), "303700050, 8, 20, 20, 1.0e-6\n0, 0, 200, 20, 0\n",
                     "crackbem: input.fmm: the default nwksz = nleafmx*max_leaf_elems^2 = 18446744074000500000 "
                     "does not fit a 32-bit integer; set nwksz in the second record or lower max_leaf_elems"},
        BadInputCase{"leafsize", PlateInput(), "0, 8, 20, 20, 1.0e-6\n0, 0, 100, 50, 0\n",
                     "crackbem: input.fmm: max_leaf_elems = 0 must be at least 1 when ncellmx or nleafmx asks "
                     "for its default (a value <= 0)"}),
    [](const ::testing::TestParamInfo<BadInputCase>& i) { return std::string(i.param.name); });

// A step whose K is not finite (here a crack opening of NaN from the solver
// double, with either solver switch) is reported after the SIF table; the
// run goes on to its end and exits with the failed-solve status.
class NonFiniteSif : public ::testing::TestWithParam<const char*> {};

TEST_P(NonFiniteSif, MarksTheRunWithTheFailedSolveStatus)
{
    PlateInput in;
    in.size = GetParam();
    in.counts = "1, 1, 2";
    // The fifth argument is read as a number, so "nan" becomes the crack opening, and the stress
    // intensity factors computed from it are not finite either.
    const RunOutcome r = run_analysis("nonfinite", in.text(), default_fmm(), {}, "nan");
    EXPECT_EQ(r.status, 3);
    for (const Strings* lines : {&r.console, &r.output_dat}) {
        // The message is searched from the table onwards, so one printed before the table would
        // not be accepted for the first step.
        const std::size_t table = find_line(*lines, "  Results of Stress Intensity Factors (SIFs):");
        const std::size_t message =
            find_line(*lines, "    K_I or K_II is not finite at crack tip No.           1", table);
        ASSERT_LT(message, lines->size());
        EXPECT_EQ((*lines)[message + 1], "    The results of this step are not determined");
        // Each step that gives such K says so; the run goes on to its end.
        EXPECT_EQ(count_lines(*lines, (*lines)[message]), 2);
        EXPECT_EQ(count_lines(*lines, kFooter), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Solvers, NonFiniteSif, ::testing::Values("11, 0, 0", "11, 0, 1"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             // Index 7 is the solver switch in "11, 0, 1". This holds as long as
                             // the element count has two digits and the field-point count one.
                             return std::string(p.param[7] == '1' ? "FastMultipole" : "Conventional");
                         });

// A material the kernels cannot take is refused as its record is read:
// before the echoes and before any step. The admissible Poisson ratios are
// those whose shear modulus E/(2(1 + nu)) is positive and whose effective
// ratio (nu in plane strain, nu/(1 + nu) in plane stress) stays below 0.5.
struct MaterialCase {
    const char* name;
    // The leading blank is part of the value: " Plane stress" selects plane stress, while the same
    // words without the blank are taken as plane strain.
    const char* analysis;
    const char* material;
    std::string reason;  // what the message says after the record's place; empty: accepted
};

// The reasons for a Poisson ratio nu outside the range of either analysis.
std::string outside_plane_strain(const std::string& nu)
{
    return "Poisson ratio nu = " + nu + " is outside -1 < nu < 0.5 of plane strain";
}

// At nu = 1 the effective ratio is 1/2, just outside the range, while nu = 0.6 gives 0.6/1.6 =
// 0.375 and is accepted.
std::string outside_plane_stress(const std::string& nu)
{
    return "Poisson ratio nu = " + nu +
           " is outside -1 < nu < 1 of plane stress (its effective ratio nu/(1 + nu) must stay below 0.5)";
}

class Material : public ::testing::TestWithParam<MaterialCase> {};

TEST_P(Material, IsRefusedWhenItsRecordIsReadUnlessAdmissible)
{
    const MaterialCase& c = GetParam();
    PlateInput in;
    in.analysis = c.analysis;
    in.material = c.material;
    in.counts = "1, 1, 1";
    const RunOutcome r = run_analysis(std::string("material") + c.name, in.text(), default_fmm());
    // An admissible material has to carry the run through its one step, not merely escape the
    // refusal.
    if (c.reason.empty()) {
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.error.empty());
        EXPECT_EQ(count_lines(r.output_dat, kFooter), 1);
        return;
    }
    const std::string message = "crackbem: input.dat, material record, line 4: " + c.reason;
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.error.empty());
    EXPECT_EQ(r.error.back(), message);
    ASSERT_FALSE(r.output_dat.empty());
    EXPECT_EQ(r.output_dat.back(), message);
    // find_line gives the size of the list when the line is absent, so equality here means that
    // step 0 was never announced.
    EXPECT_EQ(find_line(r.console, kHeading0), r.console.size()) << "no step runs";
    EXPECT_FALSE(r.exists("output_propagation_final.plt") && !r.file("output_propagation_final.plt").empty());
}

// The refused ratios sit on the limits themselves, which shows that the limits are excluded. In
// the overflow case nu = -0.9 is admissible, but 1e308 / (2 * 0.1) = 5e308 exceeds the largest
// double, about 1.8e308. The messages print the numbers in short form: 1.0 appears as 1, and
// -210000.0 as -210000.
INSTANTIATE_TEST_SUITE_P(
    Records, Material,
    ::testing::Values(
        MaterialCase{"zeroE", " Plane strain", "0.0, 0.3, 1.0e6", "Young's modulus E = 0 must be positive"},
        MaterialCase{"negativeE", " Plane stress", "-210000.0, 0.3, 1.0e6",
                     "Young's modulus E = -210000 must be positive"},
        MaterialCase{"strainHalf", " Plane strain", "210000.0, 0.5, 1.0e6", outside_plane_strain("0.5")},
        MaterialCase{"strainOne", " Plane strain", "210000.0, 1.0, 1.0e6", outside_plane_strain("1")},
        MaterialCase{"strainMinusOne", " Plane strain", "210000.0, -1.0, 1.0e6", outside_plane_strain("-1")},
        MaterialCase{"stressOne", " Plane stress", "210000.0, 1.0, 1.0e6", outside_plane_stress("1")},
        MaterialCase{"stressMinusOne", " Plane stress", "210000.0, -1.0, 1.0e6", outside_plane_stress("-1")},
        MaterialCase{"shearOverflow", " Plane strain", "1.0e308, -0.9, 1.0e6",
                     "E = 1e+308 and nu = -0.9 give a shear modulus E/(2(1 + nu)) beyond the range of a real number"},
        MaterialCase{"strainNearHalf", " Plane strain", "210000.0, 0.499, 1.0e6", ""},
        MaterialCase{"strainNearMinusOne", " Plane strain", "210000.0, -0.99, 1.0e6", ""},
        MaterialCase{"stressAboveHalf", " Plane stress", "210000.0, 0.6, 1.0e6", ""},
        // Plane strain is chosen by any other analysis line: 0.6 is refused there.
        MaterialCase{"otherLineIsPlaneStrain", "Plane stress", "210000.0, 0.6, 1.0e6", outside_plane_strain("0.6")}),
    [](const ::testing::TestParamInfo<MaterialCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace crackbem::test
