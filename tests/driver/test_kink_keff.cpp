// Kink angle and K_eff against a direct search for the maximum hoop stress;
// the residual message and the cases without a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "driver/calc_sif.hpp"
#include "tests/support/run_capture.hpp"

namespace crackbem {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Hoop stress of the near-tip field times sqrt(2 pi r).
double hoop(double K_I, double K_II, double t)
{
    const double c = std::cos(t / 2);
    return c * (K_I * c * c - 1.5 * K_II * std::sin(t));
}

// The angle of the largest hoop stress in (-pi, pi): a grid, then golden
// section around the best grid point.
double max_hoop_angle(double K_I, double K_II)
{
    const int n = 200000;
    double best = 0.0, best_value = -std::numeric_limits<double>::infinity();
    for (int i = 1; i < n; ++i) {
        const double t = -kPi + 2.0 * kPi * i / n;
        if (hoop(K_I, K_II, t) > best_value) {
            best_value = hoop(K_I, K_II, t);
            best = t;
        }
    }
    double lo = best - 2.0 * kPi / n, hi = best + 2.0 * kPi / n;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int it = 0; it < 200; ++it) {
        const double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
        if (hoop(K_I, K_II, a) > hoop(K_I, K_II, b)) hi = b;
        else lo = a;
    }
    return 0.5 * (lo + hi);
}

struct Tips {
    Array1<double> ki, kii, angle, keff;
    explicit Tips(const std::vector<std::pair<double, double>>& k)
        : ki("ki", static_cast<long long>(k.size())), kii("kii", static_cast<long long>(k.size())),
          angle("angle", static_cast<long long>(k.size())), keff("keff", static_cast<long long>(k.size()))
    {
        for (std::size_t i = 0; i < k.size(); ++i) {
            ki(static_cast<long long>(i) + 1) = k[i].first;
            kii(static_cast<long long>(i) + 1) = k[i].second;
        }
    }
    int n() const { return static_cast<int>(ki.size()); }
    void run()
    {
        CALC_KINK_ANGLE(ki, kii, n(), angle);
        CALC_KEFF(ki, kii, n(), angle, keff);
    }
};

TEST(KinkAngle, MatchesTheMaximumHoopStressOverATableOfRatios)
{
    const std::vector<double> ratios = {0.05, 0.25, 0.5, 1.0, 2.0, 5.0, 20.0, -0.1, -0.5, -1.0, -3.0, -50.0};
    std::vector<std::pair<double, double>> k;
    for (double r : ratios) k.push_back({2.5, 2.5 * r});
    Tips tips(k);
    test::CapturedRun run;
    tips.run();
    for (int i = 1; i <= tips.n(); ++i) {
        SCOPED_TRACE("K_II/K_I = " + std::to_string(ratios[static_cast<std::size_t>(i - 1)]));
        const double t = max_hoop_angle(tips.ki(i), tips.kii(i));
        EXPECT_NEAR(tips.angle(i), t, 1e-7);
        EXPECT_NEAR(tips.keff(i), hoop(tips.ki(i), tips.kii(i), t), 1e-12 * 2.5 * (1 + std::fabs(ratios[i - 1])));
        // The kink turns away from the sign of K_II.
        EXPECT_LT(tips.angle(i) * tips.kii(i), 0.0);
    }
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.log(), "");
}

TEST(KinkAngle, KnownAngles)
{
    // Mode I; K_II = K_I (tan(theta/2) = -1/2, cos theta = 0.6); pure mode II
    // (cos theta = 1/3, about -/+70.5 degrees); K_I < 0 with K_II != 0.
    Tips tips({{3.0, 0.0}, {1.0, 1.0}, {0.0, 2.0}, {0.0, -2.0}, {-1.0, 0.5}});
    test::CapturedRun run;
    tips.run();
    EXPECT_EQ(tips.angle(1), 0.0);
    EXPECT_EQ(tips.keff(1), 3.0);
    EXPECT_NEAR(std::cos(tips.angle(2)), 0.6, 1e-15);
    EXPECT_NEAR(std::sin(tips.angle(2)), -0.8, 1e-15);
    EXPECT_NEAR(tips.angle(3), -std::acos(1.0 / 3.0), 1e-15);
    EXPECT_NEAR(tips.angle(3) * 180.0 / kPi, -70.5288, 1e-4);
    EXPECT_NEAR(tips.angle(4), std::acos(1.0 / 3.0), 1e-15);
    EXPECT_NEAR(tips.keff(3), 4.0 / std::sqrt(3.0), 1e-14);
    EXPECT_NEAR(tips.keff(4), 4.0 / std::sqrt(3.0), 1e-14);
    EXPECT_TRUE(std::isfinite(tips.angle(5)));
    EXPECT_NEAR(tips.angle(5), max_hoop_angle(-1.0, 0.5), 1e-7);
    EXPECT_EQ(run.console(), "");
}

TEST(KinkAngle, ZeroDenominatorGivesNoNumberAndNoMessage)
{
    // K_I <= 0 with K_II = 0 (0/0), and both zero.
    Tips tips({{0.0, 0.0}, {-2.0, 0.0}, {std::nan(""), 1.0}});
    test::CapturedRun run;
    tips.run();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(std::isnan(tips.angle(i))) << i;
        EXPECT_TRUE(std::isnan(tips.keff(i))) << i;
    }
    EXPECT_EQ(run.console(), "");
    EXPECT_EQ(run.log(), "");
}

TEST(KinkAngle, ResidualMessageConsoleThenFileForEachFailingTip)
{
    // K_I^2 overflows: the angle comes out as -0 and the residual is 2e300.
    Tips tips({{1e300, 1e300}, {1.0, 0.0}, {-1e300, -1e300}});
    test::CapturedRun run;
    tips.run();
    EXPECT_EQ(tips.angle(1), 0.0);  // stays as computed
    const std::vector<std::string> expected = {
        " theta calculation wrong",
        " equation residual =  2.000000000000000E+300",
        " theta calculation wrong",
        " equation residual = -2.000000000000000E+300",
    };
    EXPECT_EQ(test::split_lines(run.console()), expected);
    EXPECT_EQ(test::split_lines(run.log()), expected);
}

TEST(Keff, NoTipsTouchesNothing)
{
    Tips tips({{1.0, 1.0}});
    tips.keff(1) = 9.0;
    tips.angle(1) = 0.0;
    CALC_KEFF(tips.ki, tips.kii, 0, tips.angle, tips.keff);
    EXPECT_EQ(tips.keff(1), 9.0);
}

}  // namespace
}  // namespace crackbem
