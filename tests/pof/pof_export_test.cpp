/*
 * Saves small models with HBXSaveToPOF and checks both the file and what the save leaves behind in
 * the model. Most tests go through save(), which writes to a temporary folder, reads the bytes
 * back and loads them into a POF, so results can be checked as raw chunks or as parsed fields.
 * Models hold x mirrored relative to the file, which is why expected x values change sign. A save
 * also updates the model's BSP cache, header box and report string, so the order of saves on one
 * model matters. The later tests cover refusals, failed writes and stale cache entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "model/hfg_file.h"
#include "model/pof_result.h"
#include "model/program_texts.h"
#include "pof/bsp_builder.h"
#include "pof/bsp_test_util.h"
#include "pof/pof_export.h"
#include "pof/pof_file.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

using namespace bsp_test;

namespace {

// One chunk's payload. The 8 bytes of id and length stand before `at` and are not counted in
// `length`.
struct chunk {
  std::size_t at = 0;  // offset of the data
  std::int32_t length = 0;
};

// The chunks of a saved file, by id, in file order; the whole frame checked.
std::multimap<std::string, chunk> chunks_of(const std::vector<std::uint8_t>& f, std::vector<std::string>* order = nullptr) {
  // A multimap, because an id can occur more than once, as when a model has several subobjects.
  std::multimap<std::string, chunk> out;
  EXPECT_GE(f.size(), 8u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "PSPO");
  EXPECT_EQ(i32_at(f, 4), 2117);
  std::size_t at = 8;
  while (at + 8 <= f.size()) {
    std::string id(f.begin() + static_cast<std::ptrdiff_t>(at), f.begin() + static_cast<std::ptrdiff_t>(at) + 4);
    chunk c{at + 8, i32_at(f, at + 4)};
    out.emplace(id, c);
    if (order) order->push_back(id);
    at += 8 + static_cast<std::size_t>(c.length);
  }
  // The lengths must chain exactly to the end of the file; a wrong length or stray trailing bytes
  // leave `at` somewhere else.
  EXPECT_EQ(at, f.size());
  return out;
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& f, const chunk& c) {
  return std::vector<std::uint8_t>(f.begin() + static_cast<std::ptrdiff_t>(c.at),
                                   f.begin() + static_cast<std::ptrdiff_t>(c.at) + c.length);
}

hfg_file empty_model() {
  hfg_file m;
  m.reset();
  return m;
}

// A model-space subobject from POF-space polygons.
hfg_sobj subobject(const std::string& name, const std::vector<hfg_polygon>& pof_polys) {
  hfg_sobj s;
  s.name = name;
  // The export mirrors x again, so the file ends up with the coordinates given here: (-1, 0, 0) is
  // held as (1, 0, 0) and written as (-1, 0, 0).
  for (const hfg_polygon& p : pof_polys) s.polygons.push_back(mirrored(p));
  return s;
}

// The outcome of one save. result starts at -1 so that a save that never ran cannot pass for a
// success; bytes and pof are filled when it is 0.
struct saved {
  int result = -1;
  std::vector<std::uint8_t> bytes;
  POF pof;
  recording_progress progress;
};

// Takes the model by reference because the save changes it, and later saves in a test depend on
// those changes. Use a new `saved` for each call, so that progress steps and loaded data do not
// mix.
void save(hfg_file& m, saved& out) {
  temp_dir dir;
  std::string path = dir.file("out.pof");
  out.result = m.HBXSaveToPOF(path, &out.progress);
  if (out.result == 0) {
    out.bytes = read_bytes(path);
    EXPECT_EQ(out.pof.load(out.bytes), 0);
  }
}

// Two of everything the export steps through, and two textures.
hfg_file make_counted_model() {
  hfg_file m;
  m.reset();
  m.textures = {"a", "b"};
  m.info_strings = {"x", "y"};
  // With two of each kind, a progress step counted once per kind instead of once per item would
  // make the total come out wrong.
  for (int i = 0; i < 2; ++i) {
    m.add_subobject(nullptr);
    m.eyes.emplace_back();
    m.specials.emplace_back();
    m.weapon_banks.emplace_back();
    m.turrets.emplace_back();
    m.docks.emplace_back();
    m.thrusters.emplace_back();
    m.insignia.emplace_back();
    m.paths.emplace_back();
    m.glow_banks.emplace_back();
    hfg_shield_triangle t;
    t.corners[1] = vector3d{1, float(i), 0};
    t.corners[2] = vector3d{0, 1, 1};
    m.shield_triangles.push_back(t);
  }
  return m;
}

// Given in POF space, with a box from (-1, 0, 0) to (0, 1, 1). The default texture of -1 makes it
// compile to a flat, untextured polygon.
hfg_polygon one_triangle() { return polygon({v3(-1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)}); }

}  // namespace

TEST(PofExport, EmptyModelGivesHeaderAndReportOnly) {
  hfg_file m = empty_model();
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  std::vector<std::string> order;
  auto c = chunks_of(s.bytes, &order);
  EXPECT_EQ(order, (std::vector<std::string>{"HDR2", "PINF"}));
  chunk hdr = c.find("HDR2")->second;
  EXPECT_EQ(hdr.length, 104);
  // Masking the top bit accepts negative zero, stored as 00 00 00 80, which mirroring a zero x
  // produces.
  for (std::size_t i = 0; i < 104; ++i) EXPECT_EQ(s.bytes[hdr.at + i] & 0x7F, 0) << i;
  ASSERT_EQ(m.info_strings.size(), 1u);
  const std::string& report = m.info_strings[0];
  chunk pinf = c.find("PINF")->second;
  // One zero byte ends the string and another ends the list.
  EXPECT_EQ(static_cast<std::size_t>(pinf.length), report.size() + 2);
  EXPECT_EQ(std::string(s.bytes.begin() + pinf.at, s.bytes.begin() + pinf.at + report.size()), report);
  EXPECT_EQ(s.bytes[pinf.at + report.size()], 0);
  EXPECT_EQ(s.bytes[pinf.at + report.size() + 1], 0);
  // 8 bytes of file head, the header chunk of 8 + 104, then the report chunk's own 8 bytes and its
  // payload.
  EXPECT_EQ(s.bytes.size(), 8 + 112 + 8 + report.size() + 2);
  // rfind with position 0 can match only at the start, so this is a prefix test; the compile time
  // that follows varies between runs. With nothing compiled the depth is 0, but the polygon
  // maximum still reads 1.
  EXPECT_EQ(report.rfind("HBXSaveToPOF: Compiled on " + version_string + " with " + bsp_compiler_version +
                             "\nmax BSP depth was 0\nmost polys in a single node was 1\nTotal Compile time was ",
                         0),
            0u);
  EXPECT_NE(report.find(", tree generation time was 0ms"), std::string::npos);
  // The appended report's string step is counted; nothing runs past 100 %.
  EXPECT_EQ(s.progress.get_total(), 7);
  EXPECT_EQ(s.progress.get_done(), 7);
  EXPECT_EQ(s.progress.steps,
            (std::vector<std::string>{"Writing Header Pt1", "Writing Header Pt2", "Writing Acen", "Writing Textures",
                                      "Writing String 0", "Writing Shield Points", "Writing Shield Collision Tree"}));
}

TEST(PofExport, SingleTriangleSubobject) {
  hfg_file m = empty_model();
  m.add_subobject(nullptr);
  m.subobjects[0] = subobject("a", {one_triangle()});
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  auto c = chunks_of(s.bytes);
  chunk obj = c.find("OBJ2")->second;
  EXPECT_EQ(obj.length, 284);
  ASSERT_EQ(s.pof.subobjects.size(), 1u);
  const POF_Subobject& o = s.pof.subobjects[0];
  // Three points with one normal each take 20 + 3 + 72 = 95 bytes, the bounding box 32 and the
  // flat polygon 56. Another 16 bytes close the block.
  EXPECT_EQ(o.bsp_data_size, 199);
  // Measured to the farthest corner of the box, (-1, 1, 1), not to a vertex; the vertices are all
  // at distance 1.
  EXPECT_NEAR(o.radius, std::sqrt(3.0f), 1e-5);
  EXPECT_EQ(o.bbox_min, v3(-1, 0, 0));
  EXPECT_EQ(o.bbox_max, v3(0, 1, 1));
  EXPECT_EQ(o.movement_type, -1);
  EXPECT_EQ(o.movement_axis, -1);
  EXPECT_EQ(o.number, 0);
  EXPECT_EQ(s.pof.header.bbox_min, v3(-1, 0, 0));
  EXPECT_EQ(s.pof.header.bbox_max, v3(0, 1, 1));
  EXPECT_NEAR(s.pof.header.max_radius, std::sqrt(3.0f), 1e-5);
  EXPECT_EQ(s.pof.header.subobject_count, 1);
  EXPECT_NE(m.info_strings.back().find("max BSP depth was 1\nmost polys in a single node was 1\n"), std::string::npos);
  EXPECT_FALSE(bsp_compile_error);
  // The header box is kept in the model too, in POF orientation.
  EXPECT_EQ(m.header.bbox_min, v3(-1, 0, 0));
  // A successful save stores the compiled bytes in the model, where the next save can reuse them.
  EXPECT_TRUE(m.bsp_cache_valid);
  ASSERT_EQ(m.bsp_cache.size(), 1u);
  EXPECT_EQ(*m.bsp_cache[0].data, *o.bsp_data);
}

TEST(PofExport, SplitTreeSubobject) {
  hfg_file m = empty_model();
  m.add_subobject(nullptr);
  m.subobjects[0] = subobject("four", four_triangles());
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  const POF_Subobject& o = s.pof.subobjects.at(0);
  ASSERT_EQ(o.bsp_data_size, 924);
  // The triangles have 8 distinct points with one normal each, so the point record takes 20 + 8 +
  // 8 * 24 = 220 bytes and the first sort node follows it. Byte 40 of a sort node is its back
  // offset.
  EXPECT_EQ(i32_at(*o.bsp_data, 220 + 40), 400);
  EXPECT_NE(m.info_strings.back().find("max BSP depth was 3\n"), std::string::npos);
}

TEST(PofExport, MovementAndFieldsInPofTerms) {
  hfg_file m = empty_model();
  for (int axis : {0, 1, 2, 3}) {
    m.add_subobject(nullptr);
    hfg_sobj& s = m.subobjects.back();
    s.movement_axis = axis;
    // Three subobjects get type 0 and one gets type 1, which the file must show as -1 and 1.
    s.movement_type = axis == 2 ? 1 : 0;
    s.offset = v3(1, 2, 3);
    // Gives parents -1, 0, 1, 2: a chain in which each parent comes before its child.
    s.parent = axis - 1;
  }
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  ASSERT_EQ(s.pof.subobjects.size(), 4u);
  // Axis 0 means no movement and becomes -1. The others map 1 to 0, 2 to 2 and 3 to 1, so the last
  // two change places as well as shifting down.
  EXPECT_EQ(s.pof.subobjects[0].movement_axis, -1);
  EXPECT_EQ(s.pof.subobjects[1].movement_axis, 0);
  EXPECT_EQ(s.pof.subobjects[2].movement_axis, 2);
  EXPECT_EQ(s.pof.subobjects[3].movement_axis, 1);
  EXPECT_EQ(s.pof.subobjects[2].movement_type, 1);
  EXPECT_EQ(s.pof.subobjects[3].movement_type, -1);
  EXPECT_EQ(s.pof.subobjects[3].offset, v3(-1, 2, 3));
  EXPECT_EQ(s.pof.subobjects[3].parent, 2);
  EXPECT_EQ(s.pof.subobjects[3].number, 3);
  // Subobjects without polygons: the 36-byte block, and no error.
  EXPECT_EQ(s.pof.subobjects[0].bsp_data_size, 36);
  EXPECT_FALSE(bsp_compile_error);
}

namespace {

// A model whose cache holds bytes that differ from a fresh compile (the
// colour bytes), as a file written by an earlier compiler would.
hfg_file cached_model(bool changed, const std::string& info) {
  hfg_file m = empty_model();
  m.add_subobject(nullptr);
  m.subobjects[0] = subobject("a", {one_triangle()});
  // A box much larger than the triangle. The cache reuse test expects the triangle's own box in
  // the file, so the export has to take the box from the polygons even when it does not compile
  // them.
  m.subobjects[0].bbox_min = v3(-9, -9, -9);
  m.subobjects[0].bbox_max = v3(9, 9, 9);
  saved first;
  save(m, first);
  std::vector<std::uint8_t> bytes = *first.pof.subobjects[0].bsp_data;
  // The flat polygon starts at 95 + 32 = 127 and its colour lies 40 bytes in, at 167 to 170. A
  // fresh compile writes 255, 0, 0, 0 there. Changing the colour leaves the geometry intact, so
  // the entry still matches its subobject, yet reused bytes can be told from new ones.
  bytes[167] = 1;
  bytes[168] = 2;
  bytes[169] = 3;
  bytes[170] = 4;
  m.bsp_cache_valid = true;
  m.bsp_cache.assign(1, hfg_bsp_cache{});
  m.bsp_cache[0].size = static_cast<int>(bytes.size());
  m.bsp_cache[0].data = std::make_shared<std::vector<std::uint8_t>>(bytes);
  m.bsp_cache[0].changed = changed;
  // Replaces the report that the first save added, so each test chooses the old report the next
  // save finds.
  m.info_strings = {"first", info};
  return m;
}

}  // namespace

TEST(PofExport, UnchangedCacheIsReusedByteForByte) {
  const std::string old_report = "HBXSaveToPOF: x " + bsp_compiler_version;
  hfg_file m = cached_model(false, old_report);
  std::vector<std::uint8_t> cached = *m.bsp_cache[0].data;
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  // The altered colour bytes come through, which a recompile would have reset.
  EXPECT_EQ(*s.pof.subobjects[0].bsp_data, cached);
  EXPECT_EQ(s.pof.subobjects[0].bbox_min, v3(-1, 0, 0));
  EXPECT_EQ(s.pof.subobjects[0].bbox_max, v3(0, 1, 1));
  EXPECT_NEAR(s.pof.subobjects[0].radius, std::sqrt(3.0f), 1e-5);
  // Nothing was compiled, so the old report stays word for word and no second one is added.
  EXPECT_EQ(m.info_strings, (std::vector<std::string>{"first", old_report}));
  EXPECT_EQ(s.pof.get_pinf_strings(), m.info_strings);
}

TEST(PofExport, ChangedCacheEntryIsCompiledAndTheReportReplaced) {
  hfg_file m = cached_model(true, "HBXSaveToPOF: old");
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  const std::vector<std::uint8_t>& b = *s.pof.subobjects[0].bsp_data;
  // The colour is back to its default, so this entry was compiled again. The new report takes the
  // place of the old one at index 1, and the changed flag is cleared so that the next save can
  // reuse the entry.
  EXPECT_EQ(b[167], 0xFF);
  ASSERT_EQ(m.info_strings.size(), 2u);
  EXPECT_EQ(m.info_strings[0], "first");
  EXPECT_EQ(m.info_strings[1].rfind("HBXSaveToPOF: Compiled on ", 0), 0u);
  EXPECT_FALSE(m.bsp_cache[0].changed);
  EXPECT_EQ(*m.bsp_cache[0].data, b);
}

TEST(PofExport, RepeatedSavesGiveTheSameBspAndOneReport) {
  hfg_file m = empty_model();
  m.add_subobject(nullptr);
  m.subobjects[0] = subobject("four", four_triangles());
  saved a, b, c;
  save(m, a);
  save(m, b);
  // Taken after the second save, to compare with the third. The report contains timings, so an
  // unchanged text is a sign that it was not rebuilt.
  std::string report = m.info_strings.at(0);
  save(m, c);
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(*a.pof.subobjects[0].bsp_data, *b.pof.subobjects[0].bsp_data);
  EXPECT_EQ(*b.pof.subobjects[0].bsp_data, *c.pof.subobjects[0].bsp_data);
  ASSERT_EQ(m.info_strings.size(), 1u);
  // The third save compiled nothing, so the report stays as it was.
  EXPECT_EQ(m.info_strings[0], report);
}

TEST(PofExport, EmptyInfoStringsDoNotCutOffTheRest) {
  hfg_file m = empty_model();
  // In the file an empty string marks the end of the list. A string that starts with a zero byte
  // would read as empty too, so both are left out and "two" and the report stay reachable. The
  // explicit length 7 keeps the text after the zero byte in the std::string.
  m.info_strings = {"one", "", std::string("\0hidden", 7), "two"};
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  std::vector<std::string> back = s.pof.get_pinf_strings();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0], "one");
  EXPECT_EQ(back[1], "two");
  EXPECT_EQ(back[2].rfind("HBXSaveToPOF", 0), 0u);
}

TEST(PofExport, WeaponBanksAndTurretsSplitByType) {
  hfg_file m = empty_model();
  for (int i = 0; i < 5; ++i) m.add_subobject(nullptr);  // the turret's base and arm exist
  int types[] = {0, 1, 0, 5};
  for (int i = 0; i < 4; ++i) {
    hfg_slot bank;
    bank.type = types[i];
    // Bank i gets i + 1 points, so the four banks have 1, 2, 3 and 4 and each can be recognised by
    // its size after the split.
    for (int k = 0; k <= i; ++k) bank.points.push_back(hfg_hardpoint{v3(float(i), float(k), 0), v3(1, 0, 0)});
    m.weapon_banks.push_back(bank);
  }
  hfg_turret t;
  t.type = 0;
  t.base_subobject = 3;
  t.arm_subobject = 4;
  t.normal = v3(1, 0, 0);
  t.fire_points = {v3(2, 0, 0)};
  m.turrets.push_back(t);
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  auto c = chunks_of(s.bytes);
  // Type 0 goes to the gun chunk and the other types, 1 and 5 here, to the missile chunk. Each
  // holds a 4-byte bank count, then per bank a 4-byte point count and 24 bytes per point: 4 + 28 +
  // 76 = 108 and 4 + 52 + 100 = 156.
  EXPECT_EQ(c.find("GPNT")->second.length, 108);
  EXPECT_EQ(c.find("MPNT")->second.length, 156);
  ASSERT_EQ(s.pof.gun_slots.size(), 2u);
  EXPECT_EQ(s.pof.gun_slots[0].points.size(), 1u);
  EXPECT_EQ(s.pof.gun_slots[1].points.size(), 3u);
  EXPECT_EQ(s.pof.missile_slots[0].points.size(), 2u);
  EXPECT_EQ(s.pof.missile_slots[1].points.size(), 4u);
  EXPECT_EQ(s.pof.gun_slots[1].points[2].point, v3(-2, 2, 0));
  EXPECT_EQ(s.pof.gun_slots[1].points[2].normal, v3(-1, 0, 0));
  ASSERT_EQ(s.pof.gun_banks.size(), 1u);
  // The base subobject becomes the parent and the arm becomes the physical one, both keeping their
  // index.
  EXPECT_EQ(s.pof.gun_banks[0].parent, 3);
  EXPECT_EQ(s.pof.gun_banks[0].physical, 4);
  EXPECT_EQ(s.pof.gun_banks[0].points[0], v3(-2, 0, 0));
  EXPECT_TRUE(s.pof.missile_banks.empty());
}

TEST(PofExport, ShieldVerticesNeighboursAndCollisionTree) {
  hfg_file m = empty_model();
  hfg_shield_triangle a, b;
  a.corners[0] = v3(0, 0, 0);
  a.corners[1] = v3(1, 0, 0);
  a.corners[2] = v3(0, 1, 0);
  a.face_normal = v3(0, 0, 1);
  b.corners[0] = v3(1, 0, 0);
  b.corners[1] = v3(0, 1, 0);
  b.corners[2] = v3(3, 1, 1);
  m.shield_triangles = {a, b};
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  auto c = chunks_of(s.bytes);
  // A 4-byte count with four 12-byte vertices, then a 4-byte count with two 36-byte faces: 4 + 48
  // + 4 + 72.
  EXPECT_EQ(c.find("SHLD")->second.length, 128);
  const POF_Shield& sh = s.pof.shield;
  // The six corners reduce to four vertices, numbered in the order they first occur.
  ASSERT_EQ(sh.vertices.size(), 4u);
  EXPECT_EQ(sh.vertices[0], v3(0, 0, 0));
  EXPECT_EQ(sh.vertices[1], v3(-1, 0, 0));
  EXPECT_EQ(sh.vertices[2], v3(0, 1, 0));
  EXPECT_EQ(sh.vertices[3], v3(-3, 1, 1));
  ASSERT_EQ(sh.faces.size(), 2u);
  EXPECT_EQ(sh.faces[0].vertices[0], 0);
  EXPECT_EQ(sh.faces[0].vertices[1], 1);
  EXPECT_EQ(sh.faces[0].vertices[2], 2);
  EXPECT_EQ(sh.faces[1].vertices[0], 1);
  EXPECT_EQ(sh.faces[1].vertices[2], 3);
  // Neighbours fill the slots from the front and -1 marks those left over; a slot does not
  // correspond to a particular edge.
  EXPECT_EQ(sh.faces[0].neighbors[0], 1);
  EXPECT_EQ(sh.faces[0].neighbors[1], -1);
  EXPECT_EQ(sh.faces[0].neighbors[2], -1);
  EXPECT_EQ(sh.faces[1].neighbors[0], 0);
  EXPECT_EQ(sh.faces[1].neighbors[1], -1);
  EXPECT_EQ(sh.faces[0].normal, v3(-0.0f, 0, 1));

  chunk sldc = c.find("SLDC")->second;
  EXPECT_EQ(sldc.length, 115);
  std::vector<std::uint8_t> t = slice(s.bytes, sldc);
  EXPECT_EQ(i32_at(t, 0), 111);
  // Drops the leading size word, so that positions count from the root node.
  std::vector<std::uint8_t> tree(t.begin() + 4, t.end());
  EXPECT_EQ(tree[0], 0);
  // The tree is one split node and two leaves of 37 bytes each. All begin with a type byte, a
  // 32-bit size and a 24-byte box. The split node then has two child offsets, 37 and 74; a leaf
  // has a triangle count and, here, one triangle index.
  EXPECT_EQ(i32_at(tree, 1), 37);
  EXPECT_EQ(vec_at(tree, 5), v3(-3, 0, 0));
  EXPECT_EQ(vec_at(tree, 17), v3(0, 1, 1));
  EXPECT_EQ(i32_at(tree, 29), 37);
  EXPECT_EQ(i32_at(tree, 33), 74);
  EXPECT_EQ(tree[37], 1);
  EXPECT_EQ(i32_at(tree, 38), 37);
  EXPECT_EQ(vec_at(tree, 42), v3(-1, 0, 0));
  EXPECT_EQ(vec_at(tree, 54), v3(0, 1, 0));
  EXPECT_EQ(i32_at(tree, 66), 1);
  EXPECT_EQ(i32_at(tree, 70), 0);
  EXPECT_EQ(tree[74], 1);
  EXPECT_EQ(vec_at(tree, 79), v3(-3, 0, 0));
  EXPECT_EQ(vec_at(tree, 91), v3(0, 1, 1));
  EXPECT_EQ(i32_at(tree, 107), 1);

  EXPECT_EQ(s.pof.header.bbox_min, v3(-3, 0, 0));
  EXPECT_EQ(s.pof.header.bbox_max, v3(0, 1, 1));
  // The farthest box corner from the centre of mass at the origin is (-3, 1, 1): 9 + 1 + 1 = 11.
  // The shield alone sets the header box, as the model has no subobjects.
  EXPECT_NEAR(s.pof.header.max_radius, std::sqrt(11.0f), 1e-5);
}

TEST(PofExport, ShieldEdgeSharingNeedsExactlyTwoCorners) {
  hfg_shield_triangle a, b;
  a.corners[0] = v3(0, 0, 0);
  a.corners[1] = v3(1, 0, 0);
  a.corners[2] = v3(0, 1, 0);
  // An identical triangle matches in all three corners, and that must not count as an edge.
  b = a;
  EXPECT_FALSE(shield_tris_share_edge(a, b));  // the same triangle
  b.corners[2] = v3(5, 5, 5);
  EXPECT_TRUE(shield_tris_share_edge(a, b));
  // Corners need not be equal bit for bit: a difference of 0.00005 still matches.
  b.corners[1] = v3(1.00005f, 0, 0);
  EXPECT_TRUE(shield_tris_share_edge(a, b));
  b.corners[1] = v3(6, 6, 6);
  EXPECT_FALSE(shield_tris_share_edge(a, b));  // one corner only
}

TEST(PofExport, ShieldNeighboursMatchAFullScan) {
  // A strip of quads split into triangles: up to three neighbours each.
  hfg_file m = empty_model();
  for (int i = 0; i < 40; ++i)
    for (int k = 0; k < 2; ++k) {
      hfg_shield_triangle t;
      float x = float(i);
      if (k == 0) {
        t.corners[0] = v3(x, 0, 0);
        t.corners[1] = v3(x + 1, 0, 0);
        t.corners[2] = v3(x, 1, float(i % 3));
      } else {
        t.corners[0] = v3(x + 1, 0, 0);
        // Uses the height of column i + 1, which is what the next quad gives its own corner 2, so
        // the two triangles really share that edge.
        t.corners[1] = v3(x + 1, 1, float((i + 1) % 3));
        t.corners[2] = v3(x, 1, float(i % 3));
      }
      m.shield_triangles.push_back(t);
    }
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  const auto& tris = m.shield_triangles;
  for (std::size_t i = 0; i < tris.size(); ++i) {
    int expect[3] = {-1, -1, -1}, n = 0;
    // The plain quadratic search defines the expected answer: matching triangles in ascending
    // index order, cut off at three.
    for (std::size_t j = 0; j < tris.size() && n < 3; ++j)
      if (j != i && shield_tris_share_edge(tris[i], tris[j])) expect[n++] = static_cast<int>(j);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.pof.shield.faces[i].neighbors[k], expect[k]) << i;
  }
}

TEST(PofExport, InsigniaVerticesAreSharedWithinTolerance) {
  hfg_file m = empty_model();
  hfg_insig g;
  g.lod = 1;
  g.offset = v3(1, 0, 0);
  hfg_insig_face f1, f2;
  f1.point[0] = v3(0, 0, 0);
  f1.point[1] = v3(1, 0, 0);
  f1.point[2] = v3(0, 1, 0);
  // Lies 0.00005 from f1.point[1], close enough to reuse vertex 1 instead of adding a fifth.
  f2.point[0] = v3(1.00005f, 0, 0);
  f2.point[1] = v3(0, 1, 0);
  f2.point[2] = v3(1, 1, 0);
  f2.u[2] = 0.5f;
  g.faces = {f1, f2};
  m.insignia.push_back(g);
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  // A 4-byte count, three 32-bit words, four vertices and the offset at 12 bytes each, and two
  // faces of three 12-byte corners: 4 + 12 + 48 + 12 + 72.
  EXPECT_EQ(chunks_of(s.bytes).find("INSG")->second.length, 148);
  const POF_Insignia& in = s.pof.insignia.at(0);
  EXPECT_EQ(in.detail_level, 1);
  EXPECT_EQ(in.offset, v3(-1, 0, 0));
  ASSERT_EQ(in.vertices.size(), 4u);
  EXPECT_EQ(in.faces[1].corners[0].vertex_index, 1);
  EXPECT_EQ(in.faces[1].corners[1].vertex_index, 2);
  EXPECT_EQ(in.faces[1].corners[2].vertex_index, 3);
  EXPECT_EQ(in.faces[1].corners[2].u, 0.5f);
}

TEST(PofExport, ProgressTextsAndNamesShownVerbatim) {
  hfg_file m = empty_model();
  m.add_texture("tex");
  m.add_subobject(nullptr);
  // Used as a format string, this name would read arguments that do not exist, and %n would write
  // through one. The step text must show it unchanged.
  m.subobjects[0].name = "%s%n%d";
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  // One more than for the empty model, for the subobject. The texture adds nothing, because the
  // texture step is counted even with no textures.
  EXPECT_EQ(s.progress.get_total(), 8);
  EXPECT_EQ(s.progress.get_done(), 8);
  EXPECT_EQ(s.progress.steps,
            (std::vector<std::string>{"Writing Header Pt1", "Writing Header Pt2", "Writing Acen", "Writing Textures",
                                      "Submodel 0: %s%n%d", "Writing String 0", "Writing Shield Points",
                                      "Writing Shield Collision Tree"}));
}

TEST(PofExport, HeaderValuesInPofSpace) {
  hfg_file m = empty_model();
  m.autocentre = v3(1, 2, 3);
  m.header.mass = 7;
  m.header.mass_center = v3(1, 0, 0);
  m.header.detail_levels = {0};
  m.header.debris = {0};
  m.header.cross_sections = {hfg_crs_sect{1, 2}};
  m.header.moment_of_inertia = tolvar::matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
  m.add_subobject(nullptr);
  m.subobjects[0] = subobject("a", {one_triangle()});
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  EXPECT_EQ(s.pof.autocentre, v3(-1, 2, 3));
  EXPECT_EQ(s.pof.header.mass, 7);
  EXPECT_EQ(s.pof.header.mass_center, v3(-1, 0, 0));
  EXPECT_EQ(s.pof.header.detail_levels, std::vector<std::int32_t>{0});
  EXPECT_EQ(s.pof.header.debris, std::vector<std::int32_t>{0});
  ASSERT_EQ(s.pof.header.cross_sections.size(), 1u);
  EXPECT_EQ(s.pof.header.cross_sections[0].radius, 2);
  // The value 6 keeps its place and sign: this entry is copied, not mirrored like the vectors.
  EXPECT_EQ(s.pof.header.moment_of_inertia[1][2], 6);
  // Farthest box corner from the centre of mass (-1, 0, 0): (0, 1, 1).
  EXPECT_NEAR(s.pof.header.max_radius, std::sqrt(3.0f), 1e-5);
}

TEST(PofExport, AutoCentreThresholdInSinglePrecision) {
  hfg_file m = empty_model();
  m.autocentre = v3(-0.00005f, 0, 0);
  saved s;
  save(m, s);
  EXPECT_EQ(chunks_of(s.bytes).count("ACEN"), 0u);
  // 0.0001f lies slightly below the double 0.0001, so a comparison in double precision would drop
  // this chunk. The negative x shows that the sign does not decide.
  m.autocentre = v3(-0.0001f, 0, 0);
  saved t;
  save(m, t);
  auto c = chunks_of(t.bytes);
  ASSERT_EQ(c.count("ACEN"), 1u);
  EXPECT_EQ(c.find("ACEN")->second.length, 12);
}

TEST(PofExport, RefusedSubobjectWritesNothingAndKeepsTheModel) {
  hfg_file m = empty_model();
  m.add_subobject(nullptr);
  // A fan with more than 255 normals at its apex.
  for (int i = 0; i < 300; ++i) {
    float a = float(i) * 0.02f, b = a + 0.02f;
    // The triangles share the apex (0, 0, 1) but differ in normal through cos(a), so the normals
    // pile up at that one point. Its count is stored in a single byte, hence the limit of 255.
    m.subobjects[0].polygons.push_back(polygon(
        {v3(0, 0, 1), v3(std::cos(a), std::sin(a), 0), v3(std::cos(b), std::sin(b), 0)}, v3(std::cos(a), 1, 0)));
  }
  m.info_strings = {"keep"};
  temp_dir dir;
  std::string path = dir.file("out.pof");
  // An earlier file at the target, which must keep its bytes when the compile is refused.
  write_bytes(path, {1, 2, 3});
  basic_progress p;
  EXPECT_EQ(m.HBXSaveToPOF(path, &p), pof_save_compile_error);
  EXPECT_EQ(read_bytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(m.info_strings, std::vector<std::string>{"keep"});
  EXPECT_FALSE(m.bsp_cache_valid);
}

TEST(PofExport, RefusalsSayWhichSubobjectAndWhatIsOverItsLimit) {
  struct refusal {
    const char* name;
    std::vector<hfg_polygon> polygons;
    std::string warning;
  };
  std::vector<refusal> cases;
  {
    std::vector<hfg_polygon> fan;
    for (int i = 0; i < 300; ++i) {
      float a = float(i) * 0.02f, b = a + 0.02f;
      fan.push_back(polygon({v3(0, 0, 1), v3(std::cos(a), std::sin(a), 0), v3(std::cos(b), std::sin(b), 0)},
                            v3(std::cos(a), 1, 0)));
    }
    cases.push_back({"fan", fan,
                     "Subobject 1 ('fan') cannot be compiled: one of its points has more than 255 distinct vertex "
                     "normals, the most BSP data can hold at one point."});
  }
  {
    std::vector<hfg_polygon> many;
    for (int i = 0; i < 11000; ++i) {
      // Triangles one unit wide placed three apart share no points, giving 11000 * 3 = 33000.
      // Vertex indices are signed 16-bit values, so 0 to 32767 can be numbered.
      float x = float(i) * 3;
      many.push_back(polygon({v3(x, 0, 0), v3(x + 1, 0, 0), v3(x, 1, 1)}));
    }
    cases.push_back({"points", many,
                     "Subobject 1 ('points') cannot be compiled: it has 33000 distinct points, more than the 32768 "
                     "BSP data can number."});
  }
  {
    std::vector<hfg_polygon> normals;
    for (int t = 0; t < 12500; ++t) {
      auto pt = [](int i) { return v3(float(i), float(i % 7), float(i % 3)); };
      // The 150 points form 50 fixed triangles, each repeated 250 times with a different normal. A
      // point therefore collects 250 normals, under the limit of 255, while the total is 150 * 250
      // = 37500. That way the block-wide limit is the one that trips.
      normals.push_back(polygon({pt((3 * t) % 150), pt((3 * t + 1) % 150), pt((3 * t + 2) % 150)},
                                v3(float(t) * 0.001f, 0, 1)));
    }
    cases.push_back({"normals", normals,
                     "Subobject 1 ('normals') cannot be compiled: it has 37500 distinct vertex normals, more than the "
                     "32768 BSP data can number."});
  }
  temp_dir dir;
  for (const refusal& c : cases) {
    hfg_file m = empty_model();
    m.add_subobject(nullptr);
    m.add_subobject(nullptr);
    // The refused subobject stands second, so the number in the warning can be told from a
    // constant 0.
    m.subobjects[1].name = c.name;
    m.subobjects[1].polygons = c.polygons;
    collecting_warning_sink w;
    basic_progress p;
    EXPECT_EQ(m.HBXSaveToPOF(dir.file("out.pof"), &p, &w), pof_save_compile_error) << c.name;
    EXPECT_EQ(w.items(), std::vector<std::string>{c.warning}) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.pof"))) << c.name;
  }
}

TEST(PofExport, PolygonsOfFewerThanThreeCornersAreLeftOutWithAWarning) {
  hfg_file m = empty_model();
  m.add_subobject(nullptr);
  m.subobjects[0].name = "hull";
  hfg_polygon line = polygon({v3(0, 0, 0), v3(1, 0, 0)});
  hfg_polygon dot = polygon({v3(2, 0, 0)});
  m.subobjects[0].polygons = {polygon({v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)}), line, dot};
  temp_dir dir;
  // The second pass matters because reusing the cached bytes skips the compile, yet the warning
  // has to appear again.
  for (int save_count = 0; save_count < 2; ++save_count) {  // compiled, then from the cache
    collecting_warning_sink w;
    basic_progress p;
    ASSERT_EQ(m.HBXSaveToPOF(dir.file("out.pof"), &p, &w), pof_save_ok);
    EXPECT_EQ(w.items(),
              std::vector<std::string>{"2 polygons with fewer than 3 corners in subobject 'hull' were left out"})
        << save_count;
    hfg_file back;
    ASSERT_EQ(back.load_pof(dir.file("out.pof"), nullptr), pof_open_ok);
    ASSERT_EQ(back.get_subobject_count(), 1);
    EXPECT_EQ(back.subobjects[0].polygons.size(), 1u);
    EXPECT_TRUE(m.bsp_cache_valid);
  }
}

TEST(PofExport, FailedWriteReturnsOneAndLeavesTheTarget) {
  hfg_file m = empty_model();
  temp_dir dir;
  basic_progress p;
  EXPECT_EQ(m.HBXSaveToPOF(dir.file("missing/folder/out.pof"), &p), pof_save_failed);
  // A folder in the way of the target cannot be replaced by the file.
  std::filesystem::create_directory(dir.file("taken.pof"));
  // The entry inside keeps the folder from being empty, so a plain remove or rename cannot clear
  // it out of the way.
  std::filesystem::create_directory(dir.file("taken.pof/inside"));
  EXPECT_EQ(m.HBXSaveToPOF(dir.file("taken.pof"), &p), pof_save_failed);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.pof/inside")));
}

TEST(PofExport, EverySaveStartsWithTheErrorFlagCleared) {
  // The flag is global and would otherwise carry a failure from an earlier compile into this save.
  bsp_compile_error = true;
  hfg_file m = empty_model();
  m.add_subobject(nullptr);
  m.subobjects[0] = subobject("a", {one_triangle()});
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  EXPECT_FALSE(bsp_compile_error);
}

TEST(PofExport, StaleCacheEntryIsCompiledAfresh) {
  // The entry claims to be current, but the subobject gained a polygon that
  // its bytes do not hold.
  hfg_file m = cached_model(false, "HBXSaveToPOF: old " + bsp_compiler_version);
  // The entry's changed flag stays false, so the export has to notice the mismatch by comparing
  // the cached bytes with the polygons.
  m.subobjects[0].polygons.push_back(mirrored(polygon({v3(3, 0, 0), v3(4, 1, 0), v3(4, 0, 1)})));
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  // 199 is the size of the one-triangle block, which would come back if the stale bytes were used.
  EXPECT_NE(s.pof.subobjects[0].bsp_data_size, 199);
  EXPECT_EQ(m.info_strings[1].rfind("HBXSaveToPOF: Compiled on ", 0), 0u);
  hfg_file back;
  temp_dir dir;
  write_bytes(dir.file("b.pof"), s.bytes);
  basic_progress p;
  ASSERT_EQ(back.load_pof(dir.file("b.pof"), &p), 0);
  EXPECT_EQ(back.subobjects[0].polygons.size(), 2u);
}

TEST(PofExport, ProgressEndsAtItsTotal) {
  hfg_file m = make_counted_model();
  saved s;
  save(m, s);
  ASSERT_EQ(s.result, 0);
  // The first save adds a report string, and its step must be in the total as well. The model's
  // own strings contain no report to replace.
  EXPECT_EQ(s.progress.get_done(), s.progress.get_total());
  // Saved again, the report is replaced in place rather than appended.
  saved t;
  save(m, t);
  EXPECT_EQ(t.progress.get_done(), t.progress.get_total());
}
