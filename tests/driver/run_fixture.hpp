// Runs the run control (with the solver test double) as a program in a
// scratch directory and reads back what it wrote: its exit status, the
// console, the error stream and the output files.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/run_capture.hpp"

namespace crackbem::test {

struct RunOutcome {
    int status = -1;
    std::vector<std::string> console, error, output_dat;
    // Lines of a file of the working directory; empty when it does not exist.
    std::vector<std::string> file(const std::string& name) const;
    bool exists(const std::string& name) const;
    std::string dir;
    std::shared_ptr<void> cleanup;  // removes dir with the last copy
};

// Writes the given input files (an empty text leaves that file out), runs
// the analysis and collects the outcome.
// `prepare`, when given, runs in the directory before the analysis starts.
// `amplitude` sets the crack opening of the solver double; `args` are
// passed on the command line; `terminate_step`, when given, stops the run
// by SIGTERM in the solve of that step.
RunOutcome run_analysis(const std::string& name, const std::string& input_dat, const std::string& input_fmm,
                        const std::function<void()>& prepare = {}, const std::string& amplitude = "",
                        const std::vector<std::string>& args = {}, const std::string& terminate_step = "");

// The same with the program itself and its solvers.
RunOutcome run_crackbem(const std::string& name, const std::string& input_dat, const std::string& input_fmm);

// An 11-element plate 2 x 2 with an edge crack of length 1 along +x from
// the middle of its left edge; three elements per crack face; one tip.
// The placeholders {size}, {material}, {counts}, {increment} and {tips}
// take the records given; another model may take the plate's place.
// The node and element blocks of the 11-element plate below.
std::string plate_model();

struct PlateInput {
    std::string title = "Edge-cracked plate";
    std::string analysis = " Plane strain";
    std::string size = "11, 0, 0";
    std::string material = "210000.0, 0.3, 1.0e6";
    std::string threshold = "0.0, 0.0";
    std::string growth_law = "1.0e-10, 3.0, 0.0";
    std::string counts = "1, 1, 2";
    std::string increment = "0, 0.1";
    std::string remote = "0.0, 100.0";
    std::string model = plate_model();  // node and element blocks
    std::string tip_block = "tip  face-1 elements  face-2 elements\n1, 8, 7, 6, 9, 10, 11\n";
    std::string text() const;
};

std::string default_fmm();

}  // namespace crackbem::test
