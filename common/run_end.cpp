#include "common/run_end.hpp"

#include <cstdlib>
#include <ostream>
#include <string>

#include "common/run_files.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"

namespace crackbem {

void mark_results_not_determined()
{
    write_log(LogTo::file_then_console, free_text("   The results of this step are not determined"));
    run_outcome().solve_failed = true;
}

void fail_run(std::string_view message)
{
    RunFiles& f = run_files();
    const std::string line = "crackbem: " + std::string(message);
    if (f.error.stream != nullptr) *f.error.stream << line << '\n';
    if (f.log.stream != nullptr) *f.log.stream << line << '\n';
    stop_run(kFailureStatus);
}

RunOutcome& run_outcome()
{
    static RunOutcome outcome;
    return outcome;
}

void stop_run(int status)
{
    if (status == 0 && run_outcome().solve_failed) status = kSolveFailedStatus;
    // Output still buffered goes out now; a stream that failed on its way
    // out turns the end into a failure.
    if (!flush_run_files() && status == 0) status = kFailureStatus;
    std::exit(status);
}

}  // namespace crackbem
