// The records the run control reads itself: the input.dat header (records
// 1 to 8), both records of input.fmm, and the crack-tip block.
#pragma once

#include <string>

#include "common/array.hpp"
#include "common/model.hpp"

namespace crackbem {

struct InputHeader {
    std::string title;   // 80 characters, blank-padded
    std::string title2;  // selects plane stress
    int N = 0, NF = 0, isolver = 0;
    double E = 0.0, nu = 0.0, eKIC = 0.0;
    double dk_th = 0.0, da_min = 0.0;
    double c_paris = 0.0, m_paris = 0.0, r_load = 0.0;
    int ncrack = 0, ncracktip = 0, nstep = 0;
    int idelta = 0;
    double delta = 0.0;
};

// input.dat records 1 to 8.
void read_input_header(InputHeader& h);

// Both records of input.fmm.
void read_fmm_settings(FmmSettings& s);

// The crack-tip block: its header line, then one record per tip (the tip
// number, ignored, and six element numbers) into row i of tip_ele. Element
// numbers outside 1..N end the run.
void read_crack_tip_block(int ncracktip, int N, View2<int> tip_ele);

// True when the analysis-type line is " Plane stress", trailing blanks
// ignored, and nothing else.
bool selects_plane_stress(const std::string& title2);

}  // namespace crackbem
