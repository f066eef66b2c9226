#include "driver/crack_increment.hpp"

namespace crackbem {

// Every comparison is strict, and none holds for a value that is not a number.
bool tip_passes_growth_test(double ki, double keff, double dk_th, double r_load, double da, double da_min)
{
    return keff * (1.0 - r_load) > dk_th && ki > 0.0 && da > da_min;
}

void COUNT_PROP_TIPS(int& nprop, View1<const double> ki, int ncracktip, View1<const double> keff, double dk_th,
                     double r_load, View1<const double> da_tip, double da_min)
{
    nprop = 0;
    for (int i = 1; i <= ncracktip; ++i)
        if (tip_passes_growth_test(ki(i), keff(i), dk_th, r_load, da_tip(i), da_min)) ++nprop;
}

}  // namespace crackbem
