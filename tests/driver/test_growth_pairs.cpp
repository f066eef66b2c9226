// Whole runs of the program in which two tips grow towards each other in
// the same step: every zone of the animation file is checked by the
// all-pairs segment test of the grown models.
#include <gtest/gtest.h>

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
    const char* folder;     // under tests/cases
    std::size_t elements0;  // before growth
};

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
}

INSTANTIATE_TEST_SUITE_P(Cases, GrowthPairs,
                         ::testing::Values(PairCase{"growth-crossing-paths", 40}, PairCase{"growth-head-on", 40},
                                           PairCase{"growth-collinear-close", 32}),
                         [](const auto& info) {
                             std::string name = info.param.folder;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace crackbem::test
