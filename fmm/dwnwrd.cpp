#include "fmm/dwnwrd.hpp"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include "common/parallel_runtime.hpp"
#include "common/run_end.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"
#include "fmm/build_quadtree.hpp"
#include "fmm/near_field.hpp"

namespace crackbem {

namespace {

// Everything one product reads and writes, gathered once per call so that
// the per-pair steps below take only the cells they work on. The root box
// is held in the frame of the pass, and with it every centre and offset.
struct Pass {
    double mu, nu;
    View1<const double> x;
    View1<double> y;
    View2<const double> xy_col, xy_node;
    View2<const int> nconn;
    View2<const double> dnorm;
    View3<const double> bc;
    ConstExpansionView moment1, moment2;
    ExpansionView local1, local2;
    double xmax, xmin, ymax, ymin;
    View1<const int> elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent;
    int p, q, num_levels, max_leaf_elems;
    View1<double> precond_work;
    View1<const int> leaf_list;
    double alpha;
    View1<const double> beta_ele;
    double ref_length;  // of the logarithm in the near field
    PassFrame frame;    // of every position in the passes
    double log_unit;    // ln(frame.unit / ref_length), the same logarithm in the conversions
};

// The pass of one call, its root box taken to the frame of the pass.
Pass make_pass(double mu, double nu, View1<const double> x, View1<double> y, View2<const double> xy_col,
               View2<const double> xy_node, View2<const int> nconn, View2<const double> dnorm,
               View3<const double> bc, ConstExpansionView moment1, ConstExpansionView moment2, ExpansionView local1,
               ExpansionView local2, double xmax, double xmin, double ymax, double ymin, View1<const int> elem_perm,
               View1<const int> cell_pos, View1<const int> level_start, View1<const int> cell_first,
               View1<const int> cell_count, View1<const int> cell_parent, int num_terms, int num_local_terms,
               int num_levels, int max_leaf_elems, View1<double> precond_work, View1<const int> leaf_list,
               double alpha, View1<const double> beta_ele, double ref_length, const PassFrame& frame)
{
    return Pass{mu, nu, x, y, xy_col, xy_node, nconn, dnorm, bc, moment1, moment2, local1, local2,
                frame.x(xmax), frame.x(xmin), frame.y(ymax), frame.y(ymin), elem_perm, cell_pos, level_start,
                cell_first, cell_count, cell_parent, num_terms, num_local_terms, num_levels, max_leaf_elems,
                precond_work, leaf_list, alpha, beta_ele, ref_length, frame, std::log(frame.unit / ref_length)};
}

void zero_expansions_and_y(const Pass& s, int ncell, int N)
{
    if (ncell > 0 && s.q >= 0) {
        const int team = ncell > 15 ? fork_team(ncell * (s.q + 1.0) * ForkCost::coefficient) : 1;
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
        for (int c = 1; c <= ncell; ++c) {
            for (int l = 0; l <= s.q; ++l) {
                s.local1(l, c) = Complex();
                s.local2(l, c) = Complex();
            }
        }
    }
    for (long long i = 1; i <= 2LL * N; ++i) s.y(i) = 0.0;
}

// Local-to-local: the parent's expansion shifted by d = zA - zP into A,
// L(k, A) += sum over j = 0..q - k of d^j / j! L(k + j, P) (conj(d) for L2).
// The second set measures positions from the cell's own centre: moving its
// origin from zP to zA takes d conj(L1(k + 1, A)) from L2(k, A), for the
// terms whose L1(k + 1) the expansion holds. A's columns hold only the
// parent's part here, as the shift comes first.
void shift_from_parent(const Pass& s, int A, int parent, Complex d)
{
    Complex E(1.0, 0.0);  // d^j / j!
    for (int j = 0; j <= s.q; ++j) {
        const Complex Ec = std::conj(E);
        for (int k = 0; k <= s.q - j; ++k) {
            s.local1(k, A) += s.local1(k + j, parent) * E;
            s.local2(k, A) += s.local2(k + j, parent) * Ec;
        }
        E = E * d / static_cast<double>(j + 1);
    }
    for (int k = 0; k < s.q; ++k) s.local2(k, A) -= d * std::conj(s.local1(k + 1, A));
}

// The logarithm of the kernel at offset z0 (units of the pass), taken in
// units of ref_length as the near field takes it.
Complex kernel_log(const Pass& s, Complex z0) { return std::log(z0) + s.log_unit; }

// Moment m of the second set of M1, M2 (moments about a centre zB) taken to
// measure positions from zB + z0: M2(m) + z0 conj(M1(m - 1)), exact term by
// term.
Complex moment2_from(const Complex* M1, const Complex* M2, int m, Complex z0)
{
    return m >= 1 ? M2[m] + z0 * std::conj(M1[m - 1]) : M2[m];
}

// Moment-to-local from B into A, z0 = zA - zB in units of the pass. The
// logarithm is that of z0 in units of ref_length, log z0 + ln(unit /
// ref_length), the same as the near field's, so that near and far field
// stand for one kernel whatever the unit of the pass. The coefficients
// c(l, m) = (-1)^l (l + m - 1)! / z0^(l+m) are (-1)^l g(l + m) with
// g(1) = 1/z0, g(n + 1) = g(n) n / z0, which is what the recursions in l and m
// give. g holds n = 0 .. p + q + 1 (entry 0 unused). B's second set, which
// measures positions from zB, is taken to measure them from zA first
// (moment2_from). Every entry of A takes its terms in the order
// m = 0, 1, ..., p; the loop over l inside each m is independent from
// entry to entry.
void convert_moments(const Pass& s, int A, int B, Complex z0, View1<Complex> g)
{
    const int p = s.p, q = s.q;
    const int nmax = p + q;
    g(1) = Complex(1.0, 0.0) / z0;
    for (int n = 1; n < nmax; ++n) g(n + 1) = g(n) * static_cast<double>(n) / z0;
    const Complex log_z0 = kernel_log(s, z0);

    Complex* L1 = s.local1.column(A).ptr(0);
    Complex* L2 = s.local2.column(A).ptr(0);
    const Complex* M1 = s.moment1.column(B).ptr(0);
    const Complex* M2 = s.moment2.column(B).ptr(0);
    const Complex* gp = g.ptr(0);

    L1[0] -= log_z0 * M1[0];
    L2[0] -= std::conj(log_z0) * M2[0];
    for (int m = 0; m <= p; ++m) {
        const Complex M2m = moment2_from(M1, M2, m, z0);
        const double m1r = M1[m].real(), m1i = M1[m].imag();
        const double m2r = M2m.real(), m2i = M2m.imag();
        for (int l = (m == 0 ? 1 : 0); l <= q; ++l) {
            const double sign = (l & 1) ? -1.0 : 1.0;
            const double cr = sign * gp[l + m].real(), ci = sign * gp[l + m].imag();
            // c M1 and conj(c) M2, written out (finite values give the bits of
            // the complex product).
            L1[l] += Complex(cr * m1r - ci * m1i, cr * m1i + ci * m1r);
            L2[l] += Complex(cr * m2r + ci * m2i, cr * m2i - ci * m2r);
        }
    }
}

// The near field of source cell B in target cell A, with the block of the
// current self leaf (used by NEAR_FIELD only when A = B).
void near_pair(const Pass& s, int A, int B, View1<double> self_block, int leaf_state)
{
    const int fa = s.cell_first(A), na = s.cell_count(A);
    const int fb = s.cell_first(B), nb = s.cell_count(B);
    NEAR_FIELD(s.mu, s.nu, View1<const int>(s.elem_perm.ptr(fa), na), View1<const int>(s.elem_perm.ptr(fb), nb),
               s.nconn, s.xy_col, s.xy_node, na, nb, s.dnorm, View1<double>(s.y.ptr(2 * fa - 1), 2LL * na),
               View1<const double>(s.x.ptr(2 * fb - 1), 2LL * nb), A, B, self_block, leaf_state, s.bc, s.alpha,
               s.beta_ele, s.ref_length);
}

// The self block of leaf s of leaf_list, 4 Q^2 reals from its block position.
View1<double> self_block_of(const Pass& s, int rank, int A)
{
    const long long nb = 2LL * s.cell_count(A);
    return View1<double>(s.precond_work.ptr(s.leaf_list(3 * rank)), nb * nb);
}

// Adds to the entries of tree position t (element e) the value of an
// expansion about a point at offset r from it, from the sums that
// evaluate_leaf forms (the traction part, a derivative, carries one factor
// 1 / frame.unit).
void add_point_value(const Pass& s, int t, int e, Complex r, Complex S1, Complex S2, Complex S3, Complex S4,
                     Complex S5, Complex S6)
{
    const double kappa = 3.0 - 4.0 * s.nu;
    const double c_u = 2.0 * std::numbers::pi * (1.0 + kappa);
    const double c_t = s.mu / (std::numbers::pi * (1.0 + kappa));
    const Complex n(s.dnorm(1, e), s.dnorm(2, e));
    const Complex Wu = (kappa * S1 + S2 - r * std::conj(S3)) / c_u;
    const Complex Wt = c_t * (2.0 * S4.real() * n + std::conj(n) * (S5 - r * std::conj(S6)));
    const Complex w = s.alpha * Wu - (s.beta_ele(e) / s.frame.unit) * Wt;
    s.y(2 * t - 1) += w.real();
    s.y(2 * t) += w.imag();
}

// Evaluation of A's local expansion at its collocation points, zA and the
// points in the frame of the pass; the terms of the second set take the
// point's offset from zA, the origin of A's expansion.
void evaluate_leaf(const Pass& s, int A, Complex zA)
{
    const int q = s.q;
    const int first = s.cell_first(A);
    for (int t = first; t < first + s.cell_count(A); ++t) {
        const int e = s.elem_perm(t);
        const Complex z = s.frame.point(s.xy_col(1, e), s.xy_col(2, e));
        const Complex r = z - zA;
        Complex S1, S2, S3, S4, S5, S6;
        Complex P(1.0, 0.0);       // P_l
        Complex P_prev(0.0, 0.0);  // P_(l-1)
        for (int l = 0; l <= q - 1; ++l) {
            const Complex Pc = std::conj(P);
            S1 += s.local1(l, A) * P;
            S2 += s.local2(l, A) * Pc;
            S4 += s.local1(l + 1, A) * P;
            S5 += s.local2(l + 1, A) * Pc;
            if (l >= 1) {
                S3 += s.local1(l, A) * P_prev;
                S6 += s.local1(l + 1, A) * P_prev;
            }
            P_prev = P;
            P = P * r / static_cast<double>(l + 1);
        }
        add_point_value(s, t, e, r, S1, S2, S3, S4, S5, S6);
    }
}

// Moments of B evaluated at tree position t, z0 = z - zB in units of the
// pass: the conversion of convert_moments with the target centre at the
// point itself, of which the evaluation at offset 0 needs L1(0), L2(0),
// L1(1) and L2(1) (the settings hold at least one local term).
void moments_to_point(const Pass& s, int t, int e, int B, Complex z0)
{
    const Complex w = Complex(1.0, 0.0) / z0;
    const Complex log_z0 = kernel_log(s, z0);
    const Complex* M1 = s.moment1.column(B).ptr(0);
    const Complex* M2 = s.moment2.column(B).ptr(0);
    Complex g = w;  // g(m + 1) = m! / z0^(m+1)
    Complex L10 = -log_z0 * M1[0], L20 = -std::conj(log_z0) * M2[0];
    Complex L11 = -g * M1[0], L21 = -std::conj(g) * M2[0];
    for (int m = 1; m <= s.p; ++m) {
        const Complex M2m = moment2_from(M1, M2, m, z0);
        L10 += g * M1[m];
        L20 += std::conj(g) * M2m;
        g = g * static_cast<double>(m) * w;
        L11 -= g * M1[m];
        L21 -= std::conj(g) * M2m;
    }
    add_point_value(s, t, e, Complex(), L10, L20, Complex(), L11, L21, Complex());
}

// A well separated pair that is not converted, zB the centre of B in the
// frame of the pass: each point of A takes B's moments where their series
// converges fast enough (ConversionRule::point_series), B's elements
// otherwise.
void separated_pair(const Pass& s, int A, int B, Complex zB, const ConversionRule& rule)
{
    const int fb = s.cell_first(B), nb = s.cell_count(B);
    if (nb == 0) return;
    for (int t = s.cell_first(A); t < s.cell_first(A) + s.cell_count(A); ++t) {
        const int e = s.elem_perm(t);
        const Complex z0 = s.frame.point(s.xy_col(1, e), s.xy_col(2, e)) - zB;
        if (rule.point_series(B, std::abs(z0) * s.frame.unit)) {
            moments_to_point(s, t, e, B, z0);
        } else {
            NEAR_FIELD(s.mu, s.nu, View1<const int>(s.elem_perm.ptr(t), 1), View1<const int>(s.elem_perm.ptr(fb), nb),
                       s.nconn, s.xy_col, s.xy_node, 1, nb, s.dnorm, View1<double>(s.y.ptr(2 * t - 1), 2),
                       View1<const double>(s.x.ptr(2 * fb - 1), 2LL * nb), A, B, View1<double>(), 0, s.bc, s.alpha,
                       s.beta_ele, s.ref_length);
        }
    }
}

// The s-th self pair is not leaf s of leaf_list: the diagnostic line to its
// own file, the message to the console, and the run ends.
[[noreturn]] void icell_error(int rank, View1<const int> leaf_list, int icell, int A)
{
    {
        std::ofstream file(kIcellErrorFile);
        TextOut out{&file, kIcellErrorFile};
        write_lines(out, FreeRecord().integer(rank).integer(leaf_list(1)).integer(icell).integer(A).text("aho").lines());
    }
    write_log(LogTo::console, free_text(" icell error"));
    stop_run(kFailureStatus);
}

// Cell number that leaf_list names for the s-th self pair; 0 when the list
// holds fewer than s leaves (the pass met more self pairs than leaves).
int listed_leaf(View1<const int> leaf_list, int rank)
{
    if (rank > leaf_list(1) || 3LL * rank + 1 > leaf_list.size()) return 0;
    return leaf_list(3 * rank - 1);
}

// Cells of one level are well separated when they are not adjacent.
bool well_separated(CellPlace a, CellPlace b) { return std::abs(a.col - b.col) > 1 || std::abs(a.row - b.row) > 1; }

// A cell of level 2 or deeper is a leaf when it has no children.
bool is_leaf(const Pass& s, int c, int level)
{
    return !cell_has_children(s.level_start, s.cell_parent, s.num_levels, c, level);
}

// The work of target A at its level: the shift from the parent, then
// `partners`, which walks A's sources in increasing cell number, converting
// the ones it chooses through the first callback it is given, evaluating the
// well separated ones it does not convert through the second, and taking
// the near field of the others, then the evaluation at A's points when A is
// a leaf. The callbacks take B; the third tells whether B is well
// separated from A.
template <class Partners>
void target_cell(const Pass& s, int level, LevelSize size, int A, View1<Complex> g, const ConversionRule& rule,
                 Partners partners)
{
    const CellPlace a = cell_place(s.cell_pos(A), level, size, s.xmin, s.ymin);
    if (level > 2) {
        const Complex d((a.xc - s.xmin) - (2 * (a.col / 2) + 1) * size.w,
                        (a.yc - s.ymin) - (2 * (a.row / 2) + 1) * size.h);
        shift_from_parent(s, A, s.cell_parent(A), d);
    }
    const auto place_of = [&](int B) { return cell_place(s.cell_pos(B), level, size, s.xmin, s.ymin); };
    partners(
        [&](int B) {
            const CellPlace b = place_of(B);
            const Complex z0((a.xc - s.xmin) - (b.col + 0.5) * size.w, (a.yc - s.ymin) - (b.row + 0.5) * size.h);
            convert_moments(s, A, B, z0, g);
        },
        [&](int B) {
            const CellPlace b = place_of(B);
            separated_pair(s, A, B, Complex(b.xc, b.yc), rule);
        },
        [&](int B) { return well_separated(a, place_of(B)); });
    if (is_leaf(s, A, level) && s.cell_count(A) > 0) evaluate_leaf(s, A, Complex(a.xc, a.yc));
}

int cell_total(View1<const int> level_start, int num_levels) { return level_start(num_levels + 1) - 1; }

}  // namespace

void DWNWRD_SCAN(double mu, double nu, View1<const double> x, View1<double> y, int N, View2<const double> xy_col,
                 View2<const double> xy_node, View2<const int> nconn, View2<const double> dnorm,
                 View3<const double> bc, ConstExpansionView moment1, ConstExpansionView moment2,
                 ExpansionView local1, ExpansionView local2, double xmax, double xmin, double ymax, double ymin,
                 View1<const int> elem_perm, View1<const int> cell_pos, View1<const int> level_start,
                 View1<const int> cell_first, View1<const int> cell_count, View1<const int> cell_parent,
                 int num_terms, int num_local_terms, int /*ncellmx*/, int num_levels, int max_leaf_elems,
                 View1<double> precond_work, View1<const int> leaf_list, double alpha,
                 View1<const double> beta_ele, double ref_length, const PassFrame& frame)
{
    const Pass s = make_pass(mu, nu, x, y, xy_col, xy_node, nconn, dnorm, bc, moment1, moment2, local1, local2, xmax,
                             xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent,
                             num_terms, num_local_terms, num_levels, max_leaf_elems, precond_work, leaf_list, alpha,
                             beta_ele, ref_length, frame);
    const int ncell = cell_total(level_start, num_levels);
    zero_expansions_and_y(s, ncell, N);
    if (num_levels < 2) return;

    Array1<Complex> g("m2l_coefficients", num_terms + num_local_terms + 2LL, 0);
    const ConversionRule rule = conversion_rule(xy_node, nconn, elem_perm, xmax, xmin, ymax, ymin, cell_pos,
                                                level_start, cell_first, cell_count, num_levels, num_terms,
                                                num_local_terms);
    int rank = 0;          // self pairs met so far
    int block_pos = 1;     // block position and state of the last self pair
    int block_state = 1;
    for (int level = 2; level <= num_levels; ++level) {
        const LevelSize size = level_size(s.xmax, s.xmin, s.ymax, s.ymin, level);
        const int begin = level_start(level), end = level_start(level + 1);
        for (int A = begin; A < end; ++A) {
            const CellPlace a = cell_place(cell_pos(A), level, size, s.xmin, s.ymin);
            target_cell(s, level, size, A, g, rule, [&](auto convert, auto separated, auto) {
                for (int B = begin; B < end; ++B) {
                    const CellPlace b = cell_place(cell_pos(B), level, size, s.xmin, s.ymin);
                    if (std::abs(a.col / 2 - b.col / 2) > 1 || std::abs(a.row / 2 - b.row / 2) > 1) continue;
                    if (well_separated(a, b)) {
                        if (rule.converted(A, B))
                            convert(B);
                        else
                            separated(B);
                    } else if (is_leaf(s, A, level) || is_leaf(s, B, level)) {
                        if (B == A) {
                            ++rank;
                            const int icell = listed_leaf(leaf_list, rank);
                            if (icell != A) icell_error(rank, leaf_list, icell, A);
                            block_pos = leaf_list(3 * rank);
                            block_state = leaf_list(3 * rank + 1);
                        }
                        const long long nb = 2LL * cell_count(A);
                        near_pair(s, A, B, View1<double>(precond_work.ptr(block_pos), nb * nb), block_state);
                    }
                }
            });
        }
    }
}

void DWNWRD(double mu, double nu, View1<const double> x, View1<double> y, int N, View2<const double> xy_col,
            View2<const double> xy_node, View2<const int> nconn, View2<const double> dnorm, View3<const double> bc,
            ConstExpansionView moment1, ConstExpansionView moment2, ExpansionView local1, ExpansionView local2,
            double xmax, double xmin, double ymax, double ymin, View1<const int> elem_perm,
            View1<const int> cell_pos, View1<const int> level_start, View1<const int> cell_first,
            View1<const int> cell_count, View1<const int> cell_parent, int num_terms, int num_local_terms,
            int /*ncellmx*/, int num_levels, int max_leaf_elems, View1<double> precond_work, View1<const int> leaf_list,
            double alpha, View1<const double> beta_ele, double ref_length, const PassFrame& frame,
            const InteractionLists& lists)
{
    const Pass s = make_pass(mu, nu, x, y, xy_col, xy_node, nconn, dnorm, bc, moment1, moment2, local1, local2, xmax,
                             xmin, ymax, ymin, elem_perm, cell_pos, level_start, cell_first, cell_count, cell_parent,
                             num_terms, num_local_terms, num_levels, max_leaf_elems, precond_work, leaf_list, alpha,
                             beta_ele, ref_length, frame);
    const int ncell = cell_total(level_start, num_levels);
    zero_expansions_and_y(s, ncell, N);
    if (num_levels < 2) return;
    if (lists.num_cells != ncell) fail_run("interaction lists do not belong to this quad-tree");

    // The self pairs come in cell number order; check them all against the
    // leaf list before the work of the levels is spread over threads.
    for (int A = 1; A <= ncell; ++A) {
        const int rank = lists.self_rank(A);
        if (rank == 0) continue;
        const int icell = listed_leaf(leaf_list, rank);
        if (icell != A) icell_error(rank, leaf_list, icell, A);
    }

    for (int level = 2; level <= num_levels; ++level) {
        const LevelSize size = level_size(s.xmax, s.xmin, s.ymax, s.ymin, level);
        const int begin = level_start(level), end = level_start(level + 1);
        // Each target writes only its own expansion, its own entries of y and
        // its own self block, with its pairs in source order.
        const double pairs = lists.far_start(end) - lists.far_start(begin);
        const double near = lists.near_start(end) - lists.near_start(begin);
        const double work = pairs * (num_terms + 1.0) * (num_local_terms + 1.0) * ForkCost::conversion_term +
                            near * max_leaf_elems * max_leaf_elems * ForkCost::element_pair;
        const int team = end - begin >= kDwnwrdForkCells ? fork_team(work) : 1;
#pragma omp parallel num_threads(team) if (team > 1)
        {
            Array1<Complex> g("m2l_coefficients", num_terms + num_local_terms + 2LL, 0);
#pragma omp for schedule(dynamic, 4)
            for (int A = begin; A < end; ++A) {
                target_cell(s, level, size, A, g, lists.rule, [&](auto convert, auto separated, auto apart) {
                    for (int i = lists.far_start(A); i < lists.far_start(A + 1); ++i) convert(lists.far_src(i));
                    for (int i = lists.near_start(A); i < lists.near_start(A + 1); ++i) {
                        const int B = lists.near_src(i);
                        if (B == A) {
                            const int rank = lists.self_rank(A);
                            near_pair(s, A, B, self_block_of(s, rank, A), leaf_list(3 * rank + 1));
                        } else if (apart(B)) {
                            separated(B);
                        } else {
                            near_pair(s, A, B, View1<double>(), 0);
                        }
                    }
                });
            }
        }
    }
}

}  // namespace crackbem
