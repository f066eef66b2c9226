// Test support for whole solves: one step of either solver on a model
// given as input.dat text, its SIFs, its Boundary Solutions table, and the
// bundled examples read with the readers of the run control.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bem/cbem_solve.hpp"
#include "bem/direct_2d_coefficients.hpp"
#include "bem/prep_model.hpp"
#include "bem/remote_stress.hpp"
#include "common/model.hpp"
#include "common/run_files.hpp"
#include "driver/calc_sif.hpp"
#include "driver/input_header.hpp"
#include "fmm/fmm_solve.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem::test {

enum class Solver { conventional, fast_multipole };

// Elastic constants of plane strain, as the run control derives them.
struct Material {
    double E = 200000.0, poisson = 0.3;
    double mu() const { return E / (2.0 * (1.0 + poisson)); }
    double nu() const { return poisson; }
};

struct Result {
    std::vector<double> x_sol, ki, kii;
    std::vector<double> types;  // bc(k, 1, i) after the solve
    std::string console, error, field_plt, log;
};

// Solves the model in `model_text` (input.dat from the remote-stress record
// up to and including the element block, and the field-point block when
// NF > 0) with the chosen solver, then takes the SIFs of the tips.
inline Result solve(Solver solver, int N, const std::string& model_text, const FmmSettings& s, const Material& mat,
                    const std::vector<std::array<int, 6>>& tips, int outflag = 1, int NF = 0)
{
    CapturedRun run;
    run.set_input_dat(model_text);
    ModelArrays m;
    m.allocate(N);
    Array2<double> xy_field("xy_field", 2, NF);
    const double alpha = 1.0;
    if (solver == Solver::fast_multipole) {
        FMM_SOLVE(N, NF, mat.mu(), mat.nu(), s.max_leaf_elems, s.max_level, s.num_terms, s.num_local_terms, s.tol,
                  s.ncellmx, s.nleafmx, s.restart, s.nwksz, 3 * s.nleafmx + 2 * N + 1, alpha, m.beta_ele, m.xy_col,
                  m.xy_node, m.bc, m.nconn, m.dnorm, m.x_sol, 0, outflag, xy_field);
    } else {
        CBEM_SOLVE(N, m.xy_col, m.xy_node, m.nconn, m.dnorm, m.bc, m.x_sol, mat.mu(), mat.nu(), alpha, m.beta_ele,
                   NF, 0, outflag, xy_field);
    }
    const int ntip = static_cast<int>(tips.size());
    Array2<int> tip_ele("tip_ele", ntip, 6);
    for (int t = 1; t <= ntip; ++t)
        for (int c = 1; c <= 6; ++c) tip_ele(t, c) = tips[t - 1][c - 1];
    Result r;
    r.ki.resize(ntip);
    r.kii.resize(ntip);
    CALC_SIF(m.xy_col, m.xy_node, m.nconn, m.x_sol, mat.mu(), mat.nu(), ntip, kTipElementsPerFace, tip_ele,
             View1<double>(r.ki.data(), ntip), View1<double>(r.kii.data(), ntip));
    r.x_sol.assign(m.x_sol.data(), m.x_sol.data() + 2 * N);
    for (int i = 1; i <= N; ++i)
        for (int k = 1; k <= 2; ++k) r.types.push_back(m.bc(k, 1, i));
    r.console = run.console();
    r.error = run.error();
    r.field_plt = run.field_plt();
    r.log = run.log();
    return r;
}

// The dense system of the conventional solve's first step, assembled from
// the model records of the captured input.dat (as `solve` takes them) with
// the reference length `ref_per_box_side` times the side of the root box:
// the model arrays, the right-hand side in x_sol, and the matrix.
struct DenseSystem {
    ModelArrays m;
    Array2<double> A;
};

inline DenseSystem assemble_dense(int N, const Material& mat, double ref_per_box_side)
{
    DenseSystem d;
    ModelArrays& m = d.m;
    m.allocate(N);
    RemoteStress sigma;
    read_remote_stress(sigma);
    Array2<double> xy_field("xy_field", 2, 0);
    double xmin, xmax, ymin, ymax;
    PREP_MODEL(N, m.xy_col, m.xy_node, m.nconn, m.bc, m.dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 0);
    SET_BETA_ELE_VALUE(N, m.xy_node, m.nconn, m.beta_ele, mat.mu());
    d.A = Array2<double>("a_coeff", 2 * N, 2 * N);
    DIRECT_2D_COEFFICIENTS(d.A, m.x_sol, m.xy_col, m.xy_node, m.bc, m.nconn, m.dnorm, N, mat.mu(), mat.nu(), 1.0,
                           m.beta_ele, sigma, ref_per_box_side * (xmax - xmin));
    return d;
}

