// Displacement and stress at the interior field points from the raw
// boundary solution (element order, before the boundary-condition swap).
#pragma once

#include "common/array.hpp"

namespace crackbem {

// u_field out (2, NF); s_field out (4, NF): (sxx, syx, sxy, syy);
// ref_length: the reference length of the run's displacement kernel.
void FIELD_POINT_RESULTS(View2<const double> xy_field, int NF, View2<double> u_field, View2<double> s_field,
                         View2<const double> xy_node, View3<const double> bc, int N, View2<const int> nconn,
                         View2<const double> dnorm, View1<const double> x_sol, double mu, double nu,
                         double ref_length);

}  // namespace crackbem
