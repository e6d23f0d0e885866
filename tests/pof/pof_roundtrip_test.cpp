// Save as POF, reopen, compare: the polygons of every subobject come back
// once each, with their corners, normals, texture coordinates and texture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <sstream>

#include "model/hfg_file.h"
#include "pof/bsp_builder.h"
#include "pof/pof_file.h"
#include "support/geometry_checks.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"

namespace {

vector3d v3(float x, float y, float z) { return vector3d{x, y, z}; }

// Corners are compared position by position, so a polygon that came back with the same corners but
// another starting corner, or the reverse winding, doesn't match. Points, normals and texture
// coordinates may differ by the tolerance; the texture must be equal.
bool same_polygon(const hfg_polygon& a, const hfg_polygon& b) {
  if (a.texture != b.texture || a.verts.size() != b.verts.size() || !within(a.normal, b.normal, 1e-4f)) return false;
  for (std::size_t i = 0; i < a.verts.size(); ++i) {
    const hfg_polygon_vertex &p = a.verts[i], &q = b.verts[i];
    if (!within(p.point, q.point, 1e-4f) || !within(p.normal, q.normal, 1e-4f)) return false;
    // The file keeps u and v of textured polygons only.
    if (a.texture != -1 && (!within(p.u, q.u, 1e-4f) || !within(p.v, q.v, 1e-4f))) return false;
  }
  return true;
}

// Every original polygon matched by one read-back polygon, none left over.
::testing::AssertionResult same_multiset(const std::vector<hfg_polygon>& original,
                                         const std::vector<hfg_polygon>& back) {
  // Equal counts plus a separate partner for each original make the match one to one. The order of
  // the polygons doesn't matter.
  if (original.size() != back.size())
    return ::testing::AssertionFailure() << original.size() << " polygons saved, " << back.size() << " read back";
  std::vector<bool> used(back.size(), false);
  for (std::size_t i = 0; i < original.size(); ++i) {
    bool found = false;
    // A partner is marked used and can't serve twice, so two identical originals need two
    // identical polygons read back. Setting found also ends the inner loop.
    for (std::size_t j = 0; j < back.size() && !found; ++j)
      if (!used[j] && same_polygon(original[i], back[j])) used[j] = found = true;
    if (!found) return ::testing::AssertionFailure() << "polygon " << i << " did not come back";
  }
  return ::testing::AssertionSuccess();
}

// The plane normal comes from the first three corners, so there must be at least three and they
// must not lie on one line. Empty normals give flat shading; otherwise there must be one normal
// for each corner.
hfg_polygon face(const std::vector<vector3d>& corners, const std::vector<vector3d>& normals, int texture) {
  hfg_polygon p;
  p.texture = texture;
  vector3d n = normalize(cross(corners[1] - corners[0], corners[2] - corners[0]));
  p.normal = n;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    hfg_polygon_vertex v;
    v.point = corners[i];
    v.normal = normals.empty() ? n : normals[i];
    // Mixing the corner's number with its position gives the corners different coordinates, so
    // mixed-up corners show. Corner 2 at x = 1 gets u = 0.2 + 0.01 = 0.21.
    v.u = 0.1f * float(i) + corners[i].x * 0.01f;
    v.v = 0.2f * float(i) + corners[i].y * 0.01f;
    p.verts.push_back(v);
  }
  return p;
}

// Six quads, two for each axis. The axis number doubles as the texture index, so the model needs
// at least three textures.
std::vector<hfg_polygon> cube() {
  std::vector<hfg_polygon> out;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f}) {
      std::vector<vector3d> c;
      for (int k = 0; k < 4; ++k) {
        float a = (k == 1 || k == 2) ? 1.0f : -1.0f, b = k >= 2 ? 1.0f : -1.0f;
        // Swapping the two in-plane coordinates reverses the winding on the negative side, which
        // keeps the computed normal pointing outwards. For axis 0 and side -1 the corners start
        // (-1,-1,-1), (-1,-1,1), (-1,1,1), and their cross product points along -x.
        if (side < 0) std::swap(a, b);
        float p[3];
        p[axis] = side;
        p[(axis + 1) % 3] = a;
        p[(axis + 2) % 3] = b;
        c.push_back(v3(p[0], p[1], p[2]));
      }
      out.push_back(face(c, {}, axis));
    }
  return out;
}

