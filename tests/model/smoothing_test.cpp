#include <gtest/gtest.h>

#include <vector>

#include "model/hfg_file.h"

namespace {

// A polygon from corner points and their normals.
hfg_polygon poly(vector3d face, std::vector<vector3d> points, std::vector<vector3d> normals) {
  hfg_polygon p;
  p.normal = face;
  for (size_t i = 0; i < points.size(); ++i) {
    hfg_polygon_vertex v;
    v.point = points[i];
    v.normal = normals[i];
    p.verts.push_back(v);
  }
  return p;
}

hfg_file model_of(std::vector<std::vector<hfg_polygon>> subobjects) {
  hfg_file m;
  for (auto& polys : subobjects) {
    hfg_sobj s;
    s.polygons = polys;
    m.add_subobject(&s);
  }
  return m;
}

float value(const hfg_file& m, int s, int p) { return m.subobjects[s].polygons[p].verts[0].smoothing; }

void expect_uniform(const hfg_file& m) {
  for (const hfg_sobj& s : m.subobjects)
    for (const hfg_polygon& p : s.polygons)
      for (const hfg_polygon_vertex& v : p.verts) EXPECT_EQ(v.smoothing, p.verts[0].smoothing);
}

const vector3d Z{0, 0, 1}, X{1, 0, 0}, Y{0, 1, 0};

TEST(Smoothing, FlatAveragedAndOther) {
  hfg_polygon P = poly(Z, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.5f, 0, 0.5f}, Z, Z});
  hfg_polygon Q = poly(X, {{0, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {X, X, X});
  hfg_polygon R = poly(Z, {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {Z, Z, {0, 0.6f, 0.8f}});
  hfg_file m = model_of({{P, Q, R}});
  int processed = -5;
  m.compute_smoothing(processed);
  EXPECT_EQ(value(m, 0, 0), -1.0f);
  EXPECT_EQ(value(m, 0, 1), 0.0f);
  // Not flat, and its only "average" is its own face normal.
  EXPECT_EQ(value(m, 0, 2), 32.0f);
  expect_uniform(m);
  EXPECT_EQ(processed, 1);
  EXPECT_TRUE(m.smoothing_computed);

  // A second run changes nothing, even after the normals were edited.
  m.subobjects[0].polygons[1].verts[0].normal = Y;
  processed = 77;
  m.compute_smoothing(processed);
  EXPECT_EQ(processed, 77);
  EXPECT_EQ(value(m, 0, 1), 0.0f);
}

TEST(Smoothing, CoplanarNeighboursAreFlat) {
  hfg_polygon A = poly(Z, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {Z, Z, Z});
  hfg_polygon B = poly(Z, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {Z, Z, Z});
  hfg_file m = model_of({{A, B}});
  int n = 0;
  m.compute_smoothing(n);
  EXPECT_EQ(value(m, 0, 0), 0.0f);
  EXPECT_EQ(value(m, 0, 1), 0.0f);
}

TEST(Smoothing, AverageIsTakenOverEveryNeighbourNotRenormalised) {
  // Corner (0,0,0) is shared with two neighbours of normals X and Y; the
  // other corners are shared with nobody.
  const vector3d mean3 = (Z + X + Y) / 3.0f;
  hfg_polygon P = poly(Z, {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}}, {mean3, Z, Z});
  hfg_polygon QX = poly(X, {{0, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {X, X, X});
  hfg_polygon QY = poly(Y, {{0, 0, 0}, {0, 0, -2}, {-1, 0, 0}}, {Y, Y, Y});
  hfg_file m = model_of({{P, QX, QY}});
  int n = 0;
  m.compute_smoothing(n);
  EXPECT_EQ(value(m, 0, 0), -1.0f);

  // The unit-length average of the same faces is not the plain mean.
  hfg_polygon Pn = P;
  Pn.verts[0].normal = normalize(mean3);
  hfg_file m2 = model_of({{Pn, QX, QY}});
  m2.compute_smoothing(n);
  EXPECT_EQ(value(m2, 0, 0), 32.0f);
}

TEST(Smoothing, RepeatedCornersCountPerCornerButNeverTheirOwnPolygon) {
  // Q has two corners at the shared point: listed twice. P's own repeated
  // corner does not list P.
  hfg_polygon P = poly(Z, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                       {(Z + X + X) / 3.0f, (Z + X + X) / 3.0f, Z, Z});
  hfg_polygon Q = poly(X, {{0, 0, 0}, {0, -1, 0}, {0, 0, 0}, {0, 0, -1}}, {X, X, X, X});
  hfg_file m = model_of({{P, Q}});
  int n = 0;
  m.compute_smoothing(n);
  EXPECT_EQ(value(m, 0, 0), -1.0f);
}

TEST(Smoothing, OtherSubobjectsNeverCountAndChangedOnesAreMarked) {
  hfg_polygon P = poly(Z, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.5f, 0, 0.5f}, Z, Z});
  hfg_polygon Q = poly(X, {{0, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {X, X, X});
  hfg_polygon F = poly(Z, {{9, 0, 0}, {10, 0, 0}, {9, 1, 0}}, {Z, Z, Z});
  F.verts[0].smoothing = F.verts[1].smoothing = F.verts[2].smoothing = 0.0f;  // already right
  hfg_file m = model_of({{P}, {Q}, {F}});
  m.bsp_cache_valid = true;
  for (hfg_bsp_cache& c : m.bsp_cache) c.changed = false;
  int n = 0;
  m.compute_smoothing(n);
  // With Q in another subobject, P's shared corner has no neighbour.
  EXPECT_EQ(value(m, 0, 0), 32.0f);
  EXPECT_EQ(n, 3);
  EXPECT_TRUE(m.bsp_cache[0].changed);
  EXPECT_TRUE(m.bsp_cache[1].changed);
  EXPECT_FALSE(m.bsp_cache[2].changed);
}

TEST(Smoothing, MatchesWithinTheToleranceAcrossBucketEdges) {
  // Points within 0.0001 of each other are shared, whichever side of a
  // bucket boundary they fall on; points 0.0002 apart are not.
  for (float base : {0.0f, 1.0f / 4096, -3.0f / 4096, 1000.0f}) {
    for (float delta : {0.00009f, 0.0002f}) {
      hfg_polygon P = poly(Z, {{base, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.5f, 0, 0.5f}, Z, Z});
      hfg_polygon Q = poly(X, {{base - delta, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {X, X, X});
      hfg_file m = model_of({{P, Q}});
      int n = 0;
      m.compute_smoothing(n);
      bool shared = (vector3d{base, 0, 0} == vector3d{base - delta, 0, 0});
      EXPECT_EQ(value(m, 0, 0), shared ? -1.0f : 32.0f) << base << " " << delta;
    }
  }
}

}  // namespace
