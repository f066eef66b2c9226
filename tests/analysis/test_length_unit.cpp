// The unit of length: one model with every coordinate times s gives the
// boundary displacements times s and K_I times sqrt(s), on both solvers,
// at sizes near the degenerate scale of the logarithmic kernel too; and
// the two solvers give one boundary solution wherever displacements are
// held, in any unit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "bem/boundary_condition_swap.hpp"
#include "bem/solver_run_state.hpp"
#include "common/lapack.hpp"
#include "tests/analysis/example_model.hpp"
#include "tests/analysis/whole_solve.hpp"

namespace crackbem {
namespace {

using test::Material;
using test::Result;
using test::Solver;
using test::solve;

// A model for the solvers: its input.dat records from the remote stress to
// the element block (and the field-point block when NF > 0), its tips, its
// material and fast multipole settings.
struct UnitModel {
    int N = 0, NF = 0;
    std::string text;
    std::vector<std::array<int, 6>> tips;
    Material mat;
    FmmSettings s;

    // The same records with every node (and field point) coordinate times
    // `scale`, written with all digits.
    std::string scaled(double scale) const
    {
        const std::vector<std::string> lines = test::split_lines(text);
        std::ostringstream out;
        out.precision(17);
        const size_t field_header = 2 * static_cast<size_t>(N) + 3;
        for (size_t l = 0; l < lines.size(); ++l) {
            const bool node = l >= 2 && l < 2 + static_cast<size_t>(N);
            const bool field = NF > 0 && l > field_header && l <= field_header + NF;
            if (!node && !field) {
                out << lines[l] << '\n';
                continue;
            }
            test::write_mapped_point(out, lines[l],
                                     [&](double x, double y) { return std::array{x * scale, y * scale}; });
        }
        return out.str();
    }
};

FmmSettings plate_settings(int N)
{
    FmmSettings s;
    s.max_leaf_elems = 10;
    s.max_level = 12;
    s.num_terms = 24;
    s.num_local_terms = 24;
    s.tol = 1e-10;
    s.ncellmx = N;
    s.nleafmx = N;
    s.restart = 50;
    s.nwksz = 4 * s.max_leaf_elems * N;
    return s;
}

// The edge-cracked plate 1 x 2 with a/W = 0.4 at mid height, pulled by 100
// on its top edge and held at two points of its bottom edge (the first
// bottom element in x and y, the last in y): 260 elements, 40 per crack
// face. With remote stress, field points are added on the mid line. With
// `separate_faces` the lower face's nodes are computed on their own, from
// the tip back to the mouth, so that they round apart from the upper
// face's and the two faces' midpoints lie a rounding error apart, which
// grows with the unit.
UnitModel point_supported_plate(double sigma_x = 0.0, double sigma_y = 0.0, bool field_points = false,
                                bool separate_faces = false)
{
    const int nb = 30, ns = 60, nc = 40;
    const double W = 1.0, H = 2.0, a = 0.4;
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<double, 4>> bc;  // types, values
    auto stretch = [&](double x0, double y0, double x1, double y1, int n, std::array<double, 4> b) {
        for (int j = 0; j < n; ++j) {
            nodes.push_back({x0 + (x1 - x0) * j / n, y0 + (y1 - y0) * j / n});
            bc.push_back(b);
        }
    };
    stretch(0, 0, W, 0, nb, {2, 2, 0, 0});
    bc[0] = {1, 1, 0, 0};
    bc[nb - 1] = {2, 1, 0, 0};
    stretch(W, 0, W, H, ns, {2, 2, 0, 0});
    stretch(W, H, 0, H, nb, {2, 2, 0, 100.0});
    stretch(0, H, 0, H / 2, ns / 2, {2, 2, 0, 0});
    const size_t mouth = nodes.size();
    stretch(0, H / 2, a, H / 2, nc, {2, 2, 0, 0});
    const int tip = static_cast<int>(bc.size());  // last element of the upper face
    if (separate_faces) {
        stretch(a, H / 2, 0, H / 2, nc, {2, 2, 0, 0});
    } else {
        // The lower face through the very same points, so that the midpoints
        // of the two faces coincide in every unit.
        nodes.push_back({a, H / 2});
        bc.push_back({2, 2, 0, 0});
        for (int j = nc - 1; j >= 1; --j) {
            nodes.push_back(nodes[mouth + j]);
            bc.push_back({2, 2, 0, 0});
        }
    }
    stretch(0, H / 2, 0, 0, ns / 2, {2, 2, 0, 0});

    UnitModel m;
    m.N = static_cast<int>(bc.size());
    std::ostringstream t;
    t.precision(17);
    t << sigma_x << ' ' << sigma_y << "\nNodes\n";
    for (int i = 0; i < m.N; ++i) t << i + 1 << ' ' << nodes[i][0] << ' ' << nodes[i][1] << '\n';
    t << "Elements\n";
    for (int i = 0; i < m.N; ++i)
        t << i + 1 << ' ' << i + 1 << ' ' << (i + 1) % m.N + 1 << ' ' << bc[i][0] << ' ' << bc[i][1] << ' ' << bc[i][2]
          << ' ' << bc[i][3] << '\n';
    if (field_points) {
        t << "Field points\n";
        const double at[][2] = {{0.7, 1.0}, {0.5, 0.5}, {0.5, 1.5}, {0.2, 0.3}, {0.9, 1.8}};
        for (const auto& p : at) t << ++m.NF << ' ' << p[0] << ' ' << p[1] << '\n';
    }
    m.text = t.str();
    m.tips = {{tip, tip - 1, tip - 2, tip + 1, tip + 2, tip + 3}};
    m.s = plate_settings(m.N);
    return m;
}

// An inclined crack 2a = 0.8 at 30 degrees in an unbounded plate under the
// remote stress (30, 50), 40 elements per face, with field points off the
// crack: the remote-stress terms and the field through both solvers.
UnitModel inclined_crack_with_remote_stress()
{
    const int M = 40;
    const double a = 0.4, c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    auto at = [&](int k) {  // position k = 0..M from the left tip
        const double t = -a + 2.0 * a * k / M;
        return std::array<double, 2>{0.5 + t * c, 1.0 + t * s};
    };
    std::vector<std::array<double, 2>> nodes;
    for (int k = 0; k <= M; ++k) nodes.push_back(at(k));        // left tip, upper face, right tip
    for (int k = M - 1; k >= 1; --k) nodes.push_back(at(k));    // lower face back to the left tip
    UnitModel m;
    m.N = 2 * M;
    std::ostringstream t;
    t.precision(17);
    t << "30 50\nNodes\n";
    for (int i = 0; i < m.N; ++i) t << i + 1 << ' ' << nodes[i][0] << ' ' << nodes[i][1] << '\n';
    t << "Elements\n";
    for (int i = 0; i < m.N; ++i) t << i + 1 << ' ' << i + 1 << ' ' << (i + 1) % m.N + 1 << " 2 2 0 0\n";
    t << "Field points\n";
    const double pts[][2] = {{0.7, 1.4}, {0.5, 0.5}, {0.5, 1.5}, {0.2, 0.3}, {0.9, 1.8}};
    for (const auto& p : pts) t << ++m.NF << ' ' << p[0] << ' ' << p[1] << '\n';
    m.text = t.str();
    m.tips = {{M, M - 1, M - 2, M + 1, M + 2, M + 3}, {2 * M, 2 * M - 1, 2 * M - 2, 1, 2, 3}};
    m.s = plate_settings(m.N);
    return m;
}

UnitModel bundled(const std::string& name)
{
    const test::BundledExample ex = test::load_bundled(name);
    UnitModel m;
    m.N = ex.h.N;
    m.text = ex.model_text;
    m.tips = ex.tips;
    m.mat = ex.mat;
    m.s = test::with_safe_capacities(ex.s, ex.h.N);
    return m;
}

// Largest difference of u/scale from the reference displacements, relative
// to the largest reference displacement.
double scaled_displacement_difference(const Result& r, double scale, const Result& ref)
{
    double d = 0.0, top = 0.0;
    for (size_t i = 0; i < ref.x_sol.size(); ++i) {
        d = std::max(d, std::fabs(r.x_sol[i] / scale - ref.x_sol[i]));
        top = std::max(top, std::fabs(ref.x_sol[i]));
    }
    return std::isfinite(d) ? d / top : std::numeric_limits<double>::infinity();
}

// ------------------------------------------------------------ unit sweep

struct SweepCase {
    const char* name;
    std::function<UnitModel()> model;
    Solver solver;
    double displacement_tol;  // on u / s
    double ki_tol;            // on K_I / sqrt(s)
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class UnitSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(UnitSweep, DisplacementsScaleWithTheUnitAndKIWithItsSquareRoot)
{
    const SweepCase& c = GetParam();
    UnitModel m = c.model();
    // The tree follows the rounded coordinates of each unit, so that a
    // midpoint on a cell boundary may change cells: the expansions are taken
    // accurate enough for the tolerance to govern.
    m.s.tol = 1e-12;
    m.s.num_terms = m.s.num_local_terms = 30;
    const Result ref = solve(c.solver, m.N, m.scaled(1.0), m.s, m.mat, m.tips, 0);
    ASSERT_GT(ref.ki[0], 0.0);
    // 0.3748 and 0.462 met the degenerate scale of the edge-crack example in
    // the unit of its input, 1.5 that of the plate.
    for (double scale : {1e-6, 1e-3, 0.3748, 0.462, 1.5, 1e3, 1e6}) {
        SCOPED_TRACE("coordinates times " + std::to_string(scale));
        const Result r = solve(c.solver, m.N, m.scaled(scale), m.s, m.mat, m.tips, 0);
        EXPECT_LT(scaled_displacement_difference(r, scale, ref), c.displacement_tol);
        EXPECT_NEAR(r.ki[0] / std::sqrt(scale), ref.ki[0], c.ki_tol * ref.ki[0]);
        EXPECT_EQ(r.error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, UnitSweep,
    ::testing::Values(SweepCase{"EdgeCrackExampleDense", [] { return bundled("edge-crack"); }, Solver::conventional,
                                1e-9, 1e-9},
                      SweepCase{"EdgeCrackExampleFastMultipole", [] { return bundled("edge-crack"); },
                                Solver::fast_multipole, 1e-7, 1e-7},
                      SweepCase{"PointSupportedPlateDense", [] { return point_supported_plate(); },
                                Solver::conventional, 1e-9, 1e-9},
                      SweepCase{"PointSupportedPlateFastMultipole", [] { return point_supported_plate(); },
                                Solver::fast_multipole, 1e-7, 1e-7},
                      // Crack faces a rounding error apart still face each other
                      // at 1e6: the coincidence of midpoints scales with the model.
                      SweepCase{"SeparatelyRoundedFacesDense", [] { return point_supported_plate(0, 0, false, true); },
                                Solver::conventional, 1e-9, 1e-9},
                      SweepCase{"SeparatelyRoundedFacesFastMultipole",
                                [] { return point_supported_plate(0, 0, false, true); }, Solver::fast_multipole, 1e-7,
                                1e-7}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------- the reference length

// K_I of the first tip from a dense solve whose reference length is
// `multiple` times the side of the root box.
double dense_ki(const UnitModel& um, double multiple)
{
    test::CapturedRun run;
    run.set_input_dat(um.text);
    const int N = um.N, n = 2 * N, one = 1;
    test::DenseSystem d = test::assemble_dense(N, um.mat, multiple);
    ModelArrays& m = d.m;
    Array2<double>& A = d.A;
    Array1<int> ipiv("ipiv", n);
    int info = 0;
    dgesv_(&n, &one, A.data(), &n, ipiv.data(), m.x_sol.data(), &n, &info);
    EXPECT_EQ(info, 0);
    Array1<double> t_bound("t_bound", n);
    swap_boundary_conditions(N, m.bc, m.x_sol, t_bound);
    Array2<int> tip_ele("tip_ele", 1, 6);
    for (int c = 1; c <= 6; ++c) tip_ele(1, c) = um.tips[0][c - 1];
    Array1<double> ki("ki", 1), kii("kii", 1);
    CALC_SIF(m.xy_col, m.xy_node, m.nconn, m.x_sol, um.mat.mu(), um.mat.nu(), 1, kTipElementsPerFace, tip_ele, ki,
             kii);
    return ki(1);
}

TEST(ReferenceLength, SitsOnThePlateauAboveTheDegenerateScale)
{
    // K_I moves by less than 1e-3 when the multiple is three times smaller
    // or larger; near a quarter of the box side (the degenerate scale of
    // these outlines) it moves by percents.
    for (const UnitModel& m : {bundled("edge-crack"), bundled("edge-crack-fmm"), point_supported_plate()}) {
        const double k = dense_ki(m, kReferenceLengthPerBoxSide);
        for (double factor : {1.0 / 3.0, 3.0})
            EXPECT_NEAR(dense_ki(m, factor * kReferenceLengthPerBoxSide), k, 1e-3 * k) << "factor " << factor;
        EXPECT_GT(std::fabs(dense_ki(m, 0.3) - dense_ki(m, 0.2)), 1e-2 * k);
    }
}

// Step 0 and then step 1 of one solver on `um`, the nodes moved to `scale`
// times their places between the steps; the displacements of both steps.
std::array<std::vector<double>, 2> two_steps(Solver solver, const UnitModel& um, double scale)
{
    test::CapturedRun run;
    run.set_input_dat(um.text);
    const int N = um.N;
    const FmmSettings& s = um.s;
    ModelArrays m;
    m.allocate(N);
    Array2<double> xy_field("xy_field", 2, 0);
    std::array<std::vector<double>, 2> u;
    for (int istep : {0, 1}) {
        if (solver == Solver::fast_multipole)
            FMM_SOLVE(N, 0, um.mat.mu(), um.mat.nu(), s.max_leaf_elems, s.max_level, s.num_terms, s.num_local_terms,
                      s.tol, s.ncellmx, s.nleafmx, s.restart, s.nwksz, 3 * s.nleafmx + 2 * N + 1, 1.0, m.beta_ele,
                      m.xy_col, m.xy_node, m.bc, m.nconn, m.dnorm, m.x_sol, istep, 0, xy_field);
        else
            CBEM_SOLVE(N, m.xy_col, m.xy_node, m.nconn, m.dnorm, m.bc, m.x_sol, um.mat.mu(), um.mat.nu(), 1.0,
                       m.beta_ele, 0, istep, 0, xy_field);
        u[istep].assign(m.x_sol.data(), m.x_sol.data() + 2 * N);
        for (int i = 1; i <= N; ++i)
            for (int k = 1; k <= 2; ++k) m.xy_node(k, i) *= scale;
    }
    return u;
}

TEST(ReferenceLength, TheFirstStepFixesItForTheRun)
{
    // The model twice as large in step 1 keeps the reference length of step
    // 0: its displacements are not exactly twice those of step 0, as they
    // are when a run starts on the larger model; they stay close.
    UnitModel m = bundled("edge-crack");
    m.s.tol = 1e-12;
    for (const Solver solver : {Solver::conventional, Solver::fast_multipole}) {
        SCOPED_TRACE(solver == Solver::conventional ? "conventional" : "fast multipole");
        const auto u = two_steps(solver, m, 2.0);
        const auto fresh = two_steps(solver, m, 1.0);
        Result step0, step1;
        step0.x_sol = u[0];
        step1.x_sol = u[1];
        EXPECT_EQ(fresh[1], u[0]);  // the same model again: the same solution
        const double moved = scaled_displacement_difference(step1, 2.0, step0);
        EXPECT_GT(moved, 1e-5);
        EXPECT_LT(moved, 1e-2);
    }
}

// ------------------------------------------------------ solver agreement

// The displacement and stress rows of the field points in output_field.plt
// (either layout): the last NF rows of seven numbers.
std::vector<std::array<double, 7>> field_rows(const std::string& plt, int NF)
{
    std::vector<std::array<double, 7>> rows;
    for (const std::string& line : test::split_lines(plt)) {
        std::istringstream in(line);
        std::array<double, 7> row{};
        bool all = true;
        for (double& v : row) all = all && static_cast<bool>(in >> v);
        std::string rest;
        if (all && !(in >> rest)) rows.push_back(row);
    }
    if (rows.size() > static_cast<size_t>(NF)) rows.erase(rows.begin(), rows.end() - NF);
    return rows;
}

struct AgreementCase {
    const char* name;
    std::function<UnitModel()> model;
    double scale;
    int terms;  // 0: the model's own orders and tolerance
    double tol;
    double bound;
};

void PrintTo(const AgreementCase& c, std::ostream* os) { *os << c.name; }

class SolverAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(SolverAgreement, BoundaryTablesOfBothSolversAgree)
{
    const AgreementCase& c = GetParam();
    UnitModel m = c.model();
    if (c.terms > 0) {
        m.s.num_terms = m.s.num_local_terms = c.terms;
        m.s.tol = c.tol;
    }
    const std::string text = m.scaled(c.scale);
    const Result conv = solve(Solver::conventional, m.N, text, m.s, m.mat, m.tips, 1, m.NF);
    const Result fast = solve(Solver::fast_multipole, m.N, text, m.s, m.mat, m.tips, 1, m.NF);
    const auto table_conv = test::boundary_table(conv.log);
    ASSERT_EQ(table_conv.size(), static_cast<size_t>(m.N));
    EXPECT_LT(test::displacement_difference(test::boundary_table(fast.log), table_conv), c.bound);
    EXPECT_LT(test::sif_difference(fast, conv), c.bound);
    EXPECT_EQ(fast.error, "");
    if (m.NF > 0) {
        const auto f_conv = field_rows(conv.field_plt, m.NF), f_fast = field_rows(fast.field_plt, m.NF);
        ASSERT_EQ(f_conv.size(), static_cast<size_t>(m.NF));
        EXPECT_LT(test::displacement_difference(f_fast, f_conv), c.bound);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, SolverAgreement,
    ::testing::Values(
        AgreementCase{"EdgeCrackExample", [] { return bundled("edge-crack"); }, 1.0, 30, 1e-12, 1e-6},
        AgreementCase{"EdgeCrackFmmExample", [] { return bundled("edge-crack-fmm"); }, 1.0, 30, 1e-12, 1e-6},
        // Its own settings, every coordinate times 1e-6.
        AgreementCase{"EdgeCrackFmmExampleInMicroUnits", [] { return bundled("edge-crack-fmm"); }, 1e-6, 0, 0.0,
                      1e-6},
        // The remote stress loads only an unbounded plate: a crack with field
        // points, and the bounded plate's field points without it.
        AgreementCase{"CrackWithRemoteStressAndFieldPoints", [] { return inclined_crack_with_remote_stress(); }, 1.0,
                      30, 1e-12, 1e-6},
        AgreementCase{"PlateWithFieldPoints", [] { return point_supported_plate(0.0, 0.0, true); }, 1.0, 30, 1e-12,
                      1e-6}),
    [](const ::testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace crackbem
