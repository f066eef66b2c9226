// Start-up check of the fast multipole settings of input.fmm, made when the
// fast multipole solver is selected.
#pragma once

namespace crackbem {

// Refuses settings the solver cannot use (max_level outside 2..15,
// num_terms < 0, num_local_terms < 1, restart < 1): the run ends with a
// message naming input.fmm and the setting.
void CHECK_FMM_SETTINGS(int max_level, int num_terms, int num_local_terms, int restart);

}  // namespace crackbem
