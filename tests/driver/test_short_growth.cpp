// Growth by elements much shorter than the tip elements: whole runs of the
// program on a crack 2a = 2 in an infinite plate under remote tension 100,
// 20 elements of 0.1 per face, grown once by increments that make the new
// elements 1, 1/3, 1/10, 1/30 and 1/100 of the tip element long. The next
// K_I is compared with the closed form 100 sqrt(pi (1 + da)) of the grown
// crack, and the tips of the short ones are named in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "driver/warn_short_new_elements.hpp"
#include "run_fixture.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Face 1 from (-1, 0) to (1, 0) over nodes 1..21, face 2 back over nodes
// 22..40; tip 1 at (1, 0), tip 2 at (-1, 0).
std::string griffith_input(const std::string& da)
{
    std::ostringstream s;
    s << "Griffith crack, 20 elements per face\n Plane strain\n40, 0, 0\n200000.0, 0.3, 1.0e9\n0.0, 0.0\n"
         "1.0e-12, 0.0, 0.0\n1, 2, 2\n0, "
      << da << "\n0.0, 100.0\nNodes\n";
    for (int k = 0; k <= 20; ++k) s << k + 1 << " " << (k - 10) / 10.0 << " 0.0\n";
    for (int k = 19; k >= 1; --k) s << 41 - k << " " << (k - 10) / 10.0 << " 0.0\n";
    s << "Elements\n";
    auto face2 = [](int k) { return k == 0 ? 1 : k == 20 ? 21 : 41 - k; };  // node of face 2 at x = (k-10)/10
    for (int k = 0; k < 20; ++k) s << k + 1 << " " << k + 1 << " " << k + 2 << " 2.0 2.0 0.0 0.0\n";
    for (int k = 20; k > 0; --k) s << 41 - k << " " << face2(k) << " " << face2(k - 1) << " 2.0 2.0 0.0 0.0\n";
    s << "Crack tips\n1 20 19 18 21 22 23\n2 40 39 38 1 2 3\n";
    return s.str();
}

struct ShortCase {
    const char* name;
    const char* da;
    double ratio;           // K_I / closed form at step 1
    const char* new_field;  // the new elements' length as the log shows it; empty when not named
};

class ShortGrowth : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortGrowth, NextKReadsHighAndTheShortOnesAreNamed)
{
    const ShortCase& c = GetParam();
    const RunOutcome r = run_crackbem(std::string("short-") + c.name, griffith_input(c.da),
                                      "10, 8, 20, 20, 1.0e-8\n0, 0, 0, 50, 0\n");
    ASSERT_EQ(r.status, 0);

    // K_I of both tips in step 1, against the grown crack's closed form.
    const auto step1 = std::find(r.console.begin(), r.console.end(),
                                 "  Start calculation for propagation step no. =           1");
    ASSERT_NE(step1, r.console.end());
    const double exact = 100.0 * std::sqrt(kPi * (1.0 + std::stod(c.da)));
    int tips = 0;
    for (auto it = step1; it != r.console.end(); ++it) {
        if (it->rfind("   Crack Tip No.", 0) != 0) continue;
        const double ki = std::stod(it->substr(it->find("K_I =") + 5, 12));
        EXPECT_NEAR(ki / exact, c.ratio, 1e-3) << *it;
        ++tips;
    }
    EXPECT_EQ(tips, 2);

    // Step 0 names both tips between the SIF table and the step footer, on
    // the console and in output.dat alike; step 1 grows by elements as long
    // as its new tip elements and names none.
    for (const auto* log : {&r.console, &r.output_dat}) {
        std::vector<std::string> named;
        for (const std::string& l : *log)
            if (l.find("shorter") != std::string::npos) named.push_back(l);
        if (*c.new_field == '\0') {
            EXPECT_EQ(named, std::vector<std::string>{});
            continue;
        }
        std::vector<std::string> want;
        for (const char* tip : {"    1", "    2"})
            want.push_back(std::string("  Crack tip No.") + tip + ": new elements " + c.new_field +
                           " shorter than a third of its tip element 0.1000E+00: the next K of this tip reads high");
        EXPECT_EQ(named, want);
        const auto at = std::find(log->begin(), log->end(), want[0]);
        const auto table = std::find(log->begin(), log->end(), "  Results of Stress Intensity Factors (SIFs):");
        const auto footer = std::find(log->begin(), log->end(), "  Completed calculation for current propagation step");
        EXPECT_LT(table, at);
        EXPECT_LT(at, footer);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortGrowth,
                         ::testing::Values(ShortCase{"AsLongAsTheTipElement", "0.3", 1.103, ""},
                                           ShortCase{"AThird", "0.1", 1.224, ""},
                                           ShortCase{"ATenth", "0.03", 1.572, "0.1000E-01"},
                                           ShortCase{"AThirtieth", "0.01", 2.302, "0.3333E-02"},
                                           ShortCase{"AHundredth", "0.003", 3.906, "0.1000E-02"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShortGrowthLine, NamesTheGrowingTipsShorterThanAThirdOfTheLongerTipElement)
{
    // Elements 1 and 2 are the two faces at a tip, 0.30000000000000004 long
    // (nodes at 0 and 0.1 + 0.2); element 3 is a face 0.6 long.
    Array2<double> xy_node("xy_node", 2, 4);
    Array2<int> nconn("nconn", 2, 3);
    const double ends[4] = {0.0, 0.1 + 0.2, 0.0, 0.6};
    for (int n = 1; n <= 4; ++n) xy_node(1, n) = ends[n - 1];
    const int conn[3][2] = {{1, 2}, {2, 1}, {4, 3}};
    for (int e = 1; e <= 3; ++e)
        for (int k = 1; k <= 2; ++k) nconn(k, e) = conn[e - 1][k - 1];
    // Tip 1: new elements of exactly a third of the increment 0.3, not named
    // for the rounding of the tip element. Tip 2: just short of that. Tip 3:
    // far shorter, but K_I < 0, so it does not grow. Tip 4: a third of its
    // face-1 tip element, but its face-2 tip element is 0.6 long.
    const int faces[4][2] = {{1, 2}, {1, 2}, {1, 2}, {1, 3}};
    Array2<int> tip_ele("tip_ele", 4, 6);
    for (int j = 1; j <= 4; ++j) {
        tip_ele(j, 1) = faces[j - 1][0];
        tip_ele(j, 4) = faces[j - 1][1];
    }
    Array1<double> ki("ki", 4), keff("keff", 4), da("da", 4);
    const double k1[4] = {100.0, 100.0, -100.0, 100.0}, d[4] = {0.3, 0.2999, 0.003, 0.3};
    for (int j = 1; j <= 4; ++j) {
        ki(j) = k1[j - 1];
        keff(j) = 100.0;
        da(j) = d[j - 1];
    }
    CapturedRun run;
    WARN_SHORT_NEW_ELEMENTS(xy_node, nconn, tip_ele, ki, keff, da, 4, 3, 0.0, 0.0, 0.0);
    const std::string want =
        "  Crack tip No.    2: new elements 0.9997E-01 shorter than a third of its tip element 0.3000E+00: the next K "
        "of this tip reads high\n"
        "  Crack tip No.    4: new elements 0.1000E+00 shorter than a third of its tip element 0.6000E+00: the next K "
        "of this tip reads high\n";
    EXPECT_EQ(run.console(), want);
    EXPECT_EQ(run.log(), want);
}

}  // namespace
}  // namespace crackbem::test
