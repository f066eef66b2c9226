/*
 * Lets a plain run continue and ends one with arguments through stop_run.
 */
#include "driver/command_line.hpp"

#include <iostream>

#include "common/run_end.hpp"

namespace crackbem {

void refuse_arguments(int argc)
{
    // argc counts the program name too, so one argument gives 2.
    if (argc <= 1) return;
    std::cerr << "usage: crackbem (no arguments; run it in the directory that holds input.dat and input.fmm)"
              << std::endl;
    stop_run(kUsageStatus);
}

}  // namespace crackbem
