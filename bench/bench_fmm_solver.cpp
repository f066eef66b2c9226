// Fast multipole solver benchmark.
//
// Models: many cracks in an infinite plate under remote tension (N from
// 1000 to 256000 elements) and edge-cracked plates (N from 1000 to 8000).
// Per model: time of one product and its cost per element, GMRES
// iterations, total solve time and iterations per second, the time of the
// products of one classical Gram-Schmidt pass with a full basis of 2N rows
// and `restart` columns (the row-block products of the iteration against
// a threaded dgemv), peak memory, and for N up to 8000 the dense solve's
// time and the largest relative difference of K_I between the two solvers.
// Each model runs in its own child process, so that its peak resident
// memory is its own. The threads are set up as the program sets them up.
//
// Usage: bench_fmm_solver [largest N of the crack arrays] [largest N of the dense solve] [capacities]
// (--help for the usage)
#include <sys/resource.h>
#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bem/cbem_solve.hpp"
#include "bem/prep_model.hpp"
#include "bem/solver_run_state.hpp"
#include "bench/bench_arguments.hpp"
#include "bench/bench_timing.hpp"
#include "common/lapack.hpp"
#include "common/model.hpp"
#include "common/parallel_runtime.hpp"
#include "common/record_reader.hpp"
#include "gmres/row_block_products.hpp"
#include "common/run_files.hpp"
#include "driver/fmm_defaults.hpp"
#include "fmm/build_quadtree.hpp"
#include "fmm/complex_arrays.hpp"
#include "fmm/fmm_gmres_solve.hpp"
#include "fmm/fmm_solve.hpp"
#include "fmm/form_rhs_fmm.hpp"
#include "fmm/interaction_lists.hpp"

using namespace crackbem;

namespace {

constexpr double kE = 200000.0, kPoisson = 0.3;
const double kMu = kE / (2.0 * (1.0 + kPoisson));
constexpr double kNu = kPoisson;

// Settings of the bundled example; capacities from N.
constexpr int kLeafElems = 10, kMaxLevel = 12, kTerms = 24, kRestart = 50;
constexpr double kTol = 1e-8;

struct Model {
    std::string name;
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<int, 2>> conn;
    std::vector<std::array<double, 4>> bc;  // type x, type y, value x, value y
    std::vector<std::array<int, 6>> tips;
    double sigma_y = 0.0;
    int N() const { return static_cast<int>(conn.size()); }

    int node(double x, double y)
    {
        nodes.push_back({x, y});
        return static_cast<int>(nodes.size());
    }
    // input.dat from the remote-stress record to the element block.
    std::string text() const
    {
        std::ostringstream s;
        s.precision(17);
        s << "0.0 " << sigma_y << "\nNodes\n";
        for (size_t i = 0; i < nodes.size(); ++i) s << i + 1 << ' ' << nodes[i][0] << ' ' << nodes[i][1] << '\n';
        s << "Elements\n";
        for (size_t i = 0; i < conn.size(); ++i)
            s << i + 1 << ' ' << conn[i][0] << ' ' << conn[i][1] << ' ' << bc[i][0] << ' ' << bc[i][1] << ' '
              << bc[i][2] << ' ' << bc[i][3] << '\n';
        return s.str();
    }
};

// Cracks of 2 n elements on a jittered square grid of spacing 10, half
// length 3, random orientation: N / (2 n) cracks under sigma_y = 100.
Model crack_array(int N, int n = 10)
{
    Model m;
    m.name = "crack array";
    m.sigma_y = 100.0;
    const int cracks = N / (2 * n);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cracks))));
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> angle(0.0, std::numbers::pi), jitter(-0.5, 0.5);
    for (int c = 0; c < cracks; ++c) {
        const double cx = 10.0 * (c % side) + jitter(gen), cy = 10.0 * (c / side) + jitter(gen);
        const double th = angle(gen), dx = std::cos(th), dy = std::sin(th), a = 3.0;
        auto at = [&](int j) { return -a + 2.0 * a * j / n; };
        std::vector<int> f1(n + 1), f2(n + 1);
        for (int j = 0; j <= n; ++j) f1[j] = m.node(cx + at(j) * dx, cy + at(j) * dy);
        f2[0] = f1[0];
        f2[n] = f1[n];
        for (int j = n - 1; j >= 1; --j) f2[j] = m.node(cx + at(j) * dx, cy + at(j) * dy);
        const int e0 = m.N();
        for (int j = 0; j < n; ++j) m.conn.push_back({f1[j], f1[j + 1]});
        for (int j = n; j > 0; --j) m.conn.push_back({f2[j], f2[j - 1]});
        m.tips.push_back({e0 + n, e0 + n - 1, e0 + n - 2, e0 + n + 1, e0 + n + 2, e0 + n + 3});
        m.tips.push_back({e0 + 2 * n, e0 + 2 * n - 1, e0 + 2 * n - 2, e0 + 1, e0 + 2, e0 + 3});
    }
    m.bc.assign(m.conn.size(), {2.0, 2.0, 0.0, 0.0});
    return m;
}

