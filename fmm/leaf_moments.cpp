#include <complex>

#include "fmm/upward.hpp"

namespace crackbem {

void LEAF_MOMENTS(double mu, double nu, View1<Complex> leaf_m1, View1<Complex> leaf_m2, View2<const double> xy_node,
                  View2<const int> nconn, View1<const int> leaf_elems, int leaf_count, int num_terms, double xc,
                  double yc, View1<const double> leaf_x, View3<const double> bc, View2<const double> dnorm,
                  const PassFrame& frame)
{
    if (leaf_count < 1) return;
    const int p = num_terms;
    const double kappa = 3.0 - 4.0 * nu;
    const Complex zc(xc, yc);

    for (int i = 1; i <= leaf_count; ++i) {
        const int e = leaf_elems(i);

        // The pair of unknowns: a traction where the displacement is
        // prescribed (type exactly 1.0), a displacement otherwise.
        double u[2] = {0.0, 0.0};
        double t[2] = {0.0, 0.0};
        for (int d = 1; d <= 2; ++d) {
            const double v = leaf_x(2 * i - 2 + d);
            if (bc(d, 1, e) == 1.0)
                t[d - 1] = v;
            else
                u[d - 1] = v;
        }
        // Element ends in the frame of the pass; the traction term then
        // carries the factor frame.unit that the arc length lost.
        const Complex z1 = frame.point(xy_node(1, nconn(1, e)), xy_node(2, nconn(1, e)));
        const Complex z2 = frame.point(xy_node(1, nconn(2, e)), xy_node(2, nconn(2, e)));
        const double length = std::abs(z2 - z1);
        const Complex tau = (z2 - z1) / length;
        const Complex n(dnorm(1, e), dnorm(2, e));
        const Complex U(u[0], u[1]);
        const Complex G = Complex(t[0], t[1]) * (frame.unit / (2.0 * mu));
        const double a = dnorm(1, e) * u[0] + dnorm(2, e) * u[1];
        const Complex nU = n * U;
        const Complex conj_nU = std::conj(nU);
        const Complex conj_G = std::conj(G);
        const Complex tau2 = tau * tau;
        const Complex conj_tau = std::conj(tau);

        // Running powers P_k(z) = (z - zc)^k / k! at both ends, one step ahead
        // of the integrals: I_k needs P_(k+1), F_k needs P_k. F_k, the
        // integral of (z - zc) conj(P_(k-1)(z)), takes the ends from zc.
        const Complex r1 = z1 - zc;
        const Complex r2 = z2 - zc;
        Complex p1(1.0, 0.0), p2(1.0, 0.0);  // P_k at z1, z2
        Complex q1 = p1 * r1 / 1.0;          // P_(k+1)
        Complex q2 = p2 * r2 / 1.0;
        Complex I_prev, F_prev;
        for (int k = 0; k <= p; ++k) {
            const Complex I = conj_tau * (q2 - q1);
            const Complex F = tau * std::conj(p2) * r2 - tau * std::conj(p1) * r1 - tau2 * std::conj(I);
            if (k == 0) {
                leaf_m1(0) -= G * I;
                leaf_m2(0) -= kappa * G * I;
            } else {
                leaf_m1(k) += nU * I_prev - G * I;
                leaf_m2(k) += 2.0 * a * std::conj(I_prev) - F_prev * conj_nU + F * conj_G - kappa * G * std::conj(I);
            }
            I_prev = I;
            F_prev = F;
            p1 = q1;
            p2 = q2;
            q1 = q1 * r1 / static_cast<double>(k + 2);
            q2 = q2 * r2 / static_cast<double>(k + 2);
        }
    }
}

}  // namespace crackbem
