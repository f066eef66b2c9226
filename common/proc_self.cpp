/*
 * Reads small /proc files and decides whether the running code comes from the file behind
 * /proc/self/exe. The decision takes the address of a function of this program, finds the mapping
 * that holds it in the text of /proc/self/maps, and compares that mapping's file with the one stat
 * reports. Any step that cannot be completed gives an empty result or false, so callers see doubt
 * as "no".
 */
#include "common/proc_self.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <charconv>
#include <string>

namespace crackbem {

namespace {

// One line of /proc/self/maps: "start-end perms offset major:minor inode   path".
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    FileId file;
    // A view into the parsed line, valid only while the maps text lives.
    std::string_view path;
};

// Reads a number in `base` at `at`, then expects `sep` (unless it is '\0').
template <typename T>
bool read_number(std::string_view line, size_t& at, T& value, int base, char sep)
{
    const auto [end, ec] = std::from_chars(line.data() + at, line.data() + line.size(), value, base);
    if (ec != std::errc()) return false;
    at = static_cast<size_t>(end - line.data());
    if (sep == '\0') return true;
    if (at >= line.size() || line[at] != sep) return false;
    ++at;
    return true;
}

// Expects `at` on the first character of a field and leaves it on the first of the next; false
// when no field follows.
bool skip_field(std::string_view line, size_t& at)
{
    at = line.find(' ', at);
    if (at == std::string_view::npos) return false;
    at = line.find_first_not_of(' ', at);
    return at != std::string_view::npos;
}

// Addresses and device numbers are hexadecimal, the inode decimal: "1000-3000 r-xp 0 08:10 42
// /bin/x" gives start 4096, end 12288, device 8:16 and inode 42.
std::optional<Mapping> parse_mapping(std::string_view line)
{
    Mapping m;
    size_t at = 0;
    if (!read_number(line, at, m.start, 16, '-') || !read_number(line, at, m.end, 16, ' ')) return std::nullopt;
    if (!skip_field(line, at) || !skip_field(line, at)) return std::nullopt;  // perms, offset
    if (!read_number(line, at, m.file.major, 16, ':') || !read_number(line, at, m.file.minor, 16, ' '))
        return std::nullopt;
    // The inode may end the line, as unnamed mappings have no path, so no separator is demanded.
    if (!read_number(line, at, m.file.inode, 10, '\0')) return std::nullopt;
    const size_t path = line.find_first_not_of(' ', at);
    if (path != std::string_view::npos) m.path = line.substr(path);
    return m;
}

}  // namespace

std::string read_proc_file(const char* path)
{
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    // Reads to the end of the file, because /proc files do not report their length beforehand.
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

std::string own_process_name()
{
    std::string name = read_proc_file("/proc/self/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

std::optional<FileId> file_id(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0) return std::nullopt;
    return FileId{major(st.st_dev), minor(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

bool code_mapped_from(std::string_view maps, std::uintptr_t code, const FileId& exe)
{
    for (size_t at = 0; at < maps.size();) {
        size_t end = maps.find('\n', at);
        if (end == std::string_view::npos) end = maps.size();
        const std::optional<Mapping> m = parse_mapping(maps.substr(at, end - at));
        at = end + 1;
        // The end address is exclusive. Mappings do not overlap, so the first one holding the
        // address settles the answer.
        if (!m || code < m->start || code >= m->end) continue;
        if (m->file.inode == 0) return false;  // anonymous memory
        if (m->file == exe) return true;
        // Names such as "[vdso]" are no files to look up.
        if (m->path.empty() || m->path.front() != '/') return false;
        // An unreachable path yields an empty optional, which compares unequal to exe.
        return file_id(std::string(m->path).c_str()) == exe;
    }
    return false;
}

bool exe_holds_own_code()
{
    // stat follows the link as the kernel's exec does; a launcher may answer
    // open and readlink of /proc/self/exe with its program's file instead.
    const std::optional<FileId> exe = file_id("/proc/self/exe");
    if (!exe) return false;
    return code_mapped_from(read_proc_file("/proc/self/maps"), reinterpret_cast<std::uintptr_t>(&exe_holds_own_code),
                            *exe);
}

}  // namespace crackbem
