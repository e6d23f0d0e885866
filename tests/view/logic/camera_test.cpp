/*
 * Checks the camera arithmetic with plain numbers, without a window: movement planes, the reset
 * position, the orthographic box and the mouse wheel. The wheel works in two steps, first turning
 * raw rotation into whole notches and then turning notches into a distance or a scale factor. Much
 * of the table data is there to show that zero, NaN or infinite input still gives usable values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "view/logic/camera.h"

namespace {

TEST(MovementPlane, NormalPerPlaneAndFallback) {
  struct row { int plane; vector3d n; };
  // Planes 0, 1 and 2 have the normals Y, Z and X; numbers outside that range fall back to Y.
  for (const row& r : {row{0, {0, 1, 0}}, row{1, {0, 0, 1}}, row{2, {1, 0, 0}}, row{7, {0, 1, 0}}, row{-1, {0, 1, 0}}}) {
    vector3d n = movement_plane_normal(r.plane);
    EXPECT_EQ(n.x, r.n.x) << r.plane;
    EXPECT_EQ(n.y, r.n.y) << r.plane;
    EXPECT_EQ(n.z, r.n.z) << r.plane;
  }
  vector3d m = mask_axes({1, 2, 3}, true, false, true);
  EXPECT_EQ(m.x, 1);
  EXPECT_EQ(m.y, 0);
  EXPECT_EQ(m.z, 3);
}

TEST(Camera, ResetValuesAndUnusableRadius) {
  // The distance is 1.5 times the radius, on the negative side: 20 gives -30.
  EXPECT_FLOAT_EQ(reset_translation(20).z, -30);
  EXPECT_FLOAT_EQ(reset_rotation().x, -33);
  EXPECT_FLOAT_EQ(reset_rotation().y, 66);
  // A model of radius 0 (fresh or badly imported) must not put the camera at
  // distance 0, from which neither the wheel nor the orthographic scale recover.
  EXPECT_FLOAT_EQ(reset_translation(0).z, -1);
  // NaN fails every ordered comparison, so a plain test for a radius of zero or below would let it
  // through.
  EXPECT_FLOAT_EQ(reset_translation(std::numeric_limits<float>::quiet_NaN()).z, -1);
  EXPECT_FLOAT_EQ(reset_translation(std::numeric_limits<float>::infinity()).z, -1);
}

TEST(Camera, OrthoScaleFormulaAndNeverZero) {
  // With ln(101) = 4.615 this is about -76.3.
  EXPECT_NEAR(ortho_scale(-100), (std::log(101.0) - 100) / 1.25, 1e-3);
  for (float z : {0.0f, -0.0f, 1e-9f, -1e-9f, -1e-3f, std::numeric_limits<float>::quiet_NaN(),
                  -std::numeric_limits<float>::infinity()}) {
    float s = ortho_scale(z);
    EXPECT_TRUE(std::isfinite(s)) << z;
    // The sign may be either; only the size has a lower limit.
    EXPECT_GE(std::fabs(s), kMinOrthoScale) << z;
  }
  // Even at distance 0 opposite sides must differ, as a box without width or height cannot be
  // projected.
  ortho_box b = ortho_bounds({0, 0, 0}, 4.0f / 3.0f);
  EXPECT_NE(b.left, b.right);
  EXPECT_NE(b.bottom, b.top);
  ortho_box c = ortho_bounds({0, 0, -100}, 4.0f / 3.0f);
  const double s = ortho_scale(-100);
  // The scale is negative, so left is about -101.7 and top, with its sign turned, about 76.3.
  EXPECT_NEAR(c.left, s * 4.0 / 3.0, 1e-3);
  EXPECT_NEAR(c.top, -s, 1e-3);
  EXPECT_EQ(c.near_plane, -500);
  EXPECT_EQ(c.far_plane, 50000);
}

struct wheel_row {
  int rotation, delta, notches;
};
class WheelNotches : public ::testing::TestWithParam<wheel_row> {};
TEST_P(WheelNotches, TruncateTowardZero) {
  // Part notches are dropped toward zero: -250 / 120 gives -2, not -3. A delta of 0 gives 0
  // notches instead of a division by zero.
  EXPECT_EQ(wheel_notches(GetParam().rotation, GetParam().delta), GetParam().notches);
}
INSTANTIATE_TEST_SUITE_P(Table, WheelNotches,
                         ::testing::Values(wheel_row{120, 120, 1}, wheel_row{-120, 120, -1}, wheel_row{240, 120, 2},
                                           wheel_row{60, 120, 0}, wheel_row{-60, 120, 0}, wheel_row{-250, 120, -2},
                                           wheel_row{120, 0, 0}));

TEST(Wheel, ZoomSteps) {
  // A positive notch moves closer to the origin, a negative one away.
  EXPECT_FLOAT_EQ(zoom_distance(-100, 1), -98);
  EXPECT_FLOAT_EQ(zoom_distance(-100, -1), -102);
  EXPECT_FLOAT_EQ(zoom_distance(-100, 0), -100);
}

TEST(Wheel, ScaleFactorsNeverZeroOrInfinite) {
  float f = 0;
  ASSERT_TRUE(wheel_scale_factor(1, &f));
  EXPECT_FLOAT_EQ(f, 1.15f);
  ASSERT_TRUE(wheel_scale_factor(-1, &f));
  EXPECT_FLOAT_EQ(f, 1 / 1.15f);
  ASSERT_TRUE(wheel_scale_factor(2, &f));
  // The factor grows linearly with the notches, 2 * 1.15 = 2.3 and not 1.15 squared. Negative
  // counts give the reciprocal, so equal turns in opposite directions cancel out.
  EXPECT_FLOAT_EQ(f, 2.3f);
  ASSERT_TRUE(wheel_scale_factor(-2, &f));
  EXPECT_FLOAT_EQ(f, 1 / 2.3f);
  f = 7;
  EXPECT_FALSE(wheel_scale_factor(0, &f));  // a sub-notch event: no factor at all
  // On false the output is left as it was, so the caller must test the result before using the
  // factor.
  EXPECT_EQ(f, 7);
}

}  // namespace
