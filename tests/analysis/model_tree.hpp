// Test support: the model arrays of PREP_MODEL for a test model, and
// quad-trees built over them.
#pragma once

#include <algorithm>

#include "bem/prep_model.hpp"
#include "bem/remote_stress.hpp"
#include "common/array.hpp"
#include "fmm/build_quadtree.hpp"
#include "tests/analysis/example_model.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem::test {

// The model arrays of PREP_MODEL, and trees built over them.
struct Geometry {
    // Must stay the first member: the arrays below are initialised in declaration order and take
    // their size from it.
    int N = 0;
    Array2<double> xy_col, xy_node, dnorm;
    Array2<int> nconn;
    Array3<double> bc;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;

    explicit Geometry(const SolveModel& m)
        : N(m.N), xy_col("xy_col", 2, N), xy_node("xy_node", 2, N), dnorm("dnorm", 2, N), nconn("nconn", 2, N),
          bc("bc", 2, 2, N)
    {
        CapturedRun run;
        run.set_input_dat(m.model_text);
        RemoteStress sigma;
        // The model text begins with the stress record, so it is read first to leave the input at
        // the nodes for PREP_MODEL. The values are not kept.
        read_remote_stress(sigma);
        Array2<double> xy_field("xy_field", 2, 0);
        PREP_MODEL(N, xy_col, xy_node, nconn, bc, dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 0);
    }
};

struct Tree {
    // Declared before the arrays because ncellmx and nleafmx size them. nwksz is computed in 64
    // bits and capped at 2^30: 100 elements give 40100, while 20000 reach the cap.
    int max_leaf_elems, max_level, ncellmx, nleafmx, nwksz;
    Array1<int> elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, leaf_list;
    int num_levels = 0;

    // With `point_elements` every element is taken as of zero length, so
    // that only the counts decide the splits.
    Tree(const Geometry& g, int leaf, int level, bool point_elements = false)
        : max_leaf_elems(leaf), max_level(level), ncellmx(64 * g.N + 100), nleafmx(g.N + 100),
          nwksz(std::min<long long>(4LL * g.N * g.N + 100, 1 << 30)), elem_perm("elem_perm", g.N),
          cell_pos("cell_pos", ncellmx), level_start("level_start", level + 2, 0), cell_first("cell_first", ncellmx),
          cell_count("cell_count", ncellmx), cell_parent("cell_parent", ncellmx),
          leaf_list("leaf_list", 3LL * nleafmx + 2LL * g.N + 1)
    {
        // Both ends of each element name its first node, which makes its length zero. The array is
        // needed only during the build.
        Array2<int> point_conn("point_conn", 2, g.N);
        for (int i = 1; i <= g.N; ++i) point_conn(1, i) = point_conn(2, i) = g.nconn(1, i);
        BUILD_QUADTREE(g.N, g.xy_col, g.xy_node, point_elements ? point_conn.view() : g.nconn.view(), g.xmax, g.xmin,
                       g.ymax, g.ymin, elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent,
                       num_levels, max_leaf_elems, max_level, ncellmx, nleafmx, nwksz, leaf_list);
    }
    // The entry after the last level holds one more than the last cell number, so 22 there means
    // 21 cells.
    int cells() const { return level_start(num_levels + 1) - 1; }
    int leaves() const { return leaf_list(1); }
    // Sums (2q)^2 over the leaves, q being a leaf's element count; one leaf of 5 elements adds
    // 100. Leaf entries come in threes after the count, so the cell of leaf 1 is at position 2 and
    // that of leaf 2 at position 5.
    long long block_reals() const
    {
        long long t = 0;
        for (int k = 1; k <= leaves(); ++k) {
            const long long q = cell_count(leaf_list(3 * k - 1));
            t += 4 * q * q;
        }
        return t;
    }
};

}  // namespace crackbem::test