// 24 side quads with smooth normals and two 24-cornered caps, 26 polygons in all. The caps test
// polygons with many corners, and the sides test corner normals that differ from the plane normal.
std::vector<hfg_polygon> cylinder() {
  const int n = 24;
  std::vector<hfg_polygon> out;
  std::vector<vector3d> top, bottom;
  for (int i = 0; i < n; ++i) {
    float a = 2 * float(M_PI) * float(i) / n, b = 2 * float(M_PI) * float(i + 1) / n;
    vector3d na = v3(std::cos(a), std::sin(a), 0), nb = v3(std::cos(b), std::sin(b), 0);
    out.push_back(face({na + v3(0, 0, -2), nb + v3(0, 0, -2), nb + v3(0, 0, 2), na + v3(0, 0, 2)}, {na, nb, nb, na}, 0));
    top.push_back(na + v3(0, 0, 2));
    // Inserting at the front reverses the order against the top cap, so the bottom cap's normal
    // points down -z.
    bottom.insert(bottom.begin(), na + v3(0, 0, -2));
  }
  out.push_back(face(top, {}, 1));
  out.push_back(face(bottom, {}, 1));
  return out;
}

// The 20 faces become four each in both passes, which gives 320 triangles. Each takes its texture
// by the side of x = 0 its centre lies on, with a centre exactly at 0 counted as left.
std::vector<hfg_polygon> geosphere(int texture_right, int texture_left) {
  // Icosahedron, subdivided twice, smooth normals.
  const float t = (1 + std::sqrt(5.0f)) / 2;
  std::vector<vector3d> v = {v3(-1, t, 0), v3(1, t, 0),  v3(-1, -t, 0), v3(1, -t, 0), v3(0, -1, t), v3(0, 1, t),
                             v3(0, -1, -t), v3(0, 1, -t), v3(t, 0, -1), v3(t, 0, 1),   v3(-t, 0, -1), v3(-t, 0, 1)};
  std::vector<std::array<vector3d, 3>> tris;
  int idx[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},   {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                    {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (auto& f : idx) tris.push_back({normalize(v[f[0]]), normalize(v[f[1]]), normalize(v[f[2]])});
  for (int level = 0; level < 2; ++level) {
    std::vector<std::array<vector3d, 3>> next;
    for (auto& f : tris) {
      // The edge midpoints are pushed out to the unit sphere again. The four new triangles keep
      // the winding of their parent, which the normals computed by face depend on.
      vector3d a = normalize(f[0] + f[1]), b = normalize(f[1] + f[2]), c = normalize(f[2] + f[0]);
      next.push_back({f[0], a, c});
      next.push_back({f[1], b, a});
      next.push_back({f[2], c, b});
      next.push_back({a, b, c});
    }
    tris = next;
  }
  std::vector<hfg_polygon> out;
  for (auto& f : tris) {
    float cx = f[0].x + f[1].x + f[2].x;
    // The points lie on the unit sphere, so they serve as their own smooth normals. Only the
    // positions are scaled, to radius 3.
    out.push_back(face({3 * f[0], 3 * f[1], 3 * f[2]}, {f[0], f[1], f[2]}, cx > 0 ? texture_right : texture_left));
  }
  return out;
}

std::vector<hfg_polygon> symmetric_hull() {
  // A long box hull whose top, bottom and cross faces straddle x = 0, with
  // mirrored fins: many centres lie exactly on the middle plane.
  std::vector<hfg_polygon> out;
  // Each slice adds four hull quads and two untextured fin triangles, so with the two end caps
  // there are 10 * 6 + 2 = 62 polygons.
  for (int k = 0; k < 10; ++k) {
    float z0 = float(k), z1 = float(k + 1);
    out.push_back(face({v3(-1, 1, z0), v3(1, 1, z0), v3(1, 1, z1), v3(-1, 1, z1)}, {}, 0));
    out.push_back(face({v3(-1, -1, z1), v3(1, -1, z1), v3(1, -1, z0), v3(-1, -1, z0)}, {}, 0));
    out.push_back(face({v3(1, -1, z0), v3(1, 1, z0), v3(1, 1, z1), v3(1, -1, z1)}, {}, 0));
    out.push_back(face({v3(-1, -1, z1), v3(-1, 1, z1), v3(-1, 1, z0), v3(-1, -1, z0)}, {}, 0));
    out.push_back(face({v3(1, 0, z0), v3(2, 0.5f, z0), v3(2, 0.5f, z1)}, {}, -1));
    out.push_back(face({v3(-2, 0.5f, z1), v3(-2, 0.5f, z0), v3(-1, 0, z0)}, {}, -1));
  }
  out.push_back(face({v3(-1, -1, 0), v3(-1, 1, 0), v3(1, 1, 0), v3(1, -1, 0)}, {}, 1));
  out.push_back(face({v3(1, -1, 10), v3(1, 1, 10), v3(-1, 1, 10), v3(-1, -1, 10)}, {}, 1));
  return out;
}

// 36 quads all in the plane z = 0, so the bounding box has no depth along z and only x and y can
// tell the polygons apart. Textured and untextured quads alternate like a chessboard, 18 of each.
std::vector<hfg_polygon> flat_plate() {
  std::vector<hfg_polygon> out;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      float x = float(i), y = float(j);
      out.push_back(face({v3(x, y, 0), v3(x + 1, y, 0), v3(x + 1, y + 1, 0), v3(x, y + 1, 0)}, {}, (i + j) % 2 ? 0 : -1));
    }
  return out;
}

// The name becomes part of the GoogleTest test name, so it must be unique and hold only letters,
// digits and underscores. make can be a plain function or a lambda that binds arguments.
struct mesh_case {
  const char* name;
  std::function<std::vector<hfg_polygon>()> make;
};

class PofRoundTrip : public ::testing::TestWithParam<mesh_case> {};

// Returns 0 when both steps worked, the save's own code when the save failed, and -1 when the file
// was saved but didn't open. Pass bytes to get the exact file contents as well.
int save_and_reopen(hfg_file& m, hfg_file& back, std::vector<std::uint8_t>* bytes = nullptr) {
  temp_dir dir;
  std::string path = dir.file("model.pof");
  basic_progress p;
  int r = m.HBXSaveToPOF(path, &p);
  if (r != 0) return r;
  if (bytes) *bytes = read_bytes(path);
  return back.load_pof(path, &p) == 0 ? 0 : -1;
}

}  // namespace