// The plate 0 <= x <= 50, -50 <= y <= 50 with an edge crack of length 15
// along y = 0: bottom edge held in y (its first element also in x), top
// edge pulled by 100, N / 8 elements on each of the eight stretches.
Model edge_cracked_plate(int N)
{
    Model m;
    m.name = "edge-cracked plate";
    const int k = N / 8;
    const double W = 50.0, H = 50.0, a = 15.0;
    auto stretch = [&](double x0, double y0, double x1, double y1, int n, std::array<double, 4> bc, bool hold_first) {
        for (int j = 0; j < n; ++j) {
            m.node(x0 + (x1 - x0) * j / n, y0 + (y1 - y0) * j / n);
            std::array<double, 4> b = bc;
            if (hold_first && j == 0) b[0] = 1.0;
            m.bc.push_back(b);
        }
    };
    stretch(0, -H, W, -H, k, {2.0, 1.0, 0.0, 0.0}, true);
    stretch(W, -H, W, H, 2 * k, {2.0, 2.0, 0.0, 0.0}, false);
    stretch(W, H, 0, H, k, {2.0, 2.0, 0.0, 100.0}, false);
    stretch(0, H, 0, 0, k, {2.0, 2.0, 0.0, 0.0}, false);
    const int upper = static_cast<int>(m.bc.size());
    stretch(0, 0, a, 0, k, {2.0, 2.0, 0.0, 0.0}, false);
    const int lower = static_cast<int>(m.bc.size());
    stretch(a, 0, 0, 0, k, {2.0, 2.0, 0.0, 0.0}, false);
    stretch(0, 0, 0, -H, k, {2.0, 2.0, 0.0, 0.0}, false);
    const int n = static_cast<int>(m.bc.size());
    for (int i = 1; i <= n; ++i) m.conn.push_back({i, i % n + 1});
    (void)upper;
    m.tips.push_back({lower, lower - 1, lower - 2, lower + 1, lower + 2, lower + 3});
    return m;
}

double peak_mib()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// K_I of every tip from the crack-opening displacement of the three
// element pairs next to the tip, as the run control evaluates it.
std::vector<double> tip_ki(const Model& m, const ModelArrays& a)
{
    const double D = std::sqrt(2.0 * std::numbers::pi) * kMu / (4.0 - 4.0 * kNu);
    std::vector<double> k;
    for (const auto& t : m.tips) {
        const int tip = a.nconn(2, t[0]);
        const double xt = a.xy_node(1, tip), yt = a.xy_node(2, tip);
        const double dx = xt - 0.5 * (a.xy_col(1, t[2]) + a.xy_col(1, t[5]));
        const double dy = yt - 0.5 * (a.xy_col(2, t[2]) + a.xy_col(2, t[5]));
        const double len = std::hypot(dx, dy), c = dx / len, s = dy / len;
        double sum = 0.0;
        for (int j = 0; j < 3; ++j) {
            const int e1 = t[j], e2 = t[3 + j];
            const double dux = a.x_sol(2 * e1 - 1) - a.x_sol(2 * e2 - 1), duy = a.x_sol(2 * e1) - a.x_sol(2 * e2);
            const double r = std::hypot(a.xy_col(1, e1) - xt, a.xy_col(2, e1) - yt);
            sum += (-s * dux + c * duy) / std::sqrt(r);
        }
        k.push_back(sum * D / 3.0);
    }
    return k;
}

// Tree capacities of the fast multipole solve: the fixed values N, N and
// 4 max_leaf_elems N; sized to the tree of the model, as input.fmm's 0
// asks; or the defaults of the element count alone (max(100, ...)).
enum class Capacities { fixed = 0, sized = 1, from_n = 2 };
Capacities capacities = Capacities::fixed;

