// Model reading, element geometry, the root box, the weights of the
// traction equation and the refusal of models that cannot be computed.
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bem/check_model.hpp"
#include "bem/prep_model.hpp"
#include "common/coordinate_tolerance.hpp"
#include "common/model.hpp"
#include "tests/support/fork_every_loop.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

using test::CapturedRun;

// Runs PREP_MODEL, SET_BETA_ELE_VALUE and CHECK_MODEL on small models whose results can be worked
// out by hand. Tests of step 0 put text into a CapturedRun and let the reader take the blocks from
// it; tests of a later step fill the arrays through set_model or polygon and pass step 1, where
// the input stays untouched. The prep helper leaves midpoints and normals in the caller's arrays
// and returns the root box as a Box. A refused model ends the process, so those cases run in a
// child process and are judged by exit code and error text.
struct Box {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// PREP_MODEL on the given model arrays and field points.
Box prep(int N, ModelArrays& m, int NF, Array2<double>& xy_field, int istep)
{
    Box b;
    // The four bounds come back through the arguments, while the geometry lands in m, so a test
    // checks both the returned box and its own arrays.
    PREP_MODEL(N, m.xy_col, m.xy_node, m.nconn, m.bc, m.dnorm, NF, xy_field, b.xmin, b.xmax, b.ymin, b.ymax, istep);
    return b;
}

// Fills nodes and elements directly (a model of a later step).
void set_model(ModelArrays& m, const std::vector<std::array<double, 2>>& nodes,
               const std::vector<std::array<int, 2>>& elements)
{
    // The lists count from 0 and the model arrays from 1, hence i + 1. The node numbers inside
    // elements are copied as they are, so callers give them 1-based. m must already be allocated
    // with room for both lists.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        m.xy_node(1, i + 1) = nodes[i][0];
        m.xy_node(2, i + 1) = nodes[i][1];
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        m.nconn(1, i + 1) = elements[i][0];
        m.nconn(2, i + 1) = elements[i][1];
    }
}

TEST(PrepModel, ReadsTheBlocksByPositionAndLeavesTheCrackTipHeader)
{
    CapturedRun run;
    // Node numbers 10, 20, 30 are dropped; a record may run on to the next
    // line and anything after its last value is ignored; headers that look
    // like data are consumed whole.
    run.set_input_dat("1 2 3\n"
                      "10 0.0 0.0\n"
                      "20 1.0, 0.0 ignored\n"
                      "30\n 0.0 2.0\n"
                      "element header 4 5 6\n"
                      "7 1 2 2.0 2.0 0.0 0.0\n"
                      "7 2 3 1.0 1.0000000000000002 0.5 -3.0\n"
                      "7 3 1 -1.0 0.0 0.25 0.75\n"
                      "field points\n"
                      "5 0.25 0.5\n"
                      "9 0.5 0.25\n"
                      "crack-tip header\n");
    // N counts nodes and elements alike: three records are taken from each of the two blocks, then
    // NF = 2 field points.
    const int N = 3, NF = 2;
    ModelArrays m;
    m.allocate(N);
    Array2<double> xy_field("xy_field", 2, NF);
    prep(N, m, NF, xy_field, 0);

    EXPECT_EQ(m.xy_node(1, 2), 1.0);
    EXPECT_EQ(m.xy_node(2, 2), 0.0);
    EXPECT_EQ(m.xy_node(1, 3), 0.0);
    EXPECT_EQ(m.xy_node(2, 3), 2.0);
    const int conn[3][2] = {{1, 2}, {2, 3}, {3, 1}};
    for (int i = 1; i <= N; ++i) {
        EXPECT_EQ(m.nconn(1, i), conn[i - 1][0]);
        EXPECT_EQ(m.nconn(2, i), conn[i - 1][1]);
    }
    // After its number and two nodes a record holds the types for x and y, then the values for x
    // and y: bc(k, 1, i) is the type and bc(k, 2, i) the value in direction k. Element 2 therefore
    // splits into types 1.0 and 1.0000000000000002 and values 0.5 and -3.0.
    EXPECT_EQ(m.bc(1, 1, 1), 2.0);
    EXPECT_EQ(m.bc(2, 1, 1), 2.0);
    EXPECT_EQ(m.bc(1, 1, 2), 1.0);
    EXPECT_EQ(m.bc(2, 1, 2), 1.0000000000000002);  // stored as read, not rounded to 1.0
    EXPECT_EQ(m.bc(1, 2, 2), 0.5);
    EXPECT_EQ(m.bc(2, 2, 2), -3.0);
    EXPECT_EQ(m.bc(1, 1, 3), -1.0);
    EXPECT_EQ(m.bc(2, 2, 3), 0.75);
    EXPECT_EQ(xy_field(1, 1), 0.25);
    EXPECT_EQ(xy_field(2, 1), 0.5);
    EXPECT_EQ(xy_field(1, 2), 0.5);
    EXPECT_EQ(xy_field(2, 2), 0.25);

    // The next unread line has to be this header, which shows that the field-point block was
    // consumed to its end and no further. Only the 16 characters of the header are compared.
    EXPECT_EQ(run_files().input_dat->read_text_line("next").substr(0, 16), "crack-tip header");
}

