// Export of the model as COB: the exact chunks, ids, materials and marker
// lights; failed saves; a full export and import round trip; and a check
// that an outside reader accepts what is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "model/cob_result.h"
#include "cob/cob_conventions.h"
#include "cob/cob_export.h"
#include "cob/cob_file.h"
#include "model/hfg_file.h"
#include "model/result_messages.h"
#include "support/geometry_checks.h"
#include "support/model_fixtures.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

namespace {

const std::string corpus = std::string(HFG2_TEST_DATA) + "/corpus/cob/";

hfg_polygon triangle(vector3d a, vector3d b, vector3d c, int texture, float smoothing) {
  hfg_polygon p;
  p.texture = texture;
  for (const vector3d& v : {a, b, c}) {
    hfg_polygon_vertex pv;
    pv.point = v;
    pv.smoothing = smoothing;
    p.verts.push_back(pv);
  }
  return p;
}

// Exports and loads the file back as chunks.
struct exported {
  // The exported file lies in dir, so path is good only as long as this struct lives. bytes and
  // cob stay empty when code is not 0.
  temp_dir dir;
  std::string path;
  int code = 0;
  recording_progress progress;
  cob_file cob;
  std::vector<std::uint8_t> bytes;
};

// The result comes back through out because gtest's ASSERT macros need a function returning void.
// They leave only this function, so callers check out.code themselves before they read the chunks.
// Parsing the bytes again means the tests look at what was really written.
void export_model(hfg_file& m, exported& out, float scale = 1.0f) {
  out.path = out.dir.file("out.cob");
  out.code = m.save_cob(out.path, &out.progress, scale);
  if (out.code != 0) return;
  out.bytes = read_bytes(out.path);
  ASSERT_EQ(out.cob.load_bytes(out.bytes), cob_load_ok);
}

hfg_file one_triangle_model() {
  hfg_file m;
  m.textures = {"hull"};
  hfg_sobj s;
  s.name = "hull";
  // Nine different coordinates let a test see which axis went where, and the corners get the
  // distinct texture pairs (0,0), (1,0) and (0,1), so a swapped or flipped coordinate shows.
  hfg_polygon p = triangle({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, 0, -1);
  p.verts[1].u = 1;
  p.verts[2].v = 1;
  s.polygons.push_back(p);
  m.add_subobject(&s);
  m.add_detail_level(0);
  return m;
}

TEST(cob_export, ExactChunksOfOneTriangle) {
  hfg_file m = one_triangle_model();
  exported e;
  export_model(m, e);
  ASSERT_EQ(e.code, 0);
  const cob_file& f = e.cob;
  ASSERT_EQ(f.groups.size(), 1u);
  EXPECT_EQ(std::string(f.groups[0].header.type, 4), "Grou");
  // The base group, made from the first detail level, has the fixed id 999. The counter starts at
  // 1000 and numbers the polymodel, the light and the material in that order, although the light
  // comes before the polymodel in the file.
  EXPECT_EQ(f.groups[0].header.id, 999);
  EXPECT_EQ(f.groups[0].header.parent_id, 0);
  EXPECT_EQ(f.groups[0].header.size, 104);
  EXPECT_EQ(f.groups[0].name, "hull");
  ASSERT_EQ(f.lights.size(), 1u);
  EXPECT_EQ(f.lights[0].name, "center_hull");
  EXPECT_EQ(f.lights[0].header.id, 1001);
  EXPECT_EQ(f.lights[0].header.parent_id, 999);
  EXPECT_EQ(f.lights[0].header.size, 137);
  EXPECT_EQ(f.lights[0].header.minor_version, 4);
  EXPECT_EQ(f.lights[0].light_type, 2);
  EXPECT_EQ(f.lights[0].param1, 360);
  ASSERT_EQ(f.polymodels.size(), 1u);
  const cob_polymodel& p = f.polymodels[0];
  EXPECT_EQ(p.header.id, 1000);
  EXPECT_EQ(p.header.parent_id, 999);
  EXPECT_EQ(p.header.size, 205);
  ASSERT_EQ(p.vertices.size(), 3u);
  // Model axes (x, y, z) are written as (z, x, y): the first corner (1, 2, 3) becomes (3, 1, 2)
  // and the last, (7, 8, 9), becomes (9, 7, 8).
  EXPECT_TRUE(vectors_near(p.vertices[0], {3, 1, 2}, 1e-4f));
  EXPECT_TRUE(vectors_near(p.vertices[2], {9, 7, 8}, 1e-4f));
  ASSERT_EQ(p.uvs.size(), 3u);
  // v is written as 1 - v while u stays: corner 0 with v = 0 gives 1, and corner 2 with v = 1
  // gives 0.
  EXPECT_EQ(p.uvs[0].v, 1);
  EXPECT_EQ(p.uvs[1].u, 1);
  EXPECT_EQ(p.uvs[2].v, 0);
  ASSERT_EQ(p.faces.size(), 1u);
  EXPECT_EQ(p.faces[0].material, 0);
  EXPECT_EQ(p.faces[0].corners[2].vertex, 2);
  EXPECT_EQ(p.faces[0].corners[2].uv, 2);
  ASSERT_EQ(f.materials.size(), 1u);
  const cob_material& mat = f.materials[0];
  EXPECT_EQ(mat.header.id, 1002);
  EXPECT_EQ(mat.header.parent_id, 1000);
  EXPECT_EQ(mat.header.size, 66);
  EXPECT_EQ(mat.texture, "hull.bmp");
  EXPECT_EQ(mat.shader, 'p');
  EXPECT_EQ(mat.facet, 'f');  // no smoothing is written as flat
  EXPECT_EQ(mat.facet_angle, 32);
  EXPECT_EQ(mat.map_flags, 2);
  // Chunk order in the bytes: group, light, polymodel, material, END.
  EXPECT_EQ(std::string(e.bytes.begin() + 32, e.bytes.begin() + 36), "Grou");
  // A chunk's size field leaves out its 20-byte header, so each chunk takes 20 bytes more than the
  // size checked above: 104 + 20 = 124, 137 + 20 = 157, 205 + 20 = 225 and 66 + 20 = 86. With the
  // 32-byte file header and the END chunk that makes 644 bytes.
  EXPECT_EQ(std::string(e.bytes.begin() + 32 + 124, e.bytes.begin() + 32 + 128), "Lght");
  EXPECT_EQ(std::string(e.bytes.begin() + 32 + 124 + 157, e.bytes.begin() + 32 + 124 + 161), "PolH");
  EXPECT_EQ(std::string(e.bytes.end() - 20, e.bytes.end() - 16), "END ");
  EXPECT_EQ(e.bytes.size(), 32u + 124 + 157 + 225 + 86 + 20);
  // Progress: one step per stage and per subobject.
  EXPECT_EQ(e.progress.get_total(), 1 + 9);
  EXPECT_EQ(e.progress.get_done(), 1 + 9);
  EXPECT_EQ(e.progress.steps.front(), "Generating COB/SCN");
  EXPECT_EQ(e.progress.steps.back(), "Saving to COB");
  EXPECT_NE(std::find(e.progress.steps.begin(), e.progress.steps.end(), "Processing Object [01/01]"), e.progress.steps.end());
  // The writer's own output reads back and writes again byte for byte.
  EXPECT_EQ(e.cob.write(), e.bytes);
}

TEST(cob_export, ScaleAndAbsoluteOffsets) {
  hfg_file m;
  hfg_sobj root;
  root.name = "root";
  root.polygons.push_back(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, -1));
  m.add_subobject(&root);
  hfg_sobj child;
  child.name = "child";
  child.parent = 0;
  child.offset = {0, 0, 10};
  child.polygons.push_back(triangle({2, 4, 6}, {0, 0, 0}, {2, 4, 6.00001f}, -1, -1));
  m.add_subobject(&child);
  m.add_detail_level(0);
  exported e;
  export_model(m, e, 2.0f);
  ASSERT_EQ(e.code, 0);
  ASSERT_EQ(e.cob.polymodels.size(), 2u);
  const cob_polymodel& p = e.cob.polymodels[1];
  ASSERT_EQ(p.vertices.size(), 2u);  // nearly equal corners share one vertex
  // The child's corner (2, 4, 6) plus its offset (0, 0, 10) is (2, 4, 16); divided by the scale 2
  // it is (1, 2, 8), and with the axes reordered (8, 1, 2). The third corner is 0.00001 away and
  // so points back to vertex 0.
  EXPECT_TRUE(vectors_near(p.vertices[0], {8, 1, 2}, 1e-4f));
  EXPECT_EQ(p.faces[0].corners[2].vertex, 0);
  // The pivot is where the vertices put the subobject.
  EXPECT_TRUE(vectors_near(cob_marker_point(e.cob.groups[1], 2.0f), {0, 0, 10}, 1e-4f));
  // cob_marker_point undoes both the scale and the axis order, so the group and its center light
  // give back the offset in model units.
  EXPECT_TRUE(vectors_near(cob_marker_point(e.cob.lights[1], 2.0f), {0, 0, 10}, 1e-4f));
  EXPECT_EQ(e.cob.lights[1].name, "center_child");
}

TEST(cob_export, MaterialsPerTextureAndSmoothing) {
  std::vector<cob_material> list;
  std::int32_t counter = 1000;
  struct in {
    const char* texture;
    float smoothing;
    int expected;
  };
  // Eight lookups make five materials. 45.2 and 45.9 share one because the angle is cut to 45, 200
  // and 180 share the smooth one, and -1 and -0.5 share the flat one. An empty texture name gets
  // its own entry.
  const in cases[] = {{"hull", -1, 0}, {"hull", 200, 1}, {"hull", 45.2f, 2}, {"hull", 45.9f, 2},
                      {"hull", 150, 3}, {"", -1, 4},    {"hull", 180, 1},   {"hull", -0.5f, 0}};
  for (const in& c : cases) EXPECT_EQ(find_or_add_cob_material(list, c.texture, 77, counter, c.smoothing, ".bmp"), c.expected);
  ASSERT_EQ(list.size(), 5u);
  // The counter moves only when a material is added: five new ones take it from 1000 to 1005, and
  // the three repeated lookups use no id.
  EXPECT_EQ(counter, 1005);
  EXPECT_EQ(list[0].facet, 'f');
  EXPECT_EQ(list[1].facet, 's');
  EXPECT_EQ(list[2].facet, 'a');
  EXPECT_EQ(list[2].facet_angle, 45);
  EXPECT_EQ(list[3].facet_angle, 150);
  EXPECT_EQ(list[4].texture, ".bmp");
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].number, static_cast<int>(i));
    EXPECT_EQ(list[i].header.id, 1000 + static_cast<int>(i));
    EXPECT_EQ(list[i].header.parent_id, 77);
  }
  // What each facet reads back as.
  EXPECT_EQ(cob_material_smoothing(list[0]), -1.0f);
  // The smooth facet keeps no angle, so 200 comes back as 360, and 45.2 comes back as 45. Such
  // values therefore change in a round trip.
  EXPECT_EQ(cob_material_smoothing(list[1]), 360.0f);
  EXPECT_EQ(cob_material_smoothing(list[2]), 45.0f);
}

