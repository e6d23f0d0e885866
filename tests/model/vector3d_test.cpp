/*
 * Pins down the numeric behaviour of the vector and matrix code: where tolerances begin and end,
 * which results are exact, and what comes out for null vectors, parallel lines, singular matrices
 * and non-numeric angles. Limits are probed with the float on each side of them, so changing a
 * comparison or its precision makes a test fail. The last tests turn to the tolerance checks
 * themselves, because a check that is too lenient would let the other comparisons pass for
 * nothing.
 */
#include "model/vector3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/geometry_checks.h"

namespace {

vector3d V(float x, float y, float z) { return make_vector(x, y, z); }

// Compares without a tolerance. Since -0 equals +0 here, tests that care about the sign of a zero
// use signbit instead.
void expect_exact(const tolvar::matrix& a, const tolvar::matrix& b) {
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a.m[i], b.m[i]) << "element " << i;
}

// 0 equals 0.00006 and 0.00006 equals 0.00012, yet 0 does not equal 0.00012. Code that groups
// points by this equality can therefore get a result that depends on their order.
TEST(Vector, EqualityIsWithinOneTenThousandthAndNotTransitive) {
  EXPECT_TRUE(V(0, 0, 0) == V(0.00006f, 0, 0));
  EXPECT_TRUE(V(0.00006f, 0, 0) == V(0.00012f, 0, 0));
  EXPECT_FALSE(V(0, 0, 0) == V(0.00012f, 0, 0));
  // The limit is the number 0.0001: its nearest float lies just below it and
  // so still counts as equal; the next float above does not.
  EXPECT_TRUE(V(0, 0, 0) == V(0, 0, 0.0001f));
  EXPECT_FALSE(V(0, 0, 0) == V(0, 0, std::nextafter(0.0001f, 1.0f)));
  EXPECT_FALSE(V(0, 0, 0) == V(0, 0, 0.00011f));
  EXPECT_TRUE(V(0, 0, 0) != V(0, 0.001f, 0));
}

// Each component has to satisfy the comparison, so (1, 0, 0) and (0, 1, 0) are neither >= nor <=
// each other. This is no total order and cannot be used for sorting. The last line shows that the
// tolerance of == plays no part.
TEST(Vector, OrderingIsExactAndComponentwise) {
  EXPECT_FALSE(V(1, 0, 0) >= V(0, 1, 0));
  EXPECT_FALSE(V(1, 0, 0) <= V(0, 1, 0));
  EXPECT_TRUE(V(1, 1, 1) >= V(1, 0, 1));
  EXPECT_FALSE(V(1, 1, 1) >= V(1.0000001f, 1, 1));
}

TEST(Vector, NormalisationAndNullTests) {
  EXPECT_TRUE(is_null_vector(safe_normalize(V(0.000005f, 0, 0))));
  // A length of float(0.00001) is below the number 0.00001.
  ASSERT_EQ(magnitude(V(0.00001f, 0, 0)), 0.00001f);
  EXPECT_TRUE(is_null_vector(safe_normalize(V(0.00001f, 0, 0))));
  EXPECT_EQ(safe_normalize(V(std::nextafter(0.00001f, 1.0f), 0, 0)).x, 1.0f);
  // Plain normalize does not guard against length zero: 0 / 0 gives NaN. safe_normalize returns
  // the null vector instead.
  vector3d n = normalize(V(0, 0, 0));
  EXPECT_TRUE(std::isnan(n.x));
  EXPECT_FLOAT_EQ(magnitude(safe_normalize(V(3, 4, 0))), 1.0f);
  // The null test is exact, so a component of 1e-30 is enough to fail it, although == would call
  // this vector equal to zero.
  EXPECT_FALSE(is_null_vector(V(0, -0.0f, 1e-30f)));
  EXPECT_EQ(angle_between(V(0, 0, 0), V(1, 0, 0)), 0.0f);
  EXPECT_NEAR(angle_between(V(1, 0, 0), V(0, 2, 0)), M_PI / 2, 1e-6);
}

TEST(Vector, CrossTriangleNormalAndBoxes) {
  vector3d c = cross(V(1, 0, 0), V(0, 1, 0));
  EXPECT_EQ(c.z, 1.0f);
  // The normal points to the side from which the corners run clockwise: seen from +z, (1, 0, 0),
  // (0, 0, 0), (0, 1, 0) turns clockwise and gives +z.
  vector3d n = triangle_normal(V(1, 0, 0), V(0, 0, 0), V(0, 1, 0));
  EXPECT_EQ(n.z, 1.0f);
  vector3d mx = V(0, 0, 0), mn = V(0, 0, 0);
  expand_bounding_box(mx, mn, V(1, -2, 3));
  EXPECT_TRUE(mx == V(1, 0, 3));
  EXPECT_TRUE(mn == V(0, -2, 0));
  // The radius reaches to the farthest corner of the box, here (-3, 1, 1) with length sqrt(9 + 1 +
  // 1).
  EXPECT_FLOAT_EQ(box_radius(V(1, 1, 1), V(-3, -1, -1), V(0, 0, 0)), std::sqrt(11.0f));
}

