// Whole runs of the program in which two tips grow towards each other in
// the same step: every zone of the animation file is checked by the
// all-pairs segment test of the grown models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grown_geometry.hpp"
#include "run_fixture.hpp"

namespace crackbem::test {
namespace {

std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct PairCase {
    const char* folder;           // under tests/cases
    std::size_t elements0;        // before growth
    std::vector<double> k_i;      // K_I of every SIF line of the console, in order
    bool symmetric;               // K_II is zero but for rounding
};

struct SifLine {
    double k_i, k_ii;
};

// The K_I and K_II of the console's SIF lines, in order.
std::vector<SifLine> sif_lines(const std::vector<std::string>& console)
{
    std::vector<SifLine> out;
    for (const std::string& line : console) {
        const std::size_t a = line.find("K_I =");
        const std::size_t b = line.find("K_II =");
        if (line.find("Crack Tip No.") == std::string::npos || a == std::string::npos || b == std::string::npos)
            continue;
        out.push_back({std::strtod(line.c_str() + a + 5, nullptr), std::strtod(line.c_str() + b + 6, nullptr)});
    }
    return out;
}

class GrowthPairs : public ::testing::TestWithParam<PairCase> {};

// Both cracks have their two tips in the table; the two tips that grow
// towards each other stop in step 0, the outer two grow in every step.
TEST_P(GrowthPairs, NoZoneOfTheAnimationFileHasCrossingsOrOverlaps)
{
    const PairCase& c = GetParam();
    const std::string dir = std::string(CRACKBEM_SOURCE_DIR) + "/tests/cases/" + c.folder + "/";
    const RunOutcome r =
        run_crackbem(std::string("pairs-") + c.folder, read_text(dir + "input.dat"), read_text(dir + "input.fmm"));
    ASSERT_EQ(r.status, 0);
    const std::vector<GrownGeometry> zones = read_plt_zones(r.file("output_propagation_animation.plt"));
    ASSERT_EQ(zones.size(), 3u);
    for (std::size_t z = 0; z < zones.size(); ++z) {
        EXPECT_EQ(zones[z].elements.size(), c.elements0 + 12 * (z + 1)) << "zone " << z + 1;
        EXPECT_EQ(contacts(zones[z]), Strings{}) << "zone " << z + 1;
    }
    // The dense solve rounds differently on other thread counts, so the
    // printed K are compared to their four digits, and a K_II that is zero
    // by symmetry only against K_I.
    const std::vector<SifLine> sifs = sif_lines(r.console);
    ASSERT_EQ(sifs.size(), c.k_i.size());
    for (std::size_t i = 0; i < sifs.size(); ++i) {
        EXPECT_NEAR(sifs[i].k_i, c.k_i[i], 6e-4 * c.k_i[i]) << "SIF line " << i + 1;
        if (c.symmetric) {
            EXPECT_LT(std::fabs(sifs[i].k_ii), 1e-9 * c.k_i[i]) << "SIF line " << i + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GrowthPairs,
                         ::testing::Values(PairCase{"growth-crossing-paths", 40,
                                                    {122.4, 126.0, 122.4, 126.0, 154.7, 154.7, 182.8, 182.8}, false},
                                           PairCase{"growth-head-on", 40,
                                                    {222.0, 205.0, 222.0, 205.0, 237.3, 237.3, 255.9, 255.9}, true},
                                           PairCase{"growth-collinear-close", 32,
                                                    {91.56, 87.98, 91.56, 87.98, 105.6, 105.6, 118.5, 118.5}, true}),
                         [](const auto& info) {
                             std::string name = info.param.folder;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace crackbem::test