TEST(cob_export, IdsMarkersAndLinks) {
  hfg_file m;
  // Indices follow this list: arm is 0, hull 1, detail1 2, debris01 3 and base 4. The parent,
  // detail level, debris and turret numbers below refer to them.
  const char* names[] = {"arm", "hull", "detail1", "debris01", "base"};
  for (const char* n : names) {
    hfg_sobj s;
    s.name = n;
    s.polygons.push_back(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, -1));
    m.add_subobject(&s);
  }
  m.subobjects[0].parent = 4;  // listed before its parent
  m.subobjects[4].parent = 1;
  m.header.detail_levels = {1, 2};
  m.header.debris = {3};
  hfg_insig a, b;
  a.lod = 0;
  b.lod = 1;
  m.add_insignia(&a);
  m.add_insignia(&b);
  hfg_special gun, unnamed;
  gun.name = "$gun";
  m.add_special(&gun);
  m.add_special(&unnamed);
  hfg_path path;
  path.verts.resize(3);
  m.add_path(&path);
  hfg_turret t;
  t.base_subobject = 4;
  t.arm_subobject = 0;
  t.fire_points = {{0, 0, 1}};
  m.add_turret(t);
  exported e;
  export_model(m, e);
  ASSERT_EQ(e.code, 0);
  std::vector<std::string> groups, lights;
  for (const cob_group& g : e.cob.groups) groups.push_back(g.name);
  for (const cob_light& l : e.cob.lights) lights.push_back(l.name);
  // The root of the first detail level comes first, then the insignia, then the other subobjects
  // in list order. The center lights keep the subobject order, so center_arm precedes center_hull.
  // Light names carry data: a path light gives path number, vertex count and vertex number, so
  // three vertices give Path01-03-01 to Path01-03-03, and a special loses its leading "$".
  EXPECT_EQ(groups, (std::vector<std::string>{"hull", "InsgLOD0-0", "InsgLOD1-1", "arm", "detail1", "debris01", "base"}));
  EXPECT_EQ(lights, (std::vector<std::string>{"InsgLOD0-0_light", "InsgLOD1-1_light", "center_arm", "center_hull", "detail",
                                              "center_detail1", "center_debris01", "center_base", "Turret01-Fp00", "SPCL=gun",
                                              "SPCL=", "Path01-03-01", "Path01-03-02", "Path01-03-03"}));
  // Without a shield the counter's first value goes to the first insignia.
  EXPECT_EQ(e.cob.groups[1].header.id, 1000);
  const cob_group& arm = e.cob.groups[3];
  const cob_group& base = e.cob.groups[6];
  EXPECT_EQ(arm.header.parent_id, base.header.id);  // a parent listed later is still linked
  EXPECT_EQ(base.header.parent_id, 999);
  // The "detail" light belongs to the detail level's group; debris has none.
  EXPECT_EQ(e.cob.lights[4].header.parent_id, e.cob.groups[4].header.id);
  // The fire point hangs on the arm's group, not the base's, as this turret has both.
  EXPECT_EQ(e.cob.lights[8].header.parent_id, arm.header.id);
  // Every chunk id is unique, and every parent id names a chunk or the base group.
  std::vector<std::int32_t> ids;
  for (const cob_group& g : e.cob.groups) ids.push_back(g.header.id);
  for (const cob_light& l : e.cob.lights) ids.push_back(l.header.id);
  for (const cob_polymodel& p : e.cob.polymodels) ids.push_back(p.header.id);
  for (const cob_material& mt : e.cob.materials) ids.push_back(mt.header.id);
  std::vector<std::int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (const cob_light& l : e.cob.lights) EXPECT_NE(std::find(ids.begin(), ids.end(), l.header.parent_id), ids.end()) << l.name;
}

