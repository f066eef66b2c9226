// Stress intensity factors of every crack tip from the crack-opening
// displacement of the three element pairs next to the tip; kink angle and
// equivalent SIF of the maximum hoop stress criterion.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// ki, kii out (ncracktip). Writes the SIF table to the console and
// output.dat when there is at least one tip.
void CALC_SIF(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
              View1<const double> x_sol, double mu, double nu, int ncracktip, int ntipel,
              View2<const int> tip_ele, View1<double> ki, View1<double> kii);

// angle out (n), radians; writes the residual messages.
void CALC_KINK_ANGLE(View1<const double> ki, View1<const double> kii, int n, View1<double> angle);

// K_eff out (n).
void CALC_KEFF(View1<const double> ki, View1<const double> kii, int n, View1<const double> angle,
               View1<double> K_eff);

}  // namespace crackbem
