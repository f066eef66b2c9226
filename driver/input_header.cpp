/*
 * Takes the input records in file order from the two readers registered in run_files(), which must
 * already be open. The readers are shared and move forward, so the order of the calls decides
 * which record each one gets.
 */
#include "driver/input_header.hpp"

#include "common/record_reader.hpp"
#include "common/run_end.hpp"
#include "common/run_files.hpp"
#include "driver/check_material.hpp"

namespace crackbem {

void read_input_header(InputHeader& h)
{
    RecordReader& in = *run_files().input_dat;
    h.title = in.read_text_line("title record");
    h.title2 = in.read_text_line("analysis-type record");
    in.read("size record", {h.N, h.NF, h.isolver});
    in.read("material record", {h.E, h.nu, h.eKIC});
    // Runs before the next read, while line_number() still belongs to the material record, and
    // after title2, which decides the plane-stress case.
    check_material(h.E, h.nu, selects_plane_stress(h.title2), in.line_number());
    in.read("threshold record", {h.dk_th, h.da_min});
    in.read("growth-law record", {h.c_paris, h.m_paris, h.r_load});
    in.read("crack-count record", {h.ncrack, h.ncracktip, h.nstep});
    in.read("increment record", {h.idelta, h.delta});
}

void read_fmm_settings(FmmSettings& s)
{
    RecordReader& in = *run_files().input_fmm;
    in.read("fmm size record", {s.max_leaf_elems, s.max_level, s.num_terms, s.num_local_terms, s.tol});
    in.read("fmm limit record", {s.unused, s.ncellmx, s.nleafmx, s.restart, s.nwksz});
}

void read_crack_tip_block(int ncracktip, int N, View2<int> tip_ele)
{
    RecordReader& in = *run_files().input_dat;
    in.skip_line("crack-tip block header");
    for (int i = 1; i <= ncracktip; ++i) {
        int tip_number = 0;
        // The row is the record's position i, not the number written in it.
        in.read(RecordName("crack-tip", i),
                {tip_number, tip_ele(i, 1), tip_ele(i, 2), tip_ele(i, 3), tip_ele(i, 4), tip_ele(i, 5), tip_ele(i, 6)});
    }
    // The tip rows index the element arrays: refuse numbers outside 1..N.
    for (int i = 1; i <= ncracktip; ++i) {
        for (int k = 1; k <= 6; ++k) {
            const int e = tip_ele(i, k);
            if (e < 1 || e > N) {
                fail_run("input.dat, crack-tip record " + std::to_string(i) + ": element number " +
                         std::to_string(e) + " is outside 1.." + std::to_string(N));
            }
        }
    }
}

bool selects_plane_stress(const std::string& title2)
{
    // For " Plane stress" padded to 80 characters, end is 12 and the first 13 characters are
    // compared. An all-blank line gives npos and so false; the leading blank and the case must
    // match.
    const std::size_t end = title2.find_last_not_of(' ');
    return end != std::string::npos && title2.substr(0, end + 1) == " Plane stress";
}

}  // namespace crackbem
