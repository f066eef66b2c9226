#include <cmath>

#include "common/run_log.hpp"
#include "common/text_record.hpp"
#include "driver/calc_sif.hpp"

namespace crackbem {

// Maximum hoop stress criterion in closed form; the angle is checked against
// the criterion's equation K_I sin(theta) + K_II (3 cos(theta) - 1) = 0.
void CALC_KINK_ANGLE(View1<const double> ki, View1<const double> kii, int n, View1<double> angle)
{
    for (int i = 1; i <= n; ++i) {
        const double k1 = ki(i);
        const double k2 = kii(i);
        const double theta = 2.0 * std::atan(-2.0 * k2 / (std::sqrt(k1 * k1 + 8.0 * (k2 * k2)) + k1));
        angle(i) = theta;

        const double residual = k1 * std::sin(theta) + k2 * (3.0 * std::cos(theta) - 1.0);
        // A residual that is not a number fails this test and is not reported.
        if (std::fabs(residual) > 1e-9) {
            Lines lines = free_text("theta calculation wrong");
            const Lines second = FreeRecord().text("equation residual =").real(residual).lines();
            lines.insert(lines.end(), second.begin(), second.end());
            write_log(LogTo::console_then_file, lines);
        }
    }
}

}  // namespace crackbem
