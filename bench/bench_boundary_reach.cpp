// Boundary-reach check benchmark.
//
// Builds the crack array of scripts/bench-threads (cracks of half length 3
// and 10 elements per face on a square grid of pitch 10, each moved and
// turned at random, two tips each, in an infinite plate) with N elements,
// N from 32000 doubling up to the first number, and times one call of the
// boundary-reach check on it with every tip growing straight on by 0.1 (the
// array's fixed increment). Prints the median and the best of the repeats
// of the element-grid search the run uses, and, for the first model only,
// of the scan of every element that it replaces. The machine's load changes
// the figures: repeat on an idle machine.
//
// Usage: bench_boundary_reach [largest N, default 256000] [repeats, default 7]
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_arguments.hpp"
#include "bench/bench_timing.hpp"
#include "common/array.hpp"
#include "driver/check_boundary_reach.hpp"

using namespace crackbem;

namespace {

constexpr double kPi = 3.141592653589793;

struct CrackArray {
    int N = 0, ntips = 0;
    Array2<double> xy_node, xy_col;
    Array2<int> nconn, tip_ele;
};

// The generator of scripts/bench-threads, number for number.
CrackArray build_array(int N_wanted)
{
    const int n = 10;
    const int cracks = N_wanted / (2 * n);
    int side = 1;
    while (side * side < cracks) ++side;
    double seed = 12345.0;
    auto rnd = [&] {
        seed = std::fmod(seed * 16807.0, 2147483647.0);
        return seed / 2147483647.0;
    };
    const double a = 3.0;
    std::vector<double> nx, ny;
    std::vector<int> e1, e2;
    std::vector<std::array<int, 6>> tips;
    auto node = [&](double x, double y) {
        nx.push_back(x);
        ny.push_back(y);
        return static_cast<int>(nx.size());
    };
    for (int c = 0; c < cracks; ++c) {
        const double cx = 10.0 * (c % side) + rnd() - 0.5;
        const double cy = 10.0 * (c / side) + rnd() - 0.5;
        const double th = kPi * rnd();
        const double dx = std::cos(th), dy = std::sin(th);
        std::vector<int> f1(n + 1), f2(n + 1);
        for (int j = 0; j <= n; ++j) {
            const double t = -a + 2.0 * a * j / n;
            f1[j] = node(cx + t * dx, cy + t * dy);
        }
        f2[0] = f1[0];
        f2[n] = f1[n];
        for (int j = n - 1; j >= 1; --j) {
            const double t = -a + 2.0 * a * j / n;
            f2[j] = node(cx + t * dx, cy + t * dy);
        }
        const int e0 = static_cast<int>(e1.size());
        for (int j = 0; j < n; ++j) {
            e1.push_back(f1[j]);
            e2.push_back(f1[j + 1]);
        }
        for (int j = n; j > 0; --j) {
            e1.push_back(f2[j]);
            e2.push_back(f2[j - 1]);
        }
        tips.push_back({e0 + n, e0 + n - 1, e0 + n - 2, e0 + n + 1, e0 + n + 2, e0 + n + 3});
        tips.push_back({e0 + 2 * n, e0 + 2 * n - 1, e0 + 2 * n - 2, e0 + 1, e0 + 2, e0 + 3});
    }
    CrackArray m;
    m.N = static_cast<int>(e1.size());
    m.ntips = static_cast<int>(tips.size());
    m.xy_node = Array2<double>("xy_node", 2, m.N);
    m.xy_col = Array2<double>("xy_col", 2, m.N);
    m.nconn = Array2<int>("nconn", 2, m.N);
    m.tip_ele = Array2<int>("tip_ele", m.ntips, 6);
    for (int i = 1; i <= m.N; ++i) {
        m.xy_node(1, i) = nx[static_cast<std::size_t>(i - 1)];
        m.xy_node(2, i) = ny[static_cast<std::size_t>(i - 1)];
    }
    for (int e = 1; e <= m.N; ++e) {
        m.nconn(1, e) = e1[static_cast<std::size_t>(e - 1)];
        m.nconn(2, e) = e2[static_cast<std::size_t>(e - 1)];
        for (int k = 1; k <= 2; ++k) m.xy_col(k, e) = 0.5 * (m.xy_node(k, m.nconn(1, e)) + m.xy_node(k, m.nconn(2, e)));
    }
    for (int j = 1; j <= m.ntips; ++j)
        for (int c = 1; c <= 6; ++c) m.tip_ele(j, c) = tips[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c - 1)];
    return m;
}

struct Timing {
    double median, best;
    int active;
};

Timing time_check(const CrackArray& m, ReachSearch search, int repeats)
{
    Array1<double> da("da_tip", m.ntips), theta("theta_tip", m.ntips);
    for (int j = 1; j <= m.ntips; ++j) da(j) = 0.1;
    Array2<int> tip_ele("tip_ele", m.ntips, 6);
    std::vector<double> times;
    int active = 0;
    for (int r = 0; r < repeats; ++r) {
        for (int j = 1; j <= m.ntips; ++j)
            for (int c = 1; c <= 6; ++c) tip_ele(j, c) = m.tip_ele(j, c);
        const double t0 = bench::seconds();
        check_boundary_reach_by(search, m.xy_col, m.xy_node, m.nconn, tip_ele, da, theta, m.N, m.ntips, 3, active);
        times.push_back(bench::seconds() - t0);
    }
    double best = times[0];
    for (const double t : times) best = std::min(best, t);
    return {bench::median(times), best, active};
}

}  // namespace

int main(int argc, char** argv)
{
    const char* usage =
        "Usage: bench_boundary_reach [largest N, default 256000] [repeats, default 7]\n"
        "Times the boundary-reach check on crack arrays of N = 32000, 64000, ... elements.\n";
    const std::vector<int> args = bench::parse_arguments(argc, argv, usage, 1, 2);
    const int largest = args.size() > 0 ? args[0] : 256000;
    const int repeats = args.size() > 1 ? args[1] : 7;

    std::printf("%10s %8s %8s %14s %14s %16s\n", "N", "tips", "active", "grid ms (med)", "grid ms (best)",
                "full scan ms (med)");
    for (int N = 32000; N <= std::max(largest, 32000); N *= 2) {
        const CrackArray m = build_array(N);
        const Timing grid = time_check(m, ReachSearch::element_grid, repeats);
        std::printf("%10d %8d %8d %14.2f %14.2f", m.N, m.ntips, grid.active, 1e3 * grid.median, 1e3 * grid.best);
        if (N == 32000) {
            const Timing scan = time_check(m, ReachSearch::every_element, std::min(repeats, 3));
            std::printf(" %16.1f", 1e3 * scan.median);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
