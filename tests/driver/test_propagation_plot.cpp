// The geometry block of the propagation files, line by line, through the
// growth of a crack inside a square outline.
#include <gtest/gtest.h>
#include <omp.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/model.hpp"
#include "common/run_files.hpp"
#include "driver/crack_prop.hpp"
#include "driver/propagation_plot.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

// CRACK_PROP forks its tip loop on the OpenMP thread pool. A pool made in
// this process would leave every later fork()-style death test of the
// program hanging in its child, so the growth runs on one thread here.
struct SingleThreadGrowth {
    const int saved = omp_get_max_threads();
    SingleThreadGrowth() { omp_set_num_threads(1); }
    ~SingleThreadGrowth() { omp_set_num_threads(saved); }
};

// N = 40: a crack loop of 12 elements (nodes 1..7 face 1 from the left tip
// at (-0.6, 0) to the right tip at (0.6, 0), node 4 at the origin, nodes
// 8..12 face 2) and a square outline [-2, 2]^2 of 28 elements, counter-
// clockwise from (-2, -2).
struct PlateModel {
    int N = 40;
    ModelArrays m;
    Array2<int> prop_tip_ele{"prop_tip_ele", 1, 6};

    PlateModel()
    {
        m.allocate(N);
        const double xs[7] = {-0.6, -0.4, -0.2, 0.0, 0.2, 0.4, 0.6};
        for (int k = 1; k <= 7; ++k) set_node(k, xs[k - 1], 0.0);
        for (int k = 8; k <= 12; ++k) set_node(k, xs[13 - k], 0.0);
        for (int i = 0; i < 28; ++i) {
            const int side = i / 7;
            const double t = -2.0 + 4.0 * (i % 7) / 7.0;
            const double x = side == 0 ? t : side == 1 ? 2.0 : side == 2 ? -t : -2.0;
            const double y = side == 0 ? -2.0 : side == 1 ? t : side == 2 ? 2.0 : -t;
            set_node(13 + i, x, y);
        }
        for (int e = 1; e <= 12; ++e) connect(e, e, e == 12 ? 1 : e + 1);
        for (int i = 0; i < 28; ++i) connect(13 + i, 13 + i, 13 + (i + 1) % 28);
        const int right_row[6] = {6, 5, 4, 7, 8, 9};
        for (int k = 1; k <= 6; ++k) prop_tip_ele(1, k) = right_row[k - 1];
    }
    void set_node(int k, double x, double y)
    {
        m.xy_node(1, k) = x;
        m.xy_node(2, k) = y;
    }
    void connect(int e, int n1, int n2)
    {
        m.nconn(1, e) = n1;
        m.nconn(2, e) = n2;
        const double x1 = m.xy_node(1, n1), y1 = m.xy_node(2, n1), x2 = m.xy_node(1, n2), y2 = m.xy_node(2, n2);
        m.xy_col(1, e) = 0.5 * (x1 + x2);
        m.xy_col(2, e) = 0.5 * (y1 + y2);
        const double L = std::hypot(x2 - x1, y2 - y1);
        m.dnorm(1, e) = (y2 - y1) / L;
        m.dnorm(2, e) = (x1 - x2) / L;
        for (int k = 1; k <= 2; ++k) m.bc(k, 1, e) = 2.0;
    }

    // One growth step of the right tip by da (nprop = 0 when da is 0); the
    // grown model becomes the model of the next step.
    void step(double da, int outflag = 1)
    {
        const int nprop = da == 0.0 ? 0 : 1;
        const int n = N + 6 * nprop;
        GrownModel g;
        g.allocate(n);
        Array1<double> ki("prop_ki", nprop), kii("prop_kii", nprop), prop_da("prop_da", nprop);
        if (nprop == 1) {
            ki(1) = 1.0;
            kii(1) = 0.0;
            prop_da(1) = da;
        }
        View2<int> rows(prop_tip_ele.data(), nprop, 6);
        CRACK_PROP(N, m.xy_col, m.xy_node, m.bc, m.nconn, m.dnorm, g.xy_col_new, g.xy_node_new, g.bc_new,
                   g.nconn_new, g.dnorm_new, rows, nprop, 3, 3, ki, kii, outflag, prop_da);
        N = n;
        m.allocate(N);
        COPY_NEW_MODEL(N, m.xy_col, m.xy_node, m.bc, m.nconn, m.dnorm, g.xy_col_new, g.xy_node_new, g.bc_new,
                       g.nconn_new, g.dnorm_new);
    }
};

