/*
 * Sends report lines to the console and output.dat through the streams of run_files(), and flushes
 * the run's outputs at its end. A null stream marks an output as not open or dropped, and is
 * skipped. A failed write goes to fail_run, whose stop_run comes back to flush_run_files, so the
 * stream is set to null first.
 */
#include "common/run_log.hpp"

#include <ostream>
#include <string>
#include <vector>

#include "common/run_end.hpp"

namespace crackbem {

std::string write_failed(const std::string& name) { return "write to " + name + " failed"; }

void write_lines(TextOut& out, const Lines& lines)
{
    if (out.stream == nullptr) return;
    for (const std::string& line : lines) *out.stream << line << '\n';
    if (!*out.stream) {
        out.stream->clear();
        TextOut failed = out;
        out.stream = nullptr;  // never write to the failed output again
        fail_run(write_failed(failed.name));
    }
}

void write_log(LogTo where, const Lines& lines)
{
    RunFiles& f = run_files();
    switch (where) {
    case LogTo::console: write_lines(f.console, lines); break;
    case LogTo::file: write_lines(f.log, lines); break;
    // If the console write fails, write_lines does not return, and the log gets the fail_run line
    // instead of this message.
    case LogTo::console_then_file:
        write_lines(f.console, lines);
        write_lines(f.log, lines);
        break;
    case LogTo::file_then_console:
        write_lines(f.log, lines);
        write_lines(f.console, lines);
        break;
    }
}

bool flush_run_files()
{
    RunFiles& f = run_files();
    bool ok = true;
    // Reported only after the loop, when a log that failed its own flush is already null.
    std::vector<std::string> failed;
    for (TextOut* out : {&f.console, &f.log, &f.field_plt, &f.animation_plt, &f.error}) {
        if (out->stream == nullptr) continue;
        out->stream->flush();
        if (!*out->stream) {
            ok = false;
            out->stream = nullptr;
            if (out != &f.error) failed.push_back(out->name);
        }
    }
    // Each failed output is reported on standard error and, while it can
    // still be written, in output.dat.
    for (const std::string& name : failed) {
        const std::string line = "crackbem: " + write_failed(name);
        if (f.error.stream != nullptr) *f.error.stream << line << std::endl;
        if (f.log.stream != nullptr) *f.log.stream << line << '\n';
    }
    // The reports were written after the log's flush in the loop, so it needs a second one; ok is
    // already false here.
    if (!failed.empty() && f.log.stream != nullptr && !f.log.stream->flush()) {
        f.log.stream = nullptr;
        if (f.error.stream != nullptr) *f.error.stream << "crackbem: " << write_failed(f.log.name) << std::endl;
    }
    return ok;
}

}  // namespace crackbem
