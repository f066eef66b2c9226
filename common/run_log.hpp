// The run log: every line of the report goes through here, to the console,
// to output.dat, or to both as two separate writes in the order the caller
// names. A message of several lines for both goes whole to its first
// destination, then whole to the second.
#pragma once

#include <string>

#include "common/run_files.hpp"
#include "common/text_record.hpp"

namespace crackbem {

enum class LogTo {
    console,            // standard output only
    file,               // output.dat only
    console_then_file,  // both, console first
    file_then_console,  // both, output.dat first
};

void write_log(LogTo where, const Lines& lines);
inline void write_log(LogTo where, const FreeRecord& record) { write_log(where, record.lines()); }

// The message for a failed write to the output `name`.
std::string write_failed(const std::string& name);

// Writes lines to one text output; a failed write ends the run.
void write_lines(TextOut& out, const Lines& lines);

// Flushes every open output of the run. An output that fails is reported on
// standard error (unless it is standard error) and dropped; false when any
// failed.
bool flush_run_files();

}  // namespace crackbem
