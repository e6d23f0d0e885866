/*
 * Checks the reference grid: the integer power, the spacing derived from a size, and the fine,
 * medium and coarse line segments laid out for a box, a point and a plane. The order and width of
 * the segments matter, because cases sort them by width and pick lines by index. Further cases
 * pass zero, infinite, not-a-number, inverted and huge values and expect no lines, or a bounded
 * number of them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <set>

#include "view/logic/grid.h"

namespace {

TEST(IntPower, SquaringAndReciprocal) {
  EXPECT_FLOAT_EQ(int_power(10, 0), 1);
  EXPECT_FLOAT_EQ(int_power(10, 3), 1000);
  EXPECT_FLOAT_EQ(int_power(10, -2), 0.01f);
  EXPECT_FLOAT_EQ(int_power(2, 10), 1024);
}

struct spacing_row {
  float size, spacing;
};
class GridSpacing : public ::testing::TestWithParam<spacing_row> {};
// The spacing is ten to the power of the truncated log10 of the size, less 2. For 300 the
// logarithm 2.48 becomes 2 and the spacing 1; for 0.5 it is -0.3, which becomes 0 and gives 0.01,
// where floor would give 0.001.
TEST_P(GridSpacing, TruncatedLogarithm) {
  float s = 0;
  ASSERT_TRUE(grid_spacing(GetParam().size, &s));
  EXPECT_FLOAT_EQ(s, GetParam().spacing) << GetParam().size;
}
INSTANTIATE_TEST_SUITE_P(Table, GridSpacing,
                         ::testing::Values(spacing_row{300, 1}, spacing_row{100, 1}, spacing_row{999, 1},
                                           spacing_row{1000, 10}, spacing_row{50, 0.1f},
                                           // truncation toward zero, not floor, below 1:
                                           spacing_row{0.5f, 0.01f}, spacing_row{0.05f, 0.001f}));

TEST(GridSpacing, NoSpacingForUnusableSizes) {
  // The 5 is a marker that shows the output is left alone on failure.
  float s = 5;
  EXPECT_FALSE(grid_spacing(0, &s));
  EXPECT_FALSE(grid_spacing(std::numeric_limits<float>::infinity(), &s));
  EXPECT_FALSE(grid_spacing(std::numeric_limits<float>::quiet_NaN(), &s));
  EXPECT_EQ(s, 5);
}

TEST(GridLines, BoxOf300InXZ) {
  auto lines = grid_lines({0, 0, 0}, {300, 300, 300}, {12.5f, 0, -12.5f}, 0);
  std::vector<grid_segment> fine, medium, coarse;
  for (const grid_segment& g : lines) {
    EXPECT_EQ(g.a.y, 0);
    EXPECT_EQ(g.b.y, 0);
    (g.width < 2 ? fine : g.width < 3 ? medium : coarse).push_back(g);
  }
  // Each count covers both directions: 2 * 21 fine, 2 * 31 medium and 2 * 21 coarse lines.
  ASSERT_EQ(fine.size(), 42u);
  ASSERT_EQ(medium.size(), 62u);
  ASSERT_EQ(coarse.size(), 42u);
  // Fine grid centred on (13, -13): lines at x = 3..23 spanning z -23..-3.
  std::set<float> xs;
  for (const grid_segment& g : fine)
    if (g.a.x == g.b.x) {
      xs.insert(g.a.x);
      EXPECT_FLOAT_EQ(std::fabs(g.b.z - g.a.z), 20);
      EXPECT_FLOAT_EQ(std::min(g.a.z, g.b.z), -23);
    }
  ASSERT_EQ(xs.size(), 21u);
  EXPECT_FLOAT_EQ(*xs.begin(), 3);
  EXPECT_FLOAT_EQ(*xs.rbegin(), 23);
  // Medium grid every 10 from 0 to 300, each spanning 0..300.
  EXPECT_FLOAT_EQ(medium.front().a.x, 0);
  // The 31 medium lines of constant x come first, so index 30 is the last of them.
  EXPECT_FLOAT_EQ(medium[30].a.x, 300);
  EXPECT_FLOAT_EQ(medium.front().a.z, 300);
  EXPECT_FLOAT_EQ(medium.front().b.z, 0);
  // Coarse grid every 100 from -1000 to 1000.
  EXPECT_FLOAT_EQ(coarse.front().a.x, -1000);
  EXPECT_FLOAT_EQ(coarse.front().a.z, 1000);
  EXPECT_FLOAT_EQ(coarse.front().b.z, -1000);
}

TEST(GridLines, SnappingRoundsHalvesAwayFromZero) {
  auto lines = grid_lines({0, 0, 0}, {300, 300, 300}, {-12.5f, 0, 0}, 0);
  // The middle (k = 0) line along z of the fine grid is the snapped centre.
  EXPECT_FLOAT_EQ(lines[20].a.x, -13);
  // Index 20 is the middle line because each of the ten steps before it gives two lines, one in
  // each direction.
  auto origin = grid_lines({0, 0, 0}, {300, 300, 300}, {0, 0, 0}, 0);
  EXPECT_FLOAT_EQ(origin[20].a.x, 0);
}

TEST(GridLines, YZPlaneLiesAtThePointsX) {
  for (const grid_segment& g : grid_lines({0, 0, 0}, {300, 300, 300}, {7, 1, 1}, 2)) {
    EXPECT_EQ(g.a.x, 7);
    EXPECT_EQ(g.b.x, 7);
  }
}

TEST(GridLines, UnusableInputsDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(grid_lines({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0).empty());
  EXPECT_TRUE(grid_lines({nan, 0, 0}, {1, 1, 1}, {0, 0, 0}, 0).empty());
  EXPECT_TRUE(grid_lines({0, 0, 0}, {1, 1, 1}, {nan, 0, 0}, 0).empty());
  // The minimum lies above the maximum here.
  EXPECT_TRUE(grid_lines({5, 5, 5}, {1, 1, 1}, {0, 0, 0}, 0).empty());
}

TEST(GridLines, HugeOffsetsStayBoundedAndEnd) {
  // An auto-centre of 1e9 with a box of size 100: S = 10 does not change g
  // in float arithmetic, which must not loop.
  auto t0 = std::chrono::steady_clock::now();
  // Floats near 1e9 are 64 apart, so adding 10 rounds back to the same number, and 1e9 + 100 is
  // stored as 1e9 + 128.
  auto lines = grid_lines({1e9f, 1e9f, 1e9f}, {1e9f + 100, 1e9f + 100, 1e9f + 100}, {1e9f, 1e9f, 1e9f}, 0);
  // The fine and coarse grids have 42 lines each whatever the box; the medium grid is capped in
  // each direction.
  EXPECT_LE(lines.size(), 42u + 2u * kMaxMediumLines + 42u);
  auto wide = grid_lines({-1e7f, -1, -1e7f}, {1e7f, 1, 1e7f}, {0, 0, 0}, 0);
  EXPECT_LE(wide.size(), 42u + 2u * kMaxMediumLines + 42u);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

}  // namespace
