/*
 * Feeds the polygon filter fixed and random outlines, mostly in the x-y plane, and checks the
 * pieces it leaves. For outlines it can correct, these are convex, have at most 20 corners and add
 * up to the source's area. A split keeps one piece at the source's index and appends the other, so
 * the indices of other polygons stay valid. filter_geometry returns the number of polygons it
 * could not correct and reports them to the sink, if there is one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "model/polygon_filter.h"
#include "support/geometry_checks.h"

namespace {

hfg_polygon polygon_of(const std::vector<vector3d>& points, int texture = 3) {
  hfg_polygon p;
  p.texture = texture;
  // Outlines here wind counter-clockwise, and the filter's winding normal for them is -z, so this
  // is also what a recomputed normal should equal.
  p.normal = {0, 0, -1};
  for (size_t i = 0; i < points.size(); ++i) {
    hfg_polygon_vertex v;
    v.point = points[i];
    v.normal = {0, 0, -1};
    // The texture coordinates carry the corner's index, so a corner can still be recognised in a
    // piece after a split.
    v.u = float(i);
    v.v = -float(i);
    p.verts.push_back(v);
  }
  return p;
}

// Signed area in the x-y plane, positive counter-clockwise.
double area(const hfg_polygon& p) {
  // Adds one cross product per edge, in double to limit rounding. For (0,0), (1,0), (0,1) the
  // terms are 0, 1 and 0, so the area is 0.5.
  double a = 0;
  const size_t n = p.verts.size();
  for (size_t i = 0; i < n; ++i) {
    const vector3d& s = p.verts[i].point;
    const vector3d& e = p.verts[(i + 1) % n].point;
    a += double(s.x) * e.y - double(e.x) * s.y;
  }
  return a / 2;
}

// Convex and counter-clockwise in the x-y plane (collinear corners allowed).
bool convex_ccw(const hfg_polygon& p) {
  const size_t n = p.verts.size();
  for (size_t i = 0; i < n; ++i) {
    const vector3d& a = p.verts[i].point;
    const vector3d& b = p.verts[(i + 1) % n].point;
    const vector3d& c = p.verts[(i + 2) % n].point;
    // Cross product of the two edges that meet at b; negative means a right turn. At the L shape's
    // corner (1,1), between (2,1) and (1,2), it is -1 and the outline is concave. The small slack
    // lets collinear corners pass despite rounding.
    double cr = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
    if (cr < -1e-9) return false;
  }
  return true;
}

std::vector<vector3d> regular(int n, float r = 1) {
  std::vector<vector3d> out;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    out.push_back({float(r * std::cos(a)), float(r * std::sin(a)), 0});
  }
  return out;
}

TEST(PolygonFilter, ConvexQuadAndTriangleStayAsTheyAre) {
  std::vector<hfg_polygon> list = {polygon_of({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}),
                                   polygon_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})};
  list[1].normal = {1, 2, 3};  // never examined, never renormalised
  const std::vector<hfg_polygon> before = list;
  collecting_warning_sink w;
  EXPECT_EQ(filter_geometry(list, &w), 0);
  EXPECT_EQ(list, before);
  EXPECT_TRUE(w.items().empty());
}

TEST(PolygonFilter, LShapeIsSplitFromItsConcaveCorner) {
  std::vector<hfg_polygon> list = {
      polygon_of({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}})};
  EXPECT_EQ(filter_geometry(list), 0);
  ASSERT_EQ(list.size(), 2u);
  // The concave corner is number 3, at (1,1), and the cut joins it to corner 0. Both ends of a cut
  // belong to both pieces, so six corners become eight.
  EXPECT_EQ(corner_points(list[0]), (std::vector<vector3d>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(corner_points(list[1]), (std::vector<vector3d>{{0, 0, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}));
  // Corners keep their own texture coordinates; the pieces keep the texture.
  EXPECT_EQ(list[1].verts[1].u, 3.0f);
  EXPECT_EQ(list[0].texture, 3);
  EXPECT_EQ(list[1].texture, 3);
  EXPECT_EQ(list[0].normal, (vector3d{0, 0, -1}));
}

// The outline is convex, so only its corner count forces the split. The cut joins corners 0 and
// 12, giving 0..12 and 0, 12..23: thirteen corners each.
TEST(PolygonFilter, TwentyFourCornersAreHalved) {
  std::vector<hfg_polygon> list = {polygon_of(regular(24))};
  list[0].normal = {0, 0, 0};  // recomputed for both pieces
  const std::vector<vector3d> all = corner_points(list[0]);
  EXPECT_EQ(filter_geometry(list), 0);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(corner_points(list[0]), std::vector<vector3d>(all.begin(), all.begin() + 13));
  std::vector<vector3d> second = {all[0]};
  second.insert(second.end(), all.begin() + 12, all.end());
  EXPECT_EQ(corner_points(list[1]), second);
  EXPECT_EQ(list[0].normal, (vector3d{0, 0, -1}));
  EXPECT_EQ(list[1].normal, (vector3d{0, 0, -1}));
}

TEST(PolygonFilter, SlightWarpWithinTheLimitStays) {
  // Corner turns within about 2.5 degrees of the winding normal.
  std::vector<hfg_polygon> list = {
      polygon_of({{0, 0, 0}, {1, 0, 0.02f}, {1, 1, 0}, {0, 1, 0.02f}})};
  const std::vector<hfg_polygon> before = list;
  EXPECT_EQ(filter_geometry(list), 0);
  EXPECT_EQ(list, before);
  // A strong warp is split into planar pieces.
  std::vector<hfg_polygon> warped = {polygon_of({{0, 0, 0}, {1, 0, 0.5f}, {1, 1, 0}, {0, 1, 0.5f}})};
  EXPECT_EQ(filter_geometry(warped), 0);
  EXPECT_EQ(warped.size(), 2u);
  EXPECT_EQ(warped[0].verts.size(), 3u);
}

// The polygon has n corners, and u and w are the two to be joined. Neighbours, including the
// wrapping pair 5 and 0, and indices outside 0..n-1 are refused; u may be larger than w. In a
// triangle any two corners are neighbours.
struct split_case {
  int n, u, w;
  bool splits;
};

class PolygonFilterSplit : public testing::TestWithParam<split_case> {};

TEST_P(PolygonFilterSplit, RefusesNeighboursAndTriangles) {
  const split_case& c = GetParam();
  std::vector<hfg_polygon> list = {polygon_of(regular(c.n))};
  const std::vector<hfg_polygon> before = list;
  EXPECT_EQ(split_polygon(list, 0, c.u, c.w), c.splits);
  if (!c.splits) {
    // A refused split has to leave the list untouched, not half changed.
    EXPECT_EQ(list, before);
  } else {
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].verts.size() + list[1].verts.size(), size_t(c.n) + 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PolygonFilterSplit,
                         testing::Values(split_case{6, 1, 2, false}, split_case{6, 2, 1, false},
                                         split_case{6, 0, 5, false}, split_case{6, 5, 0, false},
                                         split_case{3, 0, 2, false}, split_case{6, 0, 6, false},
                                         split_case{6, -1, 3, false}, split_case{6, 0, 3, true},
                                         split_case{6, 4, 1, true}, split_case{4, 0, 2, true}));

TEST(PolygonFilter, PieceWithoutAreaKeepsTheSourceNormal) {
  // Corners 0..2 are collinear: that piece spans no area.
  std::vector<hfg_polygon> list = {polygon_of({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}})};
  list[0].normal = {0, 0, -1};
  // The first piece is corners 0, 1 and 2, all on the x axis. It has no winding normal to compute,
  // so it must inherit the source's instead of ending up with NaN.
  ASSERT_TRUE(split_polygon(list, 0, 0, 2));
  EXPECT_EQ(list[0].normal, (vector3d{0, 0, -1}));
  EXPECT_TRUE(std::isfinite(list[1].normal.x));
}

struct segments_case {
  // Becomes part of the test's name, so it has to be unique and use only letters, digits and
  // underscores.
  const char* name;
  vector3d p1, p2, q1, q2;
  bool clear;
};

class PolygonFilterSegments : public testing::TestWithParam<segments_case> {};

TEST_P(PolygonFilterSegments, PassEachOtherOrNot) {
  const segments_case& c = GetParam();
  EXPECT_EQ(segments_clear(c.p1, c.p2, c.q1, c.q2), c.clear);
  // Swapping the two segments must not change the answer.
  EXPECT_EQ(segments_clear(c.q1, c.q2, c.p1, c.p2), c.clear);
}

// Touching counts as not clear, even where an end merely lies on the other segment. A segment
// without length is not clear either, although the one here lies a whole unit away from the other.
INSTANTIATE_TEST_SUITE_P(
    Table, PolygonFilterSegments,
    testing::Values(
        segments_case{"crossing", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, false},
        segments_case{"touching", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 2, 0}, false},
        segments_case{"apart", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 2, 0}, true},
        // Out of plane, segments whose closest points lie on both count as
        // crossing: seen along the polygon's normal they do.
        segments_case{"skew_over", {0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}, false},
        segments_case{"skew_beside", {0, 0, 0}, {2, 0, 0}, {3, -1, 1}, {3, 1, 1}, true},
        segments_case{"parallel", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, true},
        segments_case{"collinear_apart", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, true},
        segments_case{"collinear_overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false},
        segments_case{"zero_length", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, false}),
    [](const testing::TestParamInfo<segments_case>& i) { return std::string(i.param.name); });

// The angle runs from the first point to the second around c, from 0 up to a full turn, so a
// quarter turn clockwise reads as 270 degrees, not -90. If the first point is the centre itself
// there is no direction, and the result is NaN.
TEST(PolygonFilter, EdgeAngleRunsCounterClockwise) {
  const vector3d c{0, 0, 0}, n{0, 0, 1};
  EXPECT_NEAR(edge_angle({1, 0, 0}, {0, 1, 0}, c, n), M_PI / 2, 1e-6);
  EXPECT_NEAR(edge_angle({1, 0, 0}, {0, -1, 0}, c, n), 3 * M_PI / 2, 1e-6);
  EXPECT_NEAR(edge_angle({1, 0, 0}, {1, 0, 0}, c, n), 0, 1e-6);
  EXPECT_TRUE(std::isnan(edge_angle(c, {1, 0, 0}, c, n)));
}

TEST(PolygonFilter, AxisAlignedUShapeIsCorrected) {
  // Its edges run parallel to many candidate diagonals.
  std::vector<hfg_polygon> list = {polygon_of(
      {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}})};
  // This is 7: a 3 by 3 square less the 1 by 2 notch. Corners 4 and 5, at the bottom of the notch,
  // are the concave ones.
  const double a0 = area(list[0]);
  collecting_warning_sink w;
  EXPECT_EQ(filter_geometry(list, &w), 0);
  EXPECT_TRUE(w.items().empty());
  double sum = 0;
  for (const hfg_polygon& p : list) {
    EXPECT_TRUE(convex_ccw(p));
    sum += area(p);
  }
  // A lost or doubled piece would change the sum, and convex_ccw above rejects a piece wound the
  // wrong way, so negative areas cannot hide an error.
  EXPECT_NEAR(sum, a0, 1e-9);
}

TEST(PolygonFilter, UncorrectablePolygonIsReportedOnceAndKept) {
  // A self-crossing hexagon: no diagonal from its concave corners is valid.
  std::vector<hfg_polygon> list = {
      polygon_of({{2, 6, 0}, {0, 12, 0}, {2, 2, 0}, {5, 10, 0}, {1, 5, 0}, {10, 6, 0}}),
      polygon_of({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}})};
  const hfg_polygon bad = list[0];
  collecting_warning_sink w;
  EXPECT_EQ(filter_geometry(list, &w), 1);
  ASSERT_EQ(w.items().size(), 1u);
  // The message is compared whole, with its spelling and line breaks.
  EXPECT_EQ(w.items()[0], "*ERROR*:uncorectable geometry encountered! \n\nTruly this is the darkest of hours.");
  EXPECT_EQ(list[0], bad);
  EXPECT_EQ(list.size(), 3u);  // the L shape after it was still split
  // Without a sink the count still tells.
  std::vector<hfg_polygon> again = {bad};
  EXPECT_EQ(filter_geometry(again), 1);
}

// Random simple polygons: star-shaped about the origin, with random radii,
// so they have many concave corners.
TEST(PolygonFilter, RandomSimplePolygonsBecomeConvexPiecesOfTheSameArea) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> radius(0.2, 3.0), jitter(0.0, 0.8);
  for (int round = 0; round < 300; ++round) {
    // Runs from 4 to 43 corners, so outlines on both sides of the 20-corner limit occur.
    const int n = 4 + round % 40;
    std::vector<vector3d> pts;
    for (int i = 0; i < n; ++i) {
      // Jitter stays below 0.8 of a step, so neighbouring angles keep at least 0.2 of a step apart
      // and in order, and the outline cannot cross itself. With 4 corners the widest gap is 1.8
      // steps, or 162 degrees, still under a half turn.
      double a = 2 * M_PI * (i + jitter(rng)) / n;
      double r = radius(rng);
      pts.push_back({float(r * std::cos(a)), float(r * std::sin(a)), 0});
    }
    std::vector<hfg_polygon> list = {polygon_of(pts, 7), polygon_of({{9, 9, 0}, {10, 9, 0}, {9, 10, 0}})};
    const double a0 = area(list[0]);
    collecting_warning_sink w;
    EXPECT_EQ(filter_geometry(list, &w), 0) << "round " << round;
    // Polygon 1 is still the triangle it was: indices stay valid.
    EXPECT_EQ(list[1].verts.size(), 3u);
    EXPECT_EQ(list[1].verts[0].point, (vector3d{9, 9, 0}));
    double sum = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      // Entry 1 is the separate triangle; pieces of the random polygon are entry 0 and those from
      // 2 on.
      if (i == 1) continue;
      const hfg_polygon& p = list[i];
      EXPECT_LE(p.verts.size(), 20u);
      EXPECT_GE(p.verts.size(), 3u);
      EXPECT_TRUE(convex_ccw(p)) << "round " << round << " piece " << i;
      EXPECT_EQ(p.texture, 7);
      EXPECT_TRUE(std::isfinite(p.normal.x) && std::isfinite(p.normal.y) &&
                  std::isfinite(p.normal.z));
      sum += area(p);
    }
    EXPECT_NEAR(sum, a0, 1e-4 * std::fabs(a0)) << "round " << round;
  }
}

TEST(PolygonFilter, LargeCombOutlineIsFullyCorrected) {
  // A thousand corners, half of them concave: large, but a real outline.
  std::vector<vector3d> pts = {{0, -1, 0}};
  const int teeth = 250;
  // Teeth are one wide and two apart, and are walked from right to left. Tooth 249 adds (499,1),
  // (499,5), (498,5) and (498,0); a slanted edge then leads to the next tooth at (497,1).
  for (int i = teeth - 1; i >= 0; --i) {
    float x = 2.0f * i;
    pts.push_back({x + 1, 1, 0});
    pts.push_back({x + 1, 5, 0});
    pts.push_back({x, 5, 0});
    pts.push_back({x, 0, 0});
  }
  // The base runs left to right below the teeth: counter-clockwise.
  pts.insert(pts.begin() + 1, {{2.0f * teeth, -1, 0}, {2.0f * teeth, 1, 0}});
  std::vector<hfg_polygon> list = {polygon_of(pts)};
  const double a0 = area(list[0]);
  // Confirms the counter-clockwise winding that convex_ccw and the relative tolerance below depend
  // on.
  ASSERT_GT(a0, 0);
  collecting_warning_sink w;
  EXPECT_EQ(filter_geometry(list, &w), 0);
  double sum = 0;
  for (const hfg_polygon& p : list) {
    EXPECT_TRUE(convex_ccw(p));
    EXPECT_LE(p.verts.size(), 20u);
    sum += area(p);
  }
  EXPECT_NEAR(sum, a0, 1e-6 * a0);
}

TEST(PolygonFilter, HugeHostilePolygonEndsInBoundedTime) {
  // A comb of 1500 teeth with its corners crossing back and forth, plus NaN
  // and infinite corners: the filter must end, and no piece's normal may be
  // undefined.
  std::vector<vector3d> pts;
  for (int i = 0; i < 1500; ++i) {
    pts.push_back({float(i), 0, 0});
    // The tips alternate between 5 and -5, so the long edge closing the outline along y = 0 runs
    // into the zigzag again and again.
    pts.push_back({float(i) + 0.5f, (i % 2) ? 5.0f : -5.0f, 0});
  }
  pts[17] = {NAN, 0, 0};
  pts[401] = {INFINITY, 1, 0};
  std::vector<hfg_polygon> list = {polygon_of(pts)};
  auto start = std::chrono::steady_clock::now();
  // The count is ignored, since such an outline need not be correctable.
  filter_geometry(list);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A generous limit, meant to catch runaway work and not to measure speed.
  EXPECT_LT(seconds, 60.0);
  for (const hfg_polygon& p : list) {
    EXPECT_FALSE(std::isnan(p.normal.x) || std::isnan(p.normal.y) || std::isnan(p.normal.z));
  }
}

}  // namespace
