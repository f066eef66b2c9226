// The lines the run control writes to the run log, each text once, with
// its destination: banner, input echoes, solver announcement, step heading
// and footer, the zero-K_I, toughness and all-stopped messages and the time
// line.
#pragma once

#include <string>

#include "common/model.hpp"
#include "common/text_record.hpp"
#include "driver/input_header.hpp"

namespace crackbem {

// The 11 banner lines, 79 columns each.
Lines banner_lines();

void write_banner();
// Title and analysis-type lines, the model echo and the crack echo, with
// the Poisson ratio and nstep as read.
void write_input_echo(const InputHeader& h);
void write_solver_echo(int isolver, const FmmSettings& s);
void write_step_heading(int istep);
void write_first_zero_ki_message(int istep, int tip);
void write_second_zero_ki_message();
void write_toughness_message(int istep, int tip, double keff, double eKIC);
void write_all_stopped_message();
void write_step_footer();

// " Total CPU time, wall-clock time used =" F10.2 " (sec)," F10.2 " (sec)".
std::string time_line(double cpu_seconds, double wall_seconds);
void write_time_line(double cpu_seconds, double wall_seconds);

}  // namespace crackbem
