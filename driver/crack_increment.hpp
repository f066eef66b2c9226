// Growth increments of the step and the growth test.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// da_tip out (ncracktip), signed.
void CALC_CRACK_INCREMENT(double eKIC, int ncracktip, View1<const double> ki, View1<const double> kii,
                          View1<double> da_tip, double delta, int idelta, double c_paris, double m_paris,
                          double r_load);

// The growth test of one tip: keff (1 - r_load) > dk_th, ki > 0 and
// da > da_min, all strict (false for a value that is not a number).
bool tip_passes_growth_test(double ki, double keff, double dk_th, double r_load, double da, double da_min);

// nprop out: the number of tips that pass the growth test.
void COUNT_PROP_TIPS(int& nprop, View1<const double> ki, int ncracktip, View1<const double> keff, double dk_th,
                     double r_load, View1<const double> da_tip, double da_min);

}  // namespace crackbem
