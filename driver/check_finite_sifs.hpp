// The check, made after the SIF table of each step, that every stress
// intensity factor is finite.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// For the first tip whose K_I or K_II is NaN or infinite: a message naming
// the tip, to output.dat then the console, and the run is marked so that its
// normal end exits with the failed-solve status. Nothing else changes: the
// step goes on as for any other K.
void check_finite_sifs(int ncracktip, View1<const double> ki, View1<const double> kii);

}  // namespace crackbem
