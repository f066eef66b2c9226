/*
 * Runs a program through the shell in a scratch directory of its own and gathers what it left
 * there. Both public run functions choose an executable and hand over to one helper, which writes
 * the inputs, lets the caller prepare the directory, runs the command and reads the results. The
 * outcome shares ownership of the directory, so further files can be read while a copy of it
 * lives. The rest builds the default input texts.
 */
#include "run_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace crackbem::test {

namespace {

// The lines of a regular file (a device the test linked in its place, such
// as /dev/full, reads as empty).
std::vector<std::string> read_lines(const std::filesystem::path& p)
{
    std::vector<std::string> lines;
    if (!std::filesystem::is_regular_file(p)) return lines;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

// Reads the file at the time of the call, so a copy of the outcome that owns the directory must
// still be alive.
std::vector<std::string> RunOutcome::file(const std::string& name) const
{
    return read_lines(std::filesystem::path(dir) / name);
}

// Tells a missing file from an empty one, which file() cannot do. It also accepts entries that are
// not regular files.
bool RunOutcome::exists(const std::string& name) const
{
    return std::filesystem::exists(std::filesystem::path(dir) / name);
}

namespace {

// Runs the program exe in a fresh scratch directory that holds the given
// input files; env is put before the command.
RunOutcome run_program(const std::string& exe, const std::string& name, const std::string& input_dat,
                       const std::string& input_fmm, const std::function<void()>& prepare, const std::string& env,
                       const std::vector<std::string>& args)
{
    namespace fs = std::filesystem;
    RunOutcome out;
    // The process id keeps test processes that run side by side apart. Within one process the name
    // must be unique among live outcomes, since a second run of that name clears the directory
    // first.
    const fs::path dir = fs::temp_directory_path() / ("crackbem-run-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    out.dir = dir.string();
    // A shared_ptr calls its deleter even for a null pointer, so this one serves only to remove
    // the directory with the last copy. The error_code overload reports a failed removal without
    // throwing from a destructor.
    out.cleanup = std::shared_ptr<void>(nullptr, [dir](void*) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    });
    // The temporary stream closes at the end of the statement, so the file is complete before
    // prepare or the program sees it.
    if (!input_dat.empty()) std::ofstream(dir / "input.dat") << input_dat;
    if (!input_fmm.empty()) std::ofstream(dir / "input.fmm") << input_fmm;

    // Runs after the inputs are written, so it can change or replace them by relative path. The
    // working directory belongs to the whole process and is therefore set back afterwards.
    if (prepare) {
        const fs::path old = fs::current_path();
        fs::current_path(dir);
        prepare();
        fs::current_path(old);
    }
    // The assignments in env stand before the executable and so hold for this command only; env
    // must end with a blank. The quotes keep a path with blanks in one piece.
    std::string command = "cd '" + dir.string() + "' && " + env + "'" + exe + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >console.txt 2>error.txt";
    const int status = std::system(command.c_str());
    // Decodes the wait status of the shell: an exit with 3 gives 3, an end by a signal gives -1.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.console = read_lines(dir / "console.txt");
    out.error = read_lines(dir / "error.txt");
    out.output_dat = read_lines(dir / "output.dat");
    return out;
}

}  // namespace

RunOutcome run_analysis(const std::string& name, const std::string& input_dat, const std::string& input_fmm,
                        const std::function<void()>& prepare, const std::string& amplitude,
                        const std::vector<std::string>& args, const std::string& terminate_step)
{
    // Each assignment ends with the blank that run_program relies on. An amplitude of 0.5 alone
    // gives "CRACKBEM_DOUBLE_AMPLITUDE=0.5 "; an empty argument adds nothing.
    std::string env;
    if (!amplitude.empty()) env += "CRACKBEM_DOUBLE_AMPLITUDE=" + amplitude + " ";
    if (!terminate_step.empty()) env += "CRACKBEM_DOUBLE_TERMINATE_STEP=" + terminate_step + " ";
    return run_program(CRACKBEM_DOUBLE_EXE, name, input_dat, input_fmm, prepare, env, args);
}

RunOutcome run_crackbem(const std::string& name, const std::string& input_dat, const std::string& input_fmm)
{
    // The empty braces make an empty function, which tests false, so no preparation step runs.
    return run_program(CRACKBEM_EXE, name, input_dat, input_fmm, {}, "", {});
}

std::string PlateInput::text() const
{
    // The model and the tip block bring their own line ends. A model put in the plate's place must
    // end with one too, or the tip header would join its last record.
    return title + "\n" + analysis + "\n" + size + "\n" + material + "\n" + threshold + "\n" + growth_law + "\n" +
           counts + "\n" + increment + "\n" + remote + "\n" + model + tip_block;
}

std::string plate_model()
{
    // The outline runs counterclockwise from the crack mouth and back. Nodes 1 and 6 share the
    // mouth, 7 and 11 as well as 8 and 10 coincide on the two faces, and node 9 is the tip.
    // Elements 6 to 8 lead to the tip and 9 to 11 away from it, the numbers that the default tip
    // block lists from the tip outwards.
    return "Nodes\n"
           "1, 0.0, 0.0\n"
           "2, 0.0, -1.0\n"
           "3, 2.0, -1.0\n"
           "4, 2.0, 1.0\n"
           "5, 0.0, 1.0\n"
           "6, 0.0, 0.0\n"
           "7, 0.3333333333333333, 0.0\n"
           "8, 0.6666666666666666, 0.0\n"
           "9, 1.0, 0.0\n"
           "10, 0.6666666666666666, 0.0\n"
           "11, 0.3333333333333333, 0.0\n"
           "Elements\n"
           "1, 1, 2, 1.0, 1.0, 0.0, 0.0\n"
           "2, 2, 3, 2.0, 2.0, 0.0, 0.0\n"
           "3, 3, 4, 2.0, 2.0, 0.0, 0.0\n"
           "4, 4, 5, 2.0, 2.0, 0.0, 0.0\n"
           "5, 5, 6, 2.0, 2.0, 0.0, 0.0\n"
           "6, 6, 7, 2.0, 2.0, 0.0, 0.0\n"
           "7, 7, 8, 2.0, 2.0, 0.0, 0.0\n"
           "8, 8, 9, 2.0, 2.0, 0.0, 0.0\n"
           "9, 9, 10, 2.0, 2.0, 0.0, 0.0\n"
           "10, 10, 11, 2.0, 2.0, 0.0, 0.0\n"
           "11, 11, 1, 2.0, 2.0, 0.0, 0.0\n";
}

std::string default_fmm() { return "10, 8, 20, 20, 1.0e-6\n0, 0, 0, 50, 0\n"; }

}  // namespace crackbem::test