TEST(PrepModel, NoFieldPointBlockWhenNFIsZero)
{
    CapturedRun run;
    // The crack-tip header follows the elements directly. A reader that expected a field-point
    // header even for NF = 0 would swallow it, and the last check would fail.
    run.set_input_dat("nodes\n1 0 0\n2 1 0\nelements\n1 1 2 2 2 0 0\n2 2 1 2 2 0 0\ncrack-tip header\n");
    ModelArrays m;
    m.allocate(2);
    Array2<double> xy_field("xy_field", 2, 1);
    // The array has one column although NF is 0, so that this marker can show that nothing is
    // written to it.
    xy_field(1, 1) = 42.0;
    prep(2, m, 0, xy_field, 0);
    EXPECT_EQ(xy_field(1, 1), 42.0);
    EXPECT_EQ(run_files().input_dat->read_text_line("next").substr(0, 16), "crack-tip header");
}

TEST(PrepModel, MidpointsAndNormalsFollowTheElementDirection)
{
    ModelArrays m;
    m.allocate(2);
    set_model(m, {{0.0, 0.0}, {1.0, 0.0}}, {{1, 2}, {2, 1}});
    Array2<double> xy_field("xy_field", 2, 0);
    prep(2, m, 0, xy_field, 1);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(m.xy_col(1, i), 0.5);
        EXPECT_EQ(m.xy_col(2, i), 0.0);
        EXPECT_EQ(m.dnorm(1, i), 0.0);
    }
    // The normal is (dy, -dx) / length, to the right of the direction of travel. From (0,0) to
    // (1,0), dx = 1 gives (0, -1); the reversed element has dx = -1 and gives (0, 1).
    EXPECT_EQ(m.dnorm(2, 1), -1.0);
    EXPECT_EQ(m.dnorm(2, 2), 1.0);
}

TEST(PrepModel, RootBoxIsTheSquareAroundTheMidpoints)
{
    // Rectangle 2 x 1: the midpoints span x 0..2 and y 0..1.
    ModelArrays m;
    m.allocate(4);
    set_model(m, {{0, 0}, {2, 0}, {2, 1}, {0, 1}}, {{1, 2}, {2, 3}, {3, 4}, {4, 1}});
    // Stale geometry must not matter on a later step.
    m.xy_col.view().fill(99.0);
    m.dnorm.view().fill(99.0);
    Array2<double> xy_field("xy_field", 2, 0);
    CapturedRun run;
    run.set_input_dat("first line\n");
    const Box b = prep(4, m, 0, xy_field, 1);
    // The centre is (1, 0.5) and the larger extent is 2. Half of it, enlarged by 5 percent, gives
    // 1.05 on every side: x runs from 1 - 1.05 to 1 + 1.05, y from 0.5 - 1.05 to 0.5 + 1.05.
    EXPECT_NEAR(b.xmin, -0.05, 1e-15);
    EXPECT_NEAR(b.xmax, 2.05, 1e-15);
    EXPECT_NEAR(b.ymin, -0.55, 1e-15);
    EXPECT_NEAR(b.ymax, 1.55, 1e-15);
    EXPECT_EQ(m.xy_col(1, 2), 2.0);
    EXPECT_EQ(m.xy_col(2, 2), 0.5);
    EXPECT_EQ(m.dnorm(1, 2), 1.0);
    // -0.0 and 0.0 compare equal, so the sign of the zero is not tested.
    EXPECT_EQ(m.dnorm(2, 2), -0.0);
    // Nothing was read on step 1.
    EXPECT_EQ(run_files().input_dat->read_text_line("next").substr(0, 10), "first line");
}

