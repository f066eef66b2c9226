// The one way a run ends early. Every error that ends the run comes here:
// the message goes to standard error and, once it is open, to output.dat,
// all files are flushed, and the process exits with a failure status.
#pragma once

#include <string_view>

namespace crackbem {

inline constexpr int kFailureStatus = 1;
// The run went through to its end, but a solve failed on the way (GMRES
// did not converge, the dense factorisation reported a non-zero info or a
// system singular to working precision, or a step's results were not
// finite).
inline constexpr int kSolveFailedStatus = 3;

// What the run has met so far that changes how its normal end is reported.
// The solvers set it (they return no status); stop_run reads it.
struct RunOutcome {
    bool solve_failed = false;
};
RunOutcome& run_outcome();

// Closes the message of a step whose solution or K is not finite: the line
// saying its results are not determined, to output.dat then the console,
// and marks the run to end with kSolveFailedStatus.
void mark_results_not_determined();

// Writes "crackbem: <message>" to standard error and output.dat, flushes
// and exits with kFailureStatus.
[[noreturn]] void fail_run(std::string_view message);

// Flushes every file and exits with the given status, writing nothing; for
// ends whose message the caller has already written (the normal end, the
// capacity errors of the fast multipole solver). A normal end (status 0)
// of a run in which a solve failed exits with kSolveFailedStatus.
[[noreturn]] void stop_run(int status);

}  // namespace crackbem