TEST(Vector, RayPlaneAndLineQueries) {
  vector3d dir = V(0, 0, 2);
  EXPECT_FLOAT_EQ(point_ray_distance(V(1, 0, 1), V(0, 0, 0), dir), 1.0f);
  EXPECT_TRUE(dir == V(0, 0, 1));  // normalised in place
  dir = V(0, 0, 1);
  // A negative distance means that the point lies behind the start of the ray. A point level with
  // the start, as in the next check, counts as in front.
  EXPECT_FLOAT_EQ(point_ray_distance(V(1, 0, -1), V(0, 0, 0), dir), -1.0f);
  dir = V(0, 0, 1);
  EXPECT_GE(point_ray_distance(V(1, 0, 0), V(0, 0, 0), dir), 0.0f);

  // Starts as true, so the miss has to be written by the call. The line runs parallel to the
  // plane, and the returned zero vector could also be a real hit, so only the flag tells them
  // apart.
  bool hit = true;
  vector3d p = line_plane_intersection(V(0, 0, 0), V(0, 0, 1), V(0, 0, 5), V(1, 0, 0), &hit);
  EXPECT_FALSE(hit);
  EXPECT_TRUE(is_null_vector(p));
  EXPECT_TRUE(is_null_vector(line_plane_intersection(V(0, 0, 0), V(0, 0, 1), V(0, 0, 5), V(1, 0, 0))));
  p = line_plane_intersection(V(0, 0, 0), V(0, 0, 1), V(1, 2, 5), V(0, 0, -1), &hit);
  EXPECT_TRUE(hit);
  EXPECT_TRUE(p == V(1, 2, 0));

  EXPECT_TRUE(is_null_vector(closest_point_between_lines(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(2, 0, 0))));
  // The result lies on the first line: the lines come closest at (3, 0, 0) and (3, 1, 0). For
  // parallel lines, as above, the zero vector is returned.
  EXPECT_TRUE(closest_point_between_lines(V(0, 0, 0), V(1, 0, 0), V(3, 1, 5), V(0, 0, 1)) == V(3, 0, 0));
}

struct pip_case {
  vector3d p;
  bool inside;
};
class PointInPolygon : public ::testing::TestWithParam<pip_case> {};
// Points on an edge or a corner count as inside, and turning the normal round must not change the
// answer.
TEST_P(PointInPolygon, UnitSquare) {
  std::vector<vector3d> sq = {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)};
  EXPECT_EQ(point_in_polygon(GetParam().p, sq, V(0, 0, 1)), GetParam().inside);
  EXPECT_EQ(point_in_polygon(GetParam().p, sq, V(0, 0, -1)), GetParam().inside);
}
INSTANTIATE_TEST_SUITE_P(Cases, PointInPolygon,
                         ::testing::Values(pip_case{V(0.5f, 0.5f, 0), true}, pip_case{V(1, 0.5f, 0), true},
                                           pip_case{V(0, 0, 0), true}, pip_case{V(1.5f, 0.5f, 0), false},
                                           pip_case{V(0.5f, -0.01f, 0), false}));

TEST(PointInPolygonEdges, FewerThanThreeCornersContainNothing) {
  EXPECT_FALSE(point_in_polygon(V(0, 0, 0), {V(0, 0, 0), V(1, 0, 0)}, V(0, 0, 1)));
}

TEST(PointInPolygonEdges, FirstEdgeAcrossOfFloatOneTenThousandthTakesTheNarrowSolve) {
  // With normal +z the plane coordinates are (y, x). The first fan edge runs
  // 0.0001f across in y, which is below 0.0001, so t comes from p.u / b.u
  // alone and this point just below that edge counts as inside.
  std::vector<vector3d> tri = {V(0, 0, 0), V(1, 0.0001f, 0), V(0, 1, 0)};
  // At x = 0.5 the edge runs at y = 0.00005, so by plain geometry the point lies 0.00001 outside
  // the triangle.
  EXPECT_TRUE(point_in_polygon(V(0.5f, 0.00004f, 0), tri, V(0, 0, 1)));
}

