#include "driver/calc_sif.hpp"

#include <cmath>
#include <string>

#include "common/run_log.hpp"
#include "common/text_record.hpp"

namespace crackbem {

namespace {

// sqrt(2 pi) rounded to double precision.
constexpr double kSqrtTwoPi = 2.5066282746310002;

// One line of the SIF table, 85 columns.
std::string sif_line(int tip, double k1, double k2, double keff)
{
    return " " + std::string("  Crack Tip No. ") + fixed_integer(tip, 5) + ":  K_I =" + fixed_exponent(k1, 12, 4) +
           ",  K_II =" + fixed_exponent(k2, 12, 4) + ",  K_eff =" + fixed_exponent(keff, 12, 4);
}

}  // namespace

// K_I and K_II from the crack-opening displacement (face 1 minus face 2) of
// the three element pairs next to each tip, in the local frame of the crack
// direction, each pair's value scaled by 1/sqrt(r) and the three averaged.
void CALC_SIF(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn,
              View1<const double> x_sol, double mu, double nu, int ncracktip, int ntipel,
              View2<const int> tip_ele, View1<double> ki, View1<double> kii)
{
    const double D = (kSqrtTwoPi * mu) / (4.0 - 4.0 * nu);

    for (int m = 1; m <= ncracktip; ++m) {
        const int tip_node = nconn(2, tip_ele(m, 1));
        const double xt = xy_node(1, tip_node);
        const double yt = xy_node(2, tip_node);

        // Crack direction: from the mid-point of the two outermost midpoints
        // to the tip node.
        const int outer1 = tip_ele(m, ntipel);
        const int outer2 = tip_ele(m, 2 * ntipel);
        const double dx = xt - (xy_col(1, outer1) + xy_col(1, outer2)) * 0.5;
        const double dy = yt - (xy_col(2, outer1) + xy_col(2, outer2)) * 0.5;
        const double len = std::sqrt(dx * dx + dy * dy);
        const double cos_a = dx / len;
        const double sin_a = dy / len;

        double vn[3] = {0.0, 0.0, 0.0};
        double vt[3] = {0.0, 0.0, 0.0};
        for (int j = 1; j <= 3; ++j) {
            const int e1 = tip_ele(m, j);
            const int e2 = tip_ele(m, ntipel + j);
            const double dux = x_sol(2LL * e1 - 1) - x_sol(2LL * e2 - 1);
            const double duy = x_sol(2LL * e1) - x_sol(2LL * e2);
            const double rx = xy_col(1, e1) - xt;
            const double ry = xy_col(2, e1) - yt;
            const double inv_sqrt_r = 1.0 / std::sqrt(std::sqrt(rx * rx + ry * ry));
            vn[j - 1] = (-sin_a * dux + cos_a * duy) * inv_sqrt_r;
            vt[j - 1] = (cos_a * dux + sin_a * duy) * inv_sqrt_r;
        }
        ki(m) = ((vn[0] + vn[1]) + vn[2]) * D / 3.0;
        kii(m) = ((vt[0] + vt[1]) + vt[2]) * D / 3.0;
    }

    // Angles and K_eff of the table only; the step loop computes its own.
    Array1<double> angle("sif_angle", ncracktip);
    Array1<double> keff("sif_keff", ncracktip);
    CALC_KINK_ANGLE(ki, kii, ncracktip, angle);
    CALC_KEFF(ki, kii, ncracktip, angle, keff);

    if (ncracktip < 1) return;
    write_log(LogTo::console_then_file, free_text(" Results of Stress Intensity Factors (SIFs):"));
    for (int m = 1; m <= ncracktip; ++m)
        write_log(LogTo::console_then_file, Lines{sif_line(m, ki(m), kii(m), keff(m))});
}

}  // namespace crackbem