std::string pair_of_ints(int a, int b)
{
    return std::string(20 - std::to_string(a).size(), ' ') + std::to_string(a) +
           std::string(20 - std::to_string(b).size(), ' ') + std::to_string(b);
}

class PropagationFiles : public ::testing::Test {
protected:
    SingleThreadGrowth single_thread;
    test::ScratchDir dir{"propagation-plot"};
    test::CapturedRun run;
    std::string final_path = (dir.path() / "output_propagation_final.plt").string();
    void SetUp() override { run_files().final_plt_path = final_path; }
    std::vector<std::string> final_lines() const { return test::split_lines(dir.read_file("output_propagation_final.plt")); }
};

TEST_F(PropagationFiles, BlockOfFortySixNodesLineByLine)
{
    PlateModel p;
    p.step(0.3);
    const std::vector<std::string> L = final_lines();
    ASSERT_EQ(L.size(), 6u + 2u * 46u);
    EXPECT_EQ(L[0], " TITLE = \"A Square Plate with edge crack\" ");
    EXPECT_EQ(L[1], " ZONES\" ");
    EXPECT_EQ(L[2], " VARIABLES = \"X\", \"Y\" ");
    EXPECT_EQ(L[3], " ZONE T=\"Plate\", N=          46 , E=          46 ");
    EXPECT_EQ(L[3].size(), 49u);
    EXPECT_EQ(L[4], " DATAPACKING=POINT, ZONETYPE=FELINESEG");
    // Nodes from line 6 on.
    EXPECT_EQ(L[5], "     -0.60000000E+00      0.00000000E+00");      // node 1
    EXPECT_EQ(L[5 + 3], "      0.00000000E+00      0.00000000E+00");  // node 4 at the origin
    EXPECT_EQ(L[5 + 12], "     -0.20000000E+01     -0.20000000E+01");  // node 13, outline corner
    EXPECT_EQ(L[5 + 40], "      0.90000000E+00      0.00000000E+00");  // node 41, the new tip
    EXPECT_EQ(L[5 + 45], "      0.60000000E+00      0.00000000E+00");  // node 46, face 2 at the old tip
    for (int i = 5; i < 51; ++i) EXPECT_EQ(L[static_cast<std::size_t>(i)].size(), 40u) << i;
    EXPECT_EQ(L[51], "");
    // Elements from line 53 on.
    EXPECT_EQ(L[52], pair_of_ints(1, 2));
    EXPECT_EQ(L[52 + 6], pair_of_ints(46, 8));   // element 7, re-attached
    EXPECT_EQ(L[52 + 39], pair_of_ints(40, 13));  // element 40 closes the outline
    EXPECT_EQ(L[52 + 40], pair_of_ints(42, 41));  // element 41
    EXPECT_EQ(L[52 + 42], pair_of_ints(6 + 1, 43));  // element 43 starts at the old tip node 7
    EXPECT_EQ(L[97], pair_of_ints(45, 46));
    // The animation stream holds the same block.
    EXPECT_EQ(test::split_lines(run.animation_plt()), L);
}

