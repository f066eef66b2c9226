/*
 * Holds the run's one table of outputs and input readers, built on the first call and returned by
 * reference, so callers share every change.
 */
#include "common/run_files.hpp"

#include <iostream>

namespace crackbem {

RunFiles& run_files()
{
    static RunFiles files{
        TextOut{&std::cout, "standard output"},
        TextOut{&std::cerr, "standard error"},
        TextOut{nullptr, "output.dat"},
        TextOut{nullptr, "output_field.plt"},
        TextOut{nullptr, "output_propagation_animation.plt"},
        "output_propagation_final.plt",
        nullptr,
        nullptr,
    };
    return files;
}

}  // namespace crackbem
