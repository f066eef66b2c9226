// The reference length of a run: a fixed multiple of the first root box's
// side, or of the longest element when all midpoints coincide.
#include <gtest/gtest.h>

#include "bem/solver_run_state.hpp"
#include "tests/support/segment_model.hpp"

namespace crackbem {
namespace {

TEST(ReferenceLength, IsAMultipleOfTheRootBoxSide)
{
    test::SegmentModel m({{{0.0, 0.0}, {2.0, 0.0}}, {{2.0, 0.0}, {2.0, 3.0}}}, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(reference_length(-1.5, 2.5, m.N, m.xy_node, m.nconn), 4.0 * kReferenceLengthPerBoxSide);
    EXPECT_DOUBLE_EQ(reference_length(-1.5e-6, 2.5e-6, m.N, m.xy_node, m.nconn), 4e-6 * kReferenceLengthPerBoxSide);
}

TEST(ReferenceLength, ABoxOfSideZeroTakesTheLongestElement)
{
    // The two faces of a crack of one element each share their midpoint.
    test::SegmentModel m({{{0.0, 0.0}, {0.3, 0.4}}, {{0.3, 0.4}, {0.0, 0.0}}}, 1.0, 2.0);
    EXPECT_DOUBLE_EQ(reference_length(0.15, 0.15, m.N, m.xy_node, m.nconn), 0.5 * kReferenceLengthPerBoxSide);
}

}  // namespace
}  // namespace crackbem
