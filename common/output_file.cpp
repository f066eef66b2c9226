/*
 * Gathers stream output in a fixed buffer and passes it to a file descriptor with plain system
 * writes. A full put area leads to overflow, a flush or close to sync, and both send their bytes
 * through write_out. Failures come back as return values, which the stream turns into its error
 * state. Until a file is open the put area is empty, so the first character reaches overflow and
 * is refused.
 */
#include "common/output_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace crackbem {

LineFileBuffer::LineFileBuffer(std::size_t size) : buffer_(size) {}

LineFileBuffer::~LineFileBuffer() { close(); }

bool LineFileBuffer::open(const std::string& path, int flags)
{
    if (fd_ >= 0) return false;
    do {
        fd_ = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) return false;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

bool LineFileBuffer::close()
{
    if (fd_ < 0) return false;
    const bool written = sync() == 0;
    // The descriptor is released even when the flush failed, so the object can be opened again.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    setp(nullptr, nullptr);
    return written && closed;
}

bool LineFileBuffer::write_out(const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t k = ::write(fd_, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

LineFileBuffer::int_type LineFileBuffer::overflow(int_type c)
{
    if (fd_ < 0) return traits_type::eof();
    // The whole lines go out; the unfinished one moves to the front. A line
    // longer than the buffer goes out as it stands.
    char* const begin = pbase();
    const std::size_t held = static_cast<std::size_t>(pptr() - begin);
    std::size_t whole = held;
    while (whole > 0 && begin[whole - 1] != '\n') --whole;
    // With 8 bytes "ab\ncd\nef" held, whole is 6 and kept is 2: "ef" moves to the front and c
    // lands behind it.
    if (whole == 0) whole = held;
    const bool ok = write_out(begin, whole);
    const std::size_t kept = held - whole;
    std::memmove(begin, begin + whole, kept);
    setp(begin, begin + buffer_.size());
    pbump(static_cast<int>(kept));
    if (!ok) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int LineFileBuffer::sync()
{
    if (fd_ < 0) return 0;
    const bool ok = write_out(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return ok ? 0 : -1;
}

OutputStream::OutputStream(std::size_t buffer_size) : std::ostream(nullptr), buffer_(buffer_size)
{
    // The base is constructed before buffer_, so it starts with no buffer; attaching one here also
    // clears the bad state that a null buffer sets.
    rdbuf(&buffer_);
}

void OutputStream::open(const std::string& path, int flags)
{
    if (!buffer_.open(path, flags)) setstate(std::ios::failbit);
}

void OutputStream::close()
{
    if (!buffer_.close()) setstate(std::ios::failbit);
}

void OutputFile::create(const std::string& path) { stream.open(path, O_CREAT | O_TRUNC); }

void OutputFile::create_new(const std::string& path) { stream.open(path, O_CREAT | O_EXCL | O_NOFOLLOW); }

}  // namespace crackbem
