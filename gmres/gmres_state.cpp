/*
 * Keeps the solver's state in a function-local static, created at the first call.
 */
#include "gmres/gmres_state.hpp"

namespace crackbem {

GmresSavedState& gmres_saved_state()
{
    static GmresSavedState state;
    return state;
}

}  // namespace crackbem
