// Model preparation at the start of every solve: the model blocks of
// input.dat on step 0, element midpoints, unit normals and the root box;
// and the per-element weights of the traction equation.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// N        in   elements (= nodes)
// xy_col   out  (2, N) midpoints
// xy_node  out on step 0 (read), in later (2, N)
// nconn    out on step 0 (read), in later (2, N)
// bc       out on step 0 (read), unused later (2, 2, N)
// dnorm    out  (2, N) unit normals
// NF       in   field points
// xy_field out on step 0 when NF > 0 (2, NF)
// xmin, xmax, ymin, ymax  out  the square root box around the midpoints
// istep    in   0 on the first propagation step
void PREP_MODEL(int N, View2<double> xy_col, View2<double> xy_node, View2<int> nconn, View3<double> bc,
                View2<double> dnorm, int NF, View2<double> xy_field, double& xmin, double& xmax, double& ymin,
                double& ymax, int istep);

// beta_ele(i) = L_i / mu.
void SET_BETA_ELE_VALUE(int N, View2<const double> xy_node, View2<const int> nconn, View1<double> beta_ele,
                        double mu);

}  // namespace crackbem
