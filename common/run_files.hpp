// The files and streams of a run: one record, set up by the run control at
// start-up and reached by every routine that writes or reads a file.
//
// Tests point the streams at string streams (and the readers at their own
// files) to capture or feed a routine.
#pragma once

#include <iosfwd>
#include <string>

namespace crackbem {

class RecordReader;

// A text output with the name used in error reports.
struct TextOut {
    std::ostream* stream = nullptr;
    std::string name;
};

struct RunFiles {
    TextOut console;                 // standard output
    TextOut error;                   // standard error
    TextOut log;                     // output.dat; no stream until opened
    TextOut field_plt;               // output_field.plt, one block per solve
    TextOut animation_plt;           // output_propagation_animation.plt, appended
    std::string final_plt_path;      // output_propagation_final.plt, rewritten each step
    RecordReader* input_dat = nullptr;
    RecordReader* input_fmm = nullptr;
};

// The run's files. Console and error streams are set from the start.
RunFiles& run_files();

}  // namespace crackbem
