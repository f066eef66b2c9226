// Models for whole-solve tests: the bundled examples read with the readers
// of the run control, and a plate with many cracks under remote tension.
#pragma once

#include <array>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/model.hpp"
#include "driver/input_header.hpp"
#include "tests/analysis/whole_solve.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem::test {

// A model as the solvers read it: input.dat from the remote-stress record
// up to and including the element block, with N, the material, the
// settings of input.fmm and the crack-tip rows.
struct SolveModel {
    std::string name;
    int N = 0;
    double E = 200000.0, poisson = 0.3;
    int isolver = 0;
    FmmSettings settings;
    std::string model_text;
    std::vector<std::array<int, 6>> tips;
    bool prescribed_displacements = false;  // some element holds a displacement
};

// examples/<name> as a SolveModel (read by load_bundled).
inline SolveModel load_example(const std::string& name)
{
    const BundledExample ex = load_bundled(name);
    SolveModel m;
    m.name = name;
    m.N = ex.h.N;
    m.E = ex.h.E;
    m.poisson = ex.h.nu;
    m.isolver = ex.h.isolver;
    m.settings = ex.s;
    m.model_text = ex.model_text;
    m.tips = ex.tips;
    m.prescribed_displacements = m.model_text.find(" 1.0") != std::string::npos;
    return m;
}

// A straight crack from (x1, y1) to (x2, y2) in n elements per face.
struct Crack {
    double x1, y1, x2, y2;
    int n;
};

// Cracks in an infinite plate under remote tension sigma_y = 100, faces
// traction-free. Crack c is a closed loop of 2n nodes: nodes j = 0 .. n
// along face 1, then n - 1 .. 1 back; its two tips are rows of `tips`.
inline SolveModel crack_plate(const std::string& name, const std::vector<Crack>& cracks)
{
    SolveModel m;
    m.name = name;
    std::ostringstream nodes, elements;
    nodes.precision(17);
    int node = 0, e0 = 0;
    for (const Crack& c : cracks) {
        const int n = c.n;
        for (int k = 0; k < 2 * n; ++k) {
            const int j = k <= n ? k : 2 * n - k;
            const double t = static_cast<double>(j) / n;
            nodes << node + k + 1 << ' ' << c.x1 + t * (c.x2 - c.x1) << ' ' << c.y1 + t * (c.y2 - c.y1) << '\n';
        }
        for (int k = 0; k < 2 * n; ++k)
            elements << e0 + k + 1 << ' ' << node + k + 1 << ' ' << node + (k + 1) % (2 * n) + 1
                     << " 2.0 2.0 0.0 0.0\n";
        m.tips.push_back({e0 + n, e0 + n - 1, e0 + n - 2, e0 + n + 1, e0 + n + 2, e0 + n + 3});
        m.tips.push_back({e0 + 2 * n, e0 + 2 * n - 1, e0 + 2 * n - 2, e0 + 1, e0 + 2, e0 + 3});
        node += 2 * n;
        e0 += 2 * n;
    }
    m.N = e0;
    m.model_text = "0.0 100.0\nNodes\n" + nodes.str() + "Elements\n" + elements.str();
    return m;
}

// `count` cracks of half length 1 and n elements per face on a jittered
// grid of spacing 3 with random orientations.
inline SolveModel many_crack_plate(int count, int n)
{
    std::mt19937 gen(2024);
    std::uniform_real_distribution<double> angle(0.0, std::numbers::pi), jitter(-0.4, 0.4);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::vector<Crack> cracks;
    for (int c = 0; c < count; ++c) {
        const double cx = 3.0 * (c % side) + jitter(gen), cy = 3.0 * (c / side) + jitter(gen);
        const double th = angle(gen), dx = std::cos(th), dy = std::sin(th);
        cracks.push_back({cx - dx, cy - dy, cx + dx, cy + dy, n});
    }
    return crack_plate("many-crack plate", cracks);
}

// A slit of three elements of length 3 per face whose tip lies next to a
// short crack of ten elements per face: the slit's elements are longer
// than the cells of level 2 can carry in a conversion.
inline SolveModel slit_next_to_a_crack()
{
    return crack_plate("slit next to a crack", {{-5.0, 0.0, 4.0, 0.0, 3}, {4.5, -1.0, 4.5, 1.0, 10}});
}