TEST(PrepModel, OneMidpointGivesAZeroSizeBox)
{
    // Two elements over the same two nodes in opposite directions share
    // their midpoint: the box collapses onto it (h = 0).
    ModelArrays m;
    m.allocate(2);
    set_model(m, {{1.0, 3.0}, {2.0, 5.0}}, {{1, 2}, {2, 1}});
    Array2<double> xy_field("xy_field", 2, 0);
    const Box b = prep(2, m, 0, xy_field, 1);
    // The 5 percent margin is a share of the extent, so an extent of zero gets no margin. The
    // midpoint (1.5, 4) is exact in binary, which permits exact comparison.
    EXPECT_EQ(b.xmin, 1.5);
    EXPECT_EQ(b.xmax, 1.5);
    EXPECT_EQ(b.ymin, 4.0);
    EXPECT_EQ(b.ymax, 4.0);
}

TEST(SetBetaEleValue, IsLengthOverMu)
{
    ModelArrays m;
    m.allocate(2);
    set_model(m, {{0.0, 0.0}, {3.0, 0.0}}, {{1, 2}, {2, 1}});
    // Length 3 over mu = 2 gives 1.5; reversing the element does not change it.
    SET_BETA_ELE_VALUE(2, m.xy_node, m.nconn, m.beta_ele, 2.0);
    EXPECT_EQ(m.beta_ele(1), 1.5);
    EXPECT_EQ(m.beta_ele(2), 1.5);
}

// A closed polygon of n elements with irregular node spacing.
void polygon(ModelArrays& m, int n)
{
    for (int i = 1; i <= n; ++i) {
        // The sine shifts a node by at most 0.3 of a step, so neighbours stay at least 0.4 of a
        // step apart in t and keep their order.
        const double t = 2.0 * 3.14159265358979 * (i - 1 + 0.3 * std::sin(7.0 * i)) / n;
        m.xy_node(1, i) = (2.0 + 0.5 * std::cos(3.0 * t)) * std::cos(t);
        m.xy_node(2, i) = (1.0 + 0.2 * std::sin(5.0 * t)) * std::sin(t);
        m.nconn(1, i) = i;
        // The last element wraps round to node 1: for n = 101, 101 % 101 + 1 = 1.
        m.nconn(2, i) = i % n + 1;
    }
}

TEST(PrepModel, ParallelAndSerialLoopsGiveIdenticalResults)
{
    const int N = 101;  // above both fork thresholds
    ModelArrays par, ser;
    par.allocate(N);
    ser.allocate(N);
    polygon(par, N);
    polygon(ser, N);
    Array2<double> xy_field("xy_field", 2, 0);
    const int saved = omp_get_max_threads();
    const test::ForkEveryLoop every_loop;

    omp_set_num_threads(4);
    // Without this check the test could pass by comparing two serial runs.
    ASSERT_EQ(fork_team(0.0), 4);  // the loops fork
    const Box bp = prep(N, par, 0, xy_field, 1);
    SET_BETA_ELE_VALUE(N, par.xy_node, par.nconn, par.beta_ele, 0.7);
    omp_set_num_threads(1);  // the runtime gives the region one thread
    const Box bs = prep(N, ser, 0, xy_field, 1);
    SET_BETA_ELE_VALUE(N, ser.xy_node, ser.nconn, ser.beta_ele, 0.7);
    omp_set_num_threads(saved);

    for (int i = 1; i <= N; ++i) {
        for (int k = 1; k <= 2; ++k) {
            // Exact equality is intended: each midpoint and normal depends on its own element
            // alone, so the number of threads must not change a single bit.
            EXPECT_EQ(par.xy_col(k, i), ser.xy_col(k, i));
            EXPECT_EQ(par.dnorm(k, i), ser.dnorm(k, i));
        }
        EXPECT_EQ(par.beta_ele(i), ser.beta_ele(i));
        EXPECT_NEAR(std::hypot(par.dnorm(1, i), par.dnorm(2, i)), 1.0, 1e-15);
    }
    // The box rests on the smallest and largest midpoint coordinates, which do not depend on the
    // order in which threads finish.
    EXPECT_EQ(bp.xmin, bs.xmin);
    EXPECT_EQ(bp.xmax, bs.xmax);
    EXPECT_EQ(bp.ymin, bs.ymin);
    EXPECT_EQ(bp.ymax, bs.ymax);
}

