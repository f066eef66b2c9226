// Defaults of the fast multipole capacities and the leaf-list size.
#pragma once

#include "common/model.hpp"

namespace crackbem {

// The lower bounds of the capacities that input.fmm gives as <= 0, for the
// element count N of this step: ncellmx, nleafmx and nwksz that are <= 0,
// or were so as read (marked sized), take the defaults of max_leaf_elems
// and N, with truncating division, in every step; the fast multipole
// solver raises them to what the step's tree needs. Always recomputes
// leaf_list_size for N. The sizes are formed without overflow.
// max_leaf_elems <= 0 while ncellmx or nleafmx is due ends the run.
// When the fast multipole solver runs, a size that does not fit a 32-bit
// integer ends the run with its true value; otherwise the sizes are never
// used and one beyond 32 bits is kept as the largest 32-bit integer.
void SET_FMM_DEFAULTS(int N, FmmSettings& s, bool fast_multipole);

// The check of max_leaf_elems made at start-up, before any division.
void check_fmm_default_divisor(const FmmSettings& s);

}  // namespace crackbem
