// Reference values for the element integrals, computed without any of the
// closed forms: the plane-strain point kernels are built from the Kelvin
// displacement solution and Hooke's law, with the derivatives taken by
// forward-mode automatic differentiation (nested dual numbers), and
// integrated over the element by adaptive Gauss-Kronrod (7/15) quadrature.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "bem/element_integrals.hpp"

namespace crackbem::test {

// ------------------------------------------------------------ dual numbers

template <class T>
struct Dual {
    T v{};
    T d{};
};

template <class T>
Dual<T> operator+(const Dual<T>& a, const Dual<T>& b) { return {a.v + b.v, a.d + b.d}; }
template <class T>
Dual<T> operator-(const Dual<T>& a, const Dual<T>& b) { return {a.v - b.v, a.d - b.d}; }
template <class T>
Dual<T> operator*(const Dual<T>& a, const Dual<T>& b) { return {a.v * b.v, a.v * b.d + a.d * b.v}; }
template <class T>
Dual<T> operator/(const Dual<T>& a, const Dual<T>& b)
{
    return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)};
}
template <class T>
Dual<T> operator*(double s, const Dual<T>& a) { return {s * a.v, s * a.d}; }
template <class T>
Dual<T> operator+(double s, const Dual<T>& a) { return {s + a.v, a.d}; }

inline double ln(double x) { return std::log(x); }
template <class T>
Dual<T> ln(const Dual<T>& a) { return {ln(a.v), a.d / a.v}; }

// ---------------------------------------------------------- point kernels

using Mat2 = std::array<std::array<double, 2>, 2>;  // [row a][column k], 0-based

// Kelvin plane-strain displacement kernel as a function of r = Q - P, its
// logarithm taken of r / ref_length.
template <class S>
std::array<std::array<S, 2>, 2> kelvin_u(const S& rx, const S& ry, double mu, double nu, double ref_length)
{
    const double c = 1.0 / (8.0 * std::numbers::pi * mu * (1.0 - nu));
    const double k1 = 3.0 - 4.0 * nu;
    const S r2 = rx * rx + ry * ry;
    const S lnr = 0.5 * ln((1.0 / (ref_length * ref_length)) * r2);
    const S diag = (-k1) * lnr;
    return {{{c * (diag + rx * rx / r2), c * (rx * ry / r2)}, {c * (rx * ry / r2), c * (diag + ry * ry / r2)}}};
}

struct PointKernels {
    Mat2 U{}, T{};
    std::array<Mat2, 2> K{}, S{};
};

// U, T, and per direction n' the kernels K, S of the traction equation, at
// one point Q of an element with unit normal n, seen from P.
inline PointKernels point_kernels(Vec2 P, Vec2 Q, Vec2 n, const std::array<Vec2, 2>& dirs, int ndir, double mu,
                                  double nu, double ref_length)
{
    using HD = Dual<Dual<double>>;
    const double lambda = 2.0 * mu * nu / (1.0 - 2.0 * nu);
    const double r[2] = {Q.x - P.x, Q.y - P.y};

    // du[i][j][m] = dU_ij/dr_m, d2u[i][j][m][l] = d2U_ij/dr_m dr_l.
    double u[2][2]{}, du[2][2][2]{}, d2u[2][2][2][2]{};
    for (int m = 0; m < 2; ++m) {
        for (int l = 0; l < 2; ++l) {
            HD rx{{r[0], m == 0 ? 1.0 : 0.0}, {l == 0 ? 1.0 : 0.0, 0.0}};
            HD ry{{r[1], m == 1 ? 1.0 : 0.0}, {l == 1 ? 1.0 : 0.0, 0.0}};
            const auto k = kelvin_u(rx, ry, mu, nu, ref_length);
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 2; ++j) {
                    u[i][j] = k[i][j].v.v;
                    du[i][j][m] = k[i][j].v.d;
                    d2u[i][j][m][l] = k[i][j].d.d;
                }
            }
        }
    }

    // Traction on normal nrm of a displacement field with gradient g[k][m] = du_k/dx_m.
    auto traction = [&](const double g[2][2], Vec2 nrm, double out[2]) {
        const double tr = g[0][0] + g[1][1];
        const double nv[2] = {nrm.x, nrm.y};
        for (int a = 0; a < 2; ++a) {
            out[a] = 0.0;
            for (int b = 0; b < 2; ++b) {
                const double sigma = (a == b ? lambda * tr : 0.0) + mu * (g[a][b] + g[b][a]);
                out[a] += sigma * nv[b];
            }
        }
    };

    PointKernels pk;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) pk.U[i][j] = u[i][j];

    // T_ij: the point force at P along i, its field u_k(Q) = U_ik; traction
    // component j at Q on n.  dT_ij/dP_l from the same formula with the
    // gradient differentiated with respect to P (= -d/dr_l).
    double dT[2][2][2]{};  // dT[i][j][l]
    for (int i = 0; i < 2; ++i) {
        double g[2][2];
        for (int k = 0; k < 2; ++k)
            for (int m = 0; m < 2; ++m) g[k][m] = du[i][k][m];
        double t[2];
        traction(g, n, t);
        for (int j = 0; j < 2; ++j) pk.T[i][j] = t[j];
        for (int l = 0; l < 2; ++l) {
            double gl[2][2];
            for (int k = 0; k < 2; ++k)
                for (int m = 0; m < 2; ++m) gl[k][m] = -d2u[i][k][m][l];
            traction(gl, n, t);
            for (int j = 0; j < 2; ++j) dT[i][j][l] = t[j];
        }
    }

    // K_aj: traction at P on n' of the field u_i(P) = U_ij (density t_j = 1);
    // S_aj: the same of u_i(P) = T_ij (the displacement density enters the
    // representation with a minus sign, which t' = K t - S u carries).
    for (int d = 0; d < ndir; ++d) {
        for (int j = 0; j < 2; ++j) {
            double gk[2][2], gs[2][2];
            for (int i = 0; i < 2; ++i) {
                for (int l = 0; l < 2; ++l) {
                    gk[i][l] = -du[i][j][l];
                    gs[i][l] = dT[i][j][l];
                }
            }
            double tk[2], ts[2];
            traction(gk, dirs[d], tk);
            traction(gs, dirs[d], ts);
            for (int a = 0; a < 2; ++a) {
                pk.K[d][a][j] = tk[a];
                pk.S[d][a][j] = ts[a];
            }
        }
    }
    return pk;
}

