// The command line: the program takes no arguments.
#pragma once

namespace crackbem {

// Exit status of a run started with arguments.
inline constexpr int kUsageStatus = 2;

// Any argument ends the process at once with a one-line usage message on
// standard error and kUsageStatus, before any file is opened or created.
void refuse_arguments(int argc);

}  // namespace crackbem
