// Test models built node by node and element by element, numbered from 1
// in the order they are added.
#pragma once

#include <array>
#include <vector>

namespace crackbem::test {

struct ModelBuilder {
    using Point = std::array<double, 2>;

    std::vector<Point> nodes;
    std::vector<std::array<int, 2>> elements;

    int node(Point p)
    {
        nodes.push_back(p);
        return static_cast<int>(nodes.size());
    }
    int element(int a, int b)
    {
        elements.push_back({a, b});
        return static_cast<int>(elements.size());
    }
};

}  // namespace crackbem::test
