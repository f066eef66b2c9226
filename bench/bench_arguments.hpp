// Command line of the benchmark programs: whole numbers only, and --help.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace crackbem::bench {

// Exit status of a command line the program does not understand.
inline constexpr int kUsageStatus = 2;

// The numbers of the command line, in order. --help or -h prints the usage
// to standard output and ends the program with status 0. Anything else
// than a whole number of at least min_value, or more than max_count
// numbers, prints what is wrong and the usage to standard error and ends
// the program with kUsageStatus.
inline std::vector<int> parse_arguments(int argc, char** argv, const char* usage, int min_value, int max_count)
{
    std::vector<int> values;
    const auto refuse = [&](const std::string& what) {
        std::fprintf(stderr, "%s: %s\n%s", argv[0], what.c_str(), usage);
        std::exit(kUsageStatus);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(argv[i], &end, 10);
        if (arg.empty() || *end != '\0' || errno != 0 || v > 1000000000L)
            refuse("unknown argument '" + arg + "' (whole numbers are expected)");
        if (v < min_value) refuse("argument '" + arg + "' is below " + std::to_string(min_value));
        if (static_cast<int>(values.size()) == max_count)
            refuse("too many arguments (at most " + std::to_string(max_count) + ")");
        values.push_back(static_cast<int>(v));
    }
    return values;
}

}  // namespace crackbem::bench
