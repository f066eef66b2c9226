#include "driver/element_grid.hpp"

#include <algorithm>
#include <cmath>

namespace crackbem {

namespace {

// How far the nodes of element k reach from its collocation point along
// either axis; NaN when a node or the point is not a number.
double reach_from_point(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn, int k)
{
    double r = 0.0;
    for (int end = 1; end <= 2; ++end)
        for (int c = 1; c <= 2; ++c) {
            const double d = std::fabs(xy_node(c, nconn(end, k)) - xy_col(c, k));
            if (!(d <= r)) r = d;  // a NaN stays
        }
    return r;
}

}  // namespace

// About two elements a cell, and cells no smaller than the mean reach of an
// element, so that only elements far longer than the rest are loose.
ElementGrid::ElementGrid(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn, int N)
{
    std::vector<double> reach(static_cast<std::size_t>(std::max(N, 0)));
    std::vector<char> placed(reach.size(), 0);
    double xlo = 0.0, xhi = 0.0, ylo = 0.0, yhi = 0.0, reach_sum = 0.0;
    int nplaced = 0;
    for (int k = 1; k <= N; ++k) {
        const double x = xy_col(1, k), y = xy_col(2, k);
        const double r = reach_from_point(xy_col, xy_node, nconn, k);
        reach[static_cast<std::size_t>(k - 1)] = r;
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) continue;
        placed[static_cast<std::size_t>(k - 1)] = 1;
        if (nplaced++ == 0) {
            xlo = xhi = x;
            ylo = yhi = y;
        }
        xlo = std::min(xlo, x), xhi = std::max(xhi, x);
        ylo = std::min(ylo, y), yhi = std::max(yhi, y);
        reach_sum += r;
    }

    const double wx = xhi - xlo, wy = yhi - ylo;
    const double cells = std::max(1.0, 0.5 * nplaced);
    double h = wx > 0.0 && wy > 0.0 ? std::sqrt(wx * wy / cells) : std::max(wx, wy) / cells;
    if (nplaced > 0) h = std::max(h, reach_sum / nplaced);
    // Never more than about 4 cells an element, whatever the shape of the box.
    while (h > 0.0 && std::isfinite(h) && (wx / h + 1.0) * (wy / h + 1.0) > 4.0 * cells + 4.0) h *= 2.0;
    if (!(h > 0.0) || !std::isfinite(h)) {
        h = 1.0;
        nx_ = ny_ = 1;
    } else {
        nx_ = static_cast<int>(wx / h) + 1;
        ny_ = static_cast<int>(wy / h) + 1;
    }
    h_ = h;
    x0_ = xlo;
    y0_ = ylo;

    // Counting sort of the placed elements by cell, element order kept.
    std::vector<int> cell_of(reach.size(), -1);
    start_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
    for (int k = 1; k <= N; ++k) {
        const auto e = static_cast<std::size_t>(k - 1);
        if (!placed[e] || reach[e] > h_) {
            loose_.push_back(k);
            continue;
        }
        cell_of[e] = row_of(xy_col(2, k)) * nx_ + column_of(xy_col(1, k));
        ++start_[static_cast<std::size_t>(cell_of[e]) + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    items_.resize(static_cast<std::size_t>(start_.back()));
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (int k = 1; k <= N; ++k) {
        const int c = cell_of[static_cast<std::size_t>(k - 1)];
        if (c >= 0) items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(c)]++)] = k;
    }
}

int ElementGrid::index_of(double v, double origin, int n) const
{
    const double t = std::floor((v - origin) / h_);
    if (!(t > 0.0)) return 0;  // a NaN too
    return t < n - 1 ? static_cast<int>(t) : n - 1;
}

}  // namespace crackbem
