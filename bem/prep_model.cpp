// Model preparation: the model blocks of input.dat on step 0, then on every
// call the element midpoints, unit normals and the square root box.
#include "bem/prep_model.hpp"

#include <cmath>

#include "bem/check_model.hpp"
#include "common/parallel_runtime.hpp"
#include "common/record_reader.hpp"
#include "common/run_files.hpp"

namespace crackbem {

namespace {

// Models from this size on run the midpoint and normal loop in parallel.
constexpr int kParallelPrepModel = 27;

// Node, element and (NF > 0) field-point blocks, each after its header line.
// The numbers written in the file are read as integers and dropped.
void read_model_blocks(int N, View2<double> xy_node, View2<int> nconn, View3<double> bc, int NF,
                       View2<double> xy_field)
{
    RecordReader& in = *run_files().input_dat;
    int number = 0;

    in.skip_line("node block header");
    for (int i = 1; i <= N; ++i) in.read(RecordName("node", i), {number, xy_node(1, i), xy_node(2, i)});

    in.skip_line("element block header");
    for (int i = 1; i <= N; ++i) {
        in.read(RecordName("element", i),
                {number, nconn(1, i), nconn(2, i), bc(1, 1, i), bc(2, 1, i), bc(1, 2, i), bc(2, 2, i)});
    }

    if (NF > 0) {
        in.skip_line("field-point block header");
        for (int j = 1; j <= NF; ++j)
            in.read(RecordName("field-point", j), {number, xy_field(1, j), xy_field(2, j)});
    }
}

}  // namespace

void PREP_MODEL(int N, View2<double> xy_col, View2<double> xy_node, View2<int> nconn, View3<double> bc,
                View2<double> dnorm, int NF, View2<double> xy_field, double& xmin, double& xmax, double& ymin,
                double& ymax, int istep)
{
    if (istep == 0) read_model_blocks(N, xy_node, nconn, bc, NF, xy_field);

    // Every node number is checked before it is used below, and a model
    // without elements never reaches the box scan.
    CHECK_MODEL(N, xy_node, nconn, istep);
    check_field_points(NF, xy_field, N, xy_node, nconn, istep);

    // From 27 elements on the loop forks when its work pays for the team
    // (fork_team: one thread, nested region, too little work, ...); otherwise
    // the same loop runs on this thread. The iterations are independent, so the
    // results do not depend on it.
    const int team = N >= kParallelPrepModel ? fork_team(N * ForkCost::element) : 1;
#pragma omp parallel for schedule(static) num_threads(team) if (team > 1)
    for (int i = 1; i <= N; ++i) {
        const int a = nconn(1, i);
        const int b = nconn(2, i);
        const double xa = xy_node(1, a), ya = xy_node(2, a);
        const double xb = xy_node(1, b), yb = xy_node(2, b);
        xy_col(1, i) = (xa + xb) * 0.5;
        xy_col(2, i) = (ya + yb) * 0.5;
        const double L = std::sqrt((yb - ya) * (yb - ya) + (xa - xb) * (xa - xb));
        dnorm(1, i) = (yb - ya) / L;
        dnorm(2, i) = (xa - xb) / L;
    }

    // Bounding box of the midpoints; a NaN coordinate changes nothing.
    double x_lo = xy_col(1, 1), x_hi = xy_col(1, 1);
    double y_lo = xy_col(2, 1), y_hi = xy_col(2, 1);
    for (int i = 2; i <= N; ++i) {
        const double x = xy_col(1, i);
        const double y = xy_col(2, i);
        if (x <= x_lo) x_lo = x;
        else if (x >= x_hi) x_hi = x;
        if (y <= y_lo) y_lo = y;
        else if (y >= y_hi) y_hi = y;
    }

    // The square of side 1.05 times the larger extent, centred on the box.
    const double xc = (x_lo + x_hi) * 0.5;
    const double yc = (y_lo + y_hi) * 0.5;
    const double dx = x_hi - x_lo;
    const double dy = y_hi - y_lo;
    const double h = 0.525 * (dx > dy ? dx : dy);
    xmin = xc - h;
    xmax = xc + h;
    ymin = yc - h;
    ymax = yc + h;
}

}  // namespace crackbem
