// The downward pass: the product against the dense composite matrix, the
// interaction lists against the literal scan and serial against parallel
// (bit for bit), a counting walk of the pass structure, and the self-pair
// order check.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "bem/element_integrals.hpp"
#include "common/run_files.hpp"
#include "fmm/build_quadtree.hpp"
#include "fmm/dwnwrd.hpp"
#include "fmm/interaction_lists.hpp"
#include "fmm/upward.hpp"
#include "tests/support/fork_every_loop.hpp"
#include "tests/support/run_capture.hpp"
#include "tests/support/segment_model.hpp"
#include "tests/support/case_name.hpp"

namespace crackbem {
namespace {

// These constants feed both the passes and dense_product, so the two results belong to the same
// problem; changing one in only one place would break every comparison.
constexpr double kMu = 1.0;
constexpr double kNu = 0.3;
constexpr double kAlpha = 1.0;

// A circular plate outline (body inside, walked counter-clockwise) with
// straight cracks inside, each face its own elements with coincident
// midpoints; element i runs from node 2i-1 to node 2i.
struct Model : test::SegmentModel {
    double xmax = 0, xmin = 0, ymax = 0, ymin = 0;
    // Neither 1 nor the side of the box: the logarithm of near and far field
    // is taken of r / ref_length, while the passes measure positions in
    // units of the box side, from its centre.
    double ref_length = 13.7;
    PassFrame frame() const { return pass_frame(xmax, xmin, ymax, ymin, ref_length); }

    // The size given to the base must equal the number of set calls below, as e goes up once per
    // call: Model(100, 2, 6, 1) gives 100 + 2 * 2 * 6 = 124 elements.
    Model(int n_outline, int n_cracks, int per_face, unsigned seed)
        : SegmentModel(n_outline + 2 * n_cracks * per_face)
    {
        int e = 0;
        for (int i = 0; i < n_outline; ++i) {
            const double a1 = 2.0 * M_PI * i / n_outline, a2 = 2.0 * M_PI * (i + 1) / n_outline;
            // Outline element i takes pair i % 3, so equal and mixed type pairs alternate around
            // the plate and the product covers more than one choice of columns.
            const double types[3][2] = {{1.0, 1.0}, {2.0, 2.0}, {1.0, 0.0}};
            set(++e, std::cos(a1), std::sin(a1), std::cos(a2), std::sin(a2), types[i % 3][0], types[i % 3][1]);
        }
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int c = 0; c < n_cracks; ++c) {
            // A centre is at most 0.45 * sqrt(2) = 0.64 from the origin and a tip 0.12 further,
            // about 0.76, so cracks stay inside the unit outline. Nothing keeps two cracks from
            // crossing.
            const double cx = 0.45 * u(rng), cy = 0.45 * u(rng), ang = M_PI * u(rng), half = 0.12;
            const double ax = cx - half * std::cos(ang), ay = cy - half * std::sin(ang);
            const double bx = cx + half * std::cos(ang), by = cy + half * std::sin(ang);
            for (int k = 0; k < per_face; ++k) {
                // The cast avoids integer division, which would give 0 for every k below per_face.
                // With per_face = 12 each element is 0.24 / 12 = 0.02 long.
                const double s1 = double(k) / per_face, s2 = double(k + 1) / per_face;
                const double x1 = ax + s1 * (bx - ax), y1 = ay + s1 * (by - ay);
                const double x2 = ax + s2 * (bx - ax), y2 = ay + s2 * (by - ay);
                set(++e, x1, y1, x2, y2, 2.0, 2.0);
                set(++e, x2, y2, x1, y1, 2.0, 2.0);  // the opposite face
            }
        }
        // The root box: a square about the midpoints' bounding box, 1.05 times its larger extent.
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        // The tree sorts elements by midpoint, so the box is fitted to xy_col and not to the
        // nodes.
        for (int i = 1; i <= N; ++i) {
            x0 = std::min(x0, xy_col(1, i));
            x1 = std::max(x1, xy_col(1, i));
            y0 = std::min(y0, xy_col(2, i));
            y1 = std::max(y1, xy_col(2, i));
        }
        // 0.525 is half of 1.05: an extent of 2 gives half = 1.05 and a side of 2.1. Using the
        // larger extent both ways keeps the box square, and the margin keeps midpoints off its
        // edges.
        const double half = 0.525 * std::max(x1 - x0, y1 - y0);
        xmin = 0.5 * (x0 + x1) - half;
        xmax = 0.5 * (x0 + x1) + half;
        ymin = 0.5 * (y0 + y1) - half;
        ymax = 0.5 * (y0 + y1) + half;
    }
    // Hides the base method of the same name, hence the qualified call; it packs the end points
    // and adds kMu.
    void set(int i, double x1, double y1, double x2, double y2, double tx, double ty)
    {
        SegmentModel::set(i, {x1, y1}, {x2, y2}, tx, ty, kMu);
    }
};

// The tree, its lists and the work arrays of one product.
struct Fmm {
    // A reference, not a copy: the model must outlive this object.
    const Model& m;
    // The initialiser list sizes the arrays from ncellmx and nleafmx, so these must stay declared
    // before them; members are initialised in order of declaration.
    int p, q, mle, ml, ncellmx, nleafmx;
    Array1<int> elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, leaf_list;
    int num_levels = 0;
    InteractionLists lists;
    ExpansionArray m1, m2, l1, l2;
    Array1<double> precond_work;

