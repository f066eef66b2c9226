#include "driver/propagation_plot.hpp"

#include <fstream>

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
    for (int i = 1; i <= n; ++i)
        block.push_back(fixed_exponent(xy_node_new(1, i), 20, 8) + fixed_exponent(xy_node_new(2, i), 20, 8));
    add(FreeRecord().lines());
    for (int i = 1; i <= n; ++i)
        block.push_back(fixed_integer(nconn_new(1, i), 20) + fixed_integer(nconn_new(2, i), 20));
    return block;
}

void write_propagation_files(int n, View2<const double> xy_node_new, View2<const int> nconn_new)
{
    const Lines block = geometry_block(n, xy_node_new, nconn_new);
    RunFiles& files = run_files();

    // The final-geometry file holds only the latest block.
    {
        std::ofstream final_plt(files.final_plt_path, std::ios::out | std::ios::trunc);
        if (!final_plt) fail_run("cannot open " + files.final_plt_path);
        TextOut out{&final_plt, files.final_plt_path};
        write_lines(out, block);
        final_plt.close();
        if (!final_plt) fail_run("write to " + files.final_plt_path + " failed");
    }

    write_lines(files.animation_plt, block);
}

}  // namespace crackbem
