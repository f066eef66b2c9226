// Closed-form integrals of the plane-strain kernels U, T, K and S over one
// straight constant element seen from a point.
//
// Every quantity that more than one block needs is formed once: the local
// frame (normal n, tangent t), the projections s1, s2 and the signed
// distance d, the angle under which the point sees the element (two atan2),
// the three logarithms and the rational terms c1 ... c5. Each block is then
// written in the element frame (columns: density along n, along t; rows:
// response along n, along t), rotated to global axes as R local R^T with
// R = [n t], and scaled.
#include "bem/element_integrals.hpp"

#include <cmath>
#include <numbers>

namespace crackbem {

namespace {

// The local block [first second]: first = response to a density along n,
// second = response to a density along t; each as (n-, t-component).
struct LocalBlock {
    double fn, ft, sn, st;
};

// R local R^T with R = [n t], t = (-n_y, n_x), times scale.
void rotate_to_global(const LocalBlock& b, double nx, double ny, double scale, Block2& out)
{
    // v: global density along x, w: along y, both still in (n, t) response components.
    const double vn = nx * b.fn - ny * b.sn;
    const double vt = nx * b.ft - ny * b.st;
    const double wn = ny * b.fn + nx * b.sn;
    const double wt = ny * b.ft + nx * b.st;
    out(1, 1) = (nx * vn - ny * vt) * scale;
    out(2, 1) = (ny * vn + nx * vt) * scale;
    out(1, 2) = (nx * wn - ny * wt) * scale;
    out(2, 2) = (ny * wn + nx * wt) * scale;
}

}  // namespace

void ELEMENT_INTEGRALS(Vec2 P, Vec2 A, Vec2 B, Vec2 n, const std::array<Vec2, 2>& directions, int ndir,
                       double mu, double nu, UForm u_form, double ref_length, ElementBlocks& blocks)
{
    constexpr double pi = std::numbers::pi;

    // Element frame: tangent from A towards B for the stored outward normal.
    const double nx = n.x;
    const double ny = n.y;
    const double tx = -ny;
    const double ty = nx;

    const double ax = A.x - P.x;
    const double ay = A.y - P.y;
    const double bx = B.x - P.x;
    const double by = B.y - P.y;
    const double ex = B.x - A.x;
    const double ey = B.y - A.y;
    const double L = std::sqrt(ex * ex + ey * ey);

    const double s1 = ax * tx + ay * ty;
    const double s2 = bx * tx + by * ty;
    const double d = ax * nx + ay * ny;  // > 0 on the body side (away from n)
    const double ad = std::abs(d);
    const double r1sq = ax * ax + ay * ay;
    const double r2sq = bx * bx + by * by;
    const double r1 = std::sqrt(r1sq);
    const double r2 = std::sqrt(r2sq);

    const double theta = std::atan2(s2, ad) - std::atan2(s1, ad);
    const double theta_s = d >= 0.0 ? theta : -theta;
    const double Lg = std::log(r2 / r1);
    // -(integral of ln(r / ref_length) over the element): measured against
    // the reference length, U does not depend on the unit of length.
    const double I_log = s1 * std::log(r1 / ref_length) - s2 * std::log(r2 / ref_length) + L - ad * theta;

    const double inv_r1sq = 1.0 / r1sq;
    const double inv_r2sq = 1.0 / r2sq;
    const double inv_r1_4 = inv_r1sq * inv_r1sq;
    const double inv_r2_4 = inv_r2sq * inv_r2sq;
    const double c1 = s2 * inv_r2sq - s1 * inv_r1sq;
    const double c2 = inv_r2sq - inv_r1sq;
    const double c3 = (s2 * s2 * inv_r2sq - s1 * s1 * inv_r1sq) * 0.5;
    const double c4 = 2.0 * d * d * d * (inv_r2_4 - inv_r1_4);
    const double c5 = 2.0 * d * d * (s2 * inv_r2_4 - s1 * inv_r1_4);
    const double q1 = (theta_s + d * c1) * 0.5;
    const double q2 = (theta_s - d * c1) * 0.5;

    const double k1 = 3.0 - 4.0 * nu;
    const double k2 = 1.0 - 2.0 * nu;
    // Scale factors: U / (8 pi mu (1 - nu)), T / (-4 pi (1 - nu)),
    // K / (4 pi (1 - nu)), S * mu / (2 pi (1 - nu)); one division for all.
    const double inv_4pi = 1.0 / (4.0 * pi * (1.0 - nu));
    const double u_scale = inv_4pi / (2.0 * mu);
    const double t_scale = -inv_4pi;
    const double k_scale = inv_4pi;
    const double s_scale = 2.0 * mu * inv_4pi;

    // Displacement kernel U; the complex-variable form has both diagonal
    // local entries smaller by L/2.
    const double u_shift = u_form == UForm::complex_variable ? L * 0.5 : 0.0;
    const double u_nt = d * Lg;
    const LocalBlock u_loc{ad * theta + k1 * I_log - u_shift, u_nt, u_nt,
                           (s2 - s1) - ad * theta + k1 * I_log - u_shift};
    rotate_to_global(u_loc, nx, ny, u_scale, blocks.U);

    // Traction kernel T.
    const double t_nn = 2.0 * q1 + k2 * theta_s;
    const double t_tt = 2.0 * q2 + k2 * theta_s;
    const double c3_m = 2.0 * c3 - k2 * Lg;
    const double c3_p = 2.0 * c3 + k2 * Lg;
    const LocalBlock t_loc{t_nn, c3_m, c3_p, t_tt};
    rotate_to_global(t_loc, nx, ny, t_scale, blocks.T);

    // Kernels of the traction equation, one pair per direction n' at P.
    const double q2_m = 2.0 * q2 - k2 * theta_s;
    const double k_tt = k2 * Lg + c2 * d * d + 2.0 * Lg;
    const double s_a = c4 - c2 * d;
    const double s_b = c5 - c1;
    const double s_nn = -(c1 + c5);
    const double s_w = 3.0 * c2 * d - c4;
    for (int m = 0; m < ndir; ++m) {
        const Vec2 np = directions[m];
        const double nn = np.x * nx + np.y * ny;
        const double cr = np.x * tx + np.y * ty;

        const LocalBlock k_loc{nn * t_nn + cr * c3_p, nn * c3_p + cr * q2_m, nn * c3_m + cr * t_tt,
                               nn * t_tt + cr * k_tt};
        rotate_to_global(k_loc, nx, ny, k_scale, blocks.K[m]);

        const double aT = nn * s_a + cr * s_b;
        const double aW = cr * s_w + nn * s_b;
        const LocalBlock s_loc{s_nn * nn + cr * s_a, aT, aT, aW};
        rotate_to_global(s_loc, nx, ny, s_scale, blocks.S[m]);
    }
}

}  // namespace crackbem
