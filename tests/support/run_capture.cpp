/*
 * Swaps the streams in run_files() for string buffers and the working directory for a scratch one,
 * each undone by its object's destructor, so nested objects must end in reverse order.
 */
#include "run_capture.hpp"

#include <fstream>
#include <unistd.h>

namespace crackbem::test {

CapturedRun::CapturedRun(bool capture_error) : saved_(run_files())
{
    RunFiles& f = run_files();
    f.console.stream = &console_;
    if (capture_error) f.error.stream = &error_;
    f.log.stream = &log_;
    f.field_plt.stream = &field_;
    f.animation_plt.stream = &animation_;
    f.input_dat = &dat_;
    f.input_fmm = &fmm_;
}

// The body runs before the member streams are destroyed, so run_files() stops pointing at them in
// time.
CapturedRun::~CapturedRun() { run_files() = saved_; }

void CapturedRun::set_input_dat(const std::string& text)
{
    dat_text_.str(text);
    // str() keeps the state flags, so an end of file from earlier reading would block the new
    // text.
    dat_text_.clear();
    dat_.attach(dat_text_);
}

void CapturedRun::set_input_fmm(const std::string& text)
{
    fmm_text_.str(text);
    fmm_text_.clear();
    fmm_.attach(fmm_text_);
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

ScratchDir::ScratchDir(const std::string& name)
{
    // The process id keeps test processes running at the same time apart.
    path_ = std::filesystem::temp_directory_path() /
            ("crackbem-test-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir()
{
    // The error_code overloads keep file system failures from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write_file(const std::string& name, const std::string& text) const
{
    std::ofstream(path_ / name) << text;
}

std::string ScratchDir::read_file(const std::string& name) const
{
    std::ifstream in(path_ / name);
    std::ostringstream s;
    // A missing file inserts nothing, so the result is empty.
    s << in.rdbuf();
    return s.str();
}

}  // namespace crackbem::test
