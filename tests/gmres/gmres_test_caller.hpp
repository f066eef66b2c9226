// Test support for the GMRES solver: a caller that owns a dense matrix and
// simple preconditioners, serves every request of a solve on its workspace
// and records the requests it saw; test matrices and a direct solve.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "gmres/gmres.hpp"

namespace crackbem::test {

// A dense column-major matrix.
struct Dense {
    int n = 0;
    std::vector<double> a;
    explicit Dense(int order = 0) : n(order), a(static_cast<std::size_t>(order) * order, 0.0) {}
    double& operator()(int i, int j) { return a[(i - 1) + static_cast<std::size_t>(j - 1) * n]; }
    double operator()(int i, int j) const { return a[(i - 1) + static_cast<std::size_t>(j - 1) * n]; }
};

// Diagonally dominant non-symmetric test matrix: 4 on the diagonal plus a
// deterministic pseudo-random part in [-3 / n, 3 / n) in every entry.
inline Dense test_matrix(int n, unsigned seed = 1)
{
    Dense m(n);
    unsigned s = seed * 2654435761u + 12345u;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<double>(s >> 8) / static_cast<double>(1u << 24) - 0.5;  // [-0.5, 0.5)
    };
    for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) m(i, j) = (i == j ? 4.0 : 0.0) + 6.0 / n * next();
    return m;
}

inline Dense diagonal_matrix(const std::vector<double>& d)
{
    Dense m(static_cast<int>(d.size()));
    for (int i = 1; i <= m.n; ++i) m(i, i) = d[i - 1];
    return m;
}

inline std::vector<double> multiply(const Dense& a, const std::vector<double>& x)
{
    std::vector<double> y(a.n, 0.0);
    for (int j = 1; j <= a.n; ++j)
        for (int i = 1; i <= a.n; ++i) y[i - 1] += a(i, j) * x[j - 1];
    return y;
}

// Gaussian elimination with partial pivoting.
inline std::vector<double> direct_solve(Dense a, std::vector<double> b)
{
    const int n = a.n;
    for (int k = 1; k <= n; ++k) {
        int p = k;
        for (int i = k + 1; i <= n; ++i)
            if (std::fabs(a(i, k)) > std::fabs(a(p, k))) p = i;
        for (int j = 1; j <= n; ++j) std::swap(a(k, j), a(p, j));
        std::swap(b[k - 1], b[p - 1]);
        for (int i = k + 1; i <= n; ++i) {
            const double f = a(i, k) / a(k, k);
            for (int j = k; j <= n; ++j) a(i, j) -= f * a(k, j);
            b[i - 1] -= f * b[k - 1];
        }
    }
    std::vector<double> x(n);
    for (int i = n; i >= 1; --i) {
        double s = b[i - 1];
        for (int j = i + 1; j <= n; ++j) s -= a(i, j) * x[j - 1];
        x[i - 1] = s / a(i, i);
    }
    return x;
}

inline double norm(const std::vector<double>& v)
{
    double s = 0.0;
    for (double e : v) s += e * e;
    return std::sqrt(s);
}

inline std::vector<double> minus(const std::vector<double>& a, const std::vector<double>& b)
{
    std::vector<double> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
    return d;
}

// Preconditioners the caller applies: the inverse of A's diagonal, or the
// inverse of A's lower triangle (diagonal included) by forward substitution.
enum class Precond { identity, diagonal, lower };

inline std::vector<double> apply_precond(Precond p, const Dense& a, const std::vector<double>& x)
{
    std::vector<double> y = x;
    if (p == Precond::diagonal) {
        for (int i = 1; i <= a.n; ++i) y[i - 1] = x[i - 1] / a(i, i);
    } else if (p == Precond::lower) {
        for (int i = 1; i <= a.n; ++i) {
            double s = x[i - 1];
            for (int j = 1; j < i; ++j) s -= a(i, j) * y[j - 1];
            y[i - 1] = s / a(i, i);
        }
    }
    return y;
}

// One request block as the caller found it after a call.
struct SeenRequest {
    int kind, src, src2, dst, count;
};

// Request kinds 1 to 3 compare on kind, source and target only.
inline bool same_request(const SeenRequest& r, const SeenRequest& want)
{
    if (r.kind != want.kind || r.src != want.src || r.dst != want.dst) return false;
    if (r.kind == kGmresDotProducts) return r.src2 == want.src2 && r.count == want.count;
    return true;
}

class GmresTestCaller {
public:
    static constexpr double kGuard = -12345.678;
    static constexpr int kGuardCells = 16;

    // A solve of order n (nl = n unless given) with restart length m and a
    // workspace of lwork entries; the settings are the defaults with
    // precond_side 0, errors to the standard error stream, no warnings and
    // no history.
    GmresTestCaller(Dense matrix, int restart, int lwork, int local = -1)
        : a(std::move(matrix)), n(a.n), nl(local < 0 ? a.n : local), m(restart), lwork(lwork),
          work(static_cast<std::size_t>(lwork > 0 ? lwork : 0) + kGuardCells, 0.0)
    {
        GMRES_DEFAULTS(View1<int>(ints.data(), 8), View1<double>(reals.data(), 5));
        ints[0] = 0;
        ints[1] = 0;
        ints[3] = 0;
        request.fill(-77);
        info.fill(-88);
        estimates.fill(-99.0);
        for (int k = 0; k < kGuardCells; ++k) work[lwork + k] = kGuard;
    }

