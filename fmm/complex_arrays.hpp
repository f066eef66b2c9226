// The complex expansion arrays of the fast multipole passes: moment1,
// moment2 (terms 0..num_terms) and local1, local2 (terms 0..num_local_terms),
// one column per cell 1..ncellmx. A complex value is stored as two reals,
// real part first (std::complex guarantees that layout).
#pragma once

#include <complex>
#include <string_view>

#include "common/array.hpp"

namespace crackbem {

using Complex = std::complex<double>;

// (term 0..nterms, cell 1..ncellmx); column(c) is the 0-based View1 of one cell.
using ExpansionView = View2<Complex>;
using ConstExpansionView = View2<const Complex>;
using ExpansionArray = Array2<Complex>;

// An owning expansion array with terms 0..nterms for cells 1..ncellmx,
// zero-initialised; nterms < 0 gives no rows.
inline ExpansionArray make_expansion_array(std::string_view what, int nterms, int ncellmx)
{
    return ExpansionArray(what, static_cast<long long>(nterms) + 1, ncellmx, 0, 1);
}

}  // namespace crackbem
