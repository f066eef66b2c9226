/*
 * Drives the run from opening the files to the exit status. Each step solves the current model,
 * derives stress intensity factors, kink angles and increments per tip, drops stopped tips, and
 * builds a larger model from the tips that pass the growth test. That model lives in `grown` until
 * the next step copies it into `model`, while the tip table persists and is updated in place. The
 * calls within a step depend on each other's results, so their order matters. The run ends through
 * end_run, after the last step or once no active tip remains, or earlier on a failure.
 */
#include "driver/run_analysis.hpp"

#include <climits>
#include <iostream>
#include <string>

#include "bem/cbem_solve.hpp"
#include "common/model.hpp"
#include "common/output_file.hpp"
#include "common/parallel_runtime.hpp"
#include "common/record_reader.hpp"
#include "common/run_end.hpp"
#include "common/run_files.hpp"
#include "common/run_log.hpp"
#include "driver/calc_sif.hpp"
#include "driver/check_boundary_reach.hpp"
#include "driver/check_finite_sifs.hpp"
#include "driver/check_material.hpp"
#include "driver/crack_increment.hpp"
#include "driver/crack_prop.hpp"
#include "driver/fmm_defaults.hpp"
#include "driver/hold_degenerate_tips.hpp"
#include "driver/input_header.hpp"
#include "driver/run_log_lines.hpp"
#include "driver/run_timer.hpp"
#include "driver/tip_table.hpp"
#include "driver/warn_short_new_elements.hpp"
#include "fmm/check_fmm_settings.hpp"
#include "fmm/fmm_solve.hpp"

