/*
 * Sends report lines to the outputs in the shared run table and flushes them at the end. A null
 * stream marks an output as not open or dropped, and its lines are silently skipped. A failed
 * write ends the run through fail_run, whose stop_run calls back into the flush here.
 */
#include "common/run_log.hpp"

#include <ostream>
#include <string>

#include "common/run_end.hpp"

namespace crackbem {

void write_lines(TextOut& out, const Lines& lines)
{
    if (out.stream == nullptr) return;
    for (const std::string& line : lines) *out.stream << line << '\n';
    if (!*out.stream) {
        out.stream->clear();
        TextOut failed = out;
        // fail_run also writes to output.dat, so when that is the failed output it must be
        // detached first.
        out.stream = nullptr;  // never write to the failed output again
        fail_run("write to " + failed.name + " failed");
    }
}

void write_log(LogTo where, const Lines& lines)
{
    RunFiles& f = run_files();
    switch (where) {
    case LogTo::console: write_lines(f.console, lines); break;
    case LogTo::file: write_lines(f.log, lines); break;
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
    // Standard error goes last, so failure reports on the others reach it before its own flush and
    // check.
    for (TextOut* out : {&f.console, &f.log, &f.field_plt, &f.animation_plt, &f.error}) {
        if (out->stream == nullptr) continue;
        out->stream->flush();
        if (!*out->stream) {
            ok = false;
            out->stream = nullptr;
            if (out != &f.error && f.error.stream != nullptr)
                *f.error.stream << "crackbem: write to " << out->name << " failed" << std::endl;
        }
    }
    return ok;
}

}  // namespace crackbem