// Runs the model's solve on one solver, input fed from its text.
void run_solver(bool fmm, const Model& m, ModelArrays& a)
{
    const int N = m.N();
    std::istringstream text(m.text());
    RecordReader reader("input.dat");
    reader.attach(text);
    run_files().input_dat = &reader;
    a.allocate(N);
    Array2<double> xy_field("xy_field", 2, 0);
    if (fmm) {
        FmmSettings s;
        s.max_leaf_elems = kLeafElems;
        if (capacities == Capacities::fixed) {
            s.ncellmx = N;
            s.nleafmx = N;
            s.nwksz = 4 * kLeafElems * N;
        }
        SET_FMM_DEFAULTS(N, s, true);
        const bool sized = capacities == Capacities::sized;
        FMM_SOLVE(N, 0, kMu, kNu, kLeafElems, kMaxLevel, kTerms, kTerms, kTol,
                  solver_capacity(s.ncellmx, sized && s.ncellmx_sized),
                  solver_capacity(s.nleafmx, sized && s.nleafmx_sized), kRestart,
                  solver_capacity(s.nwksz, sized && s.nwksz_sized), s.leaf_list_size, 1.0, a.beta_ele, a.xy_col,
                  a.xy_node, a.bc, a.nconn, a.dnorm, a.x_sol, 0, 0, xy_field);
    } else {
        CBEM_SOLVE(N, a.xy_col, a.xy_node, a.nconn, a.dnorm, a.bc, a.x_sol, kMu, kNu, 1.0, a.beta_ele, 0, 0, 0,
                   xy_field);
    }
    run_files().input_dat = nullptr;
}

// Time of one product on the tree of the solved model (best of three).
double product_time(const ModelArrays& a, int N)
{
    double xmin, xmax, ymin, ymax;
    Array2<double> xy_field("xy_field", 2, 0);
    Array2<double> xy_col("xy_col", 2, N), dnorm("dnorm", 2, N);
    PREP_MODEL(N, xy_col, a.xy_node, a.nconn, a.bc, dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 1);
    const double ref_length = reference_length(xmin, xmax, N, a.xy_node, a.nconn);
    const int ncellmx = N, nleafmx = N, nwksz = 4 * kLeafElems * N;
    Array1<int> elem_perm("elem_perm", N), cell_pos("cell_pos", ncellmx), cell_first("cell_first", ncellmx),
        cell_count("cell_count", ncellmx), cell_parent("cell_parent", ncellmx),
        level_start("level_start", kMaxLevel + 2, 0), leaf_list("leaf_list", 3 * nleafmx + 2 * N + 1);
    Array1<double> precond_work("precond_work", nwksz + 1LL);
    ExpansionArray m1 = make_expansion_array("moment1", kTerms, ncellmx),
                   m2 = make_expansion_array("moment2", kTerms, ncellmx),
                   l1 = make_expansion_array("local1", kTerms, ncellmx),
                   l2 = make_expansion_array("local2", kTerms, ncellmx);
    int num_levels = 0;
    BUILD_QUADTREE(N, xy_col, a.xy_node, a.nconn, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start,
                   cell_first, cell_count, cell_parent, num_levels, kLeafElems, kMaxLevel, ncellmx, nleafmx, nwksz,
                   leaf_list);
    InteractionLists lists;
    BUILD_INTERACTION_LISTS(a.xy_node, a.nconn, elem_perm, xmax, xmin, ymax, ymin, cell_pos, level_start, cell_first,
                            cell_count, cell_parent, num_levels, kTerms, kTerms, kLeafElems, lists);
    std::vector<double> x(2 * N), y(2 * N);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& v : x) v = u(gen);
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        const double t0 = bench::seconds();
        APPLY_FMM_OPERATOR(kMu, kNu, View1<const double>(x.data(), 2 * N), View1<double>(y.data(), 2 * N), N, xy_col,
                           a.xy_node, a.nconn, dnorm, a.bc, m1, m2, l1, l2, xmax, xmin, ymax, ymin, elem_perm,
                           cell_pos, level_start, cell_first, cell_count, cell_parent, kTerms, kTerms, ncellmx,
                           num_levels, kLeafElems, precond_work, leaf_list, 1.0, a.beta_ele, ref_length, lists);
        best = std::min(best, bench::seconds() - t0);
    }
    return best;
}

// Median seconds of the products of one classical Gram-Schmidt pass on a
// basis of n rows and kRestart columns: d := V' w, then w := w - V d. First
// with the row-block products, then with dgemv on a team sized as for the
// other library calls.
std::array<double, 2> gram_schmidt_pass_times(int n)
{
    const int k = kRestart;
    std::vector<double> v(static_cast<size_t>(n) * k), w(n), d(k);
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& x : v) x = u(gen);
    for (double& x : w) x = u(gen);
    const std::vector<double> w0 = w;
    const View2<const double> V(v.data(), n, k);
    const View1<double> W(w.data(), n), D(d.data(), k);
    std::vector<double> blocks, library;
    for (int rep = 0; rep < 21; ++rep) {
        w = w0;
        double t0 = bench::seconds();
        column_dots(V, W, D);
        columns_times(-1.0, V, D, 1.0, W);
        blocks.push_back(bench::seconds() - t0);

        w = w0;
        t0 = bench::seconds();
        {
            const BlasTeam team(static_cast<double>(n) * k * ForkCost::blas_term);
            const double one = 1.0, zero = 0.0, minus = -1.0;
            const int inc = 1;
            dgemv_("T", &n, &k, &one, v.data(), &n, w.data(), &inc, &zero, d.data(), &inc, 1);
            dgemv_("N", &n, &k, &minus, v.data(), &n, d.data(), &inc, &one, w.data(), &inc, 1);
        }
        library.push_back(bench::seconds() - t0);
    }
    return {bench::median(blocks), bench::median(library)};
}