// A three-point bend specimen of depth W = 20 and length 88 (span 80,
// supports at x = 4 and x = 84) with an edge crack of depth 10 at mid
// length, every element 0.25 long: 944 elements. The top is pressed by
// 100 over 43 < x < 45; the left support holds both directions, the right
// one the vertical only. The crack faces share their nodes' coordinates,
// so their midpoints coincide. With `shift` every node is moved by
// (shift, shift).
inline SolveModel bend_specimen(double shift = 0.0)
{
    const double h = 0.25;
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<double, 4>> bc;  // types, values
    const auto stretch = [&](double x0, double y0, double x1, double y1, std::array<double, 4> b) {
        const int n = static_cast<int>(std::lround(std::hypot(x1 - x0, y1 - y0) / h));
        for (int j = 0; j < n; ++j) {
            nodes.push_back({x0 + (x1 - x0) * j / n, y0 + (y1 - y0) * j / n});
            bc.push_back(b);
        }
    };
    const std::array<double, 4> free_edge{2.0, 2.0, 0.0, 0.0};
    stretch(0, 0, 3.75, 0, free_edge);
    stretch(3.75, 0, 4.25, 0, {1.0, 1.0, 0.0, 0.0});
    stretch(4.25, 0, 44, 0, free_edge);
    const int up = static_cast<int>(bc.size());  // elements before the upper face
    stretch(44, 0, 44, 10, free_edge);
    stretch(44, 10, 44, 0, free_edge);
    stretch(44, 0, 83.75, 0, free_edge);
    stretch(83.75, 0, 84.25, 0, {2.0, 1.0, 0.0, 0.0});
    stretch(84.25, 0, 88, 0, free_edge);
    stretch(88, 0, 88, 20, free_edge);
    stretch(88, 20, 45, 20, free_edge);
    stretch(45, 20, 43, 20, {2.0, 2.0, 0.0, -100.0});
    stretch(43, 20, 0, 20, free_edge);
    stretch(0, 20, 0, 0, free_edge);

    SolveModel m;
    m.name = "three-point bend specimen";
    m.N = static_cast<int>(bc.size());
    std::ostringstream t;
    t.precision(17);
    t << "0.0 0.0\nNodes\n";
    for (int i = 0; i < m.N; ++i) t << i + 1 << ' ' << nodes[i][0] + shift << ' ' << nodes[i][1] + shift << '\n';
    t << "Elements\n";
    for (int i = 0; i < m.N; ++i)
        t << i + 1 << ' ' << i + 1 << ' ' << (i + 1) % m.N + 1 << ' ' << bc[i][0] << ' ' << bc[i][1] << ' ' << bc[i][2]
          << ' ' << bc[i][3] << '\n';
    m.model_text = t.str();
    const int tip = up + 40;  // last element of the upper face
    m.tips = {{tip, tip - 1, tip - 2, tip + 1, tip + 2, tip + 3}};
    m.prescribed_displacements = true;
    m.settings.max_leaf_elems = 10;
    m.settings.max_level = 12;
    m.settings.num_terms = m.settings.num_local_terms = 10;
    m.settings.tol = 1e-10;
    m.settings.restart = 50;
    m.settings.ncellmx = 2 * m.N + 100;
    m.settings.nleafmx = m.N;
    m.settings.nwksz = 4 * 50 * m.N;
    return m;
}

// Writes a point record "number, x, y" (commas or blanks) to `out` as
// "number u v", (u, v) = map(x, y), at the precision of `out`.
template <class Map>
void write_mapped_point(std::ostream& out, std::string record, Map map)
{
    for (char& c : record)
        if (c == ',') c = ' ';
    std::istringstream in(record);
    int number = 0;
    double x = 0.0, y = 0.0;
    in >> number >> x >> y;
    const auto [u, v] = map(x, y);
    out << number << ' ' << u << ' ' << v << '\n';
}

// The model with every node moved by (dx, dy), written with all digits.
inline SolveModel moved(SolveModel m, double dx, double dy)
{
    std::istringstream in(m.model_text);
    std::ostringstream out;
    out.precision(17);
    std::string line;
    for (int l = 0; std::getline(in, line); ++l) {
        if (l < 2 || l >= 2 + m.N) {
            out << line << '\n';
            continue;
        }
        write_mapped_point(out, line, [&](double x, double y) { return std::array{x + dx, y + dy}; });
    }
    m.model_text = out.str();
    return m;
}

}  // namespace crackbem::test
