// Test models built from their elements' end points: element i runs from
// node 2i-1 to node 2i, so every element has nodes of its own. Midpoints,
// unit normals and weights L/mu are formed here from their definitions,
// not by the routines under test.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

#include "bem/element_integrals.hpp"
#include "common/array.hpp"

namespace crackbem::test {

struct SegmentModel {
    int N = 0;
    Array2<double> xy_node, xy_col, dnorm;
    Array2<int> nconn;
    Array3<double> bc;
    Array1<double> beta_ele;

    explicit SegmentModel(int n)
        : N(n),
          xy_node("xy_node", 2, 2 * n),
          xy_col("xy_col", 2, n),
          dnorm("dnorm", 2, n),
          nconn("nconn", 2, n),
          bc("bc", 2, 2, n),
          beta_ele("beta_ele", n)
    {
    }

    // Every element with the same types in both directions.
    SegmentModel(const std::vector<std::pair<Vec2, Vec2>>& elems, double mu, double type)
        : SegmentModel(static_cast<int>(elems.size()))
    {
        for (int i = 1; i <= N; ++i) set(i, elems[i - 1].first, elems[i - 1].second, type, type, mu);
    }

    // Element i from A to B with the given boundary-condition types.
    void set(int i, Vec2 A, Vec2 B, double type_x, double type_y, double mu = 1.0)
    {
        xy_node(1, 2 * i - 1) = A.x;
        xy_node(2, 2 * i - 1) = A.y;
        xy_node(1, 2 * i) = B.x;
        xy_node(2, 2 * i) = B.y;
        nconn(1, i) = 2 * i - 1;
        nconn(2, i) = 2 * i;
        const double L = std::hypot(B.x - A.x, B.y - A.y);
        xy_col(1, i) = 0.5 * (A.x + B.x);
        xy_col(2, i) = 0.5 * (A.y + B.y);
        dnorm(1, i) = (B.y - A.y) / L;
        dnorm(2, i) = (A.x - B.x) / L;
        bc(1, 1, i) = type_x;
        bc(2, 1, i) = type_y;
        beta_ele(i) = L / mu;
    }

    Vec2 A(int j) const { return {xy_node(1, nconn(1, j)), xy_node(2, nconn(1, j))}; }
    Vec2 B(int j) const { return {xy_node(1, nconn(2, j)), xy_node(2, nconn(2, j))}; }
    Vec2 col(int i) const { return {xy_col(1, i), xy_col(2, i)}; }
    Vec2 nrm(int i) const { return {dnorm(1, i), dnorm(2, i)}; }
    double length(int j) const { return std::hypot(B(j).x - A(j).x, B(j).y - A(j).y); }
};

}  // namespace crackbem::test
