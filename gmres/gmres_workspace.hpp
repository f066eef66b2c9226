// The layout of the GMRES workspace: where each region of `work` starts
// (1-based positions, the positions the requests carry) and views of the
// regions.
//
//   wk_x     1                      nl        start vector x0, then the solution
//   wk_b     nl + 1                 nl        right-hand side b
//   wk_r     2 nl + 1               nl        residuals and product results
//   wk_w     3 nl + 1               nl        vector being orthogonalised
//   basis    4 nl + 1               nl * mb   Krylov basis V, column k at 4 nl + 1 + (k - 1) nl
//   hess     p_H = 4 nl + 1 + nl mb (m + 1)^2 Hessenberg matrix, column m + 1 = rotated g
//   dots     p_D = p_H + (m + 1)^2  d         dot products returned by the caller
//   lsq      p_L = p_D + d          m         least-squares solution y
//   iter     p_I = p_L + m          nl        V y, then the current iterate x_j
//   sin      p_S = p_I + nl         m         Givens sines
//   cos      p_C = p_S + m          m         Givens cosines
//
// mb = m basis columns with the true residual at restart, m + 1 with the
// recurrence residual; d = m dot-product cells for classical Gram-Schmidt,
// 1 for modified.
#pragma once

#include "common/array.hpp"

namespace crackbem {

// Workspace length needed for restart length m: m^2 + m (nl + 5) + 5 nl + 1
// + e + d, with e = 0 for the true residual (restart_residual == 1) and nl
// otherwise, and d as above for the given orthogonalisation (0 to 3).
long long gmres_lwork_need(long long m, long long nl, int orthogonalisation, int restart_residual);

class GmresWorkspace {
public:
    // The regions for nl, m and the (corrected) orthogonalisation and
    // restart_residual settings; work must hold at least gmres_lwork_need().
    GmresWorkspace(View1<double> work, int nl, int m, int orthogonalisation, int restart_residual);

    int nl() const { return nl_; }
    int m() const { return m_; }
    int basis_columns() const { return mb_; }

    // 1-based positions in work.
    long long pos_x() const { return 1; }
    long long pos_b() const { return nl_ + 1LL; }
    long long pos_r() const { return 2LL * nl_ + 1; }
    long long pos_w() const { return 3LL * nl_ + 1; }
    long long pos_basis(int k) const { return 4LL * nl_ + 1 + static_cast<long long>(k - 1) * nl_; }
    long long pos_hess() const { return p_h_; }
    long long pos_dots() const { return p_d_; }
    long long pos_lsq() const { return p_l_; }
    long long pos_iter() const { return p_i_; }
    long long pos_sin() const { return p_s_; }
    long long pos_cos() const { return p_c_; }

    View1<double> wk_x() const { return region(pos_x(), nl_); }
    View1<double> wk_b() const { return region(pos_b(), nl_); }
    View1<double> wk_r() const { return region(pos_r(), nl_); }
    View1<double> wk_w() const { return region(pos_w(), nl_); }
    View1<double> basis_column(int k) const { return region(pos_basis(k), nl_); }
    // V as an nl x mb matrix (leading dimension nl).
    View2<double> basis() const { return View2<double>(work_.ptr(pos_basis(1)), nl_, mb_); }
    // H as an (m + 1) x (m + 1) matrix (leading dimension m + 1).
    View2<double> hess() const { return View2<double>(work_.ptr(p_h_), m_ + 1, m_ + 1); }
    View1<double> dots() const { return region(p_d_, n_dots_); }
    View1<double> lsq() const { return region(p_l_, m_); }
    View1<double> iter() const { return region(p_i_, nl_); }
    View1<double> sin() const { return region(p_s_, m_); }
    View1<double> cos() const { return region(p_c_, m_); }

private:
    View1<double> region(long long first, long long length) const
    {
        return View1<double>(work_.ptr(first), length);
    }

    View1<double> work_;
    int nl_, m_, mb_, n_dots_;
    long long p_h_, p_d_, p_l_, p_i_, p_s_, p_c_;
};

}  // namespace crackbem
