// Restarted GMRES driven by reverse communication.
//
// The caller fills the settings (GMRES_DEFAULTS, then changes), puts b into
// the workspace and calls GMRES_ENTRY in a loop; each call leaves a request
// in `request` (kind, source, second source, target, count) which the
// caller carries out on `work` before calling again, until the kind is
// kGmresFinished.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// Request kinds, request(1).
enum GmresRequestKind : int {
    kGmresFinished = 0,
    kGmresProduct = 1,
    kGmresLeftPrecond = 2,
    kGmresRightPrecond = 3,
    kGmresDotProducts = 4,
};

// int_settings (8), out: (6, 6, 0, 4, 0, 0, -1, 1);
// real_settings (5), out: (1.0e-5, 0, 0, 0, 0).
void GMRES_DEFAULTS(View1<int> int_settings, View1<double> real_settings);

// n        in      order of the system
// n_local  in      entries of every vector in work
// m        in/out  restart length; the first call may lower it
// LWORK    in      length of work
// work     in/out  (LWORK) the shared workspace
// request  out     (5) kind, source, second source, target, count
// int_settings   in/out (8)
// real_settings  in     (5)
// info     out     (3) status, Arnoldi steps, lwork_min
// error_estimates out (2) backward errors
void GMRES_ENTRY(int n, int n_local, int& m, int LWORK, View1<double> work, View1<int> request,
                 View1<int> int_settings, View1<const double> real_settings, View1<int> info,
                 View1<double> error_estimates);

}  // namespace crackbem
