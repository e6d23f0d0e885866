/*
 * Checks the geometry behind the view: the subdivided sphere, the colours, sizes and positions of
 * overlay markers, and the triangle and line lists made from a subobject's polygons. The sphere
 * cases compare counts and indices level by level. The mesh cases use small polygons whose x
 * coordinate is the corner number, so the order of the output can be read from x alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/hfg_file.h"
#include "view/logic/geo_sphere.h"
#include "view/logic/mesh.h"
#include "view/logic/overlay.h"

namespace {

TEST(GeoSphere, ThreeLevels) {
  geo_sphere s(3);
  EXPECT_EQ(s.vertices.size(), 642u);
  // Coarser levels stay in the array in front of the finer ones: 20 + 80 + 320 + 1280 = 1700.
  EXPECT_EQ(s.triangles.size(), 1700u);
  ASSERT_EQ(s.level_start.size(), 4u);
  EXPECT_EQ(s.level_start[1], 20);
  EXPECT_EQ(s.level_start[2], 100);
  EXPECT_EQ(s.level_start[3], 420);
  EXPECT_EQ(s.level_triangle_count(3), 1280);
  for (const vector3d& v : s.vertices) EXPECT_NEAR(magnitude(v), 1, 1e-5);
  EXPECT_EQ(s.vertices[0].y, 0.5257311f);
  EXPECT_EQ(s.vertices[11].x, -0.8506508f);
  // Children of seed triangle (0, 1, 10), in the subdivision order.
  const int expect[4][3] = {{0, 12, 14}, {1, 13, 12}, {10, 14, 13}, {12, 13, 14}};
  // Vertices 0 to 11 are the seed corners, so 12, 13 and 14 are the first midpoints, on the edges
  // 0-1, 1-10 and 10-0. Triangle 20 is the first one of level 1.
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.triangles[20 + t].v[k], expect[t][k]);
  EXPECT_NEAR(s.vertices[12].z, 1, 1e-6);
}

TEST(GeoSphere, RebuildShortensAndSubdivideNeedsACompleteLevel) {
  geo_sphere s(2);
  s.build(0);
  EXPECT_EQ(s.vertices.size(), 12u);
  EXPECT_EQ(s.triangles.size(), 20u);
  s.subdivide(5);  // no such level: nothing happens
  EXPECT_EQ(s.triangles.size(), 20u);
  EXPECT_EQ(s.level_triangle_count(3), 0);
}

TEST(Overlay, ScaleColorTruncatesAndClamps) {
  packed_color c = make_color(100, 30, 200, 255);
  // 100 * 4 is clamped from 400 to 255, while 30 * 4 = 120 fits. Scaling down truncates, 30 * 0.25
  // = 7.5 to 7, and alpha is scaled like the other channels.
  packed_color up = scale_color(c, 4);
  EXPECT_EQ(color_r(up), 255);
  EXPECT_EQ(color_g(up), 120);
  EXPECT_EQ(color_b(up), 255);
  EXPECT_EQ(color_a(up), 255);
  packed_color down = scale_color(c, 0.25f);
  EXPECT_EQ(color_r(down), 25);
  EXPECT_EQ(color_g(down), 7);
  EXPECT_EQ(color_b(down), 50);
  EXPECT_EQ(color_a(down), 63);
}

TEST(Overlay, MeanExtentColoursAndWorldPosition) {
  hfg_file m;
  m.header.bbox_min = {-10, -20, -30};
  m.header.bbox_max = {10, 20, 30};
  // The box sides are 20, 40 and 60; the expected 20 is half their mean.
  EXPECT_FLOAT_EQ(model_mean_extent(m), 20);
  EXPECT_FLOAT_EQ(default_marker_radius(m), 20 / 61.8f);

  overlay_point_set set;
  set.selected_item_color = 1;
  set.selected_list_color = 2;
  set.unselected_color = 3;
  EXPECT_EQ(overlay_point_color(set, 1, 2, 1, 2), 1u);
  EXPECT_EQ(overlay_point_color(set, 1, 0, 1, 2), 2u);
  // The same item number in another list does not count as selected.
  EXPECT_EQ(overlay_point_color(set, 0, 2, 1, 2), 3u);

  m.autocentre = {100, 0, 0};
  hfg_sobj a, b;
  a.offset = {1, 0, 0};
  b.offset = {0, 2, 0};
  b.parent = 0;
  m.add_subobject(&a);
  m.add_subobject(&b);
  overlay_point p;
  p.position = {0, 0, 5};
  p.subobject = 1;
  // The sum is the auto-centre 100, the offsets (1, 0, 0) and (0, 2, 0) of the parent and child,
  // and the point's own (0, 0, 5). With subobject -1 only the auto-centre is added.
  vector3d w = overlay_world_position(m, p);
  EXPECT_FLOAT_EQ(w.x, 101);
  EXPECT_FLOAT_EQ(w.y, 2);
  EXPECT_FLOAT_EQ(w.z, 5);
  p.subobject = -1;
  EXPECT_FLOAT_EQ(overlay_world_position(m, p).x, 100);
  // A cycle in the parents must not hang the offset walk.
  m.subobjects[0].parent = 1;
  p.subobject = 1;
  (void)overlay_world_position(m, p);
  EXPECT_FALSE(valid_overlay_selection(set, 0, 0));
  set.lists = {{p}};
  EXPECT_TRUE(valid_overlay_selection(set, 0, 0));
  EXPECT_FALSE(valid_overlay_selection(set, 0, 1));
  EXPECT_FALSE(valid_overlay_selection(set, -1, 0));
}

// Corner k lies at (k, 10k, 0), so all corners are on one line. The mesh cases therefore depend on
// polygons being kept or dropped by their corner count and not by their area.
hfg_polygon polygon(int corners, int texture) {
  hfg_polygon p;
  p.texture = texture;
  for (int k = 0; k < corners; ++k) {
    hfg_polygon_vertex v;
    v.point = {static_cast<float>(k), static_cast<float>(10 * k), 0};
    v.u = static_cast<float>(k);
    p.verts.push_back(v);
  }
  return p;
}

TEST(Mesh, QuadGivesFanAndClosedEdgeLoop) {
  hfg_sobj s;
  s.polygons = {polygon(4, 0)};
  texture_mesh m = build_texture_mesh(s, 0);
  ASSERT_EQ(m.triangles.size(), 6u);
  // The fan starts at corner 0, so n corners give n - 2 triangles. The edges come as point pairs,
  // and the last pair leads back to corner 0.
  const int tri[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(m.triangles[k].position.x, tri[k]);
  EXPECT_EQ(m.triangles[1].u, 1);
  ASSERT_EQ(m.lines.size(), 8u);
  const int edge[8] = {0, 1, 1, 2, 2, 3, 3, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(m.lines[k].x, edge[k]);
}

TEST(Mesh, DegeneratePolygonsAndOtherTexturesGiveNothing) {
  hfg_sobj s;
  s.polygons = {polygon(0, 0), polygon(1, 0), polygon(2, 0), polygon(3, 1)};
  texture_mesh m = build_texture_mesh(s, 0);
  EXPECT_TRUE(m.triangles.empty());
  EXPECT_TRUE(m.lines.empty());
  EXPECT_EQ(build_texture_mesh(s, 1).triangles.size(), 3u);
}

TEST(Mesh, TexturesOutsideTheListGoToTheUntexturedBucket) {
  hfg_sobj s;
  s.polygons = {polygon(3, -1), polygon(3, 5), polygon(3, -7), polygon(3, 1)};
  // With two textures, -1, 5 and -7 are out of range and 1 is not: three triangles of 3 corners
  // and 3 edges each give 9 and 18 points.
  texture_mesh m = build_untextured_mesh(s, 2);
  EXPECT_EQ(m.triangles.size(), 9u);
  EXPECT_EQ(m.lines.size(), 18u);
}

TEST(Mesh, OnePassBuildMatchesThePerTextureBuilds) {
  hfg_sobj s;
  s.polygons = {polygon(3, 0), polygon(5, 2), polygon(4, -1), polygon(2, 1), polygon(6, 0), polygon(3, 9)};
  std::vector<texture_mesh> all = build_all_texture_meshes(s, 3);
  // One mesh for each of the three textures, then the untextured one last, which takes the
  // polygons with -1 and 9.
  ASSERT_EQ(all.size(), 4u);
  auto same = [](const texture_mesh& a, const texture_mesh& b) {
    // Comparing the sizes first keeps the loops below inside both lists.
    if (a.triangles.size() != b.triangles.size() || a.lines.size() != b.lines.size()) return false;
    for (size_t k = 0; k < a.triangles.size(); ++k)
      if (a.triangles[k].position != b.triangles[k].position || a.triangles[k].u != b.triangles[k].u) return false;
    for (size_t k = 0; k < a.lines.size(); ++k)
      if (a.lines[k] != b.lines[k]) return false;
    return true;
  };
  for (int t = 0; t < 3; ++t) EXPECT_TRUE(same(all[t], build_texture_mesh(s, t))) << t;
  EXPECT_TRUE(same(all[3], build_untextured_mesh(s, 3)));
  // The hexagon adds four triangles, 12 corners, to the 3 of the first polygon.
  EXPECT_EQ(all[0].triangles.size(), 3u + 12u);
}

}  // namespace
