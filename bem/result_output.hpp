// The step's results: the Boundary Solutions table of output.dat and the
// two layouts of output_field.plt (field zone: field points only; boundary
// zone: boundary nodes, field points and the line-segment connectivity).
#pragma once

#include "common/array.hpp"

namespace crackbem {

void write_boundary_table(int N, View2<const double> xy_col, View1<const double> x_sol,
                          View2<const double> s_bound);

void write_field_zone(int NF, View2<const double> xy_field, View2<const double> u_field,
                      View2<const double> s_field);

void write_boundary_zone(int N, int NF, View2<const double> xy_node, View2<const int> nconn,
                         View1<const double> x_sol, View2<const double> s_bound, View2<const double> xy_field,
                         View2<const double> u_field, View2<const double> s_field);

}  // namespace crackbem
