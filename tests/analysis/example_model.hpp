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

}  // namespace crackbem::test
