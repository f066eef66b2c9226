/*
 * Scans the tips in row order and returns at the first K that is not finite, so one call logs at
 * most one message however many tips are affected.
 */
#include "driver/check_finite_sifs.hpp"

#include <cmath>

#include "common/run_end.hpp"
#include "common/run_log.hpp"
#include "common/text_record.hpp"

namespace crackbem {

void check_finite_sifs(int ncracktip, View1<const double> ki, View1<const double> kii)
{
    for (int i = 1; i <= ncracktip; ++i) {
        if (std::isfinite(ki(i)) && std::isfinite(kii(i))) continue;
        write_log(LogTo::file_then_console,
                  FreeRecord().text("   K_I or K_II is not finite at crack tip No.").integer(i));
        mark_results_not_determined();
        return;
    }
}

}  // namespace crackbem
