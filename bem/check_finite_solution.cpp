/*
 * Counts the NaN and infinite entries of the solution; one or more are logged with their count and
 * mark the run, but the caller carries on with the step.
 */
#include "bem/check_finite_solution.hpp"

#include <cmath>

#include "common/run_end.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"

namespace crackbem {

void check_finite_solution(View1<const double> x_sol)
{
    long long bad = 0;
    for (long long p = 1; p <= x_sol.size(); ++p)
        if (!std::isfinite(x_sol(p))) ++bad;
    if (bad == 0) return;
    write_log(LogTo::file_then_console, FreeRecord()
                                            .text("   Non-finite unknowns in the solution:")
                                            .integer(bad)
                                            .text("of")
                                            .integer(x_sol.size()));
    // Reached only with at least one bad entry, so an empty or wholly finite solution leaves the
    // run unmarked.
    mark_results_not_determined();
}

}  // namespace crackbem
