#include <cmath>
#include <limits>

#include "common/run_log.hpp"
#include "common/text_record.hpp"
#include "driver/calc_sif.hpp"
#include "driver/crack_increment.hpp"

namespace crackbem {

// Largest increment of the step from the largest K_eff (fixed length or
// Paris law), then each tip's increment scaled by |K_eff / K_max|^m with the
// sign of its K_eff. Messages go to the console only.
void CALC_CRACK_INCREMENT(double eKIC, int ncracktip, View1<const double> ki, View1<const double> kii,
                          View1<double> da_tip, double delta, int idelta, double c_paris, double m_paris,
                          double r_load)
{
    Array1<double> angle("increment_angle", ncracktip);
    Array1<double> keff("increment_keff", ncracktip);
    CALC_KINK_ANGLE(ki, kii, ncracktip, angle);
    CALC_KEFF(ki, kii, ncracktip, angle, keff);

    // K_max passes over values that are not a number.
    double k_max = -std::numeric_limits<double>::max();
    if (ncracktip > 0) {
        k_max = -std::numeric_limits<double>::infinity();
        for (int i = 1; i <= ncracktip; ++i)
            if (keff(i) > k_max) k_max = keff(i);
    }
    // The lowest tip whose K_eff equals K_max; 1 when there is none.
    int f = 1;
    for (int i = 1; i <= ncracktip; ++i) {
        if (keff(i) == k_max) {
            f = i;
            break;
        }
    }

    if (k_max >= eKIC) {
        Lines lines = FreeRecord().text("error: Unstable crack growth occurs, at crack tip NO. ").integer(f).lines();
        const Lines second = FreeRecord().text("error: K_max =").real(k_max).real(eKIC).lines();
        lines.insert(lines.end(), second.begin(), second.end());
        write_log(LogTo::console, lines);
    }

    double da_max = 0.0;
    if (idelta == 0) {
        da_max = delta;
    } else if (idelta == 1) {
        da_max = (delta * c_paris) * std::pow(std::fabs((1.0 - r_load) * k_max), m_paris);
    } else {
        write_log(LogTo::console, free_text("ERROR: idelta is neither 0 nor 1."));
        da_max = 0.0;
    }

    for (int i = 1; i <= ncracktip; ++i) {
        const double sign = keff(i) < 0.0 ? -1.0 : 1.0;
        da_tip(i) = std::pow(std::fabs(keff(i) / k_max), m_paris) * da_max * sign;
    }
}

}  // namespace crackbem
