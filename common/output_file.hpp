// An output file of the run with a buffer of its own, large enough that long
// tables reach the system in few large writes rather than one per 8 KB.
//
// The buffer hands the system whole lines: when it fills, it writes up to
// its last line end and keeps the unfinished line for the next write, so a
// run stopped by a signal leaves no line without its end. A flush or a close
// writes everything.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace crackbem {

// The stream buffer over a file descriptor.
class LineFileBuffer : public std::streambuf {
public:
    explicit LineFileBuffer(std::size_t size);
    ~LineFileBuffer() override;
    LineFileBuffer(const LineFileBuffer&) = delete;
    LineFileBuffer& operator=(const LineFileBuffer&) = delete;

    // Opens the file with the open(2) flags given (write only is added);
    // false, with errno set, when it cannot.
    bool open(const std::string& path, int flags);
    // Writes what is buffered and closes; false when either fails.
    bool close();
    bool is_open() const { return fd_ >= 0; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes n bytes from p, over as many system writes as it takes.
    bool write_out(const char* p, std::size_t n);

    std::vector<char> buffer_;
    int fd_ = -1;
};

// An output stream on a LineFileBuffer.
class OutputStream : public std::ostream {
public:
    explicit OutputStream(std::size_t buffer_size);
    // The stream fails when the file cannot be opened.
    void open(const std::string& path, int flags);
    // Writes what is buffered and closes; the stream fails when that fails.
    void close();
    bool is_open() const { return buffer_.is_open(); }

private:
    LineFileBuffer buffer_;
};

struct OutputFile {
    static constexpr std::size_t kBufferSize = 256 * 1024;

    OutputStream stream{kBufferSize};

    // Creates the file, or empties it; the stream fails when it cannot.
    void create(const std::string& path);
    // Creates a file that does not exist yet; the stream fails when the
    // name is taken (by a file, a directory or a symbolic link) or the file
    // cannot be created.
    void create_new(const std::string& path);
};

}  // namespace crackbem