TEST_P(PofRoundTrip, PolygonsComeBackOnceEach) {
  hfg_file m;
  m.reset();
  // The meshes use texture indices from -1 to 2, so three names cover them all. A new mesh with a
  // higher index needs more names here.
  m.textures = {"a", "b", "c"};
  hfg_sobj s;
  s.name = "detail0";
  s.polygons = GetParam().make();
  m.add_subobject(&s);

  hfg_file back;
  std::vector<std::uint8_t> first;
  ASSERT_EQ(save_and_reopen(m, back, &first), 0);
  EXPECT_FALSE(bsp_compile_error);
  ASSERT_EQ(back.subobjects.size(), 1u);
  EXPECT_TRUE(same_multiset(m.subobjects[0].polygons, back.subobjects[0].polygons));
  EXPECT_TRUE(back.bsp_cache_valid);

  // Saving the reopened model again reuses the cached bytes unchanged, and a
  // fresh compile of the reopened polygons gives the same bytes again.
  hfg_file again;
  std::vector<std::uint8_t> second;
  ASSERT_EQ(save_and_reopen(back, again, &second), 0);
  POF a, b;
  ASSERT_EQ(a.load(first), 0);
  ASSERT_EQ(b.load(second), 0);
  // Compares the BSP bytes themselves, not the pointers to them. The rest of the two files isn't
  // compared.
  EXPECT_EQ(*a.subobjects[0].bsp_data, *b.subobjects[0].bsp_data);
  // Switches the reuse off, so the third save has to build its BSP data from the reopened
  // polygons.
  back.bsp_cache_valid = false;
  std::vector<std::uint8_t> third;
  ASSERT_EQ(save_and_reopen(back, again, &third), 0);
  POF c;
  ASSERT_EQ(c.load(third), 0);
  // Measured against the first model and not against back, so the tolerance has to cover both
  // trips together and errors can't add up unseen.
  EXPECT_TRUE(same_multiset(m.subobjects[0].polygons, again.subobjects[0].polygons));
}

// The spheres differ just in texture: one uses index 2 throughout, the other gives texture 0 to
// the right half and none to the left, which mixes both polygon kinds in one tree.
INSTANTIATE_TEST_SUITE_P(Meshes, PofRoundTrip,
                         ::testing::Values(mesh_case{"cube", cube}, mesh_case{"cylinder", cylinder},
                                           mesh_case{"geosphere", [] { return geosphere(2, 2); }},
                                           mesh_case{"symmetric_hull", symmetric_hull},
                                           mesh_case{"flat_plate", flat_plate},
                                           mesh_case{"half_textured", [] { return geosphere(0, -1); }}),
                         [](const ::testing::TestParamInfo<mesh_case>& i) { return std::string(i.param.name); });