TEST(Matrix, ProductsFollowRowByColumn) {
  tolvar::matrix A(1, 2, 3, 4, 5, 6, 7, 8, 9), B(9, 8, 7, 6, 5, 4, 3, 2, 1);
  expect_exact(A * B, tolvar::matrix(30, 24, 18, 84, 69, 54, 138, 114, 90));
  vector3d r = A * V(1, 0, -1);
  EXPECT_EQ(r.x, -2.0f);
  EXPECT_EQ(r.y, -2.0f);
  EXPECT_EQ(r.z, -2.0f);
  expect_exact(A * 2.0f, tolvar::matrix(2, 4, 6, 8, 10, 12, 14, 16, 18));
  expect_exact(A + B, tolvar::matrix(10, 10, 10, 10, 10, 10, 10, 10, 10));
  // The rows are linearly dependent, and with such small whole numbers the float arithmetic is
  // exact, so the determinant is 0 and not merely close to it.
  EXPECT_EQ(tolvar::determinant(A), 0.0f);
  EXPECT_EQ(tolvar::matrix(2, 0, 0, 0, 3, 0, 0, 0, 4).determinant(), 24.0f);
}

TEST(Matrix, InverseAndSingular) {
  tolvar::matrix M(2, 0, 0, 0, 4, 0, 1, 0, 1);
  tolvar::matrix I = M * M.invert();
  // Elements 0, 4 and 8 form the diagonal of the row-major array.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(I.m[i], (i % 4 == 0) ? 1 : 0, 1e-6);
  tolvar::matrix S = tolvar::invert(tolvar::matrix(1, 2, 3, 4, 5, 6, 7, 8, 9));
  bool non_finite = false;
  for (float e : S.m) non_finite |= !std::isfinite(e);
  // Inverting a singular matrix reports no error. It leaves infinities or NaN in the result, which
  // callers have to look for.
  EXPECT_TRUE(non_finite);
}

TEST(Matrix, FromListTakesTheRotationOfARowMajor4x4) {
  std::vector<float> l = {1, 2, 3, 100, 4, 5, 6, 200, 7, 8, 9, 300, 0, 0, 0, 1};
  expect_exact(tolvar::matrix(l), tolvar::matrix(1, 2, 3, 4, 5, 6, 7, 8, 9));
  // A list of three values cannot fill the rotation and gives the identity.
  expect_exact(tolvar::matrix(std::vector<float>{1, 2, 3}), tolvar::matrix());
}

TEST(Matrix, ExactQuarterTurns) {
  // At multiples of 90 degrees the sine and cosine have to be exactly 0, 1 or -1, with no rounding
  // residue.
  vector3d r = tolvar::matrix::rotation_x_degrees(90) * V(0, 1, 0);
  EXPECT_EQ(r.x, 0.0f);
  EXPECT_EQ(r.y, 0.0f);
  EXPECT_EQ(r.z, -1.0f);
  EXPECT_TRUE(tolvar::matrix::rotation_x_degrees(89.9f) * V(0, 1, 0) == V(0, 0.00174533f, -0.99999848f));
  vector3d h = tolvar::matrix::rotation_x_degrees(180) * V(0, 1, 0);
  EXPECT_EQ(h.y, -1.0f);
  EXPECT_EQ(h.z, 0.0f);
  // -450 and 270 differ by two full turns, so they must give the same matrix to the last bit.
  expect_exact(tolvar::matrix::rotation_x_degrees(-450), tolvar::matrix::rotation_x_degrees(270));
  expect_exact(tolvar::matrix::rotation_x_degrees(270), tolvar::matrix(1, 0, 0, 0, 0, -1, 0, 1, 0));
  // An angle just off 90 must not be snapped to the exact quarter turn.
  EXPECT_NE(tolvar::matrix::rotation_x_degrees(90.0002f).at(1, 1), 0.0f);
}

TEST(Matrix, HugeAndNonNumericAnglesStayDefined) {
  // 90 * 2^100 is a float and a multiple of 90 in quadrant 0: exactly the identity.
  expect_exact(tolvar::matrix::rotation_x_degrees(std::ldexp(90.0f, 100)), tolvar::matrix());
  // 270 * 2^60 is 360 * 3 * 2^58, a whole number of turns.
  expect_exact(tolvar::matrix::rotation_x_degrees(std::ldexp(-270.0f, 60)), tolvar::matrix());
  tolvar::matrix n = tolvar::matrix::rotation_x_degrees(std::nanf(""));
  // The axis row does not depend on the angle, so a NaN angle spoils only the y and z part.
  EXPECT_EQ(n.at(0, 0), 1.0f);
  EXPECT_TRUE(std::isnan(n.at(1, 1)));
}

