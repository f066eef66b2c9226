// An output file of the run with a buffer of its own, large enough that long
// tables reach the system in few large writes rather than one per 8 KB.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace crackbem {

struct OutputFile {
    static constexpr std::size_t kBufferSize = 256 * 1024;

    std::vector<char> buffer;  // declared before the stream, so it outlives it
    std::ofstream stream;

    // Creates the file, or empties it; the stream fails when it cannot.
    void create(const std::string& path);
};

}  // namespace crackbem
