// Defaults of the fast multipole capacities and the leaf-list size.
#pragma once

#include "common/model.hpp"

namespace crackbem {

// Replaces ncellmx, nleafmx and nwksz when they are <= 0, from
// max_leaf_elems and the element count N, in 32-bit integer arithmetic
// with truncating division; always recomputes leaf_list_size for N.
// A default that does not fit a 32-bit integer ends the run, and so does
// max_leaf_elems <= 0 while ncellmx or nleafmx is due.
void SET_FMM_DEFAULTS(int N, FmmSettings& s);

// The check of max_leaf_elems made at start-up, before any division.
void check_fmm_default_divisor(const FmmSettings& s);

}  // namespace crackbem
