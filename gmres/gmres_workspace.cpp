/*
 * Computes where each region of the workspace starts; gmres_lwork_need and the constructor must
 * count the same regions.
 */
#include "gmres/gmres_workspace.hpp"

namespace crackbem {

namespace {
bool classical(int orthogonalisation) { return orthogonalisation == 2 || orthogonalisation == 3; }
}  // namespace

long long gmres_lwork_need(long long m, long long nl, int orthogonalisation, int restart_residual)
{
    const long long e = restart_residual == 1 ? 0 : nl;
    const long long d = classical(orthogonalisation) ? m : 1;
    return m * m + m * (nl + 5) + 5 * nl + 1 + e + d;
}

GmresWorkspace::GmresWorkspace(View1<double> work, int nl, int m, int orthogonalisation,
                               int restart_residual)
    : work_(work),
      nl_(nl),
      m_(m),
      mb_(restart_residual == 1 ? m : m + 1),
      n_dots_(classical(orthogonalisation) ? m : 1)
{
    // Each region starts where the previous one ends. With nl = 100, m = 10, mb = 10 and one dot
    // product, p_h_ = 1401, p_d_ = 1522 and p_c_ = 1643; the last cell is 1652, equal to
    // gmres_lwork_need.
    p_h_ = 4LL * nl_ + 1 + static_cast<long long>(nl_) * mb_;
    p_d_ = p_h_ + (m_ + 1LL) * (m_ + 1LL);
    p_l_ = p_d_ + n_dots_;
    p_i_ = p_l_ + m_;
    p_s_ = p_i_ + nl_;
    p_c_ = p_s_ + m_;
}

}  // namespace crackbem
