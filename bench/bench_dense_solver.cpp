// Dense (conventional) solver benchmark.
//
// Models: a unit square plate with one edge crack (crack length 0.4 from
// the middle of the left edge, a tenth of the elements on each crack face),
// bottom edge fixed, unit tension on the top edge; N = 500, 1000, 2000 and
// 4000 elements unless other sizes are given on the command line.
//
// Per model: ELEMENT_INTEGRALS evaluations per second on one core (the N^2
// evaluations of the assembly, timed on their own), the assembly time, the
// DGESV time and its rate ((2/3)(2N)^3 operations), the DGEMM rate of the
// same library on a matrix of the same order (2 (2N)^3 operations; the
// LU should reach at least half of it), the peak resident memory after the
// solve against the 32 N^2 bytes of the dense matrix, and the total solve
// time (assembly + DGESV). Each model runs in its own child process, so its
// peak memory is its own.
//
// Usage: bench_dense_solver [N ...]   (N at least 20; --help for the usage)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bem/direct_2d_coefficients.hpp"
#include "bench/bench_arguments.hpp"
#include "bem/element_integrals.hpp"
#include "bem/solver_run_state.hpp"
#include "common/lapack.hpp"
#include "common/array.hpp"

extern "C" {
// OpenBLAS only; weak, so that another BLAS links as well.
__attribute__((weak)) char* openblas_get_config();
__attribute__((weak)) char* openblas_get_corename();
__attribute__((weak)) int openblas_get_num_threads();
}

using namespace crackbem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double peak_rss_bytes()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

struct PlateModel {
    int N = 0;
    Array2<double> xy_node, xy_col, dnorm;
    Array2<int> nconn;
    Array3<double> bc;
    Array1<double> beta_ele, x_sol;
};

// A closed loop of elements, node i the first node of element i, the body
// on the left: left edge (upper part), upper crack face to the tip, lower
// face back to the mouth, left edge (lower part), bottom, right, top.
void make_edge_crack_plate(int N, double mu, PlateModel& m)
{
    const int per_face = N / 10;
    const int outline = N - 2 * per_face;
    const int half_left = outline / 8;
    const int side = (outline - 2 * half_left) / 3;
    const int bottom = outline - 2 * half_left - 2 * side;
    const double a = 0.4;
    struct Segment {
        double x0, y0, x1, y1;
        int count;
        double type, tx, ty;  // bc type of both directions and traction values
    };
    const Segment segs[] = {
        {0.0, 1.0, 0.0, 0.5, half_left, 2.0, 0.0, 0.0},  // left, upper part
        {0.0, 0.5, a, 0.5, per_face, 2.0, 0.0, 0.0},     // upper crack face
        {a, 0.5, 0.0, 0.5, per_face, 2.0, 0.0, 0.0},     // lower crack face
        {0.0, 0.5, 0.0, 0.0, half_left, 2.0, 0.0, 0.0},  // left, lower part
        {0.0, 0.0, 1.0, 0.0, bottom, 1.0, 0.0, 0.0},     // bottom: fixed
        {1.0, 0.0, 1.0, 1.0, side, 2.0, 0.0, 0.0},       // right
        {1.0, 1.0, 0.0, 1.0, side, 2.0, 0.0, 1.0},       // top: unit tension
    };
    m.N = N;
    m.xy_node = Array2<double>("xy_node", 2, N);
    m.xy_col = Array2<double>("xy_col", 2, N);
    m.dnorm = Array2<double>("dnorm", 2, N);
    m.nconn = Array2<int>("nconn", 2, N);
    m.bc = Array3<double>("bc", 2, 2, N);
    m.beta_ele = Array1<double>("beta_ele", N);
    m.x_sol = Array1<double>("x_sol", 2LL * N);
    int i = 0;
    for (const Segment& s : segs) {
        for (int e = 0; e < s.count; ++e) {
            ++i;
            const double f = double(e) / s.count;
            m.xy_node(1, i) = s.x0 + f * (s.x1 - s.x0);
            m.xy_node(2, i) = s.y0 + f * (s.y1 - s.y0);
            m.nconn(1, i) = i;
            m.nconn(2, i) = i == N ? 1 : i + 1;
            for (int k = 1; k <= 2; ++k) m.bc(k, 1, i) = s.type;
            m.bc(1, 2, i) = s.tx;
            m.bc(2, 2, i) = s.ty;
        }
    }
    for (int j = 1; j <= N; ++j) {
        const double xa = m.xy_node(1, m.nconn(1, j)), ya = m.xy_node(2, m.nconn(1, j));
        const double xb = m.xy_node(1, m.nconn(2, j)), yb = m.xy_node(2, m.nconn(2, j));
        const double L = std::sqrt((xb - xa) * (xb - xa) + (yb - ya) * (yb - ya));
        m.xy_col(1, j) = 0.5 * (xa + xb);
        m.xy_col(2, j) = 0.5 * (ya + yb);
        m.dnorm(1, j) = (yb - ya) / L;
        m.dnorm(2, j) = (xa - xb) / L;
        m.beta_ele(j) = L / mu;
    }
}

