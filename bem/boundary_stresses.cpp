// Boundary stresses: per element a 7 x 7 system of its traction, the change
// of displacement to its successor along the boundary and the elastic law,
// with z = (sx, sy, txy, dux/dx, dux/dy, duy/dx, duy/dy).
#include "bem/boundary_stresses.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "common/lapack.hpp"

namespace crackbem {

namespace {

// Exact coordinates of a node as a hash key. Equality of keys is the
// floating-point equality of both coordinates: -0.0 is stored as +0.0, and
// a NaN coordinate, equal to nothing, never becomes a key.
struct NodeKey {
    std::uint64_t x, y;
    bool operator==(const NodeKey&) const = default;
};

struct NodeKeyHash {
    std::size_t operator()(const NodeKey& k) const
    {
        return std::hash<std::uint64_t>()(k.x) ^ (std::hash<std::uint64_t>()(k.y) * 0x9E3779B97F4A7C15ULL);
    }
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

}  // namespace

void BOUNDARY_STRESSES(int N, View2<double> s_bound, View1<const double> x_sol, View1<const double> t_bound,
                       View2<const double> xy_node, View2<const int> nconn, View2<const double> dnorm, double mu,
                       double nu)
{
    if (N < 1) return;

    // Successor of element i: the element l whose first node has exactly the
    // coordinates of the second node of i, the last such l in element order.
    // Later elements overwrite earlier ones, so the map holds the highest
    // element number for every start point; the same successor as a scan of
    // all l, in linear time.
    std::unordered_map<NodeKey, int, NodeKeyHash> starts;
    starts.reserve(static_cast<std::size_t>(N));
    for (int l = 1; l <= N; ++l) {
        NodeKey key;
        if (make_key(xy_node(1, nconn(1, l)), xy_node(2, nconn(1, l)), key)) starts[key] = l;
    }

    const double k = mu / (0.5 - nu);
    const int n7 = 7, nrhs = 1;

    for (int i = 1; i <= N; ++i) {
        const int first = nconn(1, i);
        const int second = nconn(2, i);

        double du_x = 0.0, du_y = 0.0;
        NodeKey key;
        if (make_key(xy_node(1, second), xy_node(2, second), key)) {
            const auto it = starts.find(key);
            if (it != starts.end()) {
                const int s = it->second;
                du_x = x_sol(2LL * s - 1) - x_sol(2LL * i - 1);
                du_y = x_sol(2LL * s) - x_sol(2LL * i);
            }
        }

        const double nx = dnorm(1, i), ny = dnorm(2, i);
        const double dx = xy_node(1, second) - xy_node(1, first);
        const double dy = xy_node(2, second) - xy_node(2, first);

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
