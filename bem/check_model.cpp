// Model refusal. PREP_MODEL calls it on every step, right after reading on
// step 0: a few passes over the elements, cheap next to any solve, and it
// keeps an out-of-range node number of a grown model from ever being used.
#include "bem/check_model.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/coordinate_tolerance.hpp"
#include "common/model.hpp"
#include "common/run_end.hpp"
#include "common/text_record.hpp"

namespace crackbem {

namespace {

std::string element_name(int i, int istep)
{
    if (istep == 0) return "input.dat, element record " + std::to_string(i);
    return "element " + std::to_string(i) + " of the model of step " + std::to_string(istep);
}

// Three digits, for lengths and tolerances.
std::string short_text(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 3);
    return std::string(buf, r.ptr);
}

struct Point {
    double x, y;
};

Point node_of(View2<const double> xy_node, View2<const int> nconn, int end, int i)
{
    const int n = nconn(end, i);
    return {xy_node(1, n), xy_node(2, n)};
}

double magnitude_of(Point p) { return std::fmax(std::fabs(p.x), std::fabs(p.y)); }

// An element no longer than the rounding of its nodes' coordinates has no
// direction that the coordinates determine.
void refuse_short_elements(int N, View2<const double> xy_node, View2<const int> nconn, int istep, double size)
{
    for (int i = 1; i <= N; ++i) {
        const Point a = node_of(xy_node, nconn, 1, i), b = node_of(xy_node, nconn, 2, i);
        const double L = element_length(xy_node, nconn, i);
        const double tol = coordinate_tolerance(size, std::fmax(magnitude_of(a), magnitude_of(b)));
        if (L <= tol) {
            fail_run("model refused: " + element_name(i, istep) + ": length " + short_text(L) +
                     " is within the rounding of its coordinates (" + short_text(tol) + "), nodes " +
                     std::to_string(nconn(1, i)) + " and " + std::to_string(nconn(2, i)));
        }
    }
}

// Two elements whose midpoints coincide within the rounding of their
// coordinates are taken for the two faces of a crack, which run in opposite
// directions; two that run the same way lie on one another. The midpoints
// are bucketed in cells of the largest tolerance, so that a coincident pair
// lies in one cell or in two neighbouring ones. With the cells sorted by
// column, then row, each midpoint meets the later ones of its own column
// from its row to the next, and those of the next column from the row below
// to the row above, which a second cursor walks along: every neighbouring
// pair once, O(N log N) in all. The first pair in element order is named.
void refuse_elements_on_one_another(int N, View2<const double> xy_node, View2<const int> nconn, int istep,
                                    const ModelExtent& extent)
{
    const double cell = coordinate_tolerance(extent.size, extent.magnitude);
    if (!(cell > 0.0)) return;
    struct Mid {
        std::int64_t cx, cy;
        Point p;
        int element;
    };
    auto before = [](const Mid& a, std::int64_t cx, std::int64_t cy) { return a.cx != cx ? a.cx < cx : a.cy < cy; };
    std::vector<Mid> cells;
    cells.reserve(static_cast<std::size_t>(N));
    for (int i = 1; i <= N; ++i) {
        const Point a = node_of(xy_node, nconn, 1, i), b = node_of(xy_node, nconn, 2, i);
        const Point m{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
        if (!std::isfinite(m.x) || !std::isfinite(m.y)) continue;
        cells.push_back({static_cast<std::int64_t>(std::floor(m.x / cell)),
                         static_cast<std::int64_t>(std::floor(m.y / cell)), m, i});
    }
    std::sort(cells.begin(), cells.end(), [&](const Mid& a, const Mid& b) {
        return before(a, b.cx, b.cy) || (a.cx == b.cx && a.cy == b.cy && a.element < b.element);
    });

    std::pair<int, int> first{0, 0};
    auto meet = [&](const Mid& m, const Mid& o) {
        const double tol = coordinate_tolerance(extent.size, std::fmax(magnitude_of(m.p), magnitude_of(o.p)));
        if (!(std::hypot(m.p.x - o.p.x, m.p.y - o.p.y) < tol)) return;
        const Point a = node_of(xy_node, nconn, 1, m.element), b = node_of(xy_node, nconn, 2, m.element);
        const Point c = node_of(xy_node, nconn, 1, o.element), d = node_of(xy_node, nconn, 2, o.element);
        if (!((b.x - a.x) * (d.x - c.x) + (b.y - a.y) * (d.y - c.y) > 0.0)) return;
        const std::pair<int, int> pair{std::min(m.element, o.element), std::max(m.element, o.element)};
        if (first.first == 0 || pair < first) first = pair;
    };
    std::size_t next = 0;  // first entry at or after (column + 1, row - 1)
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const Mid& m = cells[k];
        for (std::size_t q = k + 1; q < cells.size() && cells[q].cx == m.cx && cells[q].cy <= m.cy + 1; ++q)
            meet(m, cells[q]);
        while (next < cells.size() && before(cells[next], m.cx + 1, m.cy - 1)) ++next;
        for (std::size_t q = next; q < cells.size() && cells[q].cx == m.cx + 1 && cells[q].cy <= m.cy + 1; ++q)
            meet(m, cells[q]);
    }
    if (first.first == 0) return;
    const std::string both = istep == 0 ? "input.dat, element records " + std::to_string(first.first) + " and " +
                                              std::to_string(first.second)
                                        : "elements " + std::to_string(first.first) + " and " +
                                              std::to_string(first.second) + " of the model of step " +
                                              std::to_string(istep);
    fail_run("model refused: " + both +
             " lie on one another in the same direction (only the faces of a crack may, running opposite ways)");
}

}  // namespace