// Largest difference of the two solvers' SIFs relative to the largest SIF.
inline double sif_difference(const Result& a, const Result& b)
{
    double d = 0.0, s = 0.0;
    for (size_t t = 0; t < a.ki.size(); ++t) {
        d = std::max({d, std::fabs(a.ki[t] - b.ki[t]), std::fabs(a.kii[t] - b.kii[t])});
        s = std::max({s, std::fabs(b.ki[t]), std::fabs(b.kii[t])});
    }
    return d / s;
}

// The rows of the last Boundary Solutions table in output.dat: per element
// x, y, u, v, sigma_x, sigma_y, tau_xy as written.
inline std::vector<std::array<double, 7>> boundary_table(const std::string& log)
{
    const std::vector<std::string> lines = split_lines(log);
    size_t first = lines.size();
    for (size_t l = 0; l < lines.size(); ++l)
        if (lines[l] == " Boundary Solutions:") first = l + 2;
    std::vector<std::array<double, 7>> rows;
    for (size_t l = first; l < lines.size(); ++l) {
        std::istringstream in(lines[l]);
        int node = 0;
        std::array<double, 7> row{};
        if (!(in >> node)) break;
        for (double& v : row) in >> v;
        if (!in) break;
        rows.push_back(row);
    }
    return rows;
}

// Largest difference of the u and v columns of two boundary tables,
// relative to the largest displacement of the second; 1 when the tables
// differ in length.
inline double displacement_difference(const std::vector<std::array<double, 7>>& a,
                                      const std::vector<std::array<double, 7>>& b)
{
    if (a.size() != b.size() || b.empty()) return 1.0;
    double d = 0.0, s = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c : {2, 3}) {
            d = std::max(d, std::fabs(a[i][c] - b[i][c]));
            s = std::max(s, std::fabs(b[i][c]));
        }
    return d / s;
}

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A bundled example: its header, fast multipole settings, model records
// (remote stress, node and element blocks) and crack tips.
struct BundledExample {
    InputHeader h;
    FmmSettings s;
    Material mat;
    std::string model_text;
    std::vector<std::array<int, 6>> tips;
};

// The settings with the tree capacities that input.fmm leaves to the
// solver (values <= 0) set to fixed values that hold for the bundled
// examples.
inline FmmSettings with_safe_capacities(FmmSettings s, int N)
{
    if (s.ncellmx <= 0) s.ncellmx = 2 * N + 100;
    if (s.nleafmx <= 0) s.nleafmx = N;
    if (s.nwksz <= 0) s.nwksz = 4 * std::max(s.max_leaf_elems, 8) * N;
    return s;
}

// Reads input.dat and input.fmm of a folder of the source tree (examples/
// or tests/cases/) with the readers of the run control.
inline BundledExample load_input_folder(const std::string& folder)
{
    const std::string dir = std::string(CRACKBEM_SOURCE_DIR) + "/" + folder + "/";
    const std::string dat = read_text(dir + "input.dat");
    const std::string fmm = read_text(dir + "input.fmm");
    EXPECT_FALSE(dat.empty());
    EXPECT_FALSE(fmm.empty());
    BundledExample ex;
    CapturedRun run;
    run.set_input_dat(dat);
    run.set_input_fmm(fmm);
    read_input_header(ex.h);
    read_fmm_settings(ex.s);
    EXPECT_EQ(ex.h.NF, 0);
    const int N = ex.h.N;
    const std::vector<std::string> lines = split_lines(dat);
    const size_t first = 8, tip_header = first + 3 + 2 * static_cast<size_t>(N);
    for (size_t l = first; l < tip_header && l < lines.size(); ++l) ex.model_text += lines[l] + "\n";
    std::string tip_text;
    for (size_t l = tip_header; l < lines.size(); ++l) tip_text += lines[l] + "\n";
    run.set_input_dat(tip_text);
    Array2<int> tip_ele("tip_ele", ex.h.ncracktip, 6);
    read_crack_tip_block(ex.h.ncracktip, N, tip_ele);
    for (int t = 1; t <= ex.h.ncracktip; ++t)
        ex.tips.push_back({tip_ele(t, 1), tip_ele(t, 2), tip_ele(t, 3), tip_ele(t, 4), tip_ele(t, 5), tip_ele(t, 6)});
    ex.mat.E = ex.h.E;
    ex.mat.poisson = ex.h.nu;
    return ex;
}

// Reads examples/<name> (or <folder>/<name> of the source tree) with the
// readers of the run control.
inline BundledExample load_bundled(const std::string& name, const std::string& folder = "examples")
{
    return load_input_folder(folder + "/" + name);
}

}  // namespace crackbem::test
