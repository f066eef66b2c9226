// Cost of one formatted number in the text-record writer, per field kind.
//
// Each kind formats the same deterministic set of values (reals of random
// sign and mantissa with decimal exponents from -8 to 8, the range of
// coordinates, displacements and stresses in the result files; whole
// numbers from 1 to a million), five times over; the median time per value
// is printed. The rows are those of the result files: the boundary-table
// row (one 6-column integer and seven 22-column exponent fields), the point
// row (seven 16-column fields) and the segment row (two 20-column
// integers).
//
// Usage: bench_text_record [values per kind, default 1000000] [repeats, default 5]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_arguments.hpp"
#include "bench/bench_timing.hpp"
#include "common/text_record.hpp"

using namespace crackbem;

namespace {

std::vector<double> reals(int n)
{
    std::mt19937_64 gen(13);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-8, 8);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = (gen() & 1 ? -1.0 : 1.0) * mantissa(gen) * std::pow(10.0, exponent(gen));
    return v;
}

std::vector<long long> integers(int n)
{
    std::mt19937_64 gen(31);
    std::uniform_int_distribution<long long> value(1, 1000000);
    std::vector<long long> v(static_cast<std::size_t>(n));
    for (long long& x : v) x = value(gen);
    return v;
}

// Characters written, summed over every run, so that no formatting is
// left out by the compiler.
std::size_t written = 0;

// Median nanoseconds per item of `one(i)` for i = 0 .. n-1.
double time_per_item(int n, int repeats, const std::function<std::size_t(int)>& one)
{
    std::vector<double> t;
    for (int r = 0; r < repeats; ++r) {
        const double t0 = bench::seconds();
        std::size_t chars = 0;
        for (int i = 0; i < n; ++i) chars += one(i);
        t.push_back(bench::seconds() - t0);
        written += chars;
    }
    return bench::median(t) * 1e9 / n;
}

}  // namespace

const char kUsage[] =
    "Usage: bench_text_record [values per kind] [repeats]\n"
    "Times the formatting of numbers by the text-record writer for every field kind\n"
    "(default 1000000 values, median of 5 repeats) and prints nanoseconds per value.\n";

int main(int argc, char** argv)
{
    const std::vector<int> args = bench::parse_arguments(argc, argv, kUsage, 1, 2);
    const int n = args.size() > 0 ? args[0] : 1000000;
    const int repeats = args.size() > 1 ? args[1] : 5;
    const std::vector<double> x = reals(n);
    const std::vector<long long> k = integers(n);

    struct Kind {
        const char* name;
        std::function<std::size_t(int)> one;
    };
    const Kind kinds[] = {
        {"E22.14", [&](int i) { return fixed_exponent(x[i], 22, 14).size(); }},
        {"E16.8", [&](int i) { return fixed_exponent(x[i], 16, 8).size(); }},
        {"E20.8", [&](int i) { return fixed_exponent(x[i], 20, 8).size(); }},
        {"E12.4", [&](int i) { return fixed_exponent(x[i], 12, 4).size(); }},
        {"D12.3", [&](int i) { return fixed_exponent(x[i], 12, 3, 'D').size(); }},
        {"E8.2", [&](int i) { return fixed_exponent(x[i], 8, 2).size(); }},
        {"F10.2", [&](int i) { return fixed_point(x[i], 10, 2).size(); }},
        {"I6", [&](int i) { return fixed_integer(k[i], 6).size(); }},
        {"I20", [&](int i) { return fixed_integer(k[i], 20).size(); }},
        {"free real", [&](int i) { return free_real_item(x[i]).size(); }},
        {"free integer", [&](int i) { return free_integer_item(k[i]).size(); }},
        // The rows as the result files build them: fields appended in place.
        {"table row (I6 + 7 E22.14)",
         [&](int i) {
             std::string row(1, ' ');
             append_fixed_integer(row, k[i], 6);
             for (int j = 0; j < 7; ++j) append_fixed_exponent(row, x[(i + j) % n], 22, 14);
             return row.size();
         }},
        {"point row (7 E16.8)",
         [&](int i) {
             std::string row;
             row.reserve(7 * 16);
             for (int j = 0; j < 7; ++j) append_fixed_exponent(row, x[(i + j) % n], 16, 8);
             return row.size();
         }},
        {"segment row (2 I20)",
         [&](int i) {
             std::string row;
             append_fixed_integer(row, k[i], 20);
             append_fixed_integer(row, k[(i + 1) % n], 20);
             return row.size();
         }},
    };

    std::printf("%d values per kind, median of %d\n", n, repeats);
    std::printf("%-28s %12s\n", "field", "ns/item");
    for (const Kind& kind : kinds) {
        std::printf("%-28s %12.1f\n", kind.name, time_per_item(n, repeats, kind.one));
        std::fflush(stdout);
    }
    std::printf("(%zu characters written)\n", written);
    return 0;
}
