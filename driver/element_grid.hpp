// Elements bucketed on a uniform grid by their collocation points, so that a
// search around a point reads only the cells near it. Every search built on
// it must find exactly what a scan of every element finds: elements whose
// collocation point or nodes are not finite, and elements longer than a
// cell, are kept apart as loose elements that every search reads.
#pragma once

#include <algorithm>
#include <limits>
#include <vector>

#include "common/array.hpp"

namespace crackbem {

class ElementGrid {
public:
    ElementGrid(View2<const double> xy_col, View2<const double> xy_node, View2<const int> nconn, int N);

    int columns() const { return nx_; }
    int rows() const { return ny_; }
    // Side of a cell; no element in a cell reaches further than this from
    // its collocation point.
    double cell_side() const { return h_; }
    // Cell column or row of a coordinate, clamped to the grid (0-based).
    int column_of(double x) const { return index_of(x, x0_, nx_); }
    int row_of(double y) const { return index_of(y, y0_, ny_); }
    // Left edge of column i, bottom edge of row j.
    double column_edge(int i) const { return x0_ + i * h_; }
    double row_edge(int j) const { return y0_ + j * h_; }

    // The elements of cell (i, j), 0-based.
    template <class Visit>
    void cell(int i, int j, Visit&& visit) const
    {
        const int c = j * nx_ + i;
        for (int p = start_[static_cast<std::size_t>(c)]; p < start_[static_cast<std::size_t>(c) + 1]; ++p)
            visit(items_[static_cast<std::size_t>(p)]);
    }

    // The loose elements, then those of the cells whose collocation points
    // may lie in [xlo, xhi] x [ylo, yhi].
    template <class Visit>
    void box(double xlo, double xhi, double ylo, double yhi, Visit&& visit) const
    {
        for (const int k : loose_) visit(k);
        const int i2 = column_of(xhi), j2 = row_of(yhi);
        for (int j = row_of(ylo); j <= j2; ++j)
            for (int i = column_of(xlo); i <= i2; ++i) cell(i, j, visit);
    }

    const std::vector<int>& loose() const { return loose_; }

    // The loose elements, then the cells ring by ring around the cell of
    // (x, y), until every element not yet visited has its collocation point
    // farther from (x, y) than limit(), which may shrink as the visits go
    // on. The bound is taken one cell short, so that rounding cannot hide an
    // element.
    template <class Visit, class Limit>
    void outwards(double x, double y, Visit&& visit, Limit&& limit) const
    {
        for (const int k : loose_) visit(k);
        const int ci = column_of(x), cj = row_of(y);
        for (int r = 0;; ++r) {
            const int i1 = std::max(ci - r, 0), i2 = std::min(ci + r, nx_ - 1);
            for (int j = std::max(cj - r, 0); j <= std::min(cj + r, ny_ - 1); ++j) {
                if (j == cj - r || j == cj + r) {
                    for (int i = i1; i <= i2; ++i) cell(i, j, visit);
                } else {
                    if (ci - r >= 0) cell(ci - r, j, visit);
                    if (r > 0 && ci + r < nx_) cell(ci + r, j, visit);
                }
            }
            double bound = std::numeric_limits<double>::infinity();
            if (ci + r < nx_ - 1) bound = std::min(bound, column_edge(ci + r) - x);
            if (ci - r > 0) bound = std::min(bound, x - column_edge(ci - r + 1));
            if (cj + r < ny_ - 1) bound = std::min(bound, row_edge(cj + r) - y);
            if (cj - r > 0) bound = std::min(bound, y - row_edge(cj - r + 1));
            if (bound == std::numeric_limits<double>::infinity() || bound > limit()) return;
        }
    }

private:
    int index_of(double v, double origin, int n) const;

    int nx_ = 1, ny_ = 1;
    double x0_ = 0.0, y0_ = 0.0, h_ = 1.0;
    std::vector<int> start_;  // cell c holds items_[start_[c] .. start_[c+1]-1]
    std::vector<int> items_;
    std::vector<int> loose_;
};

}  // namespace crackbem
