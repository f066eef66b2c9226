// The restarted GMRES iteration as a state machine for reverse
// communication; called by GMRES_ENTRY once per call of the caller, after
// the first-call checks.
#pragma once

#include "common/array.hpp"
#include "gmres/gmres_workspace.hpp"

namespace crackbem {

// wk              the regions of work (nl, m, wk_x, wk_b, ..., wk_cos)
// request         out     (5) the next request
// int_settings    in      (8) entries 2 to 8
// real_settings   in      (5)
// info            out     (3) entries 1 and 2, when the solve ends
// error_estimates out     (2) when the solve ends
void GMRES_ITERATE(const GmresWorkspace& wk, View1<int> request, View1<const int> int_settings,
                   View1<const double> real_settings, View1<int> info, View1<double> error_estimates);

}  // namespace crackbem
