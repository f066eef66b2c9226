// The step's results: the Boundary Solutions table of output.dat and the
// field zone and boundary zone layouts of output_field.plt.
#include "bem/result_output.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "common/run_files.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"

namespace crackbem {

namespace {

// Shared by both zone layouts; the order of these seven names fixes the order of the values handed
// to point_row.
const char* const kVariables = "VARIABLES = \"X\", \"Y\", \"u\", \"v\", \"sigma_x\", \"sigma_y\", \"tau_xy\" ";

// Point row: 7 exponent fields of 16 columns with 8 digits.
std::string point_row(const double (&v)[7])
{
    std::string line;
    line.reserve(7 * 16);
    for (double x : v) append_fixed_exponent(line, x, 16, 8);
    return line;
}

// One write of all field points; with none, one empty line.
Lines field_point_rows(int NF, View2<const double> xy_field, View2<const double> u_field,
                       View2<const double> s_field)
{
    Lines rows;
    // The floor of 1 leaves room for the empty line and keeps a negative NF from becoming a huge
    // size in the cast.
    rows.reserve(static_cast<std::size_t>(std::max(NF, 1)));
    for (int j = 1; j <= NF; ++j) {
        // s_field holds sxx, syx, sxy, syy, so components 1, 4 and 3 give sigma_x, sigma_y and
        // tau_xy in the order of kVariables; component 2 is not printed.
        rows.push_back(point_row({xy_field(1, j), xy_field(2, j), u_field(1, j), u_field(2, j), s_field(1, j),
                                  s_field(4, j), s_field(3, j)}));
    }
    if (rows.empty()) rows.emplace_back();
    return rows;
}

// Second header line: each label over the right end of its column.
std::string table_columns()
{
    std::string line("    Node");
    // Each number counts the blanks before its label. From y on, blanks plus label length make 22,
    // the width of a value field in write_boundary_table: 21 + 1 for y, 15 + 7 for sigma_y.
    const std::pair<int, const char*> labels[] = {{10, "x"},       {21, "y"},       {21, "u"},     {21, "v"},
                                                  {18, "sigma_x"}, {15, "sigma_y"}, {16, "tau_xy"}};
    for (const auto& [blanks, label] : labels) line.append(static_cast<std::size_t>(blanks), ' ').append(label);
    return line;
}

}  // namespace

void write_boundary_table(int N, View2<const double> xy_col, View1<const double> x_sol,
                          View2<const double> s_bound)
{
    write_log(LogTo::file, FreeRecord());
    write_log(LogTo::file, Lines{" Boundary Solutions:", table_columns()});
    Lines row(1);  // one line, written as each node's row is ready
    std::string& line = row.front();
    for (int i = 1; i <= N; ++i) {
        // Drops the previous row's text; without this the rows would pile up in the reused string.
        line.assign(1, ' ');
        append_fixed_integer(line, i, 6);
        // x_sol interleaves two values per row, so row 3 takes entries 5 and 6; 2LL forms the
        // index in 64 bits.
        for (double v : {xy_col(1, i), xy_col(2, i), x_sol(2LL * i - 1), x_sol(2LL * i), s_bound(1, i),
                         s_bound(2, i), s_bound(3, i)})
            append_fixed_exponent(line, v, 22, 14);
        write_log(LogTo::file, row);
    }
}

void write_field_zone(int NF, View2<const double> xy_field, View2<const double> u_field,
                      View2<const double> s_field)
{
    TextOut& plt = run_files().field_plt;
    write_lines(plt, FreeRecord().text(kVariables).lines());
    write_lines(plt, FreeRecord().text("ZONE T=\"Plate\"").lines());
    write_lines(plt, field_point_rows(NF, xy_field, u_field, s_field));
}

void write_boundary_zone(int N, int NF, View2<const double> xy_node, View2<const int> nconn,
                         View1<const double> x_sol, View2<const double> s_bound, View2<const double> xy_field,
                         View2<const double> u_field, View2<const double> s_field)
{
    TextOut& plt = run_files().field_plt;
    write_lines(plt, FreeRecord().text(kVariables).lines());
    // N = 100 and NF = 20 give 120 points and 100 segments; the sum is taken in long long so that
    // it cannot overflow an int.
    write_lines(plt, FreeRecord()
                         .text("ZONE T=\"Plate\", N=")
                         .integer(static_cast<long long>(N) + std::max(NF, 0))  // the rows written
                         .text(", E=")
                         .integer(N)
                         .text("DATAPACKING=POINT, ZONETYPE=FELINESEG")
                         .lines());

    Lines nodes;
    nodes.reserve(static_cast<std::size_t>(std::max(N, 1)));
    // The solution and stress of index i are printed at node i as they are, with no averaging
    // between neighbouring elements, whereas the table pairs the same values with xy_col.
    for (int i = 1; i <= N; ++i) {
        nodes.push_back(point_row({xy_node(1, i), xy_node(2, i), x_sol(2LL * i - 1), x_sol(2LL * i), s_bound(1, i),
                                   s_bound(2, i), s_bound(3, i)}));
    }
    if (nodes.empty()) nodes.emplace_back();
    write_lines(plt, nodes);

    // Has to come after the boundary nodes: the connectivity refers to points by their position in
    // the zone, so node i must be row i, and field point 1 becomes row N + 1, outside the
    // numbering of the nodes.
    write_lines(plt, field_point_rows(NF, xy_field, u_field, s_field));
    write_lines(plt, FreeRecord().lines());

    Lines segments;
    segments.reserve(static_cast<std::size_t>(std::max(N, 1)));
    for (int i = 1; i <= N; ++i) {
        std::string& line = segments.emplace_back();
        append_fixed_integer(line, nconn(1, i), 20);
        append_fixed_integer(line, nconn(2, i), 20);
    }
    if (segments.empty()) segments.emplace_back();
    write_lines(plt, segments);
}

}  // namespace crackbem