void run_model(const Model& m, int dense_limit)
{
    const int N = m.N();
    ModelArrays fast;
    const double t0 = bench::seconds();
    run_solver(true, m, fast);
    const double t_fmm = bench::seconds() - t0;
    const FmmGmresReport rep = last_fmm_gmres_report();
    const double mem_fmm = peak_mib();
    const double t_prod = product_time(fast, N);
    const std::array<double, 2> t_pass = gram_schmidt_pass_times(2 * N);

    std::string dense = "       -          -";
    if (N <= dense_limit) {
        ModelArrays conv;
        const double t1 = bench::seconds();
        run_solver(false, m, conv);
        const double t_dense = bench::seconds() - t1;
        const std::vector<double> kf = tip_ki(m, fast), kc = tip_ki(m, conv);
        double kmax = 0.0, dmax = 0.0;
        for (size_t i = 0; i < kf.size(); ++i) kmax = std::max(kmax, std::fabs(kc[i]));
        for (size_t i = 0; i < kf.size(); ++i) dmax = std::max(dmax, std::fabs(kf[i] - kc[i]) / kmax);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%8.2f %10.2e", t_dense, dmax);
        dense = buf;
    }
    std::printf("%-19s %7d %9.4f %9.2f %6d %3d %9.2f %7.1f %8.3f %8.3f %9.0f %s\n", m.name.c_str(), N, t_prod,
                1e6 * t_prod / N, rep.iterations, rep.status, t_fmm, rep.iterations / t_fmm, 1e3 * t_pass[0],
                1e3 * t_pass[1], mem_fmm, dense.c_str());
    std::fflush(stdout);
}

}  // namespace

constexpr const char* kUsage =
    "Usage: bench_fmm_solver [largest N of the crack arrays] [largest N of the dense solve] [capacities]\n"
    "Times the fast multipole solve of crack arrays (N from 1000 up to the first number,\n"
    "default 256000) and edge-cracked plates (N 1000 to 8000), and compares K_I with the\n"
    "dense solve up to the second number (default 8000; 0: no dense solve).\n"
    "Tree capacities (third number): 0 ncellmx = nleafmx = N, nwksz = 4 max_leaf_elems N\n"
    "(default); 1 sized to each tree, as input.fmm's 0 asks; 2 the defaults of N alone.\n";

int main(int argc, char** argv)
{
    const std::vector<int> args = bench::parse_arguments(argc, argv, kUsage, 0, 3);
    restart_with_thread_set_up();
    set_up_parallel_runtime();
    const int largest = args.size() > 0 ? args[0] : 256000;
    const int dense_limit = args.size() > 1 ? args[1] : 8000;
    if (args.size() > 2) {
        if (args[2] > 2) {
            std::fprintf(stderr, "%s: argument '%d' is not a capacity choice (0, 1 or 2)\n%s", argv[0], args[2],
                         kUsage);
            return bench::kUsageStatus;
        }
        capacities = static_cast<Capacities>(args[2]);
    }
    const char* capacity_names[] = {"fixed (N, N, 4 m N)", "sized to the tree", "defaults of N"};
    std::printf("settings: max_leaf_elems %d, max_level %d, num_terms = num_local_terms = %d, tol %.0e, restart %d, "
                "capacities %s\n",
                kLeafElems, kMaxLevel, kTerms, kTol, kRestart, capacity_names[static_cast<int>(capacities)]);
    std::printf("threads %d, teams fitted to free cores: %s; row blocks of %lld rows\n", omp_get_max_threads(),
                fork_policy().fit_free_cores ? "yes" : "no", kProductRowBlock);
    std::printf("%-19s %7s %9s %9s %6s %3s %9s %7s %8s %8s %9s %8s %10s\n", "model", "N", "product", "us/elem",
                "iters", "st", "fmm solve", "it/s", "pass ms", "dgemv ms", "peak MiB", "dense s", "max dK_I");
    std::vector<std::pair<int, int>> jobs;  // kind (0 crack array, 1 plate), N
    for (int N = 1000; N <= largest; N *= 2) jobs.push_back({0, N});
    if (largest >= 256000 && jobs.back().second != 256000) jobs.push_back({0, 256000});
    for (int N : {1000, 2000, 4000, 8000}) jobs.push_back({1, N});
    for (const auto& [kind, N] : jobs) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            run_model(kind == 0 ? crack_array(N) : edge_cracked_plate(N), dense_limit);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("model %d, N %d: failed\n", kind, N);
    }
    return 0;
}
