// Input reading benchmark.
//
// Writes the node and element blocks of a closed polygon of N elements (N
// from 32000, doubling up to the first number) to a file in a temporary
// directory, in the layout of input.dat with coordinates of 17 significant
// digits, and times model preparation of step 0 on it: opening the file and
// reading its 2 N + 2 lines through the record reader. Prints the median
// and the best of the repeats, with the lines read per second and the
// megabytes read per second of the median. The machine's load changes the
// figures: repeat on an idle machine.
//
// Usage: bench_input_reading [largest N, default 256000] [repeats, default 7]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bem/prep_model.hpp"
#include "bench/bench_arguments.hpp"
#include "bench/bench_timing.hpp"
#include "common/array.hpp"
#include "common/record_reader.hpp"
#include "common/run_files.hpp"

using namespace crackbem;

namespace {

// The two blocks of a polygon of N nodes on a slightly wavy circle; element
// i runs from node i to node i + 1, with tractions given.
void write_model(const std::string& path, int N)
{
    std::ofstream out(path);
    out.precision(17);
    out << "Nodes\n";
    for (int i = 1; i <= N; ++i) {
        const double t = 2.0 * std::numbers::pi * (i - 1) / N;
        const double r = 100.0 + 0.37 * std::sin(7.0 * t);
        out << i << ' ' << r * std::cos(t) << ' ' << r * std::sin(t) << '\n';
    }
    out << "Elements\n";
    for (int i = 1; i <= N; ++i) out << i << ' ' << i << ' ' << (i % N) + 1 << " 2.0 2.0 0.0 0.0\n";
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Seconds of one model preparation of step 0 that reads the file.
double prepare_time(const std::string& path, int N)
{
    Array2<double> xy_col("xy_col", 2, N), xy_node("xy_node", 2, N), dnorm("dnorm", 2, N), xy_field("xy_field", 2, 0);
    Array2<int> nconn("nconn", 2, N);
    Array3<double> bc("bc", 2, 2, N);
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    RecordReader reader("input.dat");
    const double t0 = bench::seconds();
    if (!reader.open(path)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    run_files().input_dat = &reader;
    PREP_MODEL(N, xy_col, xy_node, nconn, bc, dnorm, 0, xy_field, xmin, xmax, ymin, ymax, 0);
    const double t = bench::seconds() - t0;
    run_files().input_dat = nullptr;
    if (!(xmax > xmin) || xy_node(1, N) == 0.0) {
        std::fprintf(stderr, "model of %d elements read wrongly\n", N);
        std::exit(1);
    }
    return t;
}

}  // namespace

constexpr const char* kUsage =
    "Usage: bench_input_reading [largest N] [repeats]\n"
    "Times the reading of the node and element blocks of input.dat (model preparation\n"
    "of step 0) for N from 32000 elements, doubling up to the first number (default\n"
    "256000), each the second number of times (default 7).\n";

int main(int argc, char** argv)
{
    const std::vector<int> args = bench::parse_arguments(argc, argv, kUsage, 1, 2);
    const int largest = args.size() > 0 ? args[0] : 256000;
    const int repeats = args.size() > 1 ? args[1] : 7;

    char dir_template[] = "/tmp/bench_input_reading.XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (dir == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string path = std::string(dir) + "/input.dat";

    std::printf("%8s %10s %10s %10s %12s %9s\n", "N", "MB", "median s", "best s", "lines/s", "MB/s");
    for (int N = std::min(32000, largest); N <= largest; N *= 2) {
        write_model(path, N);
        const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        std::vector<double> t;
        for (int r = 0; r < repeats; ++r) t.push_back(prepare_time(path, N));
        const double med = bench::median(t);
        std::printf("%8d %10.2f %10.4f %10.4f %12.0f %9.1f\n", N, mb, med, *std::min_element(t.begin(), t.end()),
                    (2.0 * N + 2.0) / med, mb / med);
        std::fflush(stdout);
        if (N > largest / 2) break;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
