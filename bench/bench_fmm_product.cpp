// Cost per element of one fast multipole product on many-crack plates.
//
// Models: cracks of 20 elements (half length 3, random orientation) on a
// jittered square grid of spacing 10, N from 1e4 to 2.5e5 elements. For
// each model and leaf size the tree is built once with capacities taken
// from the tree itself, and one product is timed (median of five).
//
// Usage: bench_fmm_product [largest N] [leaf size ...]
// (default 250000, leaf sizes 10 and 2; max_level 12, p = q = 24 as the
// bundled fast multipole example).
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

#include "bem/prep_model.hpp"
#include "bench/bench_arguments.hpp"
#include "bench/bench_timing.hpp"
#include "bem/solver_run_state.hpp"
#include "common/array.hpp"
#include "common/model.hpp"
#include "fmm/build_quadtree.hpp"
#include "fmm/complex_arrays.hpp"
#include "fmm/form_rhs_fmm.hpp"
#include "fmm/interaction_lists.hpp"

using namespace crackbem;

namespace {

constexpr double kMu = 200000.0 / 2.6, kNu = 0.3;
constexpr int kMaxLevel = 12, kTerms = 24;

// The model arrays of a plate of N elements.
struct Plate : ModelArrays {
    int N = 0;
};

// Cracks of 2n elements over 2n nodes of their own: face 1 from -a to a,
// face 2 back.
Plate crack_plate(int N_wanted)
{
    const int n = 10;  // elements per face
    const int cracks = N_wanted / (2 * n);
    Plate m;
    m.N = cracks * 2 * n;
    m.allocate(m.N);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cracks))));
    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> angle(0.0, std::numbers::pi), jitter(-0.5, 0.5);
    int node = 0, elem = 0;
    for (int c = 0; c < cracks; ++c) {
        const double cx = 10.0 * (c % side) + jitter(gen), cy = 10.0 * (c / side) + jitter(gen);
        const double th = angle(gen), dx = std::cos(th), dy = std::sin(th), a = 3.0;
        const int base = node;
        // Loop nodes j = 0 .. n along face 1, then n - 1 .. 1 back.
        for (int k = 0; k < 2 * n; ++k) {
            const int j = k <= n ? k : 2 * n - k;
            ++node;
            m.xy_node(1, node) = cx + (-a + 2.0 * a * j / n) * dx;
            m.xy_node(2, node) = cy + (-a + 2.0 * a * j / n) * dy;
        }
        // The closed loop of 2n nodes: n elements along face 1, n back.
        for (int j = 0; j < 2 * n; ++j) {
            ++elem;
            m.nconn(1, elem) = base + 1 + j;
            m.nconn(2, elem) = base + 1 + (j + 1) % (2 * n);
        }
    }
    for (int i = 1; i <= m.N; ++i) {
        m.bc(1, 1, i) = m.bc(2, 1, i) = 2.0;
    }
    double xmin, xmax, ymin, ymax;
    Array2<double> xy_field("xy_field", 2, 0);
    PREP_MODEL(m.N, m.xy_col, m.xy_node, m.nconn, m.bc, m.dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 1);
    SET_BETA_ELE_VALUE(m.N, m.xy_node, m.nconn, m.beta_ele, kMu);
    return m;
}

void run(const Plate& m, int leaf)
{
    const int N = m.N;
    double xmin, xmax, ymin, ymax;
    {
        Array2<double> xy_field("xy_field", 2, 0), xy_col("xy_col", 2, N), dnorm("dnorm", 2, N);
        Array3<double> bc("bc", 2, 2, N);
        for (int i = 1; i <= N; ++i) bc(1, 1, i) = bc(2, 1, i) = 2.0;
        PREP_MODEL(N, xy_col, m.xy_node, m.nconn, bc, dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 1);
    }
    // Capacities generous enough for any tree of these models; the
    // expansion arrays are sized from the cells the tree has.
    const int ncap = 16 * N + 100, nleafmx = N;
    const long long nwksz = 64LL * N;
    Array1<int> elem_perm("elem_perm", N), cell_pos("cell_pos", ncap), cell_first("cell_first", ncap),
        cell_count("cell_count", ncap), cell_parent("cell_parent", ncap), level_start("level_start", kMaxLevel + 2, 0),
        leaf_list("leaf_list", 3LL * nleafmx + 2LL * N + 1);
    Array1<double> precond_work("precond_work", nwksz + 1);
    int num_levels = 0;
    BUILD_QUADTREE(N, m.xy_col, m.xy_node, m.nconn, xmax, xmin, ymax, ymin, elem_perm, cell_pos, level_start,
                   cell_first, cell_count, cell_parent, num_levels, leaf, kMaxLevel, ncap, nleafmx,
                   static_cast<int>(nwksz), leaf_list);
    const int ncell = level_start(num_levels + 1) - 1;
    InteractionLists lists;
    BUILD_INTERACTION_LISTS(m.xy_node, m.nconn, elem_perm, xmax, xmin, ymax, ymin, cell_pos, level_start, cell_first,
                            cell_count, cell_parent, num_levels, kTerms, kTerms, leaf, lists);
    ExpansionArray m1 = make_expansion_array("moment1", kTerms, ncell);
    ExpansionArray m2 = make_expansion_array("moment2", kTerms, ncell);
    ExpansionArray l1 = make_expansion_array("local1", kTerms, ncell);
    ExpansionArray l2 = make_expansion_array("local2", kTerms, ncell);
    std::vector<double> x(2 * N), y(2 * N);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& v : x) v = u(gen);
    std::vector<double> t;
    const double ref_length = reference_length(xmin, xmax, N, m.xy_node, m.nconn);
    for (int rep = 0; rep < 5; ++rep) {
        const double t0 = bench::seconds();
        APPLY_FMM_OPERATOR(kMu, kNu, View1<const double>(x.data(), 2 * N), View1<double>(y.data(), 2 * N), N,
                           m.xy_col, m.xy_node, m.nconn, m.dnorm, m.bc, m1, m2, l1, l2, xmax, xmin, ymax, ymin,
                           elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, kTerms, kTerms,
                           ncell, num_levels, leaf, precond_work, leaf_list, 1.0, m.beta_ele, ref_length, lists);
        t.push_back(bench::seconds() - t0);
    }
    std::sort(t.begin(), t.end());
    std::printf("%7d %5d %7d %8d %6d %10.4f %9.2f\n", N, leaf, num_levels, ncell, leaf_list(1), t[2], 1e6 * t[2] / N);
    std::fflush(stdout);
}

}  // namespace

const char kUsage[] =
    "Usage: bench_fmm_product [largest N [leaf size ...]]\n"
    "  times one fast multipole product on crack plates of 10000 to 250000 elements\n"
    "  (up to the largest N, default 250000), at each leaf size (default 10 and 2)\n";

int main(int argc, char** argv)
{
    const std::vector<int> args = bench::parse_arguments(argc, argv, kUsage, 1, 1000);
    const int largest = args.empty() ? 250000 : args[0];
    const std::vector<int> leaves =
        args.size() > 1 ? std::vector<int>(args.begin() + 1, args.end()) : std::vector<int>{10, 2};
    std::printf("max_level %d, num_terms = num_local_terms = %d\n", kMaxLevel, kTerms);
    std::printf("%7s %5s %7s %8s %6s %10s %9s\n", "N", "leaf", "levels", "cells", "leaves", "product s", "us/elem");
    for (int N : {10000, 25000, 50000, 100000, 250000}) {
        if (N > largest) break;
        const Plate m = crack_plate(N);
        for (int leaf : leaves) run(m, leaf);
    }
    return 0;
}
