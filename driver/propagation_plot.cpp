#include "driver/propagation_plot.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "common/output_file.hpp"
#include "common/run_end.hpp"
#include "common/run_files.hpp"
#include "common/run_log.hpp"

namespace crackbem {

Lines geometry_block(int n, View2<const double> xy_node_new, View2<const int> nconn_new)
{
    Lines block;
    auto add = [&block](const Lines& lines) { block.insert(block.end(), lines.begin(), lines.end()); };

    add(free_text("TITLE = \"A Square Plate with edge crack\" "));
    add(free_text("ZONES\" "));
    add(free_text("VARIABLES = \"X\", \"Y\" "));
    add(FreeRecord()
            .text("ZONE T=\"Plate\", N=")
            .integer(n)
            .text(", E=")
            .integer(n)
            .text("DATAPACKING=POINT, ZONETYPE=FELINESEG")
            .lines());
    // One line for each node, one for each element and the blank line between them. The max keeps
    // a negative n from turning into a huge unsigned size.
    block.reserve(block.size() + 2 * static_cast<std::size_t>(std::max(n, 0)) + 1);
    for (int i = 1; i <= n; ++i) {
        std::string& line = block.emplace_back();
        append_fixed_exponent(line, xy_node_new(1, i), 20, 8);
        append_fixed_exponent(line, xy_node_new(2, i), 20, 8);
    }
    add(FreeRecord().lines());
    for (int i = 1; i <= n; ++i) {
        std::string& line = block.emplace_back();
        append_fixed_integer(line, nconn_new(1, i), 20);
        append_fixed_integer(line, nconn_new(2, i), 20);
    }
    return block;
}

void write_propagation_files(int n, View2<const double> xy_node_new, View2<const int> nconn_new)
{
    const Lines block = geometry_block(n, xy_node_new, nconn_new);
    RunFiles& files = run_files();

    // The final-geometry file holds only the latest block. The block goes
    // to a new file beside it, which then takes its name in one rename: a
    // run stopped at any instant leaves the previous block or the new one,
    // whole. A temporary file left by a stopped run is removed first (the
    // name itself, never what a link points to).
    {
        const std::string temp_path = files.final_plt_path + ".tmp";
        if (::unlink(temp_path.c_str()) != 0 && errno != ENOENT)
            fail_run("cannot remove " + temp_path + ": " + std::strerror(errno));
        OutputFile temp;
        temp.create_new(temp_path);
        if (!temp.stream) fail_run("cannot open " + temp_path + ": " + std::strerror(errno));
        TextOut out{&temp.stream, temp_path};
        write_lines(out, block);
        temp.stream.close();
        if (!temp.stream) fail_run(write_failed(temp_path));
        if (std::rename(temp_path.c_str(), files.final_plt_path.c_str()) != 0)
            fail_run("cannot rename " + temp_path + " to " + files.final_plt_path + ": " + std::strerror(errno));
    }

    write_lines(files.animation_plt, block);
}

}  // namespace crackbem