// ------------------------------------------------ read errors and refusals

struct FailureCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int N;
    int NF;
    const char* input;
    const char* message;  // regex of the standard error text
};

class PrepModelFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PrepModelFailure, EndsTheRunNamingTheRecord)
{
    // In this style the child starts the test program afresh instead of continuing from a bare
    // fork, so OpenMP threads left by earlier tests cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FailureCase& c = GetParam();
    EXPECT_EXIT(
        {
            CapturedRun run(false);
            run.set_input_dat(c.input);
            ModelArrays m;
            m.allocate(c.N);
            Array2<double> xy_field("xy_field", 2, c.NF);
            prep(c.N, m, c.NF, xy_field, 0);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// A whole node block with nothing after it: used as the entire input, it makes the element header
// the first thing missing.
const char* const kNodes3 = "nodes\n1 0 0\n2 1 0\n3 0 1\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PrepModelFailure,
    ::testing::Values(
        FailureCase{"MissingNodeHeader", 3, 0, "", "node block header"},
        FailureCase{"BadNode", 3, 0, "nodes\n1 0 0\n2 1 0\n3 x 1\n", "node record 3.*'x' is not a real number"},
        FailureCase{"NodeNumberNotInteger", 3, 0, "nodes\n1 0 0\n2.0 1 0\n", "node record 2.*not an integer"},
        FailureCase{"MissingElementHeader", 3, 0, kNodes3, "element block header"},
        FailureCase{"ShortElement", 3, 0, "nodes\n1 0 0\n2 1 0\n3 0 1\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0\n",
                    "element record 2.*end of file"},
        FailureCase{"BadFieldPoint", 3, 2,
                    "nodes\n1 0 0\n2 1 0\n3 0 1\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n3 3 1 2 2 0 0\nfp\n1 .2 .2\n"
                    "2 .3 y\n",
                    "field-point record 2"},
        FailureCase{"NoElements", 0, 0, "nodes\nelements\n", "model refused: 0 elements"},
        FailureCase{"NodeAboveN", 3, 0, "nodes\n1 0 0\n2 1 0\n3 0 1\nel\n1 1 2 2 2 0 0\n2 2 5 2 2 0 0\n3 3 1 2 2 0 0\n",
                    "model refused: input.dat, element record 2: second node 5 is outside 1..3"},
        FailureCase{"NodeZero", 3, 0, "nodes\n1 0 0\n2 1 0\n3 0 1\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n3 0 1 2 2 0 0\n",
                    "model refused: input.dat, element record 3: first node 0 is outside 1..3"},
        FailureCase{"ZeroLength", 3, 0, "nodes\n1 0 0\n2 1 0\n3 1 0\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n3 3 1 2 2 0 0\n",
                    "model refused: input.dat, element record 2: zero length"},
        // One node only: its element necessarily starts and ends there.
        FailureCase{"SingleElement", 1, 0, "nodes\n1 0 0\nel\n1 1 1 2 2 0 0\n",
                    "model refused: input.dat, element record 1: zero length"},
        // One unit in the last place of 5 apart, and ten thousand of 1e6.
        FailureCase{"ShorterThanTheRoundingOfItsCoordinates", 3, 0,
                    "nodes\n1 0 -4.999999999999999\n2 0 -5\n3 3 -5\nel\n1 3 1 2 2 0 0\n2 1 2 2 2 0 0\n"
                    "3 2 3 2 2 0 0\n",
                    "model refused: input.dat, element record 2: length 8.88e-16 is within the rounding of its "
                    "coordinates \\(1.14e-13\\), nodes 1 and 2"},
        FailureCase{"ShortFarFromTheOrigin", 3, 0,
                    "nodes\n1 1e6 0\n2 1000000.000000001 0\n3 1e6 1\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n"
                    "3 3 1 2 2 0 0\n",
                    "model refused: input.dat, element record 1: length 1.05e-09 is within the rounding"},
        // The same nodes, or other nodes at the same places, in the same
        // direction.
        FailureCase{"DuplicatedElement", 4, 0,
                    "nodes\n1 0 0\n2 1 0\n3 0 1\n4 5 5\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n3 3 1 2 2 0 0\n"
                    "4 1 2 2 2 0 0\n",
                    "model refused: input.dat, element records 1 and 4 lie on one another in the same direction"},
        FailureCase{"DuplicatedThroughOtherNodes", 5, 0,
                    "nodes\n1 0 0\n2 1 0\n3 0 1\n4 1 0\n5 0 1\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n"
                    "3 3 1 2 2 0 0\n4 2 1 2 2 0 0\n5 4 5 2 2 0 0\n",
                    "model refused: input.dat, element records 2 and 5 lie on one another"},
        // On an edge, at a corner, on the far end of a crack face.
        FailureCase{"FieldPointOnAnEdge", 3, 2,
                    "nodes\n1 0 0\n2 1 0\n3 0 1\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n3 3 1 2 2 0 0\nfp\n"
                    "1 0.25 0.25\n2 0.5 0.5\n",
                    "model refused: input.dat, field-point record 2: the point \\(0.5, 0.5\\) lies on input.dat, "
                    "element record 2; field points must lie inside the body, off the boundary"},
        FailureCase{"FieldPointAtACorner", 3, 1,
                    "nodes\n1 0 0\n2 1 0\n3 0 1\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n3 3 1 2 2 0 0\nfp\n"
                    "1 0 1\n",
                    "field-point record 1: the point \\(0, 1\\) lies on input.dat, element record 2;"},
        FailureCase{"FieldPointFarOutOnAnEdge", 3, 1,
                    "nodes\n1 3e4 2e4\n2 30001 2e4\n3 3e4 20001\nel\n1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n"
                    "3 3 1 2 2 0 0\nfp\n1 30000.1 20000.000000000004\n",
                    "field-point record 1: the point \\(30000.1, 20000.000000000004\\) lies on input.dat, element "
                    "record 1;"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A crack's two faces through one set of nodes, or through nodes computed
// apart, run opposite ways and are accepted, as are field points near the
// boundary but off it.
TEST(CheckModel, CrackFacesAndFieldPointsOffTheBoundaryAreAccepted)
{
    CapturedRun run;
    // A unit square with an edge crack from (0, 0.5) to (0.5, 0.5): faces
    // 5 -> 6 and 6 -> 7 back, node 7 at the mouth a rounding apart from 5.
    run.set_input_dat("nodes\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n5 0 0.5\n6 0.5 0.5\n7 1e-15 0.5\nel\n"
                      "1 1 2 2 2 0 0\n2 2 3 2 2 0 0\n3 3 4 2 2 0 0\n4 4 5 2 2 0 0\n5 5 6 2 2 0 0\n6 6 7 2 2 0 0\n"
                      "7 7 1 2 2 0 0\nfp\n1 0.5 1e-9\n2 0.25 0.500000001\n3 0.7 0.5\n4 0.999999 0.3\n");
    ModelArrays m;
    m.allocate(7);
    Array2<double> xy_field("xy_field", 2, 4);
    prep(7, m, 4, xy_field, 0);
    EXPECT_EQ(run.error(), "");
}

// A grown model is named by its step, a field point by its number.
TEST(CheckModel, LaterStepsNameTheElementsOfTheirModel)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CapturedRun run(false);
            ModelArrays m;
            m.allocate(4);
            set_model(m, {{0, 0}, {1, 0}, {0, 1}, {0, 1}}, {{1, 2}, {2, 3}, {3, 1}, {4, 1}});
            CHECK_MODEL(4, m.xy_node, m.nconn, 3);
        },
        ::testing::ExitedWithCode(1),
        "model refused: elements 3 and 4 of the model of step 3 lie on one another in the same direction");
    EXPECT_EXIT(
        {
            CapturedRun run(false);
            ModelArrays m;
            m.allocate(3);
            set_model(m, {{0, 0}, {1, 0}, {0, 1}}, {{1, 2}, {2, 3}, {3, 1}});
            Array2<double> xy_field("xy_field", 2, 1);
            xy_field(1, 1) = 0.0;
            xy_field(2, 1) = 0.5;
            check_field_points(1, xy_field, 3, m.xy_node, m.nconn, 2);
        },
        ::testing::ExitedWithCode(1),
        "model refused: field point 1 \\(0, 0.5\\) lies on element 3 of the model of step 2; field points");
}

// Many short elements on a few lines (all on one vertical line, where a
// sweep in x alone would compare every pair), pairs planted at random: the
// pair named is the first one a scan of all pairs finds, and the same holds
// for field points planted on elements.
TEST(CheckModel, FindsTheFirstPairAndPointThatAScanOfAllPairsFinds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::mt19937 rng(7);
    const int N = 3000;
    for (int trial = 0; trial < 3; ++trial) {
        ModelArrays m;
        m.allocate(N);
        std::vector<std::array<double, 2>> nodes;
        std::vector<std::array<int, 2>> elements;
        const double x0 = trial == 0 ? 0.0 : trial == 1 ? 2.5e4 : -1e6;
        for (int i = 0; i < N / 2; ++i) {
            nodes.push_back({x0 + (i % 3), 1e-3 * i});
            nodes.push_back({x0 + (i % 3), 1e-3 * i + 5e-4});
            elements.push_back({2 * i + 1, 2 * i + 2});
            elements.push_back({2 * i + 2, 2 * i + 1});  // its opposite face
        }
        // One duplicate, made of other nodes, and one element turned into a
        // copy of another.
        std::uniform_int_distribution<int> pick(1, N / 2 - 1);
        const int a = pick(rng), b = pick(rng);
        nodes[static_cast<std::size_t>(2 * b)] = nodes[static_cast<std::size_t>(2 * a)];
        nodes[static_cast<std::size_t>(2 * b + 1)] = nodes[static_cast<std::size_t>(2 * a + 1)];
        set_model(m, nodes, elements);

        int fi = 0, fj = 0;
        for (int i = 1; i <= N && fi == 0; ++i)
            for (int j = i + 1; j <= N; ++j) {
                const double dx = m.xy_node(1, m.nconn(1, i)) - m.xy_node(1, m.nconn(1, j));
                const double dy = m.xy_node(2, m.nconn(1, i)) - m.xy_node(2, m.nconn(1, j));
                const double ex = m.xy_node(1, m.nconn(2, i)) - m.xy_node(1, m.nconn(2, j));
                const double ey = m.xy_node(2, m.nconn(2, i)) - m.xy_node(2, m.nconn(2, j));
                if (dx == 0.0 && dy == 0.0 && ex == 0.0 && ey == 0.0) {
                    fi = i;
                    fj = j;
                    break;
                }
            }
        ASSERT_NE(fi, 0);
        const std::string pair = "elements " + std::to_string(fi) + " and " + std::to_string(fj) + " of the model";
        EXPECT_EXIT(
            {
                CapturedRun run(false);
                CHECK_MODEL(N, m.xy_node, m.nconn, 1);
            },
            ::testing::ExitedWithCode(1), pair);

        // Field points: most inside the strips between the lines, two on
        // elements; the first in order is named.
        const int NF = 500;
        Array2<double> xy_field("xy_field", 2, NF);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int p = 1; p <= NF; ++p) {
            xy_field(1, p) = x0 + 0.1 + 0.8 * u(rng) + (p % 2);
            xy_field(2, p) = 1e-3 * (N / 2) * u(rng);
        }
        const int p1 = 100 + pick(rng) % 300, p2 = p1 + 50;
        for (const int p : {p2, p1}) {
            const int e = 2 * pick(rng) + 1;
            const double t = u(rng);
            xy_field(1, p) = m.xy_node(1, m.nconn(1, e));
            xy_field(2, p) = m.xy_node(2, m.nconn(1, e)) + t * 5e-4;
        }
        int first_element = 0;
        for (int e = 1; e <= N && first_element == 0; ++e) {
            const double xa = m.xy_node(1, m.nconn(1, e)), ya = m.xy_node(2, m.nconn(1, e));
            const double yb = m.xy_node(2, m.nconn(2, e));
            if (xy_field(1, p1) == xa && xy_field(2, p1) >= std::fmin(ya, yb) && xy_field(2, p1) <= std::fmax(ya, yb))
                first_element = e;
        }
        const std::string point = "field point " + std::to_string(p1) + " .* lies on element " +
                                  std::to_string(first_element) + " of the model of step 1;";
        EXPECT_EXIT(
            {
                CapturedRun run(false);
                check_field_points(NF, xy_field, N, m.xy_node, m.nconn, 1);
            },
            ::testing::ExitedWithCode(1), point);
    }
}

// Midpoints a third of the tolerance apart across the edges of the cells
// the search buckets them in (cells of the tolerance of the model's largest
// coordinate): the pair is found in whichever neighbouring cell the second
// lies.
TEST(CheckModel, ElementsOnOneAnotherAcrossTheSearchCells)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const double X = 1e4;
    // Outline 1-2-3, then slits 4-5 and 6-7 whose faces 4 -> 5 and 6 -> 7 run
    // the same way.
    const std::vector<std::array<double, 2>> outline{{X - 10.0, -10.0}, {X, -10.0}, {X, 10.0}};
    ModelArrays probe;
    probe.allocate(3);
    set_model(probe, outline, {{1, 2}, {2, 3}, {3, 1}});
    const ModelExtent e = model_extent(probe.xy_node, probe.nconn, 3);
    const double cell = coordinate_tolerance(e.size, e.magnitude);
    const double cx = (std::floor((X - 5.0) / cell) + 1.0) * cell, cy = (std::floor(1.0 / cell) + 1.0) * cell;
    for (const std::array<double, 2> d : {std::array<double, 2>{0.1, 0.1}, std::array<double, 2>{0.1, -0.1},
                                          std::array<double, 2>{-0.1, 0.1}, std::array<double, 2>{0.1, 0.0},
                                          std::array<double, 2>{0.0, 0.1}}) {
        // The midpoints at (cx, cy) -+ d cell, on either side of a corner or
        // an edge of a cell.
        std::vector<std::array<double, 2>> nodes = outline;
        for (const double side : {-1.0, 1.0}) {
            const double mx = cx + side * d[0] * cell, my = cy + side * d[1] * cell;
            nodes.push_back({mx - 0.5, my - 0.25});
            nodes.push_back({mx + 0.5, my + 0.25});
        }
        ModelArrays m;
        m.allocate(7);
        set_model(m, nodes, {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 4}, {6, 7}, {7, 6}});
        EXPECT_EXIT(
            {
                CapturedRun run(false);
                CHECK_MODEL(7, m.xy_node, m.nconn, 1);
            },
            ::testing::ExitedWithCode(1), "model refused: elements 4 and 6 of the model of step 1 lie on one another")
            << d[0] << ", " << d[1];
    }
}

// Calls CHECK_MODEL directly, without midpoints or normals, as it needs only nodes and
// connectivity. With step 2 the message names the element and the step, where step 0 names the
// record of input.dat. Node 4 is one past the three nodes.
TEST(CheckModel, GrownModelIsRefusedByElementNumber)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CapturedRun run(false);
            ModelArrays m;
            m.allocate(3);
            set_model(m, {{0, 0}, {1, 0}, {0, 1}}, {{1, 2}, {2, 3}, {3, 4}});
            CHECK_MODEL(3, m.xy_node, m.nconn, 2);
        },
        ::testing::ExitedWithCode(1), "model refused: element 3 of the model of step 2: second node 4");
}

}  // namespace
}  // namespace crackbem
