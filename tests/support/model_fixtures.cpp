/*
 * Builds model data in memory from fixed, made-up numbers. make_rich_model fills the header and
 * four subobjects first, then the lists whose records refer to them or to each other by index or
 * name, so a change in one place can leave a reference elsewhere pointing at the wrong record.
 * polygon_of makes a single face.
 */
#include "support/model_fixtures.h"

#include <memory>

hfg_file make_rich_model() {
  hfg_file m;
  m.header.max_radius = 12.5f;
  m.header.bbox_min = {-1, -2, -3};
  m.header.bbox_max = {1, 2, 3};
  m.header.detail_levels = {0, 2};
  m.header.debris = {3};
  m.header.mass = 42;
  m.header.mass_center = {0.5f, -0.25f, 1};
  // The last element is negative zero, which compares equal to 0, so only a check of the sign or
  // the bits notices when it is lost.
  m.header.moment_of_inertia = tolvar::matrix(1, 2, 3, 4, 5, 6, 7, 8, -0.0f);
  m.header.cross_sections = {{1, 2}, {3, 4}};
  m.autocentre = {0.125f, 0, -1};
  m.textures = {"hull01", "glass", ""};
  m.info_strings = {"made by a test", "line two"};

  for (int i = 0; i < 4; ++i) {
    hfg_sobj s;
    // Subobjects 0 and 3 are roots; 1 and 2 hang under 0. The names below match
    // header.detail_levels {0, 2} and header.debris {3}.
    s.parent = i == 0 ? -1 : (i == 3 ? -1 : 0);
    s.radius = 1.0f + i;
    s.offset = {float(i), 0, 0};
    s.geometric_center = {0, float(i), 0};
    s.bbox_min = {-1, -1, -1};
    s.bbox_max = {1, 1, 1};
    s.name = i == 0 ? "detail0" : (i == 2 ? "detail1" : (i == 3 ? "debris01" : "turret01"));
    s.properties = "$special=subsystem\n$fov=180";
    s.movement_type = i == 1 ? 1 : 0;
    s.movement_axis = i == 1 ? 3 : 0;
    for (int k = 0; k < 2; ++k) {
      hfg_polygon p;
      p.texture = k == 0 ? 0 : -1;
      p.normal = {0, 0, 1};
      // The textured polygon (k = 0) gets 3 corners and the one with texture -1 gets 4, so each
      // subobject has 7.
      for (int c = 0; c < 3 + k; ++c) {
        hfg_polygon_vertex v;
        v.point = {float(c), float(k), float(i)};
        v.normal = {0, 0, 1};
        v.u = 0.25f * c;
        v.v = 0.5f * k;
        v.smoothing = c == 0 ? -1.0f : 32.0f;
        p.verts.push_back(v);
      }
      s.polygons.push_back(p);
    }
    m.add_subobject(&s);
  }
  // size repeats the length of the data vector; change both together.
  m.bsp_cache[0].size = 1000;
  m.bsp_cache[0].data = std::make_shared<std::vector<std::uint8_t>>(1000, 0);
  (*m.bsp_cache[0].data)[0] = 0xDE;
  (*m.bsp_cache[0].data)[1] = 0xAD;
  (*m.bsp_cache[0].data)[2] = 0xBE;
  (*m.bsp_cache[0].data)[3] = 0xEF;
  m.bsp_cache[1].changed = false;

  m.eyes.push_back({1, {0, 1, 0}, {0, 1, 0}});
  hfg_special sp;
  sp.name = "$engine01";
  sp.point = {1, 2, 3};
  sp.radius = 4;
  m.add_special(&sp);
  hfg_slot gun;
  gun.points = {{{1, 0, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}}};
  m.weapon_banks.push_back(gun);
  hfg_slot missile;
  missile.type = 1;
  missile.points = {{{0, 1, 0}, {0, 1, 0}}};
  m.weapon_banks.push_back(missile);
  hfg_turret t;
  t.type = 0;
  t.base_subobject = 1;
  t.arm_subobject = 1;
  t.normal = {0, 1, 0};
  t.fire_points = {{0, 0.5f, 0}, {0.1f, 0.5f, 0}};
  m.add_turret(t);
  hfg_dock_point d;
  d.properties = "$name=bay";
  // Index of the path added further down, which names $engine01 as its parent.
  d.paths = {0};
  d.points = {{{0, -1, 0}, {0, -1, 0}}, {{0, -1, 1}, {0, -1, 0}}};
  m.add_dock(&d);
  hfg_thruster th;
  th.properties = "$engine_subsystem=engine01";
  th.points = {{{0, 0, -5}, {0, 0, -1}, 0.75f}};
  m.add_thruster(&th);
  hfg_shield_triangle st;
  st.face_normal = {0, 0, 1};
  st.corners[0] = {0, 0, 0};
  st.corners[1] = {1, 0, 0};
  st.corners[2] = {0, 1, 0};
  m.add_shield_triangle(&st);
  hfg_insig in;
  in.lod = 1;
  in.offset = {0, 0, 2};
  hfg_insig_face face;
  // Corner 0 keeps its default values.
  face.point[1] = {1, 0, 0};
  face.point[2] = {0, 1, 0};
  face.u[1] = 1;
  face.v[2] = 1;
  in.faces.push_back(face);
  m.add_insignia(&in);
  hfg_path path;
  path.name = "$path01";
  path.parent = "$engine01";
  path.verts = {{{0, 0, 0}, 1}, {{0, 0, 10}, 2}};
  m.add_path(&path);
  hfg_glow_array g;
  g.displacement_time = 1;
  g.on_time = 2;
  g.off_time = 3;
  g.parent_subobject = 1;
  g.lod = 1;
  g.type = 1;
  g.properties = "$glow_texture=glow01";
  g.points = {{{1, 1, 1}, {0, 0, 0}, 0.5f}};
  m.add_glow_bank(&g);
  // Both flags are set by hand; nothing here computes smoothing or compiles BSP data.
  m.smoothing_computed = true;
  m.bsp_cache_valid = true;
  return m;
}

// Takes the normal as given, without checking it against the points. The texture keeps its
// default, and an empty list gives a polygon with no corners.
hfg_polygon polygon_of(const std::vector<vector3d>& points, const vector3d& normal) {
  hfg_polygon p;
  p.normal = normal;
  for (const vector3d& v : points) {
    hfg_polygon_vertex pv;
    pv.point = v;
    pv.normal = normal;
    p.verts.push_back(pv);
  }
  return p;
}
