// The remote plane-strain field of sigma_inf = (sigma_x, sigma_y), no shear:
// displacement u_inf = (cm (sx - h sy) x, cm (sy - h sx) y) with
// cm = (1 - nu^2) / (2 (1 + nu) mu) and h = nu / (1 - nu), and traction
// t_inf = (sx n_x, sy n_y) on a plane with normal n.
#include "bem/remote_stress.hpp"

namespace crackbem {

namespace {

Vec2 remote_displacement(const RemoteStress& sigma_inf, double x, double y, double mu, double nu)
{
    const double cm = (1.0 - nu * nu) / (2.0 * (1.0 + nu) * mu);
    const double h = nu / (1.0 - nu);
    return {cm * (sigma_inf.sigma_x - h * sigma_inf.sigma_y) * x,
            cm * (sigma_inf.sigma_y - h * sigma_inf.sigma_x) * y};
}

}  // namespace

Vec2 remote_stress_term(const RemoteStress& sigma_inf, Vec2 xy, Vec2 n, double beta, double mu, double nu,
                        double alpha)
{
    const Vec2 u_inf = remote_displacement(sigma_inf, xy.x, xy.y, mu, nu);
    return {alpha * u_inf.x - beta * sigma_inf.sigma_x * n.x, alpha * u_inf.y - beta * sigma_inf.sigma_y * n.y};
}

void add_remote_field(const RemoteStress& sigma_inf, View2<const double> xy_field, int NF, View2<double> u_field,
                      View2<double> s_field, double mu, double nu)
{
    for (int p = 1; p <= NF; ++p) {
        const Vec2 u_inf = remote_displacement(sigma_inf, xy_field(1, p), xy_field(2, p), mu, nu);
        u_field(1, p) += u_inf.x;
        u_field(2, p) += u_inf.y;
        s_field(1, p) += sigma_inf.sigma_x;
        s_field(4, p) += sigma_inf.sigma_y;
    }
}

}  // namespace crackbem
