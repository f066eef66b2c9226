/*
 * Backs the owning arrays with zeroed heap memory, ending the run when it cannot be had, and
 * reports a bad index before aborting.
 */
#include "common/array.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "common/run_end.hpp"

namespace crackbem {

namespace detail {
void index_out_of_range(int dim, long long index, long long lo, long long hi)
{
    std::fprintf(stderr, "crackbem: internal error: index %lld of dimension %d outside %lld..%lld\n",
                 index, dim, lo, hi);
    std::abort();
}
}  // namespace detail

void* allocate_storage(std::string_view what, long long count, std::size_t elem_size)
{
    // An empty array holds null, so null below can only mean failure.
    if (count <= 0) return nullptr;
    // Dividing keeps the test itself from wrapping: with 8-byte elements and a 64-bit size_t,
    // counts above 2^61 - 1 fail.
    const bool overflow =
        static_cast<unsigned long long>(count) > std::numeric_limits<std::size_t>::max() / elem_size;
    void* p = overflow ? nullptr : std::calloc(static_cast<std::size_t>(count), elem_size);
    if (p == nullptr) {
        fail_run("insufficient memory: cannot allocate " + std::string(what) + " (" +
                 std::to_string(count) + " entries of " + std::to_string(elem_size) + " bytes)");
    }
    return p;
}

// Pairs with calloc above; null from an empty array is harmless.
void release_storage(void* p) { std::free(p); }

}  // namespace crackbem