TEST(cob_export, ModelsWithBrokenReferencesStillWriteAReadableFile) {
  hfg_file m = one_triangle_model();
  m.header.detail_levels = {7};  // names no subobject
  hfg_sobj s;
  s.name = "loop";
  // The triangle model already holds subobject 0, so loop becomes 1 and loop2 becomes 2. Each
  // names the other as parent, a cycle that would trap code following parents without a limit.
  // lost names 40, which does not exist.
  s.parent = 2;
  s.polygons.push_back(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 55, 10));  // texture outside the list
  s.polygons.push_back(hfg_polygon());  // no corners
  m.add_subobject(&s);
  s.name = "loop2";
  s.parent = 1;
  m.add_subobject(&s);
  s.name = "lost";
  s.parent = 40;
  m.add_subobject(&s);
  hfg_turret t;
  t.fire_points = {{1, 1, 1}};  // neither base nor arm
  m.add_turret(t);
  exported e;
  export_model(m, e);
  ASSERT_EQ(e.code, 0);
  EXPECT_EQ(e.cob.groups.size(), 4u);
  hfg_file back;
  basic_progress progress;
  EXPECT_EQ(back.load_cob(e.path, &progress, 1.0f, false), 0);
  EXPECT_EQ(back.get_subobject_count(), 4);
}