    Fmm(const Model& model, int p_, int q_, int mle_, int ml_)
        : m(model), p(p_), q(q_), mle(mle_), ml(ml_), ncellmx(4 * model.N + 10), nleafmx(4 * model.N + 10),
          elem_perm("elem_perm", model.N), cell_pos("cell_pos", ncellmx), level_start("level_start", ml_ + 2, 0),
          cell_first("cell_first", ncellmx), cell_count("cell_count", ncellmx), cell_parent("cell_parent", ncellmx),
          leaf_list("leaf_list", 3LL * nleafmx + 2LL * model.N + 1)
    {
        BUILD_QUADTREE(m.N, m.xy_col, m.xy_node, m.nconn, m.xmax, m.xmin, m.ymax, m.ymin, elem_perm, cell_pos,
                       level_start, cell_first, cell_count, cell_parent, num_levels, mle, ml, ncellmx, nleafmx,
                       1 << 30, leaf_list);
        BUILD_INTERACTION_LISTS(m.xy_node, m.nconn, elem_perm, m.xmax, m.xmin, m.ymax, m.ymin, cell_pos, level_start,
                                cell_first, cell_count, cell_parent, num_levels, p, q, mle, lists);
        m1 = make_expansion_array("m1", p, ncellmx);
        m2 = make_expansion_array("m2", p, ncellmx);
        l1 = make_expansion_array("l1", q, ncellmx);
        l2 = make_expansion_array("l2", q, ncellmx);
        long long used = 1;
        const int L = leaf_list(1);
        if (L > 0) {
            const long long nq = 2LL * cell_count(leaf_list(3 * L - 1));
            used = leaf_list(3 * L) + nq * nq - 1;
        }
        precond_work = Array1<double>("precond_work", used);
    }
    int cells() const { return level_start(num_levels + 1) - 1; }