// The instantiated suite above is named Meshes/PofRoundTrip, so this plain test can share the name
// without sharing its fixture. Polygons are compared with a tolerance and in any order, the
// records with exact equality and in order.
TEST(PofRoundTrip, RichModelKeepsItsGeometryAndRecords) {
  hfg_file m = make_rich_model();
  hfg_file back;
  ASSERT_EQ(save_and_reopen(m, back), 0);
  // Fatal, because the loop below indexes back with the count taken from m.
  ASSERT_EQ(back.subobjects.size(), m.subobjects.size());
  for (std::size_t i = 0; i < m.subobjects.size(); ++i) {
    EXPECT_TRUE(same_multiset(m.subobjects[i].polygons, back.subobjects[i].polygons)) << i;
    EXPECT_EQ(back.subobjects[i].name, m.subobjects[i].name);
    EXPECT_EQ(back.subobjects[i].parent, m.subobjects[i].parent);
    EXPECT_EQ(back.subobjects[i].offset, m.subobjects[i].offset);
    EXPECT_EQ(back.subobjects[i].movement_type, m.subobjects[i].movement_type);
    EXPECT_EQ(back.subobjects[i].movement_axis, m.subobjects[i].movement_axis);
  }
  EXPECT_EQ(back.textures, m.textures);
  EXPECT_EQ(back.eyes, m.eyes);
  EXPECT_EQ(back.weapon_banks, m.weapon_banks);
  EXPECT_EQ(back.turrets, m.turrets);
  EXPECT_EQ(back.docks, m.docks);
  EXPECT_EQ(back.thrusters, m.thrusters);
  EXPECT_EQ(back.glow_banks, m.glow_banks);
  EXPECT_EQ(back.paths, m.paths);
  EXPECT_EQ(back.shield_triangles, m.shield_triangles);
  EXPECT_EQ(back.autocentre, m.autocentre);
  EXPECT_EQ(back.header.mass_center, m.header.mass_center);
  EXPECT_EQ(back.header.detail_levels, m.header.detail_levels);
  EXPECT_EQ(back.header.debris, m.header.debris);
  EXPECT_EQ(back.header.mass, m.header.mass);
  EXPECT_EQ(back.header.cross_sections, m.header.cross_sections);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(back.header.moment_of_inertia.m[k], m.header.moment_of_inertia.m[k]) << k;
  EXPECT_EQ(back.specials, m.specials);
  EXPECT_EQ(back.insignia, m.insignia);
  EXPECT_EQ(back.info_strings, m.info_strings);
  EXPECT_TRUE(back.bsp_cache_valid);
}

namespace {

// A POF file holding one subobject with the given BSP bytes and info bytes.
std::vector<std::uint8_t> pof_with_block(const std::vector<std::uint8_t>& block, const std::string& info) {
  // The box of 9 either way is far larger than the test triangle, so a test can tell whether a
  // later save kept it or worked out a new one.
  POF p;
  POF_Subobject s;
  s.name = "a";
  s.bbox_min = v3(-9, -9, -9);
  s.bbox_max = v3(9, 9, 9);
  s.bsp_data_size = static_cast<std::int32_t>(block.size());
  s.bsp_data = std::make_shared<std::vector<std::uint8_t>>(block);
  p.add_subobject(s);
  // The size includes the string's closing zero byte. With an empty info no text is set at all.
  if (!info.empty()) p.set_pinf(info.data(), info.size() + 1);
  std::vector<std::uint8_t> bytes;
  p.save(bytes);
  return bytes;
}

// Gets real compiled BSP bytes by saving the model and loading the file as a raw POF. Only the
// first subobject's block is returned, as a copy that outlives the loaded file.
std::vector<std::uint8_t> block_of(hfg_file& m) {
  temp_dir dir;
  basic_progress p;
  EXPECT_EQ(m.HBXSaveToPOF(dir.file("m.pof"), &p), 0);
  POF back;
  EXPECT_EQ(back.load(read_bytes(dir.file("m.pof"))), 0);
  return *back.subobjects.at(0).bsp_data;
}

// Holds the model after opening and saving, and the raw POF loaded from what it saved, so a test
// can look at both sides.
struct reopened {
  hfg_file model;
  POF saved;
};

// The result goes through a reference because ASSERT_ needs a void function. A failed ASSERT_
// returns from here only; the calling test runs on.
void open_and_save(const std::vector<std::uint8_t>& file, reopened& out) {
  temp_dir dir;
  write_bytes(dir.file("in.pof"), file);
  basic_progress p;
  ASSERT_EQ(out.model.load_pof(dir.file("in.pof"), &p), 0);
  ASSERT_EQ(out.model.HBXSaveToPOF(dir.file("out.pof"), &p), 0);
  ASSERT_EQ(out.saved.load(read_bytes(dir.file("out.pof"))), 0);
}

hfg_file one_triangle_model() {
  hfg_file m;
  m.reset();
  hfg_sobj s;
  s.name = "a";
  s.polygons.push_back(face({v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)}, {}, -1));
  m.add_subobject(&s);
  return m;
}

}  // namespace

