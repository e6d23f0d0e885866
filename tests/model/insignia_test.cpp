/*
 * Checks insignia generation, which projects a square window along a direction onto hull polygons
 * and stores the covered area as textured triangles. Face corners are relative to the insignia's
 * offset, so the checks add the offset before comparing with the hull. The helpers work backwards
 * from the result: they rebuild the projector's axes, map each corner into a window running from
 * -1 to 1, and compare position, texture coordinates and covered area, where 4 means a full
 * window. The remaining tests cover refused settings, merging of coplanar neighbours, malformed
 * polygons and the small window functions.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "model/hfg_file.h"
#include "model/insignia.h"
#include "support/model_fixtures.h"

namespace {

// The plate x = -1 facing +x, larger than the default window.
std::vector<hfg_polygon> plate() {
  // The corner order agrees with the normal: the first two edges run along +y and +z, and their
  // cross product points to +x.
  return {polygon_of({{-1, -3, -3}, {-1, 3, -3}, {-1, 3, 3}, {-1, -3, 3}}, {1, 0, 0})};
}

// Only differences between corners enter, so the insignia's offset cancels and need not be added.
double face_area(const hfg_insig_face& f) {
  return magnitude(cross(f.point[1] - f.point[0], f.point[2] - f.point[0])) / 2.0;
}

// Where a face corner lies in the projector's window: (x along w, y along
// r), each -1..1, and its depth along f.
vector3d window_coords(const hfg_insig_generator& g, const vector3d& p) {
  // The part of up along the projection is removed, so up need not be perpendicular, and f, w and
  // r form orthogonal unit axes. Scaling by 2 / length puts the window edge at 1: with length 3, a
  // point 1.5 along w gives x = 1.
  vector3d f = normalize(g.projection);
  vector3d w = normalize(g.up - dot(g.up, f) * f);
  vector3d r = cross(f, w);
  vector3d d = p - g.position;
  float k = 2.0f / g.length;
  return {dot(w, d) * k, dot(r, d) * k, dot(f, d) * k};
}

TEST(Insignia, QuadCoveringTheWholeWindow) {
  hfg_insig in;
  in.generator.subdivision = 16;
  ASSERT_TRUE(in.generate(plate(), in.generator.merge_threshold));
  // One quad fills the window, and a four-cornered outline fans into two triangles.
  ASSERT_EQ(in.faces.size(), 2u);
  // Offset and corner add up to the absolute position: -0.495 - 0.5 = -0.995, the plate at -1
  // moved back 0.005 towards the projector.
  EXPECT_NEAR(in.offset.x, -0.495f, 1e-6f);
  EXPECT_NEAR(in.offset.y, 0, 1e-6f);
  EXPECT_NEAR(in.offset.z, 0, 1e-6f);
  double total = 0;
  for (const hfg_insig_face& f : in.faces) {
    total += face_area(f);
    for (int i = 0; i < 3; ++i) {
      const vector3d& p = f.point[i];
      EXPECT_NEAR(p.x, -0.5f, 1e-6f);
      EXPECT_NEAR(std::fabs(p.y), 1.5f, 1e-5f);
      EXPECT_NEAR(std::fabs(p.z), 1.5f, 1e-5f);
      // u runs along r (-z here), v against up (+y).
      EXPECT_NEAR(f.u[i], p.z < 0 ? 1.0f : 0.0f, 1e-6f);
      EXPECT_NEAR(f.v[i], p.y > 0 ? 0.0f : 1.0f, 1e-6f);
    }
  }
  // The default window is 3 by 3 and seen straight on, so the true area is 9.
  EXPECT_NEAR(total, 9.0, 1e-4);
}

TEST(Insignia, RegeneratingReplacesTheFaces) {
  hfg_insig in;
  in.generator.subdivision = 16;
  // Three faces far from the window would show up in the count if generate() appended. The second
  // run then checks that its own earlier output is replaced too.
  hfg_insig_face stale;
  stale.point[0] = {100, 100, 100};
  in.faces = {stale, stale, stale};
  ASSERT_TRUE(in.generate(plate(), 0.9999f));
  EXPECT_EQ(in.faces.size(), 2u);
  ASSERT_TRUE(in.generate(plate(), 0.9999f));
  EXPECT_EQ(in.faces.size(), 2u);
}

// Each case alters one setting of an otherwise default generator. The name becomes the test's
// suffix, so it has to be unique and made of letters, digits and underscores.
struct settings_case {
  const char* name;
  std::function<void(hfg_insig_generator&)> change;
};

class InsigniaRefused : public testing::TestWithParam<settings_case> {};

// Offset and face get recognisable values first, so a refusal that came only after a partial write
// would be noticed.
TEST_P(InsigniaRefused, ChangesNothing) {
  hfg_insig in;
  in.offset = {1, 2, 3};
  in.faces.resize(1);
  in.faces[0].point[1] = {4, 5, 6};
  GetParam().change(in.generator);
  const hfg_insig before = in;
  EXPECT_FALSE(in.generate(plate(), 0.9999f));
  EXPECT_EQ(in.offset, before.offset);
  EXPECT_EQ(in.faces, before.faces);
}

// Some refusals need more than a test for zero. An up vector of length 0.00005 is too short to
// give a direction, an up along the projection has nothing left once that part is removed, and a
// NaN length slips past a plain "<= 0" because comparisons with NaN are false.
INSTANTIATE_TEST_SUITE_P(
    Table, InsigniaRefused,
    testing::Values(
        settings_case{"zero_up", [](hfg_insig_generator& g) { g.up = {0, 0, 0}; }},
        settings_case{"tiny_up", [](hfg_insig_generator& g) { g.up = {0, 0.00005f, 0}; }},
        settings_case{"zero_projection", [](hfg_insig_generator& g) { g.projection = {0, 0, 0}; }},
        settings_case{"zero_length", [](hfg_insig_generator& g) { g.length = 0; }},
        settings_case{"negative_length", [](hfg_insig_generator& g) { g.length = -2; }},
        settings_case{"nan_length", [](hfg_insig_generator& g) { g.length = NAN; }},
        settings_case{"zero_subdivision", [](hfg_insig_generator& g) { g.subdivision = 0; }},
        settings_case{"negative_subdivision", [](hfg_insig_generator& g) { g.subdivision = -4; }},
        settings_case{"up_along_projection", [](hfg_insig_generator& g) { g.up = {2, 0, 0}; }},
        settings_case{"nan_position", [](hfg_insig_generator& g) { g.position = {NAN, 0, 0}; }}),
    [](const testing::TestParamInfo<settings_case>& i) { return std::string(i.param.name); });

TEST(Insignia, NothingVisibleGivesNoFacesAndTheBackedOffOrigin) {
  hfg_insig in;
  in.generator.subdivision = 16;
  // Facing away from the projector, and a plate beyond the window's side.
  std::vector<hfg_polygon> polys = {
      polygon_of({{-1, -3, -3}, {-1, -3, 3}, {-1, 3, 3}, {-1, 3, -3}}, {-1, 0, 0}),
      polygon_of({{-1, 5, -3}, {-1, 9, -3}, {-1, 9, 3}, {-1, 5, 3}}, {1, 0, 0}),
      polygon_of({{-1, -3, -3}, {-1, 3, -3}, {-1, 3, 3}}, {0, 1, 0})};  // edge-on
  // Hitting nothing still counts as success, unlike refused settings, so callers must look at
  // faces as well as the return value. The offset is then the projector's position moved 0.005
  // against the projection.
  ASSERT_TRUE(in.generate(polys, 0.9999f));
  EXPECT_TRUE(in.faces.empty());
  EXPECT_EQ(in.offset, (vector3d{0.005f, 0, 0}));
}

// Checks every face of a projection onto `polys` from generator `g`: each
// corner, moved back_off along the projection, lies on a hull polygon, and
// its u, v are its place in the window.
void expect_faces_on_hull(const hfg_insig& in, const std::function<float(vector3d)>& hull_distance) {
  // An empty face list passes without a single check, so each caller first asserts that there are
  // faces. hull_distance must return 0 for points on the hull.
  const hfg_insig_generator& g = in.generator;
  const vector3d f = normalize(g.projection);
  for (const hfg_insig_face& face : in.faces)
    for (int i = 0; i < 3; ++i) {
      vector3d abs = in.offset + face.point[i];
      vector3d on_hull = abs + f * g.back_off;
      EXPECT_NEAR(hull_distance(on_hull), 0, 2e-5f);
      vector3d q = window_coords(g, on_hull);
      // u grows along r and v falls along w: the window corner x = 1, y = 1 maps to u = 1, v = 0.
      EXPECT_NEAR(face.u[i], (q.y + 1) / 2, 2e-5f);
      EXPECT_NEAR(face.v[i], (1 - q.x) / 2, 2e-5f);
      EXPECT_GE(q.x, -1 - 1e-5f);
      EXPECT_LE(q.x, 1 + 1e-5f);
      EXPECT_GE(q.y, -1 - 1e-5f);
      EXPECT_LE(q.y, 1 + 1e-5f);
    }
}

// Area of the faces as seen by the projector, in window units (4 = full).
double window_area(const hfg_insig& in) {
  // Depth is ignored, so neither the back-off nor a slanted hull changes the result. A gap lowers
  // the sum below 4 and an overlap raises it.
  double total = 0;
  for (const hfg_insig_face& face : in.faces) {
    vector3d a = window_coords(in.generator, in.offset + face.point[0]);
    vector3d b = window_coords(in.generator, in.offset + face.point[1]);
    vector3d c = window_coords(in.generator, in.offset + face.point[2]);
    total += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
  }
  return total;
}

TEST(Insignia, ObliqueProjectionOntoAFlatPlate) {
  hfg_insig in;
  in.generator.position = {3, 0.5f, -0.25f};
  // Neither vector has unit length and up is not perpendicular to the projection, so the generator
  // has to normalize and straighten them itself. The window's centre line meets x = -1 near y =
  // -0.7, z = 0.55, far from the plate's edges at 9.
  in.generator.projection = {-1, -0.3f, 0.2f};
  in.generator.up = {0.2f, 1, 0.1f};
  in.generator.length = 2;
  in.generator.subdivision = 32;
  in.generator.back_off = 0.01f;
  std::vector<hfg_polygon> big = {polygon_of({{-1, -9, -9}, {-1, 9, -9}, {-1, 9, 9}, {-1, -9, 9}}, {1, 0, 0})};
  ASSERT_TRUE(in.generate(big, 0.9999f));
  ASSERT_FALSE(in.faces.empty());
  expect_faces_on_hull(in, [](vector3d p) { return p.x + 1; });
  EXPECT_NEAR(window_area(in), 4.0, 1e-4);
}

TEST(Insignia, ProjectionOntoACubeCorner) {
  // A cube of six quads, seen along its diagonal: three faces are visible
  // and together fill the window.
  std::vector<hfg_polygon> cube = {
      polygon_of({{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}}, {1, 0, 0}),
      polygon_of({{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {-1, 0, 0}),
      polygon_of({{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, {0, 1, 0}),
      polygon_of({{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {0, -1, 0}),
      polygon_of({{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {0, 0, 1}),
      polygon_of({{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {0, 0, -1})};
  hfg_insig in;
  in.generator.position = {3, 3, 3};
  in.generator.projection = {-1, -1, -1};
  in.generator.up = {0, 1, 0};
  // Along the diagonal the cube's outline is a hexagon that reaches at least 1.41 from its centre.
  // The window's corners are only 0.75 * 1.41 = 1.06 away, so it is filled completely.
  in.generator.length = 1.5f;
  in.generator.subdivision = 64;
  ASSERT_TRUE(in.generate(cube, 0.9999f));
  EXPECT_GE(in.faces.size(), 3u);
  // The largest absolute coordinate is 1 everywhere on the surface: (1, 0.2, -0.3) gives 0.
  auto cube_distance = [](vector3d p) {
    return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))) - 1;
  };
  expect_faces_on_hull(in, cube_distance);
  EXPECT_NEAR(window_area(in), 4.0, 1e-3);
  // Every visible face lies on one of the three faces towards the corner.
  for (const hfg_insig_face& f : in.faces) {
    // The distance above is also 0 on the three hidden sides, so this check is what rules them
    // out. The back-off moves faces outwards, and 0.99 leaves room for rounding.
    vector3d c = in.offset + (f.point[0] + f.point[1] + f.point[2]) / 3.0f;
    EXPECT_TRUE(c.x > 0.99f || c.y > 0.99f || c.z > 0.99f);
  }
}

TEST(Insignia, CoplanarNeighboursMergeOnlyWhileConvex) {
  // A square larger than the window, off-centre, made of two triangles.
  // Merged, it clips to the window (two faces); unmerged, each triangle
  // clips to its own piece of the window.
  const vector3d n{1, 0, 0};
  std::vector<hfg_polygon> halves = {
      polygon_of({{-1, -3, 2}, {-1, -3, -4}, {-1, 3, -4}}, n),
      polygon_of({{-1, -3, 2}, {-1, 3, -4}, {-1, 3, 2}}, n)};
  hfg_insig merged;
  merged.generator.subdivision = 32;
  ASSERT_TRUE(merged.generate(halves, 0.9999f));
  EXPECT_EQ(merged.faces.size(), 2u);
  // The copy brings along the two merged faces, which the next call has to replace.
  hfg_insig apart = merged;
  ASSERT_TRUE(apart.generate(halves, 1.5f));
  // The shared edge z = -y - 1 cuts a corner triangle off the window and leaves a pentagon. Fanned
  // separately they take 1 + 3 = 4 triangles instead of 2.
  EXPECT_GT(apart.faces.size(), 2u);
  EXPECT_NEAR(window_area(merged), 4.0, 1e-4);
  EXPECT_NEAR(window_area(apart), 4.0, 1e-4);

  // Two triangles whose union is a concave dart stay apart, so the fan
  // never covers the notch between them.
  std::vector<hfg_polygon> dart = {
      polygon_of({{-1, 0, 0}, {-1, -0.8f, -0.9f}, {-1, 0, 0.8f}}, n),
      polygon_of({{-1, 0, 0}, {-1, 0, 0.8f}, {-1, 0.8f, -0.9f}}, n)};
  hfg_insig d;
  d.generator.subdivision = 64;
  ASSERT_TRUE(d.generate(dart, 0.9999f));
  // The dart fits inside the window and is seen straight on, so nothing is clipped and areas carry
  // over unchanged: 0.32 for each triangle, 0.64 together. Filling the notch at the origin would
  // add to that.
  double expected = 0;
  for (const hfg_polygon& p : dart)
    expected += magnitude(cross(p.verts[1].point - p.verts[0].point, p.verts[2].point - p.verts[0].point)) / 2;
  double total = 0;
  for (const hfg_insig_face& f : d.faces) total += face_area(f);
  EXPECT_NEAR(total, expected, 1e-4);
}

TEST(Insignia, HugeSubdivisionIsCapped) {
  hfg_insig in;
  in.generator.subdivision = INT_MAX;
  // A small plate keeps the sampling quick; the grid is still allocated.
  std::vector<hfg_polygon> small = {
      polygon_of({{-1, -0.01f, -0.01f}, {-1, 0.01f, -0.01f}, {-1, 0.01f, 0.01f}, {-1, -0.01f, 0.01f}},
                 {1, 0, 0})};
  ASSERT_TRUE(in.generate(small, 0.9999f));
  // The plate spans 0.02 of a window 3 wide, or 1/150, so a cap that made the grid much coarser
  // could miss it.
  EXPECT_EQ(in.faces.size(), 2u);
}

TEST(Insignia, DegeneratePolygonsNeverGiveUndefinedFaces) {
  hfg_insig in;
  in.generator.subdivision = 32;
  // The full plate lies behind all the malformed polygons, so the projection has something to hit
  // whatever becomes of them.
  std::vector<hfg_polygon> polys = plate();
  // Corners collinear across the window first, then a proper one.
  polys.push_back(polygon_of({{-0.5f, 0, 0}, {-0.5f, 0.1f, 0}, {-0.5f, 0.2f, 0}, {-0.5f, 0.2f, 0.5f}},
                             {1, 0, 0}));
  // Three more kinds of bad input follow: a corner that is NaN, a polygon with only two corners,
  // and a NaN normal on otherwise sound corners.
  polys.push_back(polygon_of({{-0.2f, NAN, 0}, {-0.2f, 1, 0}, {-0.2f, 1, 1}}, {1, 0, 0}));
  polys.push_back(polygon_of({{-0.3f, 0, 0}, {-0.3f, 1, 0}}, {1, 0, 0}));
  polys.push_back(polygon_of({{-0.4f, -1, -1}, {-0.4f, 1, -1}, {-0.4f, 1, 1}}, {NAN, NAN, NAN}));
  ASSERT_TRUE(in.generate(polys, 0.9999f));
  ASSERT_FALSE(in.faces.empty());
  for (const hfg_insig_face& f : in.faces)
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(f.point[i].x) && std::isfinite(f.point[i].y) &&
                  std::isfinite(f.point[i].z));
      EXPECT_TRUE(std::isfinite(f.u[i]) && std::isfinite(f.v[i]));
    }
  // A single NaN corner would spread into the offset if it entered the calculation, even when the
  // faces themselves looked fine.
  EXPECT_TRUE(std::isfinite(in.offset.x));
}

TEST(Insignia, WindowHelpers) {
  const std::vector<vector3d> square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  EXPECT_FALSE(polygon_outside_square(square));
  // All corners lie beyond the same side, x > 1. Polygons with negative depth or NaN corners are
  // reported as outside too, so they can be dropped early.
  EXPECT_TRUE(polygon_outside_square({{1.5f, 0, 0}, {2, 1, 0}, {3, 0, 0}}));
  EXPECT_TRUE(polygon_outside_square({{0, 0, -1}, {0.5f, 0, -1}, {0, 0.5f, -2}}));  // behind
  EXPECT_TRUE(polygon_outside_square({{NAN, 0, 0}, {NAN, 0, 0}, {NAN, 0, 0}}));
  EXPECT_TRUE(point_in_polygon_2d({0, 0, 0}, square));
  EXPECT_FALSE(point_in_polygon_2d({1.5f, 0, 0}, square));
  // The three corners span the plane z = 1 + 2x, so the depth at x = 0.5 is 2. Two corners span no
  // plane, and the FLT_MAX returned for them can never win a search for the nearest polygon.
  EXPECT_FLOAT_EQ(polygon_plane_distance({0.5f, 0.25f, 0}, {{0, 0, 1}, {1, 0, 3}, {0, 1, 1}}), 2.0f);
  EXPECT_EQ(polygon_plane_distance({0, 0, 0}, {{0, 0, 1}, {1, 0, 3}}), FLT_MAX);
  // Every corner starts outside, so all four results are new points on the border, with no
  // duplicates left at the window's corners.
  std::vector<vector3d> clipped = clip_polygon_square({{-3, -3, 1}, {3, -3, 1}, {3, 3, 1}, {-3, 3, 1}});
  EXPECT_EQ(clipped.size(), 4u);
  for (const vector3d& c : clipped) {
    EXPECT_FLOAT_EQ(std::fabs(c.x), 1);
    EXPECT_FLOAT_EQ(std::fabs(c.y), 1);
  }
  // The plane is x = 0, which the segment crosses halfway, giving the midpoint of its two ends.
  vector3d m = segment_plane_point(1, 0, 0, {-1, 0, 0}, {1, 2, 4});
  EXPECT_EQ(m, (vector3d{0, 1, 2}));
}

}  // namespace
