// Fuzzing target for the reading of the input files, built by
// tests/fuzz/run-fuzz with afl++ and the sanitizers; not part of the
// normal build.
//
//   fuzz_input dat <file>   reads <file> as input.dat: header, echoes,
//                           remote stress, model blocks, crack-tip block
//   fuzz_input fmm <file>   reads <file> as input.fmm: both records, the
//                           start-up checks, the solver echo, the defaults
//
// A refused input ends through the run's failure path (exit status 1).
// Findings are crashes, sanitizer reports and the checks below (abort): a
// value read must be finite, and the capacities must be what their
// formulas give. Models are capped in size so that one execution stays
// short.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>

#include "bem/prep_model.hpp"
#include "bem/remote_stress.hpp"
#include "common/model.hpp"
#include "common/record_reader.hpp"
#include "common/run_end.hpp"
#include "common/run_files.hpp"
#include "driver/fmm_defaults.hpp"
#include "driver/input_header.hpp"
#include "driver/run_log_lines.hpp"
#include "fmm/check_fmm_settings.hpp"

using namespace crackbem;

namespace {

constexpr int kMaxElements = 2000;
constexpr int kMaxTips = 200;

void expect(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz_input: %s\n", what);
    std::abort();
}

void expect_finite(std::initializer_list<double> values)
{
    for (double v : values) expect(std::isfinite(v), "a value read is not finite");
}

void read_dat()
{
    InputHeader h;
    read_input_header(h);
    expect_finite({h.E, h.nu, h.eKIC, h.dk_th, h.da_min, h.c_paris, h.m_paris, h.r_load, h.delta});
    write_input_echo(h);
    if (h.N < 0 || h.N > kMaxElements || h.NF > kMaxElements || h.ncracktip > kMaxTips) stop_run(0);
    RemoteStress sigma_inf;
    read_remote_stress(sigma_inf);
    expect_finite({sigma_inf.sigma_x, sigma_inf.sigma_y});
    ModelArrays model;
    model.allocate(h.N);
    Array2<double> xy_field("xy_field", 2, h.NF);
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    PREP_MODEL(h.N, model.xy_col, model.xy_node, model.nconn, model.bc, model.dnorm, h.NF, xy_field, xmin, xmax,
               ymin, ymax, 0);
    for (int i = 1; i <= h.N; ++i) {
        expect_finite({model.xy_node(1, i), model.xy_node(2, i)});
        for (int k = 1; k <= 2; ++k) expect_finite({model.bc(k, 1, i), model.bc(k, 2, i)});
    }
    for (int j = 1; j <= h.NF; ++j) expect_finite({xy_field(1, j), xy_field(2, j)});
    CrackTipTable tips;
    tips.allocate(h.ncracktip, kTipElementsPerFace);
    read_crack_tip_block(h.ncracktip, h.N, tips.tip_ele);
}

void read_fmm()
{
    FmmSettings s;
    read_fmm_settings(s);
    check_fmm_default_divisor(s);
    CHECK_FMM_SETTINGS(s.max_level, s.num_terms, s.num_local_terms, s.restart, s.tol);
    write_solver_echo(1, s);
    expect_finite({s.tol});
    for (int N : {22, 3000, 1 << 20}) {
        const bool nwksz_due = s.nwksz <= 0;
        SET_FMM_DEFAULTS(N, s, true);
        expect(s.ncellmx > 0 && s.nleafmx > 0 && s.nwksz > 0, "a capacity is not positive");
        expect(s.leaf_list_size == 3LL * s.nleafmx + 2LL * N + 1, "leaf_list_size is not 3 nleafmx + 2 N + 1");
        const __int128 m = s.max_leaf_elems;
        expect(!nwksz_due || s.nwksz == s.nleafmx * m * m, "the nwksz default is not nleafmx m^2");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "dat") != 0 && std::strcmp(argv[1], "fmm") != 0)) {
        std::cerr << "usage: fuzz_input dat|fmm <file>\n";
        return 2;
    }
    const bool dat = std::strcmp(argv[1], "dat") == 0;
    static std::ostringstream console, log;
    static RecordReader reader(dat ? "input.dat" : "input.fmm");
    RunFiles& f = run_files();
    f.console.stream = &console;
    f.log.stream = &log;
    if (!reader.open(argv[2])) return 2;
    (dat ? f.input_dat : f.input_fmm) = &reader;
    if (dat) read_dat();
    else read_fmm();
    stop_run(0);
}
