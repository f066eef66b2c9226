#include "fmm/upward.hpp"

#include <complex>

#include "common/parallel_runtime.hpp"
#include "fmm/build_quadtree.hpp"

namespace crackbem {

namespace {

// Adds the moments of child c, translated by d = zc(c) - zc(P), to the
// parent's columns: M(k, P) += sum over l = 0..k of d^l / l! M(k - l, c),
// with conj(d) for the second set. The second set measures the position of
// the point from the cell's own centre; moving that origin to the parent's
// centre adds -d conj(M1(k - 1, c)) to M2(k, c) before the shift.
void translate_to_parent(ExpansionView moment1, ExpansionView moment2, int c, int parent, Complex d, int p)
{
    Complex D(1.0, 0.0);  // d^l / l!
    for (int l = 0; l <= p; ++l) {
        const Complex Dc = std::conj(D);
        for (int k = l; k <= p; ++k) {
            moment1(k, parent) += moment1(k - l, c) * D;
            moment2(k, parent) += moment2(k - l, c) * Dc;
            if (k - l >= 1) moment2(k, parent) -= d * std::conj(moment1(k - l - 1, c)) * Dc;
        }
        D = D * d / static_cast<double>(l + 1);
    }
}

// Offset of a cell's centre from its parent's centre, from the cell's own
// centre and the parent's column and row.
Complex offset_to_parent(const CellPlace& place, LevelSize size, double xmin, double ymin)
{
    return Complex((place.xc - xmin) - (2 * (place.col / 2) + 1) * size.w,
                   (place.yc - ymin) - (2 * (place.row / 2) + 1) * size.h);
}

}  // namespace

void UPWARD(double mu, double nu, View1<const double> x, int /*N*/, View2<const double> xy_node,
            View2<const int> nconn, View2<const double> dnorm, View3<const double> bc, ExpansionView moment1,
            ExpansionView moment2, double xmax, double xmin, double ymax, double ymin, View1<const int> elem_perm,
            View1<const int> cell_pos, View1<const int> level_start, View1<const int> cell_first,
            View1<const int> cell_count, View1<const int> cell_parent, int num_terms, int /*ncellmx*/,
            int num_levels, int max_leaf_elems, const PassFrame& frame)
{
    // The root box in the frame of the pass: every centre and offset below is.
    xmax = frame.x(xmax);
    xmin = frame.x(xmin);
    ymax = frame.y(ymax);
    ymin = frame.y(ymin);
    const int p = num_terms;
    const int ncell = level_start(num_levels + 1) - 1;

    if (ncell > 0 && p >= 0) {
        const int team = ncell > 15 ? fork_team(ncell * (p + 1.0) * ForkCost::coefficient) : 1;
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
        for (int c = 1; c <= ncell; ++c) {
            for (int k = 0; k <= p; ++k) {
                moment1(k, c) = Complex();
                moment2(k, c) = Complex();
            }
        }
    }
    if (num_levels < 2) return;

    for (int level = num_levels; level >= 2; --level) {
        const LevelSize size = level_size(xmax, xmin, ymax, ymin, level);
        const int first_cell = level_start(level);
        const int end_cell = level_start(level + 1);
        const int cells = end_cell - first_cell;
        const bool fork = cells >= kUpwardForkCells;

        // Leaf moments (a leaf is a cell without children): each cell
        // writes only its own columns.
        const int leaf_team = fork ? fork_team(cells * max_leaf_elems * (p + 1.0) * ForkCost::leaf_term) : 1;
#pragma omp parallel for schedule(dynamic, 8) num_threads(leaf_team) if (leaf_team > 1)
        for (int c = first_cell; c < end_cell; ++c) {
            if (!cell_has_children(level_start, cell_parent, num_levels, c, level)) {
                const CellPlace place = cell_place(cell_pos(c), level, size, xmin, ymin);
                const int f = cell_first(c);
                const int q = cell_count(c);
                LEAF_MOMENTS(mu, nu, moment1.column(c), moment2.column(c), xy_node, nconn,
                             View1<const int>(elem_perm.ptr(f), q), q, num_terms, place.xc, place.yc,
                             View1<const double>(x.ptr(2 * f - 1), 2LL * q), bc, dnorm, frame);
            }
        }
        if (level == 2) break;

        // Translation to the parents. The children of one parent are
        // consecutive cells; each parent takes them in increasing order,
        // so every sum is formed in the same order as a serial pass.
        const int shift_team = fork ? fork_team(cells * (p + 1.0) * (p + 2.0) * 0.5 * ForkCost::translation_term) : 1;
#pragma omp parallel for schedule(dynamic, 8) num_threads(shift_team) if (shift_team > 1)
        for (int c = first_cell; c < end_cell; ++c) {
            const int parent = cell_parent(c);
            if (c != first_cell && cell_parent(c - 1) == parent) continue;  // not the first child
            for (int child = c; child < end_cell && cell_parent(child) == parent; ++child) {
                const CellPlace place = cell_place(cell_pos(child), level, size, xmin, ymin);
                translate_to_parent(moment1, moment2, child, parent, offset_to_parent(place, size, xmin, ymin), p);
            }
        }
    }
}

}  // namespace crackbem