TEST_F(PropagationFiles, ThreeStepsGiveThreeBlocksAndTheLastInTheFinalFile)
{
    PlateModel p;
    p.step(0.3);
    p.step(0.3);
    p.step(0.3);
    const std::vector<std::string> anim = test::split_lines(run.animation_plt());
    ASSERT_EQ(anim.size(), (6u + 2u * 46u) + (6u + 2u * 52u) + (6u + 2u * 58u));
    int titles = 0;
    for (const std::string& l : anim) titles += l.rfind(" TITLE = ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(titles, 3);
    EXPECT_EQ(anim[98 + 3], " ZONE T=\"Plate\", N=          52 , E=          52 ");
    const std::vector<std::string> last(anim.end() - (6 + 2 * 58), anim.end());
    EXPECT_EQ(final_lines(), last);
    EXPECT_EQ(last[3], " ZONE T=\"Plate\", N=          58 , E=          58 ");
    // The tip of the third step, node 53, is 0.9 beyond the first tip.
    EXPECT_EQ(last[5 + 52], "      0.15000000E+01      0.00000000E+00");
}

TEST_F(PropagationFiles, StepWithoutGrowthWritesTheUnchangedModel)
{
    PlateModel p;
    p.step(0.0);
    const std::vector<std::string> L = final_lines();
    ASSERT_EQ(L.size(), 6u + 2u * 40u);
    EXPECT_EQ(L[3], " ZONE T=\"Plate\", N=          40 , E=          40 ");
    EXPECT_EQ(L[5 + 6], "      0.60000000E+00      0.00000000E+00");
    EXPECT_EQ(L[45], "");
    EXPECT_EQ(L[46 + 6], pair_of_ints(7, 8));
}

TEST_F(PropagationFiles, OutflagOtherThanOneWritesNothing)
{
    PlateModel p;
    p.step(0.3, 0);
    p.step(0.3, 2);
    EXPECT_FALSE(std::filesystem::exists(final_path));
    EXPECT_EQ(run.animation_plt(), "");
}


// The write of the next step's final file cut short by a file-size limit
// below its size: stopped by the signal the system sends then, or, with the
// signal ignored, failed, which ends the run through its failure path.
// Either way the final file still holds the previous step's block, whole.
struct CutShortCase {
    const char* name;
    bool ignore_signal;
};

class FinalFileCutShort : public PropagationFiles, public ::testing::WithParamInterface<CutShortCase> {};

TEST_P(FinalFileCutShort, KeepsThePreviousBlock)
{
    PlateModel p;
    p.step(0.3);
    const std::string previous = dir.read_file("output_propagation_final.plt");
    ASSERT_EQ(test::split_lines(previous).size(), 6u + 2u * 46u);
    const bool ignore = GetParam().ignore_signal;
    auto cut_short_step = [&] {
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, ignore ? SIG_IGN : SIG_DFL);
        p.step(0.3);
    };
    if (ignore)
        EXPECT_EXIT(cut_short_step(), ::testing::ExitedWithCode(1), "");
    else
        EXPECT_EXIT(cut_short_step(), ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(dir.read_file("output_propagation_final.plt"), previous);
    // The next step's whole block replaces it and the cut-short attempt.
    p.step(0.3);
    const std::vector<std::string> L = final_lines();
    ASSERT_EQ(L.size(), 6u + 2u * 52u);
    EXPECT_EQ(L[3], " ZONE T=\"Plate\", N=          52 , E=          52 ");
    EXPECT_FALSE(std::filesystem::exists(final_path + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(Limits, FinalFileCutShort,
                         ::testing::Values(CutShortCase{"StoppedBySignal", false},
                                           CutShortCase{"FailedWrite", true}),
                         [](const ::testing::TestParamInfo<CutShortCase>& p) { return std::string(p.param.name); });

// A temporary file, or a link, left under the temporary name by an earlier
// stop is removed, never written through.
TEST_F(PropagationFiles, ALeftTemporaryNameIsReplaced)
{
    dir.write_file("target.txt", "untouched\n");
    std::filesystem::create_symlink("target.txt", final_path + ".tmp");
    PlateModel p;
    p.step(0.3);
    EXPECT_EQ(final_lines().size(), 6u + 2u * 46u);
    EXPECT_EQ(dir.read_file("target.txt"), "untouched\n");
    EXPECT_FALSE(std::filesystem::exists(final_path + ".tmp"));
    EXPECT_FALSE(std::filesystem::is_symlink(final_path + ".tmp"));
}

TEST(PropagationFilesDeath, FinalFileThatCannotBeOpenedEndsTheRun)
{
    Array2<double> xy("xy", 2, 1);
    Array2<int> conn("conn", 2, 1);
    EXPECT_EXIT(
        {
            run_files().final_plt_path = "/nonexistent-crackbem-dir/output_propagation_final.plt";
            write_propagation_files(1, xy, conn);
        },
        ::testing::ExitedWithCode(1), "cannot open /nonexistent-crackbem-dir/output_propagation_final.plt");
}

}  // namespace
}  // namespace crackbem
