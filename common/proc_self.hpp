// What the process reads of itself in /proc: small files whole, and
// whether /proc/self/exe is the file that holds the code it runs. A
// launcher that runs the program as its own image (valgrind, an emulator)
// leaves /proc/self/exe on the launcher: starting /proc/self/exe again
// would start the launcher without its program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crackbem {

// The whole of a small file such as /proc/self/cmdline; empty when it
// cannot be read.
std::string read_proc_file(const char* path);

// The process name the kernel keeps (/proc/self/comm, at most 15 bytes);
// empty when it cannot be read.
std::string own_process_name();

// A file as the kernel names it: the device numbers and the inode.
struct FileId {
    unsigned long major = 0;
    unsigned long minor = 0;
    unsigned long long inode = 0;
    bool operator==(const FileId&) const = default;
};

// The file at `path`, links followed; none when it cannot be reached.
std::optional<FileId> file_id(const char* path);

// Whether, in a /proc/self/maps text, the file mapping that holds the
// address `code` is the file `exe`: the same device and inode, or the file
// found at the mapping's path is `exe` (a stacked file system such as
// overlayfs shows the mapping by the inode of the file beneath). False when
// no file mapping holds the address.
bool code_mapped_from(std::string_view maps, std::uintptr_t code, const FileId& exe);

// Whether /proc/self/exe is the file that holds this program's code.
bool exe_holds_own_code();

}  // namespace crackbem