TEST(Matrix, ProductsSumTheThreeTermsWithoutAStartingZero) {
  // Three negative zeros add up to -0; a sum started from +0 would give +0.
  tolvar::matrix mirror(-1, 0, 0, 0, 1, 0, 0, 0, 1);
  // The terms of x are -1 * 0, 0 * -1 and 0 * -1, each of them -0. Column 1 of B below repeats the
  // same three terms for the matrix product.
  vector3d r = mirror * V(0, -1, -1);
  EXPECT_TRUE(std::signbit(r.x));
  tolvar::matrix B(1, 0, 0, 0, -1, 0, 0, -1, 1);
  EXPECT_TRUE(std::signbit((mirror * B).at(0, 1)));
}

TEST(Matrix, FromDirectionAndMeanScale) {
  // The first row is the direction brought to unit length, so a vector along x gives the identity.
  expect_exact(tolvar::matrix::from_direction(V(2, 0, 0)), tolvar::matrix());
  tolvar::matrix F = tolvar::matrix::from_direction(V(0, 0, 3));
  vector3d row0 = V(F.at(0, 0), F.at(0, 1), F.at(0, 2));
  EXPECT_TRUE(row0 == V(0, 0, 1));
  EXPECT_NEAR(F.determinant(), 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(tolvar::matrix(2, 0, 0, 0, 2, 0, 0, 0, 2).mean_scale(), 2.0f);
  // The scale is taken from the size of the determinant without its sign, so a mirror counts as 1.
  EXPECT_FLOAT_EQ(tolvar::mean_scale(tolvar::matrix(-1, 0, 0, 0, 1, 0, 0, 0, 1)), 1.0f);
}

TEST(Vector, FindVectorUsesApproximateEquality) {
  std::vector<vector3d> l = {V(1, 0, 0), V(0, 1, 0)};
  EXPECT_EQ(find_vector(l, V(0, 1.00005f, 0)), 1);
  EXPECT_EQ(find_vector(l, V(0, 0, 1)), -1);
  EXPECT_EQ(find_vector({}, V(0, 0, 0)), -1);
}

// The tolerance checks the other tests rest on: a check that let everything
// through, or held small values to a vanishing bound, would hide real faults.
struct tolerance_case {
  const char* name;
  vector3d actual, expected;
  double tolerance;
  bool relative;
  bool passes;
};

TEST(ToleranceChecks, AcceptExactlyWhatTheirBoundAllows) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const tolerance_case cases[] = {
      {"equal", V(1, 2, 3), V(1, 2, 3), 0, false, true},
      {"inside", V(1, 2, 3.00005f), V(1, 2, 3), 1e-4, false, true},
      {"outside in one component", V(1, 2.001f, 3), V(1, 2, 3), 1e-4, false, false},
      {"zero tolerance is exact", V(0, 0, std::nextafter(0.0f, 1.0f)), V(0, 0, 0), 0, false, false},
      {"not a number never matches", V(nan, 0, 0), V(nan, 0, 0), 1, false, false},
      {"relative to a large value", V(1000.005f, 0, 0), V(1000, 0, 0), 1e-5, true, true},
      {"relative bound grows with the value", V(1000.05f, 0, 0), V(1000, 0, 0), 1e-5, true, false},
      {"absolute below one", V(0.001f, 0, 0), V(0.001005f, 0, 0), 1e-5, true, true},
      {"small values are not held to a shrinking bound", V(0.001f, 0, 0), V(0.002f, 0, 0), 1e-5, true, false},
  };
  // Each row runs through the plain true-or-false check and through the one that builds a message,
  // and the two must agree. In relative mode the bound is 1e-5 times the value, but never less
  // than 1e-5: at 1000 it is 0.01, so 0.005 off passes and 0.05 off does not.
  for (const tolerance_case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool bare =
        c.relative ? within_relative(c.actual, c.expected, c.tolerance) : within(c.actual, c.expected, c.tolerance);
    const bool checked = c.relative ? bool(vectors_near_relative(c.actual, c.expected, c.tolerance))
                                    : bool(vectors_near(c.actual, c.expected, c.tolerance));
    EXPECT_EQ(bare, c.passes);
    EXPECT_EQ(checked, c.passes);
  }
}

TEST(ToleranceChecks, FailureNamesBothValuesAndTheComponentsOff) {
  // The inputs have exact binary forms, so the printed differences 0.5 and 0.25 are exact too. The
  // matching x is left out of the message.
  const std::string message = vectors_near(V(1, 2.5f, 3), V(1, 2, 3.25f), 0.1).message();
  EXPECT_EQ(message, "(1, 2.5, 3) is not within 0.1 of (1, 2, 3.25): y is off by 0.5, z by 0.25");
}

}  // namespace
