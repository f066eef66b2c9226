// The geometry block of the two propagation Tecplot files: every node and
// element of the grown model as one line-segment zone.
#pragma once

#include "common/array.hpp"
#include "common/text_record.hpp"

namespace crackbem {

// The block's lines for n nodes and n elements.
Lines geometry_block(int n, View2<const double> xy_node_new, View2<const int> nconn_new);

// Replaces output_propagation_final.plt by a file holding the block (written
// beside it as output_propagation_final.plt.tmp and renamed over it, so the
// file is whole at every instant) and appends the block to
// output_propagation_animation.plt.
void write_propagation_files(int n, View2<const double> xy_node_new, View2<const int> nconn_new);

}  // namespace crackbem