// A file this compiler wrote (its text in an info string): opening takes the
// BSP bytes over, and saving writes them back untouched, even bytes a fresh
// compile would write differently.
TEST(PofReopen, CompilerTextMakesTheSaveReuseTheBytes) {
  hfg_file m = one_triangle_model();
  std::vector<std::uint8_t> block = block_of(m);
  // Fixes the layout that the offsets 167 to 170 below rely on. If the compiler's output changes
  // size, the test stops here instead of editing other bytes.
  ASSERT_EQ(block.size(), 199u);
  // A fresh compile puts 0xFF in byte 167, as the second half of this test checks, so finding 1
  // there after a save proves that the old bytes were reused.
  block[167] = 1;
  block[168] = 2;
  block[169] = 3;
  block[170] = 4;
  const std::string info = "HBXSaveToPOF: x HFG 2.0 Compiler Version 2 Final";

  reopened r;
  open_and_save(pof_with_block(block, info), r);
  EXPECT_EQ(*r.saved.subobjects[0].bsp_data, block);
  // The box is worked out anew although the BSP bytes are kept: the 9s are gone. The file mirrors
  // x, so the model's range 0 to 1 is stored as -1 to 0, while y and z stay as they are.
  EXPECT_EQ(r.saved.subobjects[0].bbox_min, v3(-1, 0, 0));
  EXPECT_EQ(r.saved.subobjects[0].bbox_max, v3(0, 1, 1));
  // Exactly the one string that went in, so a save that reuses the bytes adds no second report.
  EXPECT_EQ(r.saved.get_pinf_strings(), std::vector<std::string>{info});

  // The same text in lower case is not this compiler's: compiled afresh, and
  // the old report replaced.
  std::string lower = "HBXSaveToPOF: x hfg 2.0 compiler version 2 final";
  reopened l;
  open_and_save(pof_with_block(block, lower), l);
  EXPECT_EQ(l.saved.subobjects[0].bsp_data->at(167), 0xFF);
  ASSERT_EQ(l.saved.get_pinf_strings().size(), 1u);
  // rfind with position 0 can match only at the start, so this asks whether the string begins with
  // the text.
  EXPECT_EQ(l.saved.get_pinf_strings()[0].rfind("HBXSaveToPOF: Compiled on ", 0), 0u);
}

// The split tree reads back far triangle first: the front halves come first.
TEST(PofReopen, SplitTreeReadsBackInTreeOrder) {
  hfg_file m;
  m.reset();
  hfg_sobj s;
  s.name = "four";
  float first_x[] = {0, 0.3f, 0.6f};
  const std::vector<vector3d> up(3, v3(0, 0, 1));
  // The first corner, at -x, is the mark that tells the triangles apart. They go in as 0, -0.3,
  // -0.6 and then -5, so the order expected below is the exact reverse, and a reader that kept the
  // order of entry would fail.
  for (float x : first_x) s.polygons.push_back(face({v3(-x, 0, 0), v3(-1.5f, 1, 0), v3(-1.5f, 0, 1)}, up, -1));
  s.polygons.push_back(face({v3(-5, 0, 0), v3(-3.5f, 1, 0), v3(-3.5f, 0, 1)}, up, -1));
  m.add_subobject(&s);
  std::vector<std::uint8_t> block = block_of(m);
  ASSERT_EQ(block.size(), 924u);
  reopened r;
  open_and_save(pof_with_block(block, ""), r);
  const std::vector<hfg_polygon>& p = r.model.subobjects.at(0).polygons;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].verts[0].point, v3(-5, 0, 0));
  EXPECT_EQ(p[1].verts[0].point, v3(-0.6f, 0, 0));
  EXPECT_EQ(p[2].verts[0].point, v3(-0.3f, 0, 0));
  EXPECT_EQ(p[3].verts[0].point, v3(0, 0, 0));
  // Read after open_and_save has saved the model, since that save compiles and leaves its report
  // in the model's info strings. The line break in the searched text keeps a depth such as 30 from
  // matching.
  EXPECT_NE(r.model.info_strings.back().find("max BSP depth was 3\n"), std::string::npos);
}
