// Crack growth and remeshing: the grown model of the next step, and its
// copy into the model arrays at the start of that step.
#pragma once

#include "common/array.hpp"

namespace crackbem {

void CRACK_PROP(int N, View2<const double> xy_col, View2<const double> xy_node, View3<const double> bc,
                View2<const int> nconn, View2<const double> dnorm, View2<double> xy_col_new,
                View2<double> xy_node_new, View3<double> bc_new, View2<int> nconn_new, View2<double> dnorm_new,
                View2<int> prop_tip_ele, int nprop, int ntipel, int nnew, View1<const double> prop_ki,
                View1<const double> prop_kii, int outflag, View1<const double> prop_da);

void COPY_NEW_MODEL(int N, View2<double> xy_col, View2<double> xy_node, View3<double> bc, View2<int> nconn,
                    View2<double> dnorm, View2<const double> xy_col_new, View2<const double> xy_node_new,
                    View3<const double> bc_new, View2<const int> nconn_new, View2<const double> dnorm_new);

}  // namespace crackbem