void CHECK_MODEL(int N, View2<const double> xy_node, View2<const int> nconn, int istep)
{
    if (N < 1) fail_run("model refused: " + std::to_string(N) + " elements, at least one is needed");

    for (int i = 1; i <= N; ++i) {
        for (int end = 1; end <= 2; ++end) {
            const int node = nconn(end, i);
            if (node < 1 || node > N) {
                fail_run("model refused: " + element_name(i, istep) + ": " +
                         (end == 1 ? "first" : "second") + " node " + std::to_string(node) + " is outside 1.." +
                         std::to_string(N));
            }
        }
        const int a = nconn(1, i);
        const int b = nconn(2, i);
        if (xy_node(1, a) == xy_node(1, b) && xy_node(2, a) == xy_node(2, b)) {
            fail_run("model refused: " + element_name(i, istep) + ": zero length, both nodes (" +
                     std::to_string(a) + " and " + std::to_string(b) + ") at the same coordinates");
        }
    }

    const ModelExtent extent = model_extent(xy_node, nconn, N);
    refuse_short_elements(N, xy_node, nconn, istep, extent.size);
    refuse_elements_on_one_another(N, xy_node, nconn, istep, extent);
}

// The points sorted by x; each element reads those of its box, widened by
// the largest tolerance. A point lies on the element when its distance from
// the element's line and its place along the element fall within its
// tolerance. The first point in order is named, with its first element.
void check_field_points(int NF, View2<const double> xy_field, int N, View2<const double> xy_node,
                        View2<const int> nconn, int istep)
{
    if (NF <= 0 || N < 1) return;
    const ModelExtent extent = model_extent(xy_node, nconn, N);
    std::vector<std::pair<double, int>> by_x;
    by_x.reserve(static_cast<std::size_t>(NF));
    double magnitude = extent.magnitude;
    for (int p = 1; p <= NF; ++p) {
        const Point f{xy_field(1, p), xy_field(2, p)};
        if (!std::isfinite(f.x) || !std::isfinite(f.y)) continue;
        by_x.emplace_back(f.x, p);
        magnitude = std::fmax(magnitude, magnitude_of(f));
    }
    std::sort(by_x.begin(), by_x.end());
    const double widest = coordinate_tolerance(extent.size, magnitude);

    std::pair<int, int> first{0, 0};  // point, element
    for (int e = 1; e <= N; ++e) {
        const Point a = node_of(xy_node, nconn, 1, e), b = node_of(xy_node, nconn, 2, e);
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double L = std::hypot(ex, ey);
        if (!(L > 0.0) || !std::isfinite(L)) continue;
        const double ylo = std::fmin(a.y, b.y) - widest, yhi = std::fmax(a.y, b.y) + widest;
        const double xhi = std::fmax(a.x, b.x) + widest;
        auto it = std::lower_bound(by_x.begin(), by_x.end(), std::make_pair(std::fmin(a.x, b.x) - widest, 0));
        for (; it != by_x.end() && it->first <= xhi; ++it) {
            const int p = it->second;
            const Point f{xy_field(1, p), xy_field(2, p)};
            if (f.y < ylo || f.y > yhi) continue;
            const double tol = coordinate_tolerance(extent.size, magnitude_of(f));
            const double across = ((f.x - a.x) * ey - (f.y - a.y) * ex) / L;
            const double along = ((f.x - a.x) * ex + (f.y - a.y) * ey) / L;
            if (std::fabs(across) > tol || along < -tol || along > L + tol) continue;
            const std::pair<int, int> hit{p, e};
            if (first.first == 0 || hit < first) first = hit;
        }
    }
    if (first.first == 0) return;
    const int p = first.first;
    std::string point = "(";
    point += shortest_real(xy_field(1, p));
    point += ", ";
    point += shortest_real(xy_field(2, p));
    point += ")";
    if (istep == 0) {
        fail_run("model refused: input.dat, field-point record " + std::to_string(p) + ": the point " + point +
                 " lies on input.dat, element record " + std::to_string(first.second) +
                 "; field points must lie inside the body, off the boundary");
    }
    fail_run("model refused: field point " + std::to_string(p) + " " + point + " lies on " +
             element_name(first.second, istep) + "; field points must lie inside the body, off the boundary");
}

}  // namespace crackbem
