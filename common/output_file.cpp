#include "common/output_file.hpp"

namespace crackbem {

void OutputFile::create(const std::string& path)
{
    // A file buffer takes a buffer of its own only before it opens.
    buffer.resize(kBufferSize);
    stream.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    stream.open(path, std::ios::out | std::ios::trunc);
}

}  // namespace crackbem
