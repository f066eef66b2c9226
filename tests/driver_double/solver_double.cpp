// Test double of the two solvers for the run-control tests: reads the
// model blocks of input.dat on step 0 as the real solvers do, computes the
// element geometry, and returns a displacement that opens every crack face
// (u = -amplitude * outward normal), so the tips get a positive K_I. The
// amplitude is 1e-3, or the value of CRACKBEM_DOUBLE_AMPLITUDE. With
// CRACKBEM_DOUBLE_TERMINATE_STEP = k the process is stopped by SIGTERM in
// the solve of step k, as an interrupted run.
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <string>

#include "bem/cbem_solve.hpp"
#include "common/record_reader.hpp"
#include "common/run_files.hpp"
#include "common/run_log.hpp"
#include "fmm/check_fmm_settings.hpp"
#include "fmm/fmm_solve.hpp"

namespace crackbem {

namespace {

double opening_amplitude()
{
    const char* a = std::getenv("CRACKBEM_DOUBLE_AMPLITUDE");
    return a != nullptr ? std::atof(a) : 1.0e-3;
}

void solve_double(const char* name, int N, View2<double> xy_col, View2<double> xy_node, View2<int> nconn,
                  View2<double> dnorm, View3<double> bc, View1<double> x_sol, View1<double> beta_ele, double mu,
                  int NF, int istep, View2<double> xy_field)
{
    write_log(LogTo::console, FreeRecord().text(std::string(" [test double] ") + name + " step").integer(istep));
    const char* terminate_step = std::getenv("CRACKBEM_DOUBLE_TERMINATE_STEP");
    if (terminate_step != nullptr && std::atoi(terminate_step) == istep) std::raise(SIGTERM);
    if (istep == 0) {
        RecordReader& in = *run_files().input_dat;
        double sx = 0, sy = 0;
        in.read("remote-stress record", {sx, sy});
        in.skip_line("node block header");
        for (int i = 1; i <= N; ++i) {
            int k = 0;
            in.read("node record", {k, xy_node(1, i), xy_node(2, i)});
        }
        in.skip_line("element block header");
        for (int i = 1; i <= N; ++i) {
            int k = 0;
            in.read("element record", {k, nconn(1, i), nconn(2, i), bc(1, 1, i), bc(2, 1, i), bc(1, 2, i),
                                       bc(2, 2, i)});
        }
        if (NF > 0) {
            in.skip_line("field-point block header");
            for (int j = 1; j <= NF; ++j) {
                int k = 0;
                in.read("field-point record", {k, xy_field(1, j), xy_field(2, j)});
            }
        }
    }
    const double a = opening_amplitude();
    for (int i = 1; i <= N; ++i) {
        const double xa = xy_node(1, nconn(1, i)), ya = xy_node(2, nconn(1, i));
        const double xb = xy_node(1, nconn(2, i)), yb = xy_node(2, nconn(2, i));
        const double L = std::hypot(xb - xa, yb - ya);
        xy_col(1, i) = 0.5 * (xa + xb);
        xy_col(2, i) = 0.5 * (ya + yb);
        dnorm(1, i) = (yb - ya) / L;
        dnorm(2, i) = (xa - xb) / L;
        beta_ele(i) = L / mu;
        x_sol(2 * i - 1) = -a * dnorm(1, i);
        x_sol(2 * i) = -a * dnorm(2, i);
    }
}

}  // namespace

void CBEM_SOLVE(int N, View2<double> xy_col, View2<double> xy_node, View2<int> nconn, View2<double> dnorm,
                View3<double> bc, View1<double> x_sol, double mu, double, double, View1<double> beta_ele, int NF,
                int istep, int, View2<double> xy_field)
{
    solve_double("CBEM_SOLVE", N, xy_col, xy_node, nconn, dnorm, bc, x_sol, beta_ele, mu, NF, istep, xy_field);
}

void FMM_SOLVE(int N, int NF, double mu, double, int, int, int, int, double, int, int, int, int, int, double,
               View1<double> beta_ele, View2<double> xy_col, View2<double> xy_node, View3<double> bc,
               View2<int> nconn, View2<double> dnorm, View1<double> x_sol, int istep, int,
               View2<double> xy_field)
{
    solve_double("FMM_SOLVE", N, xy_col, xy_node, nconn, dnorm, bc, x_sol, beta_ele, mu, NF, istep, xy_field);
}

void CHECK_FMM_SETTINGS(int, int, int, int, double) {}

}  // namespace crackbem