// ------------------------------------------------ adaptive Gauss-Kronrod

// Integrates a vector-valued f over [a, b]; tol[c] is the absolute
// tolerance of component c over the whole interval.
template <class F>
std::vector<double> adaptive_gk15(const F& f, double a, double b, const std::vector<double>& tol, int depth = 0)
{
    static constexpr double xgk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                      0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                      0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                      0.207784955007898467600689403773245, 0.0};
    static constexpr double wgk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                      0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                      0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                      0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
    static constexpr double wg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                     0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
    const double c = 0.5 * (a + b);
    const double h = 0.5 * (b - a);
    const std::size_t nc = tol.size();
    std::vector<double> k15(nc, 0.0), g7(nc, 0.0), k15_abs(nc, 0.0);
    for (int i = 0; i < 8; ++i) {
        const int npts = i == 7 ? 1 : 2;
        for (int s = 0; s < npts; ++s) {
            const double x = c + (s == 0 ? h : -h) * xgk[i];
            const std::vector<double> v = f(x);
            for (std::size_t q = 0; q < nc; ++q) {
                k15[q] += wgk[i] * v[q];
                k15_abs[q] += wgk[i] * std::abs(v[q]);
                if (i % 2 == 1) g7[q] += wg[i / 2] * v[q];
            }
        }
    }
    // A piece is done when its error estimate is within its share of the
    // tolerance, or down at the rounding level of its own sum.
    bool ok = true;
    for (std::size_t q = 0; q < nc; ++q) {
        k15[q] *= h;
        g7[q] *= h;
        const double rounding = 1e-13 * std::abs(h) * k15_abs[q];
        if (std::abs(k15[q] - g7[q]) > std::max(tol[q], rounding)) ok = false;
    }
    if (ok || depth >= 30) return k15;
    std::vector<double> half_tol(tol);
    for (double& t : half_tol) t *= 0.5;
    std::vector<double> left = adaptive_gk15(f, a, c, half_tol, depth + 1);
    const std::vector<double> right = adaptive_gk15(f, c, b, half_tol, depth + 1);
    for (std::size_t q = 0; q < nc; ++q) left[q] += right[q];
    return left;
}

// All blocks of one element by quadrature, in the layout of ElementBlocks.
// rel_tol relative to each block's largest entry (from a first estimate).
inline ElementBlocks quadrature_blocks(Vec2 P, Vec2 A, Vec2 B, Vec2 n, const std::array<Vec2, 2>& dirs, int ndir,
                                       double mu, double nu, double ref_length = 1.0, double rel_tol = 1e-12)
{
    const double ex = B.x - A.x;
    const double ey = B.y - A.y;
    const double L = std::sqrt(ex * ex + ey * ey);
    const int nblocks = 2 + 2 * ndir;
    auto f = [&](double s) {
        const Vec2 Q{A.x + s * ex, A.y + s * ey};
        const PointKernels pk = point_kernels(P, Q, n, dirs, ndir, mu, nu, ref_length);
        std::vector<double> v;
        v.reserve(4 * nblocks);
        auto push = [&](const Mat2& m) {
            for (int a = 0; a < 2; ++a)
                for (int k = 0; k < 2; ++k) v.push_back(m[a][k] * L);
        };
        push(pk.U);
        push(pk.T);
        for (int d = 0; d < ndir; ++d) {
            push(pk.K[d]);
            push(pk.S[d]);
        }
        return v;
    };
    // First estimate on a fixed subdivision, for the per-block scale.
    std::vector<double> loose(4 * nblocks, 1e300);
    std::vector<double> est(4 * nblocks, 0.0);
    const int pieces = 64;
    for (int p = 0; p < pieces; ++p) {
        const std::vector<double> part = adaptive_gk15(f, double(p) / pieces, double(p + 1) / pieces, loose);
        for (std::size_t q = 0; q < est.size(); ++q) est[q] += part[q];
    }
    std::vector<double> tol(4 * nblocks);
    for (int b = 0; b < nblocks; ++b) {
        double m = 0.0;
        for (int q = 0; q < 4; ++q) m = std::max(m, std::abs(est[4 * b + q]));
        for (int q = 0; q < 4; ++q) tol[4 * b + q] = rel_tol * m;
    }
    const std::vector<double> v = adaptive_gk15(f, 0.0, 1.0, tol);

    ElementBlocks out;
    auto take = [&](int b, Block2& blk) {
        for (int a = 0; a < 2; ++a)
            for (int k = 0; k < 2; ++k) blk(a + 1, k + 1) = v[4 * b + 2 * a + k];
    };
    take(0, out.U);
    take(1, out.T);
    for (int d = 0; d < ndir; ++d) {
        take(2 + 2 * d, out.K[d]);
        take(3 + 2 * d, out.S[d]);
    }
    return out;
}

}  // namespace crackbem::test