void run_model(int N)
{
    const double E = 1.0, nu = 0.3, mu = E / (2.0 * (1.0 + nu)), alpha = 1.0;
    PlateModel m;
    make_edge_crack_plate(N, mu, m);
    // The run's reference length for this plate, one unit wide.
    const double ref_length = kReferenceLengthPerBoxSide;

    // The N^2 evaluations of the assembly, on one core.
    double checksum = 0.0;
    ElementBlocks blocks;
    const auto t_kernel = Clock::now();
    for (int j = 1; j <= N; ++j) {
        const Vec2 A{m.xy_node(1, m.nconn(1, j)), m.xy_node(2, m.nconn(1, j))};
        const Vec2 B{m.xy_node(1, m.nconn(2, j)), m.xy_node(2, m.nconn(2, j))};
        const Vec2 n{m.dnorm(1, j), m.dnorm(2, j)};
        for (int l = 1; l <= N; ++l) {
            const Vec2 P{m.xy_col(1, l), m.xy_col(2, l)};
            const std::array<Vec2, 2> dirs{Vec2{m.dnorm(1, l), m.dnorm(2, l)}, Vec2{}};
            ELEMENT_INTEGRALS(P, A, B, n, dirs, 1, mu, nu, UForm::real, ref_length, blocks);
            checksum += blocks.U(1, 1) + blocks.T(2, 1) + blocks.K[0](1, 2) + blocks.S[0](2, 2);
        }
    }
    const double kernel_s = seconds_since(t_kernel);
    const double evals = double(N) * N;

    const int order = 2 * N;
    Array2<double> a_coeff("a_coeff", order, order);
    Array1<int> ipiv("ipiv", order);
    const RemoteStress sigma_inf{};
    const auto t_assembly = Clock::now();
    DIRECT_2D_COEFFICIENTS(a_coeff, m.x_sol, m.xy_col, m.xy_node, m.bc, m.nconn, m.dnorm, N, mu, nu, alpha,
                           m.beta_ele, sigma_inf, ref_length);
    const double assembly_s = seconds_since(t_assembly);

    const int nrhs = 1, lda = order;
    int info = 0;
    const auto t_solve = Clock::now();
    dgesv_(&order, &nrhs, a_coeff.data(), &lda, ipiv.data(), m.x_sol.data(), &lda, &info);
    const double dgesv_s = seconds_since(t_solve);
    const double peak = peak_rss_bytes();
    double xmax = 0.0;
    bool finite = true;
    for (int r = 1; r <= order; ++r) {
        finite = finite && std::isfinite(m.x_sol(r));
        xmax = std::max(xmax, std::abs(m.x_sol(r)));
    }
    const double dgesv_gflops = (2.0 / 3.0) * std::pow(double(order), 3) / dgesv_s * 1e-9;

    // DGEMM of the same order, for comparison (after the memory reading).
    a_coeff = Array2<double>();
    Array2<double> ga("gemm_a", order, order), gb("gemm_b", order, order), gc("gemm_c", order, order);
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    for (int c = 1; c <= order; ++c)
        for (int r = 1; r <= order; ++r) {
            ga(r, c) = uni(rng);
            gb(r, c) = uni(rng);
        }
    const double one = 1.0, zero = 0.0;
    const auto t_gemm = Clock::now();
    dgemm_("N", "N", &order, &order, &order, &one, ga.data(), &lda, gb.data(), &lda, &zero, gc.data(), &lda, 1, 1);
    const double gemm_s = seconds_since(t_gemm);
    const double gemm_gflops = 2.0 * std::pow(double(order), 3) / gemm_s * 1e-9;

    std::printf("%6d %12.2f %12.3f %10.3f %10.1f %10.1f %7.2f %10.1f %7.2f %10.3f   info=%d %s |x|max=%.3e (%.1e)\n", N,
                evals / kernel_s * 1e-6, assembly_s, dgesv_s, dgesv_gflops, gemm_gflops, dgesv_gflops / gemm_gflops,
                peak / 1048576.0, peak / (32.0 * double(N) * N), assembly_s + dgesv_s, info,
                finite ? "finite" : "NON-FINITE", xmax, checksum);
    std::fflush(stdout);
}

void warm_up_blas()
{
    const int n = 64, nrhs = 1;
    std::vector<double> a(n * n), b(n, 1.0);
    std::vector<int> ipiv(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i + j * n] = (i == j ? n : 0.0) + 1.0 / (1.0 + i + j);
    int info = 0;
    dgesv_(&n, &nrhs, a.data(), &n, ipiv.data(), b.data(), &n, &info);
}

}  // namespace

constexpr const char* kUsage =
    "Usage: bench_dense_solver [N ...]\n"
    "Times the dense solve of an edge-cracked square plate of N elements (at least 20;\n"
    "default 500 1000 2000 4000): kernel rate, assembly, DGESV, DGEMM rate, peak memory.\n";

int main(int argc, char** argv)
{
    std::vector<int> sizes = bench::parse_arguments(argc, argv, kUsage, 20, 1000);
    if (sizes.empty()) sizes = {500, 1000, 2000, 4000};

    if (openblas_get_config != nullptr) {
        std::printf("BLAS/LAPACK: OpenBLAS, %s; core %s; %d threads\n", openblas_get_config(),
                    openblas_get_corename != nullptr ? openblas_get_corename() : "?",
                    openblas_get_num_threads != nullptr ? openblas_get_num_threads() : -1);
        std::printf("(a build that does not know the processor runs generic kernels: set OPENBLAS_CORETYPE)\n");
    } else {
        std::printf("BLAS/LAPACK: not OpenBLAS (no openblas_get_config)\n");
    }
    std::printf("%6s %12s %12s %10s %10s %10s %7s %10s %7s %10s\n", "N", "Meval/s(1c)", "assembly_s", "dgesv_s",
                "dgesv_GF", "dgemm_GF", "ratio", "peak_MiB", "/32N^2", "solve_s");
    std::fflush(stdout);

    for (int N : sizes) {
        const pid_t pid = fork();
        if (pid == 0) {
            warm_up_blas();
            run_model(N);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("%6d  model run failed\n", N);
    }
    return 0;
}
