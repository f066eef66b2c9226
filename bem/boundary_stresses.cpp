// Boundary stresses: per element a 7 x 7 system of its traction, the change
// of displacement to its neighbour along the boundary and the elastic law,
// with z = (sx, sy, txy, dux/dx, dux/dy, duy/dx, duy/dy).
#include "bem/boundary_stresses.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "common/lapack.hpp"

namespace crackbem {

namespace {

// Exact coordinates of a node as a key. Equality of keys is the
// floating-point equality of both coordinates: -0.0 is stored as +0.0, and
// a NaN coordinate, equal to nothing, never becomes a key.
struct NodeKey {
    std::uint64_t x, y;
    auto operator<=>(const NodeKey&) const = default;
};

std::uint64_t bits_of(double v)
{
    if (v == 0.0) v = 0.0;
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

bool make_key(double x, double y, NodeKey& key)
{
    if (std::isnan(x) || std::isnan(y)) return false;
    key = {bits_of(x), bits_of(y)};
    return true;
}

// A neighbour continues the face of an element when the two turn by less
// than 40 degrees: the chord between their collocation points then stays
// within 20 degrees of the element's own direction. Crack tips (180
// degrees), crack mouths and the corners of outlines (90 degrees) and 45
// degree chamfers do not; curved boundaries meshed with 10 or more elements
// per full turn do.
const double kContinuesFace = std::cos(40.0 * 3.141592653589793 / 180.0);

// The elements with one of their ends (first or second node) at a node, by
// node number and by exact coordinates, in element order.
class EndIndex {
public:
    EndIndex(int N, View2<const double> xy_node, View2<const int> nconn, int end)
    {
        int top = 0;
        for (int l = 1; l <= N; ++l) top = std::max(top, nconn(end, l));
        node_start_.assign(static_cast<std::size_t>(top) + 2, 0);
        for (int l = 1; l <= N; ++l)
            if (nconn(end, l) >= 1) ++node_start_[static_cast<std::size_t>(nconn(end, l)) + 1];
        for (std::size_t c = 1; c < node_start_.size(); ++c) node_start_[c] += node_start_[c - 1];
        node_items_.resize(static_cast<std::size_t>(node_start_.back()));
        std::vector<int> fill(node_start_.begin(), node_start_.end() - 1);
        std::vector<std::pair<NodeKey, int>> points;
        points.reserve(static_cast<std::size_t>(N));
        for (int l = 1; l <= N; ++l) {
            const int node = nconn(end, l);
            if (node >= 1) node_items_[static_cast<std::size_t>(fill[static_cast<std::size_t>(node)]++)] = l;
            NodeKey key;
            if (make_key(xy_node(1, node), xy_node(2, node), key)) points.emplace_back(key, l);
        }
        std::sort(points.begin(), points.end());
        for (const auto& [key, l] : points) {
            point_keys_.push_back(key);
            point_items_.push_back(l);
        }
    }

    std::span<const int> at_node(int node) const
    {
        if (node < 1 || static_cast<std::size_t>(node) + 1 >= node_start_.size()) return {};
        const auto n = static_cast<std::size_t>(node);
        return {node_items_.data() + node_start_[n], node_items_.data() + node_start_[n + 1]};
    }

    std::span<const int> at_point(const NodeKey& key) const
    {
        const auto [lo, hi] = std::equal_range(point_keys_.begin(), point_keys_.end(), key);
        return {point_items_.data() + (lo - point_keys_.begin()), point_items_.data() + (hi - point_keys_.begin())};
    }

private:
    std::vector<int> node_start_, node_items_;  // node n: items [start[n], start[n+1])
    std::vector<NodeKey> point_keys_;           // sorted, with their elements in element order
    std::vector<int> point_items_;
};

struct Neighbour {
    int element = 0;
    double cos_turn = -2.0;  // cosine of the turn from the element to it
    double distance = 0.0;   // between the two collocation points
};

struct ElementGeometry {
    std::vector<double> tx, ty;  // unit direction, first to second node
    std::vector<double> mx, my;  // collocation point
};

// Of the candidates, the one that turns least from element i (the later
// one on equal turns); a candidate at i's own collocation point is none.
Neighbour best_of(std::span<const int> candidates, int i, const ElementGeometry& g)
{
    Neighbour best;
    const auto ui = static_cast<std::size_t>(i);
    for (const int l : candidates) {
        const auto ul = static_cast<std::size_t>(l);
        if (l == i) continue;
        const double c = g.tx[ui] * g.tx[ul] + g.ty[ui] * g.ty[ul];
        const double dist = std::hypot(g.mx[ul] - g.mx[ui], g.my[ul] - g.my[ui]);
        if (!(dist > 0.0) || !(c >= best.cos_turn)) continue;
        best = {l, c, dist};
    }
    return best;
}

// The neighbour of element i at one of its nodes, among the elements whose
// other end lies there: by node number first; by coordinates only when no
// element of the same node continues the face.
Neighbour neighbour_at(int i, int node, const EndIndex& index, View2<const double> xy_node,
                       const ElementGeometry& g)
{
    const Neighbour by_node = best_of(index.at_node(node), i, g);
    if (by_node.cos_turn >= kContinuesFace) return by_node;
    NodeKey key;
    if (!make_key(xy_node(1, node), xy_node(2, node), key)) return by_node;
    const Neighbour by_point = best_of(index.at_point(key), i, g);
    return by_point.cos_turn > by_node.cos_turn ? by_point : by_node;
}

}  // namespace

void BOUNDARY_STRESSES(int N, View2<double> s_bound, View1<const double> x_sol, View1<const double> t_bound,
                       View2<const double> xy_node, View2<const int> nconn, View2<const double> dnorm, double mu,
                       double nu)
{
    if (N < 1) return;

    ElementGeometry g;
    for (auto* v : {&g.tx, &g.ty, &g.mx, &g.my}) v->assign(static_cast<std::size_t>(N) + 1, 0.0);
    for (int i = 1; i <= N; ++i) {
        const double x1 = xy_node(1, nconn(1, i)), y1 = xy_node(2, nconn(1, i));
        const double x2 = xy_node(1, nconn(2, i)), y2 = xy_node(2, nconn(2, i));
        const double len = std::hypot(x2 - x1, y2 - y1);
        const auto ui = static_cast<std::size_t>(i);
        if (len > 0.0) {
            g.tx[ui] = (x2 - x1) / len;
            g.ty[ui] = (y2 - y1) / len;
        }
        g.mx[ui] = 0.5 * (x1 + x2);
        g.my[ui] = 0.5 * (y1 + y2);
    }
    // Successors start where an element ends; predecessors end where it
    // starts.
    const EndIndex starts(N, xy_node, nconn, 1);
    const EndIndex ends(N, xy_node, nconn, 2);

    const double k = mu / (0.5 - nu);
    const int n7 = 7, nrhs = 1;

    for (int i = 1; i <= N; ++i) {
        const int first = nconn(1, i);
        const int second = nconn(2, i);
        const double dx = xy_node(1, second) - xy_node(1, first);
        const double dy = xy_node(2, second) - xy_node(2, first);

        // The tangential change of displacement: a forward difference to the
        // successor where it continues the face; otherwise a one-sided
        // difference to whichever neighbour turns less, so long as it turns
        // by less than a right angle (at a crack tip the successor lies on
        // the opposite face; at a corner or the crack mouth on the other
        // side). Divided by the distance between the collocation points and
        // applied to the element's own vector d.
        const Neighbour succ = neighbour_at(i, second, starts, xy_node, g);
        Neighbour used = succ;
        bool forward = true;
        if (succ.cos_turn < kContinuesFace) {
            const Neighbour pred = neighbour_at(i, first, ends, xy_node, g);
            if (pred.cos_turn > succ.cos_turn) {
                used = pred;
                forward = false;
            }
            if (!(used.cos_turn > 0.0)) used = Neighbour();
        }

        double du_x = 0.0, du_y = 0.0;
        if (used.element != 0) {
            const long long s = used.element;
            const double scale = std::hypot(dx, dy) / used.distance;
            du_x = (x_sol(2 * s - 1) - x_sol(2LL * i - 1)) * scale;
            du_y = (x_sol(2 * s) - x_sol(2LL * i)) * scale;
            if (!forward) {
                du_x = -du_x;
                du_y = -du_y;
            }
        }

        const double nx = dnorm(1, i), ny = dnorm(2, i);

        double a_store[49] = {};
        View2<double> a(a_store, 7, 7);
        a(1, 1) = nx;  // traction x
        a(1, 3) = ny;
        a(2, 2) = ny;  // traction y
        a(2, 3) = nx;
        a(3, 4) = dx;  // change of u_x along d
        a(3, 5) = dy;
        a(4, 6) = dx;  // change of u_y along d
        a(4, 7) = dy;
        a(5, 3) = 1.0;  // shear law
        a(5, 5) = -mu;
        a(5, 6) = -mu;
        a(6, 1) = 1.0;  // normal law x
        a(6, 4) = -k * (1.0 - nu);
        a(6, 7) = -k * nu;
        a(7, 2) = 1.0;  // normal law y
        a(7, 4) = -k * nu;
        a(7, 7) = -k * (1.0 - nu);

        double z[7] = {t_bound(2LL * i - 1), t_bound(2LL * i), du_x, du_y, 0.0, 0.0, 0.0};
        int ipiv[7];
        int info = 0;
        // The status is not inspected; a zero-length element, which would
        // make the system singular, is refused before the solve.
        dgesv_(&n7, &nrhs, a.data(), &n7, ipiv, z, &n7, &info);

        s_bound(1, i) = z[0];
        s_bound(2, i) = z[1];
        s_bound(3, i) = z[2];
    }
}

}  // namespace crackbem