    enum class Pairs { lists, scan };
    void product(View1<const double> x, View1<double> y, Pairs pairs)
    {
        UPWARD(kMu, kNu, x, m.N, m.xy_node, m.nconn, m.dnorm, m.bc, m1, m2, m.xmax, m.xmin, m.ymax, m.ymin,
               elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, p, ncellmx, num_levels, mle,
               m.frame());
        if (pairs == Pairs::lists)
            DWNWRD(kMu, kNu, x, y, m.N, m.xy_col, m.xy_node, m.nconn, m.dnorm, m.bc, m1, m2, l1, l2, m.xmax, m.xmin,
                   m.ymax, m.ymin, elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent, p, q,
                   ncellmx, num_levels, mle, precond_work, leaf_list, kAlpha, m.beta_ele, m.ref_length, m.frame(),
                   lists);
        else
            DWNWRD_SCAN(kMu, kNu, x, y, m.N, m.xy_col, m.xy_node, m.nconn, m.dnorm, m.bc, m1, m2, l1, l2, m.xmax,
                        m.xmin, m.ymax, m.ymin, elem_perm, cell_pos, level_start, cell_first, cell_count,
                        cell_parent, p, q, ncellmx, num_levels, mle, precond_work, leaf_list, kAlpha, m.beta_ele,
                        m.ref_length, m.frame());
    }
};

std::vector<double> random_vector(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = u(rng);
    return v;
}

// Both overloads only point into the vector, so results written through the second are visible in
// the caller's vector, which must stay alive and keep its size meanwhile.
View1<const double> view_of(const std::vector<double>& v) { return View1<const double>(v.data(), v.size()); }
View1<double> view_of(std::vector<double>& v) { return View1<double>(v.data(), v.size()); }

// count is in bytes, not elements. Comparing memory is stricter than ==: 0.0 and -0.0 differ here.
template <class A>
bool same_bits(const A& a, const A& b, std::size_t count)
{
    return std::memcmp(a.data(), b.data(), count) == 0;
}

// y = C x in tree order with the dense composite coefficients
// (complex-variable U, free terms, column by type).
std::vector<double> dense_product(const Fmm& f, const std::vector<double>& x)
{
    const Model& m = f.m;
    std::vector<double> y(2 * m.N, 0.0);
    ElementBlocks blocks;
    // i and j are tree positions; elem_perm turns them into element numbers, so the result lines
    // up with the y of Fmm::product without reordering.
    for (int i = 1; i <= m.N; ++i) {
        const int src = f.elem_perm(i);
        const Vec2 Pj = m.col(src);
        for (int j = 1; j <= m.N; ++j) {
            const int e = f.elem_perm(j);
            const Vec2 P = m.col(e);
            const std::array<Vec2, 2> dirs{m.nrm(e), Vec2{}};
            ELEMENT_INTEGRALS(P, m.A(src), m.B(src), m.nrm(src), dirs, 1, kMu, kNu, UForm::complex_variable, m.ref_length,
                              blocks);
            // The flag compares element numbers, not places: the opposite crack face has the same
            // midpoint but another number, so it is not the element itself.
            apply_free_terms(e == src, P, Pj, m.ref_length, blocks);
            // The weight beta_ele belongs to the receiving element e, while the boundary types
            // that choose the columns belong to the source src.
            const Block2 c =
                system_coefficients(composite_blocks(blocks, kAlpha, m.beta_ele(e)), m.bc(1, 1, src), m.bc(2, 1, src));
            // Component a of position j is at 2 * (j - 1) + a - 1, counted from 0: j = 3, a = 2
            // gives 5.
            for (int a = 1; a <= 2; ++a)
                for (int k = 1; k <= 2; ++k) y[2 * (j - 1) + a - 1] += c(a, k) * x[2 * (i - 1) + k - 1];
        }
    }
    return y;
}

double max_abs(const std::vector<double>& v)
{
    double r = 0.0;
    for (double x : v) r = std::max(r, std::abs(x));
    return r;
}

TEST(Dwnwrd, ProductConvergesToTheDenseMatrixAsTheOrdersGrow)
{
    const Model m(300, 5, 12, 1);  // N = 420
    const std::vector<double> x = random_vector(2 * m.N, 17);
    std::vector<double> dense;
    // The first order only has to beat a relative error of 1; after that each order must beat the
    // one before.
    double previous = 1.0;
    for (const int order : {4, 12, 24, 36}) {
        Fmm f(m, order, order, 6, 10);
        ASSERT_GE(f.num_levels, 4);
        // Computed once, although it is in tree order: the order of the expansions does not enter
        // BUILD_QUADTREE, so each pass of the loop gets the same elem_perm.
        if (dense.empty()) dense = dense_product(f, x);
        // The 7.0 would show up as an error if the product added to y instead of setting it.
        std::vector<double> y(2 * m.N, 7.0);
        f.product(view_of(x), view_of(y), Fmm::Pairs::lists);
        double err = 0.0;
        for (int i = 0; i < 2 * m.N; ++i) err = std::max(err, std::abs(y[i] - dense[i]));
        err /= max_abs(dense);
        EXPECT_LT(err, previous) << "p = q = " << order;
        previous = err;
    }
    EXPECT_LT(previous, 1e-8);
}

// Points of well separated pairs that are not converted, and how many of
// them take the source cell's moments.
struct SeparatedPoints {
    long long points = 0, series = 0;
};

SeparatedPoints separated_points(const Fmm& f)
{
    SeparatedPoints n;
    for (int l = 2; l <= f.num_levels; ++l) {
        const LevelSize size = level_size(f.m.xmax, f.m.xmin, f.m.ymax, f.m.ymin, l);
        for (int A = f.level_start(l); A < f.level_start(l + 1); ++A) {
            const CellPlace a = cell_place(f.cell_pos(A), l, size, f.m.xmin, f.m.ymin);
            for (int i = f.lists.near_start(A); i < f.lists.near_start(A + 1); ++i) {
                const int B = f.lists.near_src(i);
                const CellPlace b = cell_place(f.cell_pos(B), l, size, f.m.xmin, f.m.ymin);
                if (std::abs(a.col - b.col) <= 1 && std::abs(a.row - b.row) <= 1) continue;
                for (int t = f.cell_first(A); t < f.cell_first(A) + f.cell_count(A); ++t) {
                    const Vec2 z = f.m.col(f.elem_perm(t));
                    const double d = std::hypot(z.x - b.xc, z.y - b.yc);
                    ++n.points;
                    if (f.lists.rule.point_series(B, d)) ++n.series;
                }
            }
        }
    }
    return n;
}

TEST(Dwnwrd, ProductErrorOfAnOrderHoldsAsTheLeavesShrink)
{
    // With small leaves many well separated pairs hold elements too long for
    // a conversion; many of their points take the source's moments. Taken
    // wherever their series converged as slowly as the slowest conversion,
    // the error against the dense product at p = q = 24 grew from 8e-11
    // with leaves of 50 to 2.5e-7 and 3e-7 with leaves of 6 and 1.
    const Model m(300, 5, 12, 1);  // N = 420
    const std::vector<double> x = random_vector(2 * m.N, 17);
    for (const int order : {10, 24}) {
        SCOPED_TRACE("p = q = " + std::to_string(order));
        double at50 = 0.0;
        for (const int leaf : {50, 6, 1}) {
            Fmm f(m, order, order, leaf, 12);
            const std::vector<double> dense = dense_product(f, x);  // in the order of this tree
            if (leaf == 1) {
                const SeparatedPoints n = separated_points(f);
                EXPECT_GT(n.series, n.points / 4);
            }
            std::vector<double> y(2 * m.N);
            f.product(view_of(x), view_of(y), Fmm::Pairs::lists);
            double err = 0.0;
            for (int i = 0; i < 2 * m.N; ++i) err = std::max(err, std::abs(y[i] - dense[i]));
            err /= max_abs(dense);
            if (leaf == 50)
                at50 = err;
            else
                EXPECT_LT(err, 3.0 * at50) << "leaf size " << leaf;
        }
    }
}

TEST(Dwnwrd, InteractionListsGiveTheScanResultBitForBit)
{
    const Model m(400, 6, 15, 2);  // N = 580
    // p and q differ on purpose here, so multipole and local arrays have different orders and a
    // mix-up of the two would matter.
    Fmm f(m, 9, 7, 5, 12);
    const std::vector<double> x = random_vector(2 * m.N, 5);
    std::vector<double> y_scan(2 * m.N), y_list(2 * m.N, 3.0);

    f.product(view_of(x), view_of(y_scan), Fmm::Pairs::scan);
    // Copies, because the second product writes into the same arrays.
    const std::vector<Complex> l1(f.l1.data(), f.l1.data() + f.l1.view().size());
    const std::vector<Complex> l2(f.l2.data(), f.l2.data() + f.l2.view().size());
    const std::vector<double> blocks(f.precond_work.data(), f.precond_work.data() + f.precond_work.size());
    // Wipes the blocks of the scan; otherwise a list pass that wrote none would still compare
    // equal.
    f.precond_work.view().fill(-1.0);
    f.product(view_of(x), view_of(y_list), Fmm::Pairs::lists);

    EXPECT_TRUE(same_bits(y_scan, y_list, y_scan.size() * sizeof(double)));
    EXPECT_TRUE(std::memcmp(l1.data(), f.l1.data(), l1.size() * sizeof(Complex)) == 0);
    EXPECT_TRUE(std::memcmp(l2.data(), f.l2.data(), l2.size() * sizeof(Complex)) == 0);
    // Position 1 is never written; every block is.
    EXPECT_TRUE(std::memcmp(blocks.data() + 1, f.precond_work.data() + 1, (blocks.size() - 1) * sizeof(double)) == 0);

    // Factorised blocks (state 2) are left alone by both.
    for (int k = 1; k <= f.leaf_list(1); ++k) f.leaf_list(3 * k + 1) = 2;
    // y must come out the same although the blocks now hold only 0.5, so the near field may not be
    // taken from precond_work.
    for (const auto pairs : {Fmm::Pairs::scan, Fmm::Pairs::lists}) {
        f.precond_work.view().fill(0.5);
        std::vector<double> y(2 * m.N);
        f.product(view_of(x), view_of(y), pairs);
        EXPECT_TRUE(same_bits(y, y_scan, y.size() * sizeof(double)));
        for (long long i = 1; i <= f.precond_work.size(); ++i) ASSERT_EQ(f.precond_work(i), 0.5);
    }
}

TEST(Dwnwrd, SerialAndParallelPassesAgreeBitForBit)
{
    const Model m(500, 8, 12, 3);  // N = 692
    Fmm f(m, 12, 12, 4, 12);
    // Levels 0 and 1 are left out, as the passes work on cells of level 2 and deeper.
    int widest = 0;
    for (int l = 2; l <= f.num_levels; ++l) widest = std::max(widest, f.level_start(l + 1) - f.level_start(l));
    ASSERT_GE(widest, std::max(kUpwardForkCells, kDwnwrdForkCells));  // the threaded paths run
    const std::vector<double> x = random_vector(2 * m.N, 9);
    const int saved = omp_get_max_threads();
    const test::ForkEveryLoop every_loop;

    // The one-thread run is the reference; its expansions and blocks are copied before the second
    // run replaces them.
    omp_set_num_threads(1);
    std::vector<double> y1(2 * m.N);
    f.product(view_of(x), view_of(y1), Fmm::Pairs::lists);
    const std::vector<Complex> m1(f.m1.data(), f.m1.data() + f.m1.view().size());
    const std::vector<Complex> l1(f.l1.data(), f.l1.data() + f.l1.view().size());
    const std::vector<Complex> l2(f.l2.data(), f.l2.data() + f.l2.view().size());
    const std::vector<double> blocks(f.precond_work.data(), f.precond_work.data() + f.precond_work.size());

    omp_set_num_threads(8);
    ASSERT_EQ(fork_team(0.0), 8);  // every level forks
    std::vector<double> y8(2 * m.N);
    // Clears the serial blocks, so that the comparison below sees only what the threaded run
    // wrote.
    f.precond_work.view().fill(0.0);
    f.product(view_of(x), view_of(y8), Fmm::Pairs::lists);
    omp_set_num_threads(saved);

    EXPECT_TRUE(same_bits(y1, y8, y1.size() * sizeof(double)));
    EXPECT_TRUE(std::memcmp(m1.data(), f.m1.data(), m1.size() * sizeof(Complex)) == 0);
    EXPECT_TRUE(std::memcmp(l1.data(), f.l1.data(), l1.size() * sizeof(Complex)) == 0);
    EXPECT_TRUE(std::memcmp(l2.data(), f.l2.data(), l2.size() * sizeof(Complex)) == 0);
    EXPECT_TRUE(std::memcmp(blocks.data() + 1, f.precond_work.data() + 1, (blocks.size() - 1) * sizeof(double)) == 0);
}

// The pass structure with counts instead of arithmetic: a conversion from B
// into A counts every source of B for every point below A (the local
// expansion reaches A's descendants through the shifts), a near pair counts
// every source of B for every point of A. Every source must reach every
// target exactly once, and every point must be evaluated in exactly one leaf.
TEST(Dwnwrd, EverySourceReachesEveryTargetExactlyOnce)
{
    struct Shape {
        int outline, cracks, per_face, mle, ml;
    };
    // The second shape has a leaf size of 1, which coincident crack faces cannot meet, and the
    // third only three levels, so both also have deepest-level leaves above the limit.
    for (const Shape s : {Shape{300, 6, 20, 4, 12}, Shape{200, 3, 10, 1, 5}, Shape{120, 2, 30, 8, 3}}) {
        const Model m(s.outline, s.cracks, s.per_face, 4);
        // Orders of 1 are enough, since no product is formed: only the tree and the lists are
        // read.
        Fmm f(m, 1, 1, s.mle, s.ml);
        const int nc = f.cells();
        std::vector<int> level(nc + 1);
        for (int l = 0; l <= f.num_levels; ++l)
            for (int c = f.level_start(l); c < f.level_start(l + 1); ++c) level[c] = l;

        std::vector<int> evaluated(m.N + 1, 0);
        for (int A = f.level_start(2); A <= nc; ++A) {
            // Leaves are told by count and depth alone. A cell that the tree's size rule ends
            // early with more than mle elements would be missed and its points counted 0 times, so
            // the shapes need elements that are short against their cells.
            const bool leaf = f.cell_count(A) <= s.mle || level[A] == f.num_levels;
            if (!leaf) continue;
            for (int t = f.cell_first(A); t < f.cell_first(A) + f.cell_count(A); ++t) ++evaluated[t];
            // Sources counted for the points of leaf A: along its ancestors down to level 2.
            std::vector<int> diff(m.N + 2, 0);
            for (int c = A; level[c] >= 2; c = f.cell_parent(c)) {
                // A cell's elements are consecutive positions, so only the ends are marked: first
                // = 3 and count = 2 add 1 at 3 and take 1 off at 5. The end mark can fall on N +
                // 1, hence the size N + 2.
                const auto add = [&](int B) {
                    ++diff[f.cell_first(B)];
                    --diff[f.cell_first(B) + f.cell_count(B)];
                };
                // The sources of cell c are the entries from far_start(c) up to, but not
                // including, far_start(c + 1); the near list has the same layout.
                for (int i = f.lists.far_start(c); i < f.lists.far_start(c + 1); ++i) add(f.lists.far_src(i));
                for (int i = f.lists.near_start(c); i < f.lists.near_start(c + 1); ++i) add(f.lists.near_src(i));
            }
            int count = 0;
            // The running sum of the marks is the number of times position e was counted: 0 would
            // be a lost source, 2 a doubled one.
            for (int e = 1; e <= m.N; ++e) {
                count += diff[e];
                ASSERT_EQ(count, 1) << "source position " << e << " for leaf " << A;
            }
        }
        for (int t = 1; t <= m.N; ++t) EXPECT_EQ(evaluated[t], 1) << "point " << t;
        // Each leaf has exactly one self pair, numbered in cell order.
        int rank = 0;
        // A self_rank of 0 means no self pair; otherwise rank k must name the cell in entry k of
        // the leaf list, which is how the pass finds the block of a leaf.
        for (int A = 1; A <= nc; ++A)
            if (f.lists.self_rank(A) != 0) {
                EXPECT_EQ(f.lists.self_rank(A), ++rank);
                EXPECT_EQ(f.leaf_list(3 * rank - 1), A);
            }
        EXPECT_EQ(rank, f.leaf_list(1));
    }
}

TEST(Dwnwrd, ATreeWithoutLevelTwoGivesZero)
{
    // With max_level = 1 there are no leaves and no pairs, yet y must be set to zero and not left
    // at its 5.0.
    const Model m(60, 1, 4, 1);
    Fmm f(m, 4, 4, 3, 1);
    ASSERT_EQ(f.num_levels, 1);
    const std::vector<double> x = random_vector(2 * m.N, 1);
    for (const auto pairs : {Fmm::Pairs::scan, Fmm::Pairs::lists}) {
        std::vector<double> y(2 * m.N, 5.0);
        f.product(view_of(x), view_of(y), pairs);
        EXPECT_EQ(max_abs(y), 0.0);
    }
}

// A leaf list out of step with the tree: two leaves exchanged, or a leaf missing.
struct IcellCase {
    // lists picks the routine under test, drop_last the kind of damage: true shortens the list,
    // false exchanges its first two leaves.
    bool lists;
    bool drop_last;
};

class DwnwrdIcell : public ::testing::TestWithParam<IcellCase> {};

TEST_P(DwnwrdIcell, SelfPairOutOfOrderEndsTheRunWithTheDiagnosticLine)
{
    const IcellCase c = GetParam();
    const Model m(100, 2, 6, 1);
    Fmm f(m, 3, 3, 4, 8);
    const int L = f.leaf_list(1);
    ASSERT_GE(L, 3);
    int s = 0, icell = 0, A = 0;
    if (c.drop_last) {
        // Only the count is lowered; the entry of leaf L stays in the array, so its cell can still
        // be read for A. The self pair number L then finds no listed leaf, hence icell = 0.
        f.leaf_list(1) = L - 1;
        s = L;
        icell = 0;
        A = f.leaf_list(3 * L - 1);
    } else {
        // Exchanges the cell numbers of leaves 1 and 2 but not their block positions. The very
        // first self pair then disagrees: icell is the cell listed, A the cell met.
        std::swap(f.leaf_list(2), f.leaf_list(5));
        s = 1;
        icell = f.leaf_list(2);
        A = f.leaf_list(5);
    }
    const std::vector<double> x = random_vector(2 * m.N, 1);
    std::vector<double> y(2 * m.N);
    test::ScratchDir dir("fmm_icell");
    // Runs in the child process of the death test, so f is unchanged in the parent and its leaf
    // count can still be used for the expected line.
    const auto run = [&] {
        // The child of the death test is forked: the runtime's thread pool
        // does not survive the fork, so it runs on one thread.
        omp_set_num_threads(1);
        // EXPECT_EXIT matches what the child writes to stderr, so the console has to go there.
        run_files().console = TextOut{&std::cerr, "console"};
        f.product(view_of(x), view_of(y), c.lists ? Fmm::Pairs::lists : Fmm::Pairs::scan);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "^  icell error\n");
    // The child leaves this file behind in the scratch directory, where the parent reads it after
    // the exit.
    const std::string line = dir.read_file(kIcellErrorFile);
    char expected[80];
    // One blank, four fields of 12 and the 4 characters of the tail make 1 + 48 + 4 = 53.
    std::snprintf(expected, sizeof expected, " %12d%12d%12d%12d aho\n", s, f.leaf_list(1), icell, A);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.size(), 54u);  // 53 characters and the line end
}

INSTANTIATE_TEST_SUITE_P(Routines, DwnwrdIcell,
                         ::testing::Values(IcellCase{true, false}, IcellCase{false, false}, IcellCase{true, true},
                                           IcellCase{false, true}),
                         [](const ::testing::TestParamInfo<IcellCase>& p) {
                             // The two flags together give each case its own name, such as
                             // lists_leaf_missing; test names must be unique and hold only
                             // letters, digits and underscores.
                             return std::string(p.param.lists ? "lists" : "scan") +
                                    (p.param.drop_last ? "_leaf_missing" : "_leaves_exchanged");
                         });

}  // namespace
}  // namespace crackbem