    int& setting(int i) { return ints[i - 1]; }
    double& real(int i) { return reals[i - 1]; }
    double& w(long long pos) { return work[pos - 1]; }

    void set_b(const std::vector<double>& b)
    {
        for (int i = 0; i < nl; ++i) work[nl + i] = b[i];
    }
    void set_x0(const std::vector<double>& x0)
    {
        for (int i = 0; i < nl; ++i) work[i] = x0[i];
    }
    std::vector<double> x() const { return std::vector<double>(work.begin(), work.begin() + nl); }

    // One call of GMRES_ENTRY; records the request block and returns its kind.
    int call()
    {
        GMRES_ENTRY(n, nl, m, lwork, View1<double>(work.data(), lwork), View1<int>(request.data(), 5),
                    View1<int>(ints.data(), 8), View1<const double>(reals.data(), 5), View1<int>(info.data(), 3),
                    View1<double>(estimates.data(), 2));
        const SeenRequest r{request[0], request[1], request[2], request[3], request[4]};
        if (record) seen.push_back(r);
        ++calls;
        return r.kind;
    }

    // Carries out the current request on the workspace.
    void serve()
    {
        const SeenRequest r{request[0], request[1], request[2], request[3], request[4]};
        if (r.kind == kGmresDotProducts) {
            ASSERT_GE(r.count, 1);
            ASSERT_TRUE(in_work(r.src, static_cast<long long>(r.count) * nl));
            ASSERT_TRUE(in_work(r.src2, nl));
            ASSERT_TRUE(in_work(r.dst, r.count));
            ASSERT_TRUE(apart(r.dst, r.count, r.src, static_cast<long long>(r.count) * nl));
            ASSERT_TRUE(apart(r.dst, r.count, r.src2, nl));
            for (int k = 1; k <= r.count; ++k) {
                double s = 0.0;
                for (int i = 0; i < nl; ++i) s += w(r.src + (k - 1LL) * nl + i) * w(r.src2 + i);
                w(r.dst + k - 1) = s;
            }
        } else {
            ASSERT_TRUE(r.kind >= 1 && r.kind <= 3) << "request kind " << r.kind;
            ASSERT_TRUE(in_work(r.src, nl));
            ASSERT_TRUE(in_work(r.dst, nl));
            ASSERT_TRUE(apart(r.src, nl, r.dst, nl));
            std::vector<double> v(work.begin() + (r.src - 1), work.begin() + (r.src - 1 + nl));
            std::vector<double> y = r.kind == kGmresProduct     ? multiply(a, v)
                                    : r.kind == kGmresLeftPrecond ? apply_precond(left, a, v)
                                                                 : apply_precond(right, a, v);
            for (int i = 0; i < nl; ++i) w(r.dst + i) = y[i];
        }
        if (after_serve) after_serve(r, *this);
    }

    // Calls and serves until the solve ends; returns false when it did not
    // end within max_calls calls.
    bool run(long long max_calls = 2000000)
    {
        for (long long k = 0; k < max_calls; ++k) {
            if (call() == kGmresFinished) return true;
            serve();
            if (::testing::Test::HasFatalFailure()) return false;
        }
        ADD_FAILURE() << "the solve did not end within " << max_calls << " calls";
        return false;
    }

    bool guard_intact() const
    {
        for (int k = 0; k < kGuardCells; ++k)
            if (work[lwork + k] != kGuard) return false;
        return true;
    }

    Dense a;
    int n, nl, m, lwork;
    std::vector<double> work;
    std::array<int, 8> ints{};
    std::array<double, 5> reals{};
    std::array<int, 5> request{};
    std::array<int, 3> info{};
    std::array<double, 2> estimates{};
    Precond left = Precond::identity;
    Precond right = Precond::identity;
    bool record = true;
    std::vector<SeenRequest> seen;
    long long calls = 0;
    // Runs after each request has been served (to alter a result).
    std::function<void(const SeenRequest&, GmresTestCaller&)> after_serve;

private:
    bool in_work(long long first, long long length) const { return first >= 1 && first + length - 1 <= lwork; }
    static bool apart(long long a0, long long alen, long long b0, long long blen)
    {
        return a0 + alen <= b0 || b0 + blen <= a0;
    }
};

inline long long lwork_need(int m, int nl, int orthogonalisation, int restart_residual)
{
    const long long e = restart_residual == 1 ? 0 : nl;
    const long long d = (orthogonalisation == 2 || orthogonalisation == 3) ? m : 1;
    return 1LL * m * m + 1LL * m * (nl + 5) + 5LL * nl + 1 + e + d;
}

}  // namespace crackbem::test