namespace crackbem {

namespace {

// The files of the run, opened once at start-up and kept open until the
// process ends.
struct OpenFiles {
    RecordReader input_fmm{"input.fmm"};
    RecordReader input_dat{"input.dat"};
    OutputFile output_dat;
    OutputFile field_plt;
    OutputFile final_plt;
    OutputFile animation_plt;
};

// An input file that is missing or cannot be read ends the run before any
// output file exists.
void open_input(RecordReader& reader, const char* name)
{
    // Reports on std::cerr because the log gets its stream only after both inputs are open.
    std::string why;
    if (reader.open(name, &why)) return;
    std::cerr << "crackbem: cannot open " << name << " in the working directory";
    if (!why.empty()) std::cerr << ": " << why;
    std::cerr << std::endl;
    stop_run(kFailureStatus);
}

void create_output(OutputFile& out, const char* name)
{
    out.create(name);
    if (!out.stream) fail_run(std::string("cannot create ") + name);
}

void open_run_files(OpenFiles& files)
{
    open_input(files.input_fmm, "input.fmm");
    open_input(files.input_dat, "input.dat");
    RunFiles& f = run_files();
    f.input_fmm = &files.input_fmm;
    f.input_dat = &files.input_dat;
    create_output(files.output_dat, "output.dat");
    // Attached before the remaining files are created, so the log already has its stream if one of
    // those creations fails.
    f.log.stream = &files.output_dat.stream;
    create_output(files.field_plt, "output_field.plt");
    f.field_plt.stream = &files.field_plt.stream;
    // Created now; rewritten from its beginning by every growth step.
    create_output(files.final_plt, "output_propagation_final.plt");
    // Only the path is kept: growth steps replace this file by renaming a new one over it, so no
    // stream to it may stay in use.
    files.final_plt.stream.close();
    f.final_plt_path = "output_propagation_final.plt";
    create_output(files.animation_plt, "output_propagation_animation.plt");
    f.animation_plt.stream = &files.animation_plt.stream;
}

// Per-step arrays of the growing tips.
struct GrowingTips {
    // Sized by all tips, whereas the inverse map and the prop_ arrays have one entry per growing
    // tip.
    Array1<int> ncracktip_prop;
    Array1<int> ncracktip_prop_inv;
    Array2<int> prop_tip_ele;
    Array1<double> prop_ki, prop_kii, prop_da;
};

// Drops the stopped tips: the rows whose column 1 is not 0 stay, in order.
void drop_stopped_tips(CrackTipTable& tips, int& ncracktip, int ncracktipnew, int ntipel)
{
    // The table is reallocated at its smaller size, so the surviving rows wait in scratch
    // meanwhile. If tip 2 of 4 has stopped, rows 1, 3 and 4 become 1, 2 and 3, and later messages
    // use these new numbers.
    CrackTipTable scratch;
    scratch.allocate(ncracktipnew, ntipel, "_new");
    COMPACT_ACTIVE_TIPS(scratch.tip_ele, scratch.ki, scratch.kii, scratch.keff, scratch.da_tip, scratch.theta_tip,
                        ncracktipnew, tips.tip_ele, tips.ki, tips.kii, tips.keff, tips.da_tip, tips.theta_tip,
                        ncracktip, ntipel);
    tips = CrackTipTable();
    tips.allocate(ncracktipnew, ntipel);
    RESTORE_ACTIVE_TIPS(scratch.tip_ele, scratch.ki, scratch.kii, scratch.keff, scratch.da_tip, scratch.theta_tip,
                        ncracktipnew, tips.tip_ele, tips.ki, tips.kii, tips.keff, tips.da_tip, tips.theta_tip,
                        ntipel);
    // Changed last, because COMPACT_ACTIVE_TIPS needs the old row count.
    ncracktip = ncracktipnew;
}

// Puts the log and the Tecplot files on disk, so that an interrupted run
// keeps what it has written; a failed write ends the run.
void flush_log()
{
    if (!flush_run_files()) stop_run(kFailureStatus);
}

[[noreturn]] void end_run(double cpu_start, double wall_start)
{
    // The time line must come first, as stop_run does not return. The status is 0 also when the
    // run ends early because all tips stopped or the toughness was exceeded.
    write_time_line(process_cpu_seconds() - cpu_start, wall_clock_seconds() - wall_start);
    stop_run(0);
}

}  // namespace

void RUN_ANALYSIS()
{
    // Start-up: the parallel runtime first, then the timers.
    set_up_parallel_runtime();
    const double cpu_start = process_cpu_seconds();
    const double wall_start = wall_clock_seconds();

    // Static because run_files() keeps raw pointers to these readers and streams, which must stay
    // valid until the process ends.
    static OpenFiles files;
    open_run_files(files);
    write_banner();

    InputHeader h;
    read_input_header(h);
    const double alpha = 1.0;
    write_input_echo(h);

    // mu takes the Poisson ratio as read; only nu switches to the effective value for plane
    // stress. Passing the effective ratio here as well would change mu.
    const double mu = shear_modulus(h.E, h.nu);
    const double nu = effective_poisson_ratio(h.nu, selects_plane_stress(h.title2));
    const int outflag = 1;

    FmmSettings fmm;
    read_fmm_settings(fmm);
    check_fmm_default_divisor(fmm);
    // Any isolver other than 1 takes the CBEM_SOLVE branch, so these settings are checked only for
    // 1.
    if (h.isolver == 1) CHECK_FMM_SETTINGS(fmm.max_level, fmm.num_terms, fmm.num_local_terms, fmm.restart, fmm.tol);
    write_solver_echo(h.isolver, fmm);
    flush_log();

    const int NF = h.NF;
    Array2<double> xy_field("xy_field", 2, NF);
    // Zero or a negative nstep still gives one step.
    int nstep = h.nstep < 1 ? 1 : h.nstep;
    int N = h.N;
    int ncracktip = h.ncracktip;
    const int ntipel = kTipElementsPerFace;
    const int nnew = kNewElementsPerFace;

    ModelArrays model;
    GrownModel grown;
    CrackTipTable tips;

    for (int istep = 0; istep < nstep; ++istep) {
        write_step_heading(istep);
        // Flushed before the solve, so an interrupted run shows which step it had reached.
        flush_log();
        // Repeated in each step because N grows with the crack.
        SET_FMM_DEFAULTS(N, fmm, h.isolver == 1);

        // In step 0 nothing is copied in, and the solver receives the arrays as allocated,
        // together with istep.
        model.allocate(N);
        if (istep > 0) {
            COPY_NEW_MODEL(N, model.xy_col, model.xy_node, model.bc, model.nconn, model.dnorm, grown.xy_col_new,
                           grown.xy_node_new, grown.bc_new, grown.nconn_new, grown.dnorm_new);
            grown.release();
        }

        if (h.isolver == 1) {
            FMM_SOLVE(N, NF, mu, nu, fmm.max_leaf_elems, fmm.max_level, fmm.num_terms, fmm.num_local_terms,
                      fmm.tol, solver_capacity(fmm.ncellmx, fmm.ncellmx_sized),
                      solver_capacity(fmm.nleafmx, fmm.nleafmx_sized), fmm.restart,
                      solver_capacity(fmm.nwksz, fmm.nwksz_sized), fmm.leaf_list_size, alpha,
                      model.beta_ele, model.xy_col, model.xy_node, model.bc, model.nconn, model.dnorm, model.x_sol,
                      istep, outflag, xy_field);
        } else {
            CBEM_SOLVE(N, model.xy_col, model.xy_node, model.nconn, model.dnorm, model.bc, model.x_sol, mu, nu,
                       alpha, model.beta_ele, NF, istep, outflag, xy_field);
        }

        // Read once, after the first solve, while N is still the element count of the input model.
        // Moving it before the solver would change the order of reads from input.dat. Later steps
        // use the rows left by UPDATE_TIP_ELEMENTS.
        if (istep == 0) {
            tips.allocate(ncracktip, ntipel);
            read_crack_tip_block(ncracktip, N, tips.tip_ele);
        }

        CALC_SIF(model.xy_col, model.xy_node, model.nconn, model.x_sol, mu, nu, ncracktip, ntipel, tips.tip_ele,
                 tips.ki, tips.kii);
        // Must precede the comparisons below: a NaN would fail both the == 0.0 and the > eKIC test
        // unnoticed.
        check_finite_sifs(ncracktip, tips.ki, tips.kii);

        // Zero-K_I checks: the first such tip by name, then one summary line.
        bool any_zero_ki = false;
        for (int i = 1; i <= ncracktip; ++i) {
            if (tips.ki(i) == 0.0) {
                write_first_zero_ki_message(istep, i);
                any_zero_ki = true;
                break;
            }
        }
        if (any_zero_ki) write_second_zero_ki_message();

        CALC_KINK_ANGLE(tips.ki, tips.kii, ncracktip, tips.theta_tip);
        CALC_CRACK_INCREMENT(h.eKIC, ncracktip, tips.ki, tips.kii, tips.da_tip, h.delta, h.idelta, h.c_paris,
                             h.m_paris, h.r_load);
        // The reach check needs the angles and increments just computed. It yields the number of
        // tips still active; from here on a 0 in column 1 of tip_ele marks a stopped tip.
        int ncracktipnew = 0;
        CHECK_BOUNDARY_REACH(model.xy_col, model.xy_node, model.nconn, tips.tip_ele, tips.da_tip, tips.theta_tip,
                             N, ncracktip, ntipel, ncracktipnew);
        CALC_KEFF(tips.ki, tips.kii, ncracktip, tips.theta_tip, tips.keff);

        // Toughness: the first active tip above eKIC ends the run after
        // this step.
        for (int i = 1; i <= ncracktip; ++i) {
            // A stopped tip is skipped, so it cannot end the run by its keff.
            if (tips.tip_ele(i, 1) != 0 && tips.keff(i) > h.eKIC) {
                // Written before istep is overwritten, since it reports the step. With nstep = 10,
                // istep becomes 1000010: the rest of this step still runs, growth included, and
                // then the loop test fails. Code below must not use istep as the step number.
                write_toughness_message(istep, i, tips.keff(i), h.eKIC);
                // Past the last step, so no further step starts (kept clear
                // of integer overflow for a huge nstep).
                istep = nstep > INT_MAX - 1000001 ? INT_MAX - 1 : nstep + 1000000;
                break;
            }
        }

        if (ncracktipnew == 0) {
            write_all_stopped_message();
            end_run(cpu_start, wall_start);
        }

        // Equal counts mean that no row is marked 0, so the table can stay as it is.
        if (ncracktipnew != ncracktip) drop_stopped_tips(tips, ncracktip, ncracktipnew, ntipel);

        // Comes after the compaction, since a stopped row holds element number 0, which indexes no
        // element, and before every use of the growth test below, so that held tips fail it
        // everywhere.
        HOLD_DEGENERATE_TIPS(model.xy_col, model.xy_node, model.nconn, tips.tip_ele, tips.ki, tips.keff,
                             tips.da_tip, ncracktip, ntipel, h.dk_th, h.r_load, h.da_min);
        WARN_SHORT_NEW_ELEMENTS(model.xy_node, model.nconn, tips.tip_ele, tips.ki, tips.keff, tips.da_tip,
                                ncracktip, ntipel, h.dk_th, h.r_load, h.da_min);
        // Sizes the arrays that follow. SET_PROP_TIP_MAPS must select the same tips from the same
        // values, or its entries would not match nprop; do not change da_tip, ki or keff in
        // between.
        int nprop = 0;
        COUNT_PROP_TIPS(nprop, tips.ki, ncracktip, tips.keff, h.dk_th, h.r_load, tips.da_tip, h.da_min);
        GrowingTips g{
            Array1<int>("ncracktip_prop", ncracktip),
            Array1<int>("ncracktip_prop_inv", nprop),
            Array2<int>("prop_tip_ele", nprop, 2 * ntipel),
            Array1<double>("prop_ki", nprop),
            Array1<double>("prop_kii", nprop),
            Array1<double>("prop_da", nprop),
        };
        SET_PROP_TIP_MAPS(nprop, ncracktip, tips.ki, g.ncracktip_prop, g.ncracktip_prop_inv, tips.keff, h.dk_th,
                          h.r_load, tips.da_tip, h.da_min);
        GATHER_PROP_TIPS(g.prop_tip_ele, g.prop_ki, g.prop_kii, g.prop_da, g.ncracktip_prop, nprop, tips.tip_ele,
                         tips.ki, tips.kii, tips.da_tip, ncracktip, ntipel);

        // Each growing tip adds nnew elements on each of two faces: with N = 100, nnew = 3 and
        // nprop = 2, n_grown is 112. With nprop = 0 it stays N, and the loop goes on.
        const int n_grown = N + 2 * nnew * nprop;
        grown.allocate(n_grown);
        CRACK_PROP(N, model.xy_col, model.xy_node, model.bc, model.nconn, model.dnorm, grown.xy_col_new,
                   grown.xy_node_new, grown.bc_new, grown.nconn_new, grown.dnorm_new, g.prop_tip_ele, nprop, ntipel,
                   nnew, g.prop_ki, g.prop_kii, outflag, g.prop_da);
        // Raised only now, because CRACK_PROP takes the old element count.
        N = n_grown;
        // Carries the growing tips' new element numbers back to their rows in the full table,
        // through the inverse map.
        UPDATE_TIP_ELEMENTS(g.prop_tip_ele, g.ncracktip_prop_inv, nprop, tips.tip_ele, ncracktip, ntipel);

        // Frees the step's arrays before the next allocation. `grown` must stay, as it alone
        // carries the model into the next step.
        g = GrowingTips();
        model.release();
        write_step_footer();
        flush_log();
    }
    end_run(cpu_start, wall_start);
}

}  // namespace crackbem
