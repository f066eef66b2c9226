// Program entry and run control: files, banner, input echo, the
// propagation-step loop and the end of the run.
#pragma once

namespace crackbem {

// Runs the whole analysis in the working directory and ends the process.
[[noreturn]] void RUN_ANALYSIS();

}  // namespace crackbem
