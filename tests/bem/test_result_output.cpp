// The Boundary Solutions table and both layouts of output_field.plt, line
// by line and column by column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bem/result_output.hpp"
#include "common/array.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

using test::CapturedRun;
using test::split_lines;

// Compares what write_boundary_table, write_field_zone and write_boundary_zone print with fixed
// expected text. Each test sets up a CapturedRun before calling a writer, then reads the captured
// log, console or plot file back. FieldPoints and Boundary give each printed component its own
// value, so a swapped column shows up in the shared expected lines.
const std::string kVariables =
    " VARIABLES = \"X\", \"Y\", \"u\", \"v\", \"sigma_x\", \"sigma_y\", \"tau_xy\" ";

TEST(BoundaryTable, HeaderAndRowsHaveTheirColumns)
{
    CapturedRun run;
    const int N = 2;
    Array2<double> xy_col("xy_col", 2, N), s_bound("s_bound", 3, N);
    Array1<double> x_sol("x_sol", 2 * N);
    // Element 1: x = -1.5, y = 1.5, u = 0.25, v = 0, sigma_x = -1.5e-7,
    // sigma_y = 123456.789, tau_xy = -0.0625.
    xy_col(1, 1) = -1.5;
    xy_col(2, 1) = 1.5;
    x_sol(1) = 0.25;
    x_sol(2) = 0.0;
    s_bound(1, 1) = -1.5e-7;
    s_bound(2, 1) = 123456.789;
    s_bound(3, 1) = -0.0625;
    write_boundary_table(N, xy_col, x_sol, s_bound);

    EXPECT_EQ(run.console(), "");
    const auto lines = split_lines(run.log());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " Boundary Solutions:");
    const std::string& h = lines[2];
    // The last label, tau_xy, starts in column 149 and has 6 letters, so the line ends at 154
    // without trailing blanks.
    ASSERT_EQ(h.size(), 154u);
    // Labels at their 1-based columns, blanks everywhere else.
    const std::pair<int, std::string> labels[] = {{5, "Node"},     {19, "x"},       {41, "y"},
                                                  {63, "u"},       {85, "v"},       {104, "sigma_x"},
                                                  {126, "sigma_y"}, {149, "tau_xy"}};
    std::string expected(154, ' ');
    for (const auto& [col, label] : labels) expected.replace(col - 1, label.size(), label);
    EXPECT_EQ(h, expected);

    const std::string& r = lines[3];
    // A 7-column element number and seven fields of 22 columns: 7 + 7 * 22 = 161.
    ASSERT_EQ(r.size(), 161u);
    EXPECT_EQ(r.substr(0, 7), "      1");
    // The mantissa starts with 0., so the exponent is one higher than in usual scientific
    // notation: 123456.789 becomes 0.123456789E+06 and -1.5e-7 becomes -0.15E-06. Zero keeps the
    // exponent +00.
    const char* fields[] = {" -0.15000000000000E+01", "  0.15000000000000E+01", "  0.25000000000000E+00",
                            "  0.00000000000000E+00", " -0.15000000000000E-06", "  0.12345678900000E+06",
                            " -0.62500000000000E-01"};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(r.substr(7 + 22 * k, 22), fields[k]) << "field " << k + 1;
    // Only the number is compared, because this test sets no values for element 2.
    EXPECT_EQ(lines[4].substr(0, 7), "      2");
}

// Field points 1 and 2 with distinct values; s_field is written as
// components 1, 4, 3 (sigma_x, sigma_y, tau_xy).
struct FieldPoints {
    Array2<double> xy{"xy_field", 2, 2}, u{"u_field", 2, 2}, s{"s_field", 4, 2};
    FieldPoints()
    {
        // The values are chosen so that the written row j reads 1j, 2j, up to 7j from left to
        // right. Component 4 therefore holds 6j and component 3 holds 7j, as sigma_y is printed
        // before tau_xy.
        for (int j = 1; j <= 2; ++j) {
            xy(1, j) = 1.0 * j;
            xy(2, j) = 2.0 * j;
            u(1, j) = 3.0 * j;
            u(2, j) = 4.0 * j;
            s(1, j) = 5.0 * j;
            // A marker that must not appear in the output: the shear stress is taken from
            // component 3.
            s(2, j) = -99.0;
            s(3, j) = 7.0 * j;
            s(4, j) = 6.0 * j;
        }
    }
};

// Seven fields of 16 columns, 112 characters in all.
const char* const kField1 =
    "  0.10000000E+01  0.20000000E+01  0.30000000E+01  0.40000000E+01  0.50000000E+01  0.60000000E+01"
    "  0.70000000E+01";
const char* const kField2 =
    "  0.20000000E+01  0.40000000E+01  0.60000000E+01  0.80000000E+01  0.10000000E+02  0.12000000E+02"
    "  0.14000000E+02";

TEST(FieldZone, WritesTheFieldPoints)
{
    CapturedRun run;
    FieldPoints f;
    write_field_zone(2, f.xy, f.u, f.s);
    EXPECT_EQ(split_lines(run.field_plt()),
              (std::vector<std::string>{kVariables, " ZONE T=\"Plate\"", kField1, kField2}));
    EXPECT_EQ(kVariables.size(), 64u);
    EXPECT_EQ(run.log(), "");
    EXPECT_EQ(run.console(), "");
}

