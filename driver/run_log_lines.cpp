/*
 * Forms the fixed-layout text of the run's messages and hands it to write_log, with the order of
 * console and file chosen for each call. banner_lines and time_line only return their text, and
 * write_banner and write_time_line send it on; the other writers form and write in one go. Nothing
 * is kept between calls, so the log follows the order in which the caller makes them. The error
 * messages only report: no function here tests the values it is given or ends the run.
 */
#include "driver/run_log_lines.hpp"

#include "common/run_log.hpp"

#ifndef CRACKBEM_VERSION
#define CRACKBEM_VERSION "1.0.0"
#endif

namespace crackbem {

namespace {

constexpr std::size_t kBannerWidth = 79;

// A labelled line of the echoes: 38-column label, 12-column field.
std::string echo_line(const char* label, const std::string& field) { return padded(label, 38) + field; }

// Real field of the echoes, 12 columns wide with 3 decimals and the exponent letter D, so that it
// fills the field echo_line leaves after the label.
std::string d12_3(double v) { return fixed_exponent(v, 12, 3, 'D'); }

}  // namespace

Lines banner_lines()
{
    const std::string rule(kBannerWidth, '-');
    // The preprocessor pads a one-digit day with a blank, so the date has 11 characters on any day
    // and the width sum below holds.
    const std::string date = __DATE__;  // "Mmm dd yyyy"
    // " Program:   <name and version>            <build date> ", 79 columns:
    // the name-and-version text takes the 43 columns the other parts leave.
    const std::string name_version = "crackbem " CRACKBEM_VERSION " - 2-D crack propagation, BEM";
    // The parts add up to the rule's width: 12 + 43 + 12 + 11 + 1 = 79. A change to the label or
    // the gap must be matched in the subtraction.
    const std::string program = " Program:   " + padded(name_version, kBannerWidth - 12 - 12 - date.size() - 1) +
                                std::string(12, ' ') + date + " ";
    return {
        rule,
        program,
        padded("            A fast multiplole boundary element method (BEM) code for modeling  ", kBannerWidth),
        padded("            general 2-D crack problems (Calculating stress intensity factors   ", kBannerWidth),
        padded("            and predicting propagation paths of multiple cracks in 2-D solids) ", kBannerWidth),
        std::string(kBannerWidth, ' '),
        padded("            crackbem analyses plates with cracks in linear elasticity and", kBannerWidth),
        padded("            grows the cracks step by step. It comes with no warranty of any", kBannerWidth),
        padded("            kind: check its results against what you know of the problem", kBannerWidth),
        padded("            before you rely on them.", kBannerWidth),
        rule,
    };
}

void write_banner() { write_log(LogTo::console_then_file, banner_lines()); }

// Only formats what the header holds, without checking it. The model and crack blocks are separate
// calls, each preceded by an empty record, and the destination order differs between the calls.
void write_input_echo(const InputHeader& h)
{
    write_log(LogTo::file_then_console, Lines{fixed_text(h.title, 78)});
    write_log(LogTo::file_then_console, Lines{fixed_text(h.title2, 78)});
    write_log(LogTo::file_then_console, FreeRecord());
    // Two degrees of freedom per element. The factor 2LL makes the product 64-bit, so an N above
    // 1073741823 does not overflow int.
    write_log(LogTo::console_then_file,
              Lines{
                  echo_line("  Total number of elements           =", fixed_integer(h.N, 12)),
                  echo_line("  Total number of DOFs               =", fixed_integer(2LL * h.N, 12)),
                  echo_line("  Number of field points             =", fixed_integer(h.NF, 12)),
                  echo_line("  Young's modulus                    =", d12_3(h.E)),
                  echo_line("  Poisson ratio                      =", d12_3(h.nu)),
              });
    write_log(LogTo::file_then_console, FreeRecord());
    write_log(LogTo::console_then_file,
              Lines{
                  echo_line("  Number of cracks                   =", fixed_integer(h.ncrack, 12)),
                  echo_line("  Number of crack tips               =", fixed_integer(h.ncracktip, 12)),
                  echo_line("  Number of propagation steps        =", fixed_integer(h.nstep, 12)),
              });
}

// The settings are read only when isolver is 1, so for the conventional solver their contents do
// not matter.
void write_solver_echo(int isolver, const FmmSettings& s)
{
    write_log(LogTo::file_then_console, FreeRecord());
    // Any value other than 1 is announced as the conventional solver; the caller's choice of
    // solver has to follow the same test or the log misstates it.
    if (isolver == 1) {
        write_log(LogTo::file_then_console, free_text(" Fast Multipole BEM solver is used:"));
        write_log(LogTo::console_then_file,
                  Lines{
                      echo_line("  Max. number of elements in a leaf  =", fixed_integer(s.max_leaf_elems, 12)),
                      echo_line("  Number of terms used in expansions =", fixed_integer(s.num_terms, 12)),
                      echo_line("  Tolerance for convergence          =", d12_3(s.tol)),
                  });
    } else {
        write_log(LogTo::file_then_console, free_text(" Conventional BEM solver is used:"));
    }
}

void write_step_heading(int istep)
{
    write_log(LogTo::console_then_file, FreeRecord());
    write_log(LogTo::console_then_file,
              FreeRecord().text(" Start calculation for propagation step no. =").integer(istep));
}

// Joins the three records into one Lines object, so that the message goes out in a single
// write_log call.
void write_first_zero_ki_message(int istep, int tip)
{
    Lines lines = free_text(" *** Error: K_1 is 0.0");
    // The braced list holds its own Lines objects for the whole loop, so the FreeRecord
    // temporaries may end before the first pass.
    for (const Lines& l : {FreeRecord().text(" Step number      =").integer(istep).lines(),
                           FreeRecord().text(" At crack tip No. =").integer(tip).lines()})
        lines.insert(lines.end(), l.begin(), l.end());
    write_log(LogTo::console_then_file, lines);
}

// Takes no step or tip number, so the reader must find the step from the heading written before
// it.
void write_second_zero_ki_message()
{
    write_log(LogTo::file_then_console, free_text(" *** Error: K_1 equal to 0 at current step!"));
}

// The comparison of keff with eKIC is the caller's; both are printed as passed, after the step and
// the tip.
void write_toughness_message(int istep, int tip, double keff, double eKIC)
{
    Lines lines = free_text(" *** Error: K_eff is larger than eKIC:");
    for (const Lines& l : {FreeRecord().text(" Step number      =").integer(istep).lines(),
                           FreeRecord().text(" At crack tip No. =").integer(tip).lines(),
                           FreeRecord().text(" K_eff            =").real(keff).lines(),
                           FreeRecord().text(" eKIC             =").real(eKIC).lines()})
        lines.insert(lines.end(), l.begin(), l.end());
    write_log(LogTo::console_then_file, lines);
}

void write_all_stopped_message()
{
    write_log(LogTo::console_then_file, free_text(" All cracks are stopped because of reaching boundary"));
}

void write_step_footer()
{
    write_log(LogTo::console_then_file, free_text(" Completed calculation for current propagation step"));
}

// Fields are 10 columns with 2 decimals: 12.5 and 3.25 seconds give five blanks and 12.50, then
// six blanks and 3.25. The arguments are elapsed times, so the caller subtracts its start readings
// first.
std::string time_line(double cpu_seconds, double wall_seconds)
{
    return " Total CPU time, wall-clock time used =" + fixed_point(cpu_seconds, 10, 2) + " (sec)," +
           fixed_point(wall_seconds, 10, 2) + " (sec)";
}

void write_time_line(double cpu_seconds, double wall_seconds)
{
    write_log(LogTo::file_then_console, FreeRecord());
    write_log(LogTo::file_then_console, Lines{time_line(cpu_seconds, wall_seconds)});
}

}  // namespace crackbem
