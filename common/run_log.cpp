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

void flush_run_files()
{
    RunFiles& f = run_files();
    for (TextOut* out : {&f.console, &f.error, &f.log, &f.field_plt, &f.animation_plt})
        if (out->stream != nullptr) out->stream->flush();
}

}  // namespace crackbem
