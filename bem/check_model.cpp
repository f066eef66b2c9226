// Model refusal. PREP_MODEL calls it on every step, right after reading on
// step 0: one pass over the elements, cheap next to any solve, and it keeps
// an out-of-range node number of a grown model from ever being used.
#include "bem/check_model.hpp"

#include <string>

#include "common/run_end.hpp"

namespace crackbem {

namespace {

std::string element_name(int i, int istep)
{
    if (istep == 0) return "input.dat, element record " + std::to_string(i);
    return "element " + std::to_string(i) + " of the model of step " + std::to_string(istep);
}

}  // namespace

void CHECK_MODEL(int N, View2<const double> xy_node, View2<const int> nconn, int istep)
{
    if (N < 1) fail_run("model refused: " + std::to_string(N) + " elements, at least one is needed");

    for (int i = 1; i <= N; ++i) {
        for (int end = 1; end <= 2; ++end) {
            const int node = nconn(end, i);
            if (node < 1 || node > N) {
                fail_run("model refused: " + element_name(i, istep) + ": " +
                         (end == 1 ? "first" : "second") + " node " + std::to_string(node) + " is outside 1.." +
                         std::to_string(N));
            }
        }
        const int a = nconn(1, i);
        const int b = nconn(2, i);
        if (xy_node(1, a) == xy_node(1, b) && xy_node(2, a) == xy_node(2, b)) {
            fail_run("model refused: " + element_name(i, istep) + ": zero length, both nodes (" +
                     std::to_string(a) + " and " + std::to_string(b) + ") at the same coordinates");
        }
    }
}

}  // namespace crackbem
