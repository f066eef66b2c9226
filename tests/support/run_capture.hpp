// Test support: capture the run's console, error and output.dat streams in
// strings, feed a reader from a string, and run inside a scratch directory.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/record_reader.hpp"
#include "common/run_files.hpp"

namespace crackbem::test {

// Points the run streams at string streams for the lifetime of the object
// and restores them afterwards.
class CapturedRun {
public:
    // Death tests match what reaches the real standard error: pass
    // capture_error = false to leave the error stream there.
    explicit CapturedRun(bool capture_error = true);
    ~CapturedRun();
    CapturedRun(const CapturedRun&) = delete;
    CapturedRun& operator=(const CapturedRun&) = delete;

    std::string console() const { return console_.str(); }
    std::string log() const { return log_.str(); }
    std::string error() const { return error_.str(); }
    std::string field_plt() const { return field_.str(); }
    std::string animation_plt() const { return animation_.str(); }

    // Feeds input.dat / input.fmm from the given text.
    void set_input_dat(const std::string& text);
    void set_input_fmm(const std::string& text);

private:
    std::ostringstream console_, log_, error_, field_, animation_;
    std::istringstream dat_text_, fmm_text_;
    RecordReader dat_{"input.dat"}, fmm_{"input.fmm"};
    RunFiles saved_;
};

// Splits text into lines (without terminators).
std::vector<std::string> split_lines(const std::string& text);

// A fresh scratch directory under the system temporary directory, made the
// working directory for the lifetime of the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    const std::filesystem::path& path() const { return path_; }
    void write_file(const std::string& name, const std::string& text) const;
    std::string read_file(const std::string& name) const;

private:
    std::filesystem::path path_;
    std::filesystem::path old_;
};

}  // namespace crackbem::test