TEST(cob_export, FailedSavesAreReported) {
  temp_dir dir;
  hfg_file m = one_triangle_model();
  basic_progress progress;
  EXPECT_EQ(m.save_cob(dir.file("missing folder/x.cob"), &progress, 1.0f), cob_save_failed);
  EXPECT_EQ(save_result_message(model_format::cob, 1), "COB Save Failed");
  // A folder where the file should go: nothing replaces it.
  std::string folder = dir.file("taken.cob");
  std::filesystem::create_directory(folder);
  EXPECT_EQ(m.save_cob(folder, &progress, 1.0f), cob_save_failed);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // An empty model has nothing to write; an existing file stays as it was.
  std::string kept = dir.file("kept.cob");
  write_bytes(kept, {1, 2, 3});
  hfg_file empty;
  EXPECT_EQ(empty.save_cob(kept, &progress, 1.0f), cob_save_failed);
  EXPECT_EQ(read_bytes(kept), (std::vector<std::uint8_t>{1, 2, 3}));
}

// A model with everything COB carries.
hfg_file round_trip_model() {
  hfg_file m;
  m.textures = {"hull", "glass"};
  // Adds a subobject with three polygons that differ in texture and shading: a quad in "hull", a
  // triangle without texture and a triangle in "glass". Returns the new index, which later calls
  // use as parent.
  auto add = [&](const char* name, int parent, vector3d offset) {
    hfg_sobj s;
    s.name = name;
    s.parent = parent;
    s.offset = offset;
    hfg_polygon quad;
    quad.texture = 0;
    for (vector3d p : {vector3d{0, 0, 0}, vector3d{1, 0, 0}, vector3d{1, 1, 0.5f}, vector3d{0, 1, 0}}) {
      hfg_polygon_vertex v;
      v.point = p;
      v.u = p.x * 0.5f;
      v.v = p.y * 0.25f;
      // The smoothing values used here, 45, -1 and 360, are ones the three facet kinds give back
      // unchanged, so expect_same_polygons can compare smoothing exactly.
      v.smoothing = 45;
      quad.verts.push_back(v);
    }
    s.polygons.push_back(quad);
    s.polygons.push_back(triangle({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, -1, -1));
    s.polygons.push_back(triangle({0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 360));
    m.add_subobject(&s);
    return m.get_subobject_count() - 1;
  };
  add("hull", -1, {0, 0, 0});
  int base = add("turret01base", 0, {1, 2, 3});
  int arm = add("turret01arms", base, {0, 0.5f, 0});
  add("detail1", -1, {0, 0, 0});
  add("debris01", -1, {0, -3, 0});
  // Indices are hull 0, turret01base 1, turret01arms 2, detail1 3, debris01 4 and wing 5, so wing
  // hangs under detail1 and the header lists below name hull, detail1 and debris01.
  add("wing", 3, {4, 0, 0});
  m.header.detail_levels = {0, 3};
  m.header.debris = {4};
  // The round trip test compares these fields exactly, so they hold what the import gives a
  // turret's base and arms: axis 1 for the base and 2 for the arms.
  m.subobjects[1].properties = cob_turret_properties;
  m.subobjects[1].movement_type = 1;
  m.subobjects[1].movement_axis = 1;
  m.subobjects[2].movement_type = 1;
  m.subobjects[2].movement_axis = 2;
  hfg_turret t;
  t.base_subobject = base;
  t.arm_subobject = arm;
  t.fire_points = {{0, 0.25f, 1}, {0.1f, 0.25f, 1}};
  // The normal expected back points along the mean of the fire points, here (0.05, 0.25, 1) scaled
  // to length 1.
  t.normal = safe_normalize((t.fire_points[0] + t.fire_points[1]) / 2);
  m.add_turret(t);
  hfg_thruster th;
  th.properties = "$engine_subsystem=$engine01";
  th.points = {{{0, 0, -5}, {0, 0, -1}, 20}, {{1, 0, -5}, {0, 0, -1}, 20}};
  m.add_thruster(&th);
  hfg_special sp;
  sp.name = "$engine01";
  sp.point = {1, 2, -4};
  sp.radius = 50;
  m.add_special(&sp);
  hfg_path path;
  path.name = "$path01";
  path.verts = {{{0, 0, 0}, 1}, {{0, 0, 10}, 1}, {{0, 5, 10}, 1}};
  m.add_path(&path);
  hfg_shield_triangle st;
  st.corners[0] = {0, 0, 0};
  st.corners[1] = {2, 0, 0};
  st.corners[2] = {0, 2, 0};
  // Whole triangles are compared after the import, normal included, so the normal must be computed
  // from the corners. After corner 0 moves to z = 3 it has to be computed again before the second
  // add.
  st.face_normal = normalize(triangle_normal(st.corners[0], st.corners[1], st.corners[2]));
  m.add_shield_triangle(&st);
  st.corners[0] = {0, 0, 3};
  st.face_normal = normalize(triangle_normal(st.corners[0], st.corners[1], st.corners[2]));
  m.add_shield_triangle(&st);
  hfg_insig in;
  in.lod = 1;
  in.offset = {0, 0, 2};
  hfg_insig_face face;
  face.point[1] = {1, 0, 0};
  face.point[2] = {0, 1, 0};
  face.u[1] = 1;
  face.v[2] = 0.75f;
  in.faces.push_back(face);
  m.add_insignia(&in);
  return m;
}

void expect_same_polygons(const hfg_file& a, const hfg_sobj& sa, const hfg_file& b, const hfg_sobj& sb) {
  ASSERT_EQ(sa.polygons.size(), sb.polygons.size()) << sa.name;
  for (std::size_t p = 0; p < sa.polygons.size(); ++p) {
    const hfg_polygon& pa = sa.polygons[p];
    const hfg_polygon& pb = sb.polygons[p];
    // Texture names are compared, not indices, because the two models may list their textures in
    // another order. "-" stands for no texture.
    std::string ta = pa.texture >= 0 ? a.textures[static_cast<std::size_t>(pa.texture)] : "-";
    std::string tb = pb.texture >= 0 ? b.textures[static_cast<std::size_t>(pb.texture)] : "-";
    EXPECT_EQ(ta, tb);
    ASSERT_EQ(pa.verts.size(), pb.verts.size());
    for (std::size_t c = 0; c < pa.verts.size(); ++c) {
      EXPECT_TRUE(vectors_near(pa.verts[c].point, pb.verts[c].point, 1e-4f));
      if (pa.texture >= 0) {
        EXPECT_NEAR(pa.verts[c].u, pb.verts[c].u, 1e-4);
        EXPECT_NEAR(pa.verts[c].v, pb.verts[c].v, 1e-4);
      }
      EXPECT_EQ(pa.verts[c].smoothing, pb.verts[c].smoothing);
    }
  }
}

TEST(cob_export, RoundTripKeepsEverythingCobCarries) {
  // Export divides by the scale and import multiplies by it, so both must get the same value. At 1
  // a forgotten scale would go unnoticed; 20 shows it.
  for (float scale : {1.0f, 20.0f}) {
    hfg_file m = round_trip_model();
    exported e;
    export_model(m, e, scale);
    ASSERT_EQ(e.code, 0);
    hfg_file back;
    recording_progress progress;
    collecting_warning_sink warnings;
    ASSERT_EQ(back.load_cob(e.path, &progress, scale, false, &warnings), 0);
    EXPECT_TRUE(warnings.items().empty());
    ASSERT_EQ(back.get_subobject_count(), m.get_subobject_count());
    for (int i = 0; i < m.get_subobject_count(); ++i) {
      const hfg_sobj& a = m.subobjects[static_cast<std::size_t>(i)];
      const hfg_sobj& b = back.subobjects[static_cast<std::size_t>(i)];
      EXPECT_EQ(a.name, b.name);
      EXPECT_EQ(a.parent, b.parent) << a.name;
      EXPECT_TRUE(vectors_near(a.offset, b.offset, 1e-4f));
      // geometric_center comes back as the subobject's position in the whole model: the arms at
      // (0, 0.5, 0) on a base at (1, 2, 3) give (1, 2.5, 3).
      EXPECT_TRUE(vectors_near(m.get_subobject_offset(i), b.geometric_center, 1e-4f));
      EXPECT_EQ(a.properties, b.properties) << a.name;
      EXPECT_EQ(a.movement_type, b.movement_type) << a.name;
      EXPECT_EQ(a.movement_axis, b.movement_axis) << a.name;
      expect_same_polygons(m, a, back, b);
    }
    EXPECT_EQ(back.header.detail_levels, m.header.detail_levels);
    EXPECT_EQ(back.header.debris, m.header.debris);
    ASSERT_EQ(back.get_turret_count(), 1);
    EXPECT_EQ(back.turrets[0].base_subobject, 1);
    EXPECT_EQ(back.turrets[0].arm_subobject, 2);
    ASSERT_EQ(back.turrets[0].fire_points.size(), 2u);
    EXPECT_TRUE(vectors_near(back.turrets[0].fire_points[1], m.turrets[0].fire_points[1], 1e-4f));
    EXPECT_TRUE(vectors_near(back.turrets[0].normal, m.turrets[0].normal, 1e-4f));
    ASSERT_EQ(back.get_thruster_count(), 1);
    EXPECT_EQ(back.thrusters[0].properties, m.thrusters[0].properties);
    ASSERT_EQ(back.thrusters[0].points.size(), 2u);
    EXPECT_EQ(back.thrusters[0].points[1], m.thrusters[0].points[1]);
    ASSERT_EQ(back.get_special_count(), 1);
    EXPECT_EQ(back.specials[0], m.specials[0]);
    ASSERT_EQ(back.get_path_count(), 1);
    EXPECT_EQ(back.paths[0], m.paths[0]);
    ASSERT_EQ(back.get_shield_triangle_count(), 2);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(back.shield_triangles[k], m.shield_triangles[k]);
    ASSERT_EQ(back.get_insignia_count(), 1);
    EXPECT_EQ(back.insignia[0].lod, 1);
    EXPECT_TRUE(vectors_near(back.insignia[0].offset, m.insignia[0].offset, 1e-4f));
    ASSERT_EQ(back.insignia[0].faces.size(), 1u);
    EXPECT_EQ(back.insignia[0].faces[0], m.insignia[0].faces[0]);
    // Exporting what came back writes the same file again.
    exported again;
    export_model(back, again, scale);
    ASSERT_EQ(again.code, 0);
    // Equal bytes also show that ids, names and order are stable, which covers fields with no
    // check of their own above.
    EXPECT_EQ(again.bytes, e.bytes) << "scale " << scale;
  }
}

// Detail levels commonly repeat the turret under the same names. The turret
// comes back on the copies of detail 0 even when detail 1 is listed first.
TEST(cob_export, TurretRepeatedInADetailLevelListedFirstStaysOnDetailZero) {
  hfg_file m;
  auto add = [&m](const char* name, int parent, vector3d offset) {
    hfg_sobj s;
    s.name = name;
    s.parent = parent;
    s.offset = offset;
    s.polygons.push_back(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, -1));
    m.add_subobject(&s);
  };
  add("detail1", -1, {0, 0, 0});
  add("turret01base", 0, {1, 2, 3});
  add("turret01arms", 1, {0, 0.5f, 0});
  add("hull", -1, {0, 0, 0});
  add("turret01base", 3, {1, 2, 3});
  add("turret01arms", 4, {0, 0.5f, 0});
  // Detail 0 is hull, index 3, and detail 1 is index 0. The turret below uses 4 and 5, the copies
  // under hull, while 1 and 2 bear the same names under detail1.
  m.header.detail_levels = {3, 0};
  hfg_turret t;
  t.base_subobject = 4;
  t.arm_subobject = 5;
  t.fire_points = {{0, 0.25f, 1}};
  m.add_turret(t);
  exported e;
  export_model(m, e);
  ASSERT_EQ(e.code, 0);
  hfg_file back;
  recording_progress progress;
  ASSERT_EQ(back.load_cob(e.path, &progress, 1.0f, false), 0);
  ASSERT_EQ(back.get_turret_count(), 1);
  ASSERT_FALSE(back.header.detail_levels.empty());
  // The import may number subobjects differently, so the root is looked up in the loaded header
  // and its name checked, rather than index 3 assumed.
  const int detail0 = back.header.detail_levels[0];
  EXPECT_EQ(back.subobjects[static_cast<std::size_t>(detail0)].name, "hull");
  for (int k : {back.turrets[0].base_subobject, back.turrets[0].arm_subobject}) {
    // The index is checked first because the next line uses it. The names fit both copies, so
    // following the parents up to the detail level root is what tells them apart.
    ASSERT_TRUE(back.valid_subobject(k));
    EXPECT_EQ(back.find_detail_level_root(k), detail0) << back.subobjects[static_cast<std::size_t>(k)].name;
  }
  EXPECT_EQ(back.subobjects[static_cast<std::size_t>(back.turrets[0].base_subobject)].name, "turret01base");
  EXPECT_EQ(back.subobjects[static_cast<std::size_t>(back.turrets[0].arm_subobject)].name, "turret01arms");
}

TEST(cob_export, MoleculeExportReadsBackIntoTheSameModel) {
  hfg_file m;
  basic_progress progress;
  ASSERT_EQ(m.load_cob(corpus + "molecule.cob", &progress, 1.0f, true), 0);
  exported e;
  export_model(m, e);
  ASSERT_EQ(e.code, 0);
  hfg_file back;
  ASSERT_EQ(back.load_cob(e.path, &progress, 1.0f, true), 0);
  ASSERT_EQ(back.get_subobject_count(), 1);
  EXPECT_EQ(back.subobjects[0].name, m.subobjects[0].name);
  expect_same_polygons(m, m.subobjects[0], back, back.subobjects[0]);
  EXPECT_TRUE(vectors_near(back.header.bbox_min, m.header.bbox_min, 1e-4f));
  EXPECT_TRUE(vectors_near(back.header.bbox_max, m.header.bbox_max, 1e-4f));
  EXPECT_EQ(back.header.detail_levels, m.header.detail_levels);
}

TEST(cob_export, RichModelExportsAndImports) {
  hfg_file m = make_rich_model();
  exported e;
  export_model(m, e);
  ASSERT_EQ(e.code, 0);
  hfg_file back;
  basic_progress progress;
  ASSERT_EQ(back.load_cob(e.path, &progress, 1.0f, true), 0);
  EXPECT_EQ(back.get_subobject_count(), m.get_subobject_count());
  EXPECT_EQ(back.header.detail_levels, m.header.detail_levels);
  EXPECT_EQ(back.header.debris, m.header.debris);
}

// assimp's command-line tool, when installed, as a reader that shares no
// code with this one.
std::string run_assimp_info(const std::string& path) {
  // An empty result means the tool is not installed, which the caller takes as a reason to skip;
  // "failed" means it ran but returned an error or passed the 60 second limit. Anything else is
  // its printed report.
  if (std::system("command -v assimp > /dev/null 2>&1") != 0) return std::string();
  std::string out = path + ".info";
  std::string cmd = "timeout 60 assimp info '" + path + "' > '" + out + "' 2>&1";
  if (std::system(cmd.c_str()) != 0) return "failed";
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Finds the first place of key and reads the number after it. atoi skips the spaces between, so
// "Faces:   896" gives 896. -1 means the key is missing; a key with no number after it gives 0.
int info_count(const std::string& info, const std::string& key) {
  std::size_t at = info.find(key);
  if (at == std::string::npos) return -1;
  return std::atoi(info.c_str() + at + key.size());
}

TEST(cob_export, AnOutsideReaderAcceptsTheExport) {
  hfg_file m;
  basic_progress progress;
  ASSERT_EQ(m.load_cob(corpus + "molecule.cob", &progress, 1.0f, true), 0);
  exported e;
  export_model(m, e);
  ASSERT_EQ(e.code, 0);
  std::string info = run_assimp_info(e.path);
  // The skip stands before the other checks, since an empty report says nothing about the export.
  // The 896 faces below are 128 + 2 * 384, each quad being split in two.
  if (info.empty()) GTEST_SKIP() << "assimp is not installed";
  ASSERT_NE(info, "failed");
  // 128 triangles and 384 quads, triangulated by the reader.
  EXPECT_EQ(info_count(info, "Faces:"), 896) << info;
  EXPECT_EQ(info_count(info, "Meshes:"), 1) << info;

  hfg_file rich = round_trip_model();
  exported r;
  export_model(rich, r);
  ASSERT_EQ(r.code, 0);
  // Six subobjects, the shield and the insignia make the eight groups, each with a polymodel,
  // hence 16 nodes. Only a lower bound is checked, so nodes the reader makes for other things do
  // no harm.
  info = run_assimp_info(r.path);
  ASSERT_NE(info, "failed");
  // A node for each group and each polymodel: eight of each. (That reader
  // merges meshes whose faces use the same material numbers, in files of
  // trueSpace's own writing too, so its face counts of several meshes are
  // not a measure.)
  EXPECT_GE(info_count(info, "Nodes:"), 16) << info;
}

}  // namespace