TEST(FieldZone, NoFieldPointsGiveOneEmptyLine)
{
    CapturedRun run;
    Array2<double> none("none", 2, 0), u("u", 2, 0), s("s", 4, 0);
    write_field_zone(0, none, u, s);
    // Compared as raw text, so that the final empty line is visible: the first newline ends the
    // zone line, the second is the empty line itself.
    EXPECT_EQ(run.field_plt(), kVariables + "\n ZONE T=\"Plate\"\n\n");
}

// Three elements over three nodes; node i carries element i's results.
struct Boundary {
    Array2<double> xy_node{"xy_node", 2, 3}, s_bound{"s_bound", 3, 3};
    Array2<int> nconn{"nconn", 2, 3};
    Array1<double> x_sol{"x_sol", 6};
    Boundary()
    {
        for (int i = 1; i <= 3; ++i) {
            xy_node(1, i) = -1.0 * i;
            xy_node(2, i) = 0.5 * i;
            // The solution is interleaved: element i has its x value at 2i - 1 and its y value at
            // 2i.
            x_sol(2 * i - 1) = 0.125 * i;
            x_sol(2 * i) = -0.25 * i;
            // Here the order is sigma_x, sigma_y, tau_xy, unlike the four components of s_field.
            s_bound(1, i) = 10.0 * i;
            s_bound(2, i) = 20.0 * i;
            s_bound(3, i) = -30.0 * i;
            nconn(1, i) = i;
            nconn(2, i) = i % 3 + 1;
        }
    }
};

const char* const kNode1 =
    " -0.10000000E+01  0.50000000E+00  0.12500000E+00 -0.25000000E+00  0.10000000E+02  0.20000000E+02"
    " -0.30000000E+02";

TEST(BoundaryZone, DeclaresNodesAndFieldPointsThenTheSegments)
{
    CapturedRun run;
    Boundary b;
    FieldPoints f;
    write_boundary_zone(3, 2, b.xy_node, b.nconn, b.x_sol, b.s_bound, f.xy, f.u, f.s);
    const auto lines = split_lines(run.field_plt());
    // Three header lines, three nodes, two field points, one empty line and three segments.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], kVariables);
    // N is 3 nodes + 2 field points = 5, and E counts the elements only. Both numbers are
    // right-aligned in 12 columns.
    EXPECT_EQ(lines[1], " ZONE T=\"Plate\", N=" + std::string(11, ' ') + "5 , E=" + std::string(11, ' ') + "3 ");
    EXPECT_EQ(lines[1].size(), 49u);
    EXPECT_EQ(lines[2], " DATAPACKING=POINT, ZONETYPE=FELINESEG");
    EXPECT_EQ(lines[3], kNode1);
    for (int i = 3; i <= 5; ++i) EXPECT_EQ(lines[i].size(), 112u);
    EXPECT_EQ(lines[5].substr(0, 32), " -0.30000000E+01  0.15000000E+01");
    EXPECT_EQ(lines[6], kField1);
    EXPECT_EQ(lines[7], kField2);
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], std::string(19, ' ') + "1" + std::string(19, ' ') + "2");
    // Node numbers are 1-based and right-aligned in 20 columns. Field points come after the nodes,
    // as points 4 and 5, so the segments' numbers stay valid and no segment refers to a field
    // point.
    EXPECT_EQ(lines[10], std::string(19, ' ') + "2" + std::string(19, ' ') + "3");
    EXPECT_EQ(lines[11], std::string(19, ' ') + "3" + std::string(19, ' ') + "1");
}

// NF = 0 and NF < 0 both mean no field point: the zone counts the nodes only.
class BoundaryZoneWithoutFieldPoints : public ::testing::TestWithParam<int> {};

TEST_P(BoundaryZoneWithoutFieldPoints, CountsTheNodesAndGivesTwoEmptyLinesBeforeTheSegments)
{
    CapturedRun run;
    Boundary b;
    const int NF = GetParam();
    // The arrays are built with NF itself, so the negative cases also need Array2 to accept a
    // negative extent.
    Array2<double> none("none", 2, NF), u("u", 2, NF), s("s", 4, NF);
    write_boundary_zone(3, NF, b.xy_node, b.nconn, b.x_sol, b.s_bound, none, u, s);
    const auto lines = split_lines(run.field_plt());
    ASSERT_EQ(lines.size(), 11u);
    // A negative NF must not be added to the count: with NF = -5 the sum would be -2 instead of 3.
    EXPECT_EQ(lines[1], " ZONE T=\"Plate\", N=" + std::string(11, ' ') + "3 , E=" + std::string(11, ' ') + "3 ");
    EXPECT_EQ(lines[3], kNode1);
    // One empty line stands for the absent field points, as in the field zone; the other separates
    // points from segments and is there with field points too.
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], std::string(19, ' ') + "1" + std::string(19, ' ') + "2");
    EXPECT_EQ(lines[10], std::string(19, ' ') + "3" + std::string(19, ' ') + "1");
}

INSTANTIATE_TEST_SUITE_P(FieldPointCounts, BoundaryZoneWithoutFieldPoints, ::testing::Values(0, -1, -5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names cannot contain a minus sign, so it is spelled out: -5
                             // becomes NF_minus_5.
                             return info.param == 0 ? std::string("NF_0") : "NF_minus_" + std::to_string(-info.param);
                         });

}  // namespace
}  // namespace crackbem
