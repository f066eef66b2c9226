// Crack-tip table upkeep: dropping stopped tips, numbering the growing tips,
// gathering their rows and writing the new tip elements back.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// The scratch arrays need ncracktipnew rows, and tip_ele_new 2 * ntipel columns. ncracktipnew
// should equal the number of tips with a nonzero column 1.
void COMPACT_ACTIVE_TIPS(View2<int> tip_ele_new, View1<double> ki_new, View1<double> kii_new,
                         View1<double> keff_new, View1<double> da_new, View1<double> theta_new, int ncracktipnew,
                         View2<const int> tip_ele, View1<const double> ki, View1<const double> kii,
                         View1<const double> keff, View1<const double> da_tip, View1<const double> theta_tip,
                         int ncracktip, int ntipel);

// Undoes the copy of COMPACT_ACTIVE_TIPS into rows 1 .. ncracktipnew, after which ncracktipnew is
// the tip count to use.
void RESTORE_ACTIVE_TIPS(View2<const int> tip_ele_new, View1<const double> ki_new, View1<const double> kii_new,
                         View1<const double> keff_new, View1<const double> da_new, View1<const double> theta_new,
                         int ncracktipnew, View2<int> tip_ele, View1<double> ki, View1<double> kii,
                         View1<double> keff, View1<double> da_tip, View1<double> theta_tip, int ntipel);

// Rebuilds both maps in full: ncracktip_prop needs ncracktip entries, ncracktip_prop_inv needs
// nprop.
void SET_PROP_TIP_MAPS(int nprop, int ncracktip, View1<const double> ki, View1<int> ncracktip_prop,
                       View1<int> ncracktip_prop_inv, View1<const double> keff, double dk_th, double r_load,
                       View1<const double> da_tip, double da_min);

// Call after SET_PROP_TIP_MAPS with the same nprop. Packed rows whose number no tip holds keep
// their previous contents.
void GATHER_PROP_TIPS(View2<int> prop_tip_ele, View1<double> prop_ki, View1<double> prop_kii,
                      View1<double> prop_da, View1<const int> ncracktip_prop, int nprop, View2<const int> tip_ele,
                      View1<const double> ki, View1<const double> kii, View1<const double> da_tip, int ncracktip,
                      int ntipel);

// Expects prop_tip_ele in the row order of GATHER_PROP_TIPS; with another order the elements would
// land on the wrong tips.
void UPDATE_TIP_ELEMENTS(View2<const int> prop_tip_ele, View1<const int> ncracktip_prop_inv, int nprop,
                         View2<int> tip_ele, int ncracktip, int ntipel);

}  // namespace crackbem
