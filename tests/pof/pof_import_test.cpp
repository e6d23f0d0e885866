/*
 * Tests how a POF file is opened as a model, from raw chunk bytes to fields, polygons, warnings
 * and progress texts. Small builders write BSP records and chunk bodies byte by byte, so each test
 * controls its counts, links and references. Most tests wrap these in a file, pass it to
 * open_bytes and check the opened record it returns; the BSP walk tests call bsp_read_polygons on
 * a bare block instead. The builders check nothing, so sizes and links must be right unless a test
 * wants them wrong. The last tests cut and alter whole files and blocks with fixed seeds, and
 * check that what opens has references in range.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "model/hfg_file.h"
#include "model/pof_result.h"
#include "pof/bsp_walk.h"
#include "pof/pof_fixtures.h"
#include "support/model_fixtures.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"
#include "tools/convert_formats.h"
#include "tools/model_dump.h"

using pof_fixture::body;
using pof_fixture::file;

namespace {

// ---- hand-made BSP blocks -------------------------------------------------

struct point_spec {
  // Normals are numbered through the whole list, not per point: with 2, 3 and 1 normals, point 0
  // owns numbers 0 and 1, point 1 owns 2 to 4 and point 2 owns 5. Polygon corners refer to them by
  // these numbers.
  vector3d point;
  std::vector<vector3d> normals;
};

// Writes the DEFPOINTS record (id 1) that later polygons take their corners from. Padding puts
// unused bytes between the count bytes and the point data, which only the stored offset tells a
// reader to skip.
body defpoints(const std::vector<point_spec>& pts, int padding = 0) {
  std::size_t nn = 0;
  for (const point_spec& p : pts) nn += p.normals.size();
  body b;
  // The fixed part is 20 bytes, followed by one count byte per point. Three points with one normal
  // each and no padding give offset 23 and a record size of 23 + 36 + 36 = 95.
  std::int32_t offset = static_cast<std::int32_t>(20 + pts.size() + padding);
  b.i(1).i(static_cast<std::int32_t>(offset + 12 * pts.size() + 12 * nn));
  b.i(static_cast<std::int32_t>(pts.size())).i(static_cast<std::int32_t>(nn)).i(offset);
  // One byte per point holds its number of normals, so a point with more than 255 would be written
  // with a wrapped count.
  for (const point_spec& p : pts) b.u8(static_cast<std::uint8_t>(p.normals.size()));
  b.zeros(static_cast<std::size_t>(padding));
  // Each point is followed directly by its own normals, which is what makes the running normal
  // numbers follow point order.
  for (const point_spec& p : pts) {
    b.vec3(p.point);
    for (const vector3d& n : p.normals) b.vec3(n);
  }
  return b;
}

// Writes an untextured polygon (id 2). Each corner is a pair of point number and normal number,
// stored as 16-bit values. The centre and radius are written as zero whatever the corners are.
body flatpoly(const vector3d& normal, const std::vector<std::pair<int, int>>& verts) {
  body b;
  // The head, normal, centre, radius, corner count and four single bytes take 44 bytes, so a
  // triangle is 44 + 12 = 56 bytes long. The corner count sits at offset 36, which a later case
  // patches.
  b.i(2).i(static_cast<std::int32_t>(44 + 4 * verts.size())).vec3(normal);
  b.v(0, 0, 0).f(0).i(static_cast<std::int32_t>(verts.size()));
  b.u8(255), b.u8(0), b.u8(0), b.u8(0);
  for (auto& v : verts) b.i16(static_cast<std::int16_t>(v.first)), b.i16(static_cast<std::int16_t>(v.second));
  return b;
}

struct tvert {
  int point, normal;
  float u, v;
};
// Writes a textured polygon (id 3). It has the same 40 bytes up to and including the corner count,
// then the texture number, then 12 bytes per corner because u and v are added. A triangle takes 80
// bytes.
body tmappoly(const vector3d& normal, int texture, const std::vector<tvert>& verts) {
  body b;
  b.i(3).i(static_cast<std::int32_t>(44 + 12 * verts.size())).vec3(normal);
  b.v(0, 0, 0).f(0).i(static_cast<std::int32_t>(verts.size())).i(texture);
  for (const tvert& v : verts) b.i16(static_cast<std::int16_t>(v.point)), b.i16(static_cast<std::int16_t>(v.normal)), b.f(v.u), b.f(v.v);
  return b;
}

// Writes a split record (id 4) of 80 bytes. The links count from the start of this record, so 80
// means the record right behind it, and 0 means no link. The front link is at offset 36 and the
// back link at 40.
body sortnorm(std::int32_t front, std::int32_t back, std::int32_t l1 = 0, std::int32_t l2 = 0, std::int32_t l3 = 0) {
  body b;
  b.i(4).i(80).v(1, 0, 0).v(0, 0, 0).i(0).i(front).i(back).i(l1).i(l2).i(l3).v(0, 0, 0).v(1, 1, 1);
  return b;
}

// Writes a box record (id 5), 8 bytes of head and two corners of 12 bytes, 32 in all.
body boundbox() {
  body b;
  b.i(5).i(32).v(0, 0, 0).v(1, 1, 1);
  return b;
}

// Ends a record list. It is 8 bytes long, yet its size field is 0; the id alone marks the end.
body eof() {
  body b;
  b.i(0).i(0);
  return b;
}

// Joins records without adjusting links, so a caller must work out SORTNORM links from the sizes
// of the parts it puts behind the SORTNORM.
body cat(std::initializer_list<body> parts) {
  body b;
  for (const body& p : parts) b.b(p.bytes());
  return b;
}

// Three points with one normal each, the common case.
std::vector<point_spec> triangle_points() {
  return {{{1, 0, 0}, {{0, 0, 1}}}, {{0, 1, 0}, {{0, 0, 1}}}, {{0, 0, 1}, {{0, 0, 1}}}};
}

// Writes an OBJ2 body with fixed radius, offset, centre and box, so tests can compare against
// known values. An empty bsp gives a stored size of 0 and no data bytes.
body obj2(std::int32_t number, std::int32_t parent, const std::string& name, const body& bsp,
          std::int32_t movement_type = -1, std::int32_t movement_axis = -1) {
  body o;
  o.i(number).f(2.5f).i(parent).v(1, 2, 3).v(0.5f, 0, 0).v(1, 2, 3).v(4, 5, 6).s(name).s("$prop");
  o.i(movement_type).i(movement_axis).i(0).i(static_cast<std::int32_t>(bsp.size())).b(bsp.bytes());
  return o;
}

// Each string is closed by a zero byte, and one more zero byte, an empty string, closes the list.
body pinf(const std::vector<std::string>& strings) {
  body b;
  for (const std::string& s : strings) {
    b.raw(s);
    b.u8(0);
  }
  b.u8(0);
  return b;
}

// What one open left behind. Only open_bytes fills it; total and done have no value before that.
struct opened {
  int result;
  hfg_file model;
  std::vector<std::string> steps;
  int total, done;
  std::vector<std::string> warnings;
};

// Goes through a real file because load_pof takes a path. The progress and warnings are copied
// out, since the recorders end with this call while the model lives on in the result.
opened open_bytes(const std::vector<std::uint8_t>& bytes) {
  temp_dir d;
  std::string path = d.file("m.pof");
  write_bytes(path, bytes);
  opened o;
  recording_progress progress;
  collecting_warning_sink sink;
  o.result = o.model.load_pof(path, &progress, &sink);
  o.steps = progress.steps;
  o.total = progress.get_total();
  o.done = progress.get_done();
  o.warnings = sink.items();
  return o;
}

// False for an empty list, so a check with it also proves that a warning was given.
bool any_contains(const std::vector<std::string>& l, const std::string& part) {
  for (const std::string& s : l)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// ---- the open as a whole ----------------------------------------------------

TEST(PofImport, HeaderOnlyFile) {
  // The file is just the signature and the version, 8 bytes with no chunks, and that is enough for
  // a good open.
  opened o = open_bytes(file().bytes());
  ASSERT_EQ(o.result, 0);
  EXPECT_EQ(o.model.get_subobject_count(), 0);
  // Four stages are counted even without elements. The opening text comes before them and is not
  // in the total, which is why there are five texts for a total of 4.
  EXPECT_EQ(o.total, 4);
  EXPECT_EQ(o.done, 4);
  EXPECT_EQ(o.steps, (std::vector<std::string>{"Opening and Reading POF", "Getting Header",
                                               "Getting ACEN, TXTR, PINF, EYE", "Getting Shields",
                                               "Getting Shields"}));
  EXPECT_TRUE(o.warnings.empty());
}

TEST(PofImport, FailuresLeaveAnEmptyModelAndSayWhy) {
  temp_dir d;
  hfg_file m;
  // Content from before the open must be gone even when the open fails at the very first step.
  m.add_texture("old");
  recording_progress progress;
  EXPECT_EQ(m.load_pof(d.file("missing.pof"), &progress), pof_open_cannot_open);
  EXPECT_EQ(progress.steps, std::vector<std::string>{"Opening and Reading POF"});
  EXPECT_EQ(m.get_texture_count(), 0);

  // Damage before the end of the file: a chunk too short for its fields.
  std::vector<std::uint8_t> damaged =
      file().chunk("ACEN", body().f(1)).chunk("HDR2", pof_fixture::header_body(3)).bytes();
  // One kind of failure: the bytes to open, the code expected and the exact list of warnings.
  struct row {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int code;
    std::vector<std::string> warnings;
  };
  // The first three rows fail without a warning, while the old version and the damage also explain
  // themselves. In the damaged file the ACEN body starts at 8 + 8 = 16 and holds one float, so
  // reading the second one fails at offset 20. The HDR2 chunk behind it keeps that place away from
  // the end of the file.
  for (const row& r :
       {row{"signature", file(2117, "COB1").bytes(), pof_open_not_pof, {}},
        row{"lower-case signature", file(2117, "pspo").bytes(), pof_open_not_pof, {}},
        row{"two bytes", {'P', 'S'}, pof_open_not_pof, {}},
        row{"old version", file(2115).bytes(), pof_open_old_version,
            {"The file has POF version 2115; versions from 2116 on can be opened."}},
        row{"damaged", damaged, pof_open_damaged,
            {"The POF file is damaged: unexpected end of file reading auto-centre at offset 20."}}}) {
    opened o = open_bytes(r.bytes);
    EXPECT_EQ(o.result, r.code) << r.name;
    EXPECT_EQ(o.warnings, r.warnings) << r.name;
    EXPECT_EQ(o.model.get_texture_count(), 0) << r.name;
    // The header chunk in the damaged row has a box reaching to x = 1, so a value other than 0
    // would mean that part of the file got into the model.
    EXPECT_EQ(o.model.header.bbox_max.x, 0.0f) << r.name;
  }
}

TEST(PofImport, FileCutShortOpensEveryChunkBeforeTheCut) {
  // A saved model whose last chunk (the info strings) lost its end.
  hfg_file rich = make_rich_model();
  temp_dir d;
  basic_progress p;
  ASSERT_EQ(rich.HBXSaveToPOF(d.file("whole.pof"), &p), pof_save_ok);
  hfg_file whole;
  ASSERT_EQ(whole.load_pof(d.file("whole.pof"), nullptr), pof_open_ok);
  std::vector<std::uint8_t> bytes = read_bytes(d.file("whole.pof"));
  // Chunks start behind the 8 bytes of signature and version. Each step adds the 8-byte chunk head
  // and the stored body length.
  std::size_t pinf = 8;
  while (pinf < bytes.size() && std::memcmp(&bytes[pinf], "PINF", 4) != 0) {
    std::int32_t length;
    // Copied rather than read through a pointer, because strings of odd length in earlier chunks
    // can leave this chunk unaligned.
    std::memcpy(&length, &bytes[pinf + 4], 4);
    pinf += 8 + static_cast<std::size_t>(length);
  }
  // Proves that the search found the chunk and did not simply run to the end of the file.
  ASSERT_LT(pinf + 8, bytes.size());
  // Five bytes less leave the PINF head whole but its body shorter than the head says. The earlier
  // chunks are untouched.
  bytes.resize(bytes.size() - 5);
  opened o = open_bytes(bytes);
  ASSERT_EQ(o.result, pof_open_ok);
  ASSERT_EQ(o.warnings.size(), 1u);
  // rfind with position 0 tests for a prefix, so the byte counts behind "needs" are left open.
  EXPECT_EQ(o.warnings[0].rfind("The POF file is cut short: chunk \"PINF\" at offset " + std::to_string(pinf) +
                                    " needs ", 0), 0u) << o.warnings[0];
  // From here the whole model is changed into what the cut file should give, so one comparison of
  // dumps covers everything from the earlier chunks.
  whole.info_strings.clear();
  whole.bsp_cache_valid = false;  // the compiler's mark was in the lost chunk
  whole.bsp_cache.clear();
  EXPECT_EQ(dump_model(o.model), dump_model(whole));
  // Guards against two nearly empty models comparing as equal.
  EXPECT_GT(o.model.get_subobject_count(), 1);
}

// Uses different values for neighbouring fields where it can, so that swapped fields show up. The
// model negates x compared with the file, so positions and normals are checked mainly through x.
TEST(PofImport, EveryChunkMapsIntoTheModel) {
  body txtr;
  txtr.i(1).s("hull");
  body hdr;
  hdr.f(9).i(0).i(2).v(1, 2, 3).v(4, 5, 6).i(1).i(0).i(1).i(1).f(50).v(1, 2, 3);
  for (int k = 0; k < 9; ++k) hdr.f(static_cast<float>(k));
  hdr.i(1).f(0.5f).f(2).i(0);
  body gpnt, mpnt;
  // Two gun banks, one with a point and one empty; the empty one must still become a bank of its
  // own.
  gpnt.i(2).i(1).v(1, 0, 0).v(1, 0, 0).i(0);
  mpnt.i(1).i(1).v(2, 0, 0).v(0, 1, 0);
  body tgun;
  tgun.i(1).i(0).i(1).v(1, 0, 0).i(1).v(3, 0, 0);
  body tmis;
  tmis.i(1).i(1).i(0).v(0, 1, 0).i(0);
  body dock;
  dock.i(1).s("$name=d").i(1).i(0).i(1).v(5, 0, 0).v(-1, 0, 0);
  body fuel;
  fuel.i(1).i(1).s("$engine").v(1, 2, 3).v(0, 0, -1).f(0.5f);
  body shld;
  shld.i(8);
  for (int k = 0; k < 8; ++k) shld.v(static_cast<float>(k), 0, 0);
  // The face takes vertices 4, 0 and 7, whose x equals their number. The corners must therefore
  // come out at -4, 0 and -7, which proves both the lookup and the order.
  shld.i(1).v(1, 0, 0).i(4).i(0).i(7).i(0).i(0).i(0);
  body eye;
  eye.i(1).i(1).v(1, 1, 1).v(1, 0, 0);
  body acen;
  acen.v(1, 2, 3);
  body spcl;
  spcl.i(1).s("$hull").s("$special=subsystem").v(1, 0, 0).f(4);
  body insg;
  insg.i(1).i(1).i(1).i(3).v(1, 0, 0).v(2, 0, 0).v(3, 0, 0).v(0, 0, 1);
  // Each corner is a vertex number with its u and v. Corner 0 uses vertex 2, so its x is -3, and
  // corner 1 uses vertex 0 with u = 0.3.
  insg.i(2).f(0.1f).f(0.2f).i(0).f(0.3f).f(0.4f).i(1).f(0.5f).f(0.6f);
  body path;
  path.i(1).s("$path").s("$hull").i(1).v(1, 0, 0).f(2).i(1).i(0);
  body glow;
  glow.i(1).i(1).i(2).i(3).i(1).i(0).i(1).i(1).s("$glow").v(1, 0, 0).v(1, 0, 0).f(0.25f);
  body bsp = cat({defpoints(triangle_points()), flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}}), eof()});

  file f;
  f.chunk("TXTR", txtr).chunk("HDR2", hdr)
      .chunk("OBJ2", obj2(0, -1, "hull", bsp, -1, 0))
      .chunk("OBJ2", obj2(1, 0, "turret", bsp, 1, 1))
      .chunk("SPCL", spcl).chunk("GPNT", gpnt).chunk("MPNT", mpnt).chunk("TGUN", tgun).chunk("TMIS", tmis)
      .chunk("DOCK", dock).chunk("FUEL", fuel).chunk("SHLD", shld).chunk("EYE ", eye).chunk("ACEN", acen)
      .chunk("INSG", insg).chunk("PATH", path).chunk("GLOW", glow).chunk("PINF", pinf({"made by hand"}));
  opened o = open_bytes(f.bytes());
  ASSERT_EQ(o.result, 0);
  EXPECT_TRUE(o.warnings.empty()) << o.warnings[0];
  const hfg_file& m = o.model;

  // Header: box, radius, mass and inertia as stored; centre of mass converted.
  EXPECT_EQ(m.header.max_radius, 9.0f);
  // The header box keeps its x as stored, unlike the subobject boxes further down.
  EXPECT_EQ(m.header.bbox_min.x, 1.0f);
  EXPECT_EQ(m.header.bbox_max.x, 4.0f);
  EXPECT_EQ(m.header.detail_levels, std::vector<int>{0});
  EXPECT_EQ(m.header.debris, std::vector<int>{1});
  EXPECT_EQ(m.header.mass, 50.0f);
  EXPECT_EQ(m.header.mass_center.x, -1.0f);
  EXPECT_EQ(m.header.moment_of_inertia.m[5], 5.0f);
  ASSERT_EQ(m.header.cross_sections.size(), 1u);
  EXPECT_EQ(m.header.cross_sections[0].radius, 2.0f);
  EXPECT_EQ(m.autocentre.x, -1.0f);
  EXPECT_EQ(m.autocentre.y, 2.0f);
  EXPECT_EQ(m.textures, std::vector<std::string>{"hull"});
  EXPECT_EQ(m.info_strings, std::vector<std::string>{"made by hand"});
  // The info string does not hold the compiler text, so the stored BSP bytes are not taken over
  // and only the polygons are.
  EXPECT_FALSE(m.bsp_cache_valid);

  ASSERT_EQ(m.get_subobject_count(), 2);
  const hfg_sobj& s0 = m.subobjects[0];
  EXPECT_EQ(s0.name, "hull");
  EXPECT_EQ(s0.properties, "$prop");
  EXPECT_EQ(s0.radius, 2.5f);
  EXPECT_EQ(s0.offset.x, -1.0f);
  EXPECT_EQ(s0.geometric_center.x, -0.5f);
  // Negating x swaps the ends of the range: stored 1 to 4 becomes -4 to -1. Swapping must go with
  // negating, or the minimum would exceed the maximum.
  EXPECT_EQ(s0.bbox_min.x, -4.0f);
  EXPECT_EQ(s0.bbox_min.y, 2.0f);
  EXPECT_EQ(s0.bbox_max.x, -1.0f);
  EXPECT_EQ(s0.bbox_max.z, 6.0f);
  // Movement values are translated, not copied: stored type -1 becomes 0, stored axis 0 becomes 1,
  // and for the turret stored axis 1 becomes 3.
  EXPECT_EQ(s0.movement_type, 0);
  EXPECT_EQ(s0.movement_axis, 1);
  EXPECT_EQ(m.subobjects[1].parent, 0);
  EXPECT_EQ(m.subobjects[1].movement_type, 1);
  EXPECT_EQ(m.subobjects[1].movement_axis, 3);
  ASSERT_EQ(s0.polygons.size(), 1u);
  EXPECT_EQ(s0.polygons[0].verts[0].point.x, -1.0f);

  ASSERT_EQ(m.specials.size(), 1u);
  EXPECT_EQ(m.specials[0].point.x, -1.0f);
  EXPECT_EQ(m.specials[0].radius, 4.0f);
  // Gun and missile banks share one list, guns first; the type tells them apart. Turrets below
  // work the same way.
  ASSERT_EQ(m.weapon_banks.size(), 3u);
  EXPECT_EQ(m.weapon_banks[0].type, 0);
  EXPECT_EQ(m.weapon_banks[1].type, 0);
  EXPECT_EQ(m.weapon_banks[1].points.size(), 0u);
  EXPECT_EQ(m.weapon_banks[2].type, 1);
  EXPECT_EQ(m.weapon_banks[2].points[0].point.x, -2.0f);
  EXPECT_EQ(m.weapon_banks[0].points[0].normal.x, -1.0f);
  ASSERT_EQ(m.turrets.size(), 2u);
  EXPECT_EQ(m.turrets[0].type, 0);
  EXPECT_EQ(m.turrets[0].base_subobject, 0);
  EXPECT_EQ(m.turrets[0].arm_subobject, 1);
  EXPECT_EQ(m.turrets[0].fire_points[0].x, -3.0f);
  EXPECT_EQ(m.turrets[1].type, 1);
  EXPECT_EQ(m.turrets[1].base_subobject, 1);
  ASSERT_EQ(m.docks.size(), 1u);
  EXPECT_EQ(m.docks[0].properties, "$name=d");
  EXPECT_EQ(m.docks[0].paths, std::vector<int>{0});
  EXPECT_EQ(m.docks[0].points[0].normal.x, 1.0f);
  ASSERT_EQ(m.thrusters.size(), 1u);
  EXPECT_EQ(m.thrusters[0].properties, "$engine");
  EXPECT_EQ(m.thrusters[0].points[0].position.x, -1.0f);
  EXPECT_EQ(m.thrusters[0].points[0].radius, 0.5f);
  ASSERT_EQ(m.shield_triangles.size(), 1u);
  EXPECT_EQ(m.shield_triangles[0].face_normal.x, -1.0f);
  EXPECT_EQ(m.shield_triangles[0].corners[0].x, -4.0f);
  EXPECT_EQ(m.shield_triangles[0].corners[1].x, 0.0f);
  EXPECT_EQ(m.shield_triangles[0].corners[2].x, -7.0f);
  ASSERT_EQ(m.eyes.size(), 1u);
  EXPECT_EQ(m.eyes[0].parent_subobject, 1);
  EXPECT_EQ(m.eyes[0].normal.x, -1.0f);
  ASSERT_EQ(m.insignia.size(), 1u);
  EXPECT_EQ(m.insignia[0].lod, 1);
  EXPECT_EQ(m.insignia[0].offset.z, 1.0f);
  ASSERT_EQ(m.insignia[0].faces.size(), 1u);
  EXPECT_EQ(m.insignia[0].faces[0].point[0].x, -3.0f);
  EXPECT_EQ(m.insignia[0].faces[0].point[1].x, -1.0f);
  EXPECT_EQ(m.insignia[0].faces[0].point[2].x, -2.0f);
  EXPECT_EQ(m.insignia[0].faces[0].u[1], 0.3f);
  EXPECT_EQ(m.insignia[0].faces[0].v[2], 0.6f);
  ASSERT_EQ(m.paths.size(), 1u);
  EXPECT_EQ(m.paths[0].parent, "$hull");
  EXPECT_EQ(m.paths[0].verts[0].position.x, -1.0f);
  EXPECT_EQ(m.paths[0].verts[0].radius, 2.0f);
  ASSERT_EQ(m.glow_banks.size(), 1u);
  EXPECT_EQ(m.glow_banks[0].on_time, 2);
  EXPECT_EQ(m.glow_banks[0].parent_subobject, 1);
  EXPECT_EQ(m.glow_banks[0].properties, "$glow");
  EXPECT_EQ(m.glow_banks[0].points[0].normal.x, -1.0f);

  // Stage texts, one per element, indices counted per kind.
  std::vector<std::string> expected = {"Opening and Reading POF", "Getting Header", "Getting ACEN, TXTR, PINF, EYE",
                                       "Getting Special 0", "Getting Gun Point 0", "Getting Gun Point 1",
                                       "Getting Missile Point 0", "Getting Gun Turret 0", "Getting Missile Turret 0",
                                       "Getting Docking Point 0", "Getting Thruster 0", "Getting Shields",
                                       "Getting Insignia 0", "Getting Path 0", "Getting Glow Array 0",
                                       "Getting Object 0", "Getting Object 1", "Getting Object 1"};
  // The order of the texts is fixed and does not follow the chunks: SPCL stands behind OBJ2 in the
  // file, yet the objects are reported last. The last text comes twice.
  EXPECT_EQ(o.steps, expected);
  // Four fixed stages plus one for each of the 13 elements: 1 special, 3 banks, 2 turrets, 1 dock,
  // 1 thruster, 1 insignia, 1 path, 1 glow bank and 2 objects.
  EXPECT_EQ(o.total, 17);
  EXPECT_EQ(o.done, 17);
}

TEST(PofImport, CompilerTextTakesTheBspCacheOver) {
  body bsp = cat({defpoints(triangle_points()), flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}}), eof()});
  // The text may stand inside a longer string and need not be in the first one, but upper and
  // lower case must match.
  for (auto [text, valid] : {std::pair<const char*, bool>{"xx HFG 2.0 Compiler Version 2 Final yy", true},
                             {"hfg 2.0 compiler version 2 final", false}}) {
    file f;
    f.chunk("OBJ2", obj2(0, -1, "a", bsp)).chunk("OBJ2", obj2(1, -1, "b", body()));
    f.chunk("PINF", pinf({"first", text}));
    opened o = open_bytes(f.bytes());
    ASSERT_EQ(o.result, 0);
    EXPECT_EQ(o.model.bsp_cache_valid, valid) << text;
    if (!valid) {
      EXPECT_TRUE(o.model.bsp_cache.empty());
      continue;
    }
    ASSERT_EQ(o.model.bsp_cache.size(), 2u);
    EXPECT_EQ(o.model.bsp_cache[0].size, static_cast<int>(bsp.size()));
    ASSERT_TRUE(o.model.bsp_cache[0].data);
    // The cache keeps the stored bytes as they are, while the polygons are converted from them
    // with x negated.
    EXPECT_EQ(*o.model.bsp_cache[0].data, bsp.bytes());
    EXPECT_FALSE(o.model.bsp_cache[0].changed);
    // A subobject without BSP data still gets an entry, so cache and subobjects share their
    // indices, but its data pointer is null.
    EXPECT_EQ(o.model.bsp_cache[1].size, 0);
    EXPECT_FALSE(o.model.bsp_cache[1].data);
  }
}

TEST(PofImport, DamagedBspIsNotTakenOverAsCache) {
  // The last corner asks for normal 9, but the block defines only normals 0 to 2.
  body bad = cat({defpoints(triangle_points()), flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 9}}), eof()});
  file f;
  f.chunk("OBJ2", obj2(0, -1, "a", bad)).chunk("PINF", pinf({"HFG 2.0 Compiler Version 2 Final"}));
  opened o = open_bytes(f.bytes());
  ASSERT_EQ(o.result, 0);
  // The cache as a whole stays valid; only the entry of the faulty subobject is marked as changed.
  ASSERT_TRUE(o.model.bsp_cache_valid);
  EXPECT_TRUE(o.model.bsp_cache[0].changed);
  EXPECT_TRUE(any_contains(o.warnings, "do not exist"));
}

// ---- references between chunks ---------------------------------------------

TEST(PofImport, BadReferencesAreRepairedAndReported) {
  body hdr;
  // The list of detail levels holds 0 and 99 and the debris list holds -5. With three subobjects
  // only the 0 can stay.
  hdr.f(1).i(0).i(3).v(0, 0, 0).v(0, 0, 0).i(2).i(0).i(99).i(1).i(-5).f(0).v(0, 0, 0);
  for (int k = 0; k < 9; ++k) hdr.f(0);
  hdr.i(0).i(0);
  body eye, tgun, glow, dock, path;
  eye.i(1).i(50).v(0, 0, 0).v(0, 0, 1);
  tgun.i(1).i(9).i(-3).v(0, 1, 0).i(0);
  // The first glow bank names parent 7, which does not exist. The second has -1, which already
  // means no parent and needs no repair.
  glow.i(2).i(0).i(0).i(0).i(7).i(0).i(0).i(0).s("").i(0).i(0).i(0).i(-1).i(0).i(0).i(0).s("");
  // The dock lists paths 0 and 3, but the file has a single path, so just the 0 survives.
  dock.i(1).s("").i(2).i(0).i(3).i(0);
  path.i(1).s("p").s("").i(0);
  file f;
  f.chunk("HDR2", hdr)
      .chunk("OBJ2", obj2(0, 1, "a", body()))   // a and b are each other's parent
      .chunk("OBJ2", obj2(1, 0, "b", body()))
      .chunk("OBJ2", obj2(2, 2, "c", body()))   // its own parent
      .chunk("EYE ", eye).chunk("TGUN", tgun).chunk("GLOW", glow).chunk("DOCK", dock).chunk("PATH", path);
  opened o = open_bytes(f.bytes());
  ASSERT_EQ(o.result, 0);
  const hfg_file& m = o.model;
  EXPECT_EQ(m.header.detail_levels, std::vector<int>{0});
  EXPECT_TRUE(m.header.debris.empty());
  EXPECT_EQ(m.eyes[0].parent_subobject, -1);
  EXPECT_EQ(m.turrets[0].base_subobject, -1);
  EXPECT_EQ(m.turrets[0].arm_subobject, -1);
  EXPECT_EQ(m.glow_banks[0].parent_subobject, -1);
  EXPECT_EQ(m.glow_banks[1].parent_subobject, -1);
  EXPECT_EQ(m.docks[0].paths, std::vector<int>{0});
  // Every parent chain ends at a root.
  for (int i = 0; i < m.get_subobject_count(); ++i) {
    // The step limit stops the walk if a cycle is left. It then ends on a valid index instead of
    // -1, and the test fails rather than hangs.
    int j = m.subobjects[static_cast<std::size_t>(i)].parent, steps = 0;
    while (j >= 0 && steps++ < 10) j = m.subobjects[static_cast<std::size_t>(j)].parent;
    EXPECT_EQ(j, -1) << i;
  }
  EXPECT_EQ(m.subobjects[2].parent, -1);
  // Each repair is reported: 2 header entries, eye, 2 turret, glow, dock, 2 cycles.
  EXPECT_GE(o.warnings.size(), 9u);
  EXPECT_TRUE(any_contains(o.warnings, "99"));
  EXPECT_TRUE(any_contains(o.warnings, "own ancestor"));
}

TEST(PofImport, LongParentChainWithACycleIsRepairedInOnePass) {
  // 0 <- 1 <- 2 <- ... <- n-1, and 0's parent is n-1: one cycle through all.
  const int n = 30000;
  file f;
  // Subobject 0 gets parent 29999 and each other one its predecessor, so all of them lie on the
  // one cycle.
  for (int i = 0; i < n; ++i) f.chunk("OBJ2", obj2(i, i == 0 ? n - 1 : i - 1, "s", body()));
  auto start = std::chrono::steady_clock::now();
  opened o = open_bytes(f.bytes());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(o.result, 0);
  ASSERT_EQ(o.model.get_subobject_count(), n);
  EXPECT_EQ(o.model.subobjects[0].parent, -1);  // broken at the lowest index
  // Only one link is cut; the rest of the chain must be as stored.
  EXPECT_EQ(o.model.subobjects[n - 1].parent, n - 2);
  ASSERT_EQ(o.warnings.size(), 1u);
  EXPECT_NE(o.warnings[0].find("Subobject 0 "), std::string::npos);
  EXPECT_LT(seconds, 30.0);  // quadratic repair would take minutes under the sanitizers
}

TEST(PofImport, ManyUnknownChunkKindsGiveAFewWarnings) {
  file f;
  // The ids run from X000 to X999, each exactly the four characters that a chunk head holds.
  for (int i = 0; i < 1000; ++i) {
    char id[5];
    std::snprintf(id, sizeof id, "X%03d", i);
    f.chunk(id, body());
  }
  opened o = open_bytes(f.bytes());
  ASSERT_EQ(o.result, 0);
  // The first 16 kinds get a warning each, and a last one sums up the other 1000 - 16 = 984.
  EXPECT_EQ(o.warnings.size(), 17u);
  EXPECT_TRUE(any_contains(o.warnings, "984 more"));
}

// Subobjects stay in chunk order, and references are translated from stored numbers to positions
// in that order.
TEST(PofImport, ShuffledSubobjectNumbersAreMatchedByNumber) {
  body hdr;
  hdr.f(1).i(0).i(2).v(0, 0, 0).v(0, 0, 0).i(1).i(0).i(0).f(0).v(0, 0, 0);
  for (int k = 0; k < 9; ++k) hdr.f(0);
  hdr.i(0).i(0);
  body eye;
  eye.i(1).i(1).v(0, 0, 0).v(0, 0, 1);
  // Chunk 0 holds number 1 (child of number 0); chunk 1 holds number 0.
  file f;
  f.chunk("HDR2", hdr).chunk("OBJ2", obj2(1, 0, "child", body())).chunk("OBJ2", obj2(0, -1, "root", body())).chunk("EYE ", eye);
  opened o = open_bytes(f.bytes());
  ASSERT_EQ(o.result, 0);
  const hfg_file& m = o.model;
  EXPECT_EQ(m.subobjects[0].name, "child");
  EXPECT_EQ(m.subobjects[0].parent, 1);
  EXPECT_EQ(m.subobjects[1].parent, -1);
  // The header names number 0, which is in the second chunk, so the level becomes index 1. In the
  // same way the eye's number 1 becomes index 0.
  EXPECT_EQ(m.header.detail_levels, std::vector<int>{1});
  EXPECT_EQ(m.eyes[0].parent_subobject, 0);
  EXPECT_TRUE(o.warnings.empty());

  // Numbers 5 and 3 are no permutation: chunk order holds, references as stored.
  file g;
  g.chunk("OBJ2", obj2(5, -1, "five", body())).chunk("OBJ2", obj2(3, 0, "three", body()));
  // Parent 0 is not a stored number here, yet it is valid as an index and stays 0.
  opened p = open_bytes(g.bytes());
  EXPECT_EQ(p.model.subobjects[0].name, "five");
  EXPECT_EQ(p.model.subobjects[1].parent, 0);
}

// ---- BSP data back into polygons --------------------------------------------

TEST(PofBspWalk, OrderNormalNumberingAndPolygonKinds) {
  // Point 1 has three normals; (point 1, normal 3) is its second one.
  std::vector<point_spec> pts = {{{1, 0, 0}, {{0, 0, 1}, {0, 1, 0}}},
                                 {{0, 1, 0}, {{1, 0, 0}, {0.5f, 0.5f, 0}, {0, 0, -1}}},
                                 {{0, 0, 1}, {{0, 1, 1}}}};
  body front = cat({boundbox(), tmappoly({0, 0, 1}, 2, {{0, 0, 0.25f, 0.5f}, {1, 3, 1, 0}, {2, 5, 0, 1}}), eof()});
  body back = cat({boundbox(), flatpoly({1, 0, 0}, {{0, 1}, {1, 2}, {2, 5}}), eof()});
  body dp = defpoints(pts);
  std::int32_t at = static_cast<std::int32_t>(dp.size());
  (void)at;
  // The front part is 32 + 80 + 8 = 120 bytes, so the back link is 80 + 120 = 200. The size of
  // DEFPOINTS does not enter, as links start at the SORTNORM.
  body block = cat({dp, sortnorm(80, static_cast<std::int32_t>(80 + front.size())), front, back, eof()});
  std::vector<hfg_polygon> polys;
  bsp_walk_result r = bsp_read_polygons(block.bytes().data(), block.size(), polys);
  EXPECT_FALSE(r.damaged) << r.problem;
  // The textured polygon is in the front part and must come out first, before the flat one from
  // the back part.
  ASSERT_EQ(polys.size(), 2u);
  const hfg_polygon& t = polys[0];
  EXPECT_EQ(t.texture, 2);
  EXPECT_EQ(t.verts[0].u, 0.25f);
  EXPECT_EQ(t.verts[0].v, 0.5f);
  EXPECT_EQ(t.verts[1].point.y, 1.0f);
  EXPECT_EQ(t.verts[1].normal.x, -0.5f);  // the second normal of point 1, x negated
  EXPECT_EQ(t.verts[1].normal.y, 0.5f);
  EXPECT_EQ(t.verts[0].point.x, -1.0f);
  const hfg_polygon& fl = polys[1];
  EXPECT_EQ(fl.texture, -1);
  EXPECT_EQ(fl.normal.x, -1.0f);
  EXPECT_EQ(fl.verts[0].normal.y, 1.0f);  // point 0's second normal
  // A flat polygon stores no texture coordinates, so its corners get 0.
  for (const hfg_polygon_vertex& v : fl.verts) {
    EXPECT_EQ(v.u, 0.0f);
    EXPECT_EQ(v.v, 0.0f);
    EXPECT_EQ(v.smoothing, -1.0f);
  }
  // The centre is not worked out from the corners, whose mean x would be -1/3; the record stores
  // 0.
  EXPECT_EQ(fl.centre.x, 0.0f);
}

TEST(PofBspWalk, DefpointsOffsetIsHonoured) {
  // Four bytes of padding move the point data from offset 23 to 27. A reader that works the place
  // out from the counts would take padding for coordinates.
  body block = cat({defpoints(triangle_points(), 4), flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}}), eof()});
  std::vector<hfg_polygon> polys;
  bsp_walk_result r = bsp_read_polygons(block.bytes().data(), block.size(), polys);
  EXPECT_FALSE(r.damaged) << r.problem;
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0].verts[0].point.x, -1.0f);
  EXPECT_EQ(polys[0].verts[1].point.y, 1.0f);
  EXPECT_EQ(polys[0].verts[2].point.z, 1.0f);
}

TEST(PofBspWalk, ManyPolygonsInOneList) {
  body block = defpoints(triangle_points());
  for (int i = 0; i < 250; ++i) block.b(flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}}).bytes());
  block.b(eof().bytes());
  file f;
  f.chunk("OBJ2", obj2(0, -1, "many", block));
  opened o = open_bytes(f.bytes());
  ASSERT_EQ(o.result, 0);
  EXPECT_EQ(o.model.subobjects[0].polygons.size(), 250u);
}

// Blocks that break the layout: the walk ends or skips, keeps what it read
// before, and touches nothing outside the bytes.
struct walk_case {
  // Also becomes part of the test name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  body block;
  std::size_t polygons;  // read before or despite the problem
  bool damaged;
};

// Needs no set-up of its own; it ties the cases to the one test below.
class PofBspHostile : public ::testing::TestWithParam<walk_case> {};

TEST_P(PofBspHostile, EndsCleanly) {
  const walk_case& c = GetParam();
  // Exactly the block's bytes on the heap, so that ASan sees any over-read.
  std::vector<std::uint8_t> exact = c.block.bytes();
  std::unique_ptr<std::uint8_t[]> heap(new std::uint8_t[exact.size() ? exact.size() : 1]);
  std::copy(exact.begin(), exact.end(), heap.get());
  std::vector<hfg_polygon> polys;
  // The real size is passed even for the empty block, whose one heap byte must therefore stay
  // unread.
  bsp_walk_result r = bsp_read_polygons(heap.get(), exact.size(), polys);
  EXPECT_EQ(r.damaged, c.damaged) << r.problem;
  EXPECT_EQ(polys.size(), c.polygons);
}

std::vector<walk_case> walk_cases() {
  body dp = defpoints(triangle_points());
  body tri = flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}});
  std::int32_t sn = static_cast<std::int32_t>(dp.size() + tri.size());  // where a SORTNORM after dp + tri starts
  (void)sn;
  std::vector<walk_case> out;
  body zero_size;
  zero_size.i(5).i(0);
  // Stepping on by a size of 0 would stay on the same record for ever. The polygon before it
  // counts, the one behind it is not reached.
  out.push_back({"record_of_size_zero", cat({dp, tri, zero_size, tri}), 1, true});
  body small;
  // A size of 4 is less than the 8 bytes of id and size that each record starts with.
  small.i(2).i(4);
  out.push_back({"record_smaller_than_its_head", cat({dp, small}), 0, true});
  body huge;
  // The largest 32-bit size; adding an offset to it in 32 bits would overflow, so the check has to
  // avoid that sum.
  huge.i(3).i(0x7fffffff);
  out.push_back({"record_past_the_end", cat({dp, tri, huge}), 1, true});
  // The link of -95 leads back to the start of the block, which would make the walk go round in
  // circles. The triangle behind the SORTNORM is not linked, so nothing is read.
  out.push_back({"sortnorm_pointing_backwards", cat({dp, sortnorm(-static_cast<std::int32_t>(dp.size()), 0), tri, eof()}), 0, true});
  out.push_back({"sortnorm_pointing_into_itself", cat({dp, sortnorm(8, 0), tri, eof()}), 0, true});
  // The front link is good and its triangle is kept, although the back link then turns out to be
  // damaged.
  out.push_back({"sortnorm_link_outside", cat({dp, sortnorm(80, 100000), tri, eof()}), 1, true});
  // Both links lead to the same triangle. It is read once, and this does not count as damage.
  out.push_back({"front_and_back_share_a_subtree", cat({dp, sortnorm(80, 80), tri, eof()}), 1, false});
  // The first triangle has no points to refer to yet and is skipped; the same bytes behind
  // DEFPOINTS give the one polygon.
  out.push_back({"polygon_before_defpoints", cat({tri, dp, tri, eof()}), 1, false});
  // Normal 2 exists but belongs to point 2, not to point 1. The polygon is skipped and the walk
  // goes on, since the record itself is well formed.
  out.push_back({"bad_normal_reference", cat({dp, flatpoly({0, 0, 1}, {{0, 0}, {1, 2}, {2, 2}}), tri, eof()}), 1, false});
  out.push_back({"negative_vertex_reference", cat({dp, flatpoly({0, 0, 1}, {{-1, 0}, {1, 1}, {2, 2}}), tri, eof()}), 1, false});
  out.push_back({"two_corners", cat({dp, flatpoly({0, 0, 1}, {{0, 0}, {1, 1}}), tri, eof()}), 1, false});
  body cut_poly = flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}});
  // Offset 36 is the corner count: 8 bytes of head, 12 of normal, 12 of centre and 4 of radius
  // come before it.
  cut_poly.patch_i32(36, 1000);  // vertex count beyond the record
  out.push_back({"vertex_count_beyond_record", cat({dp, tri, cut_poly, eof()}), 1, true});
  body dp_bad = defpoints(triangle_points());
  // Offset 16 is the field that holds the place of the point data, 23 before the patch.
  dp_bad.patch_i32(16, 5000);  // point data offset beyond the record
  out.push_back({"defpoints_offset_outside", cat({dp_bad, tri, eof()}), 0, true});
  body head_cut = cat({dp, tri});
  // Two bytes are left over, too few for a record head, so this is damage, unlike a block that
  // stops exactly between two records.
  head_cut.u8(2), head_cut.u8(0);
  out.push_back({"head_cut_off", head_cut, 1, true});
  body unknown;
  unknown.i(9).i(8);
  // The size of this record is sound, but its id is unknown. The list ends there without damage,
  // and the second triangle is not read.
  out.push_back({"unknown_record_ends_the_list", cat({dp, tri, unknown, tri, eof()}), 1, false});
  out.push_back({"empty_block", body(), 0, false});
  // Reaching the exact end of the bytes counts as the end of the list.
  out.push_back({"no_end_record", cat({dp, tri}), 1, false});
  {
    // A chain of SORTNORMs deeper than the walk follows, each front link to
    // the next record.
    body deep = dp;
    // The triangle lies below the last SORTNORM. As the walk gives up before it gets there, no
    // polygon is expected.
    for (int i = 0; i < bsp_walk_max_depth + 5; ++i) deep.b(sortnorm(80, 0).bytes());
    deep.b(tri.bytes());
    deep.b(eof().bytes());
    out.push_back({"nesting_too_deep", deep, 0, true});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, PofBspHostile, ::testing::ValuesIn(walk_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Damage inside one subobject must not fail the open: its earlier polygon and the TXTR chunk
// behind it are both kept, and the warning gives the subobject's name and an offset.
TEST(PofBspWalk, DamageIsReportedOnOpenAndTheRestOfTheFileIsKept) {
  body zero_size;
  zero_size.i(5).i(0);
  body bad = cat({defpoints(triangle_points()), flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}}), zero_size});
  body txtr;
  txtr.i(1).s("t");
  file f;
  f.chunk("OBJ2", obj2(0, -1, "broken", bad)).chunk("TXTR", txtr);
  opened o = open_bytes(f.bytes());
  ASSERT_EQ(o.result, 0);
  EXPECT_EQ(o.model.subobjects[0].polygons.size(), 1u);
  EXPECT_EQ(o.model.textures.size(), 1u);
  ASSERT_EQ(o.warnings.size(), 1u);
  EXPECT_NE(o.warnings[0].find("broken"), std::string::npos);
  EXPECT_NE(o.warnings[0].find("offset"), std::string::npos);
}

// ---- whole files from the POF writer, and hostile ones ----------------------

TEST(PofImport, FileWrittenByThePofClassOpens) {
  std::vector<std::uint8_t> bytes;
  pof_fixture::make_full_pof().save(bytes);
  opened o = open_bytes(bytes);
  ASSERT_EQ(o.result, 0);
  EXPECT_EQ(o.model.get_subobject_count(), 2);
  EXPECT_EQ(o.model.get_weapon_bank_count(), 2);
  EXPECT_EQ(o.model.get_turret_count(), 2);
  // This list has no closing empty string, unlike the one pinf writes, and must give the same kind
  // of result.
  EXPECT_EQ(o.model.info_strings, (std::vector<std::string>{"abc", "de"}));
  // The second subobject's end record has a size field of 1. No warning may come of it, because
  // the size of an end record does not matter.
  EXPECT_TRUE(o.warnings.empty()) << o.warnings[0];
}

TEST(PofImport, ConvertDriverDumpsAPof) {
  temp_dir d;
  std::string path = d.file("x.pof");
  std::vector<std::uint8_t> bytes;
  pof_fixture::make_full_pof().save(bytes);
  write_bytes(path, bytes);
  hfg_file m;
  collecting_warning_sink w;
  ASSERT_EQ(open_model(m, path, format_for_open(path), &w), 0);
  std::string dump = dump_model(m);
  EXPECT_NE(dump.find("turret"), std::string::npos);
  EXPECT_NE(dump.find("hull"), std::string::npos);
}

namespace {

// A small but complete file whose subobject has real BSP data with a split.
std::vector<std::uint8_t> sweep_fixture() {
  body dp = defpoints(triangle_points());
  body tri = flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}});
  body tmap = tmappoly({0, 0, 1}, 0, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
  body front = cat({boundbox(), tri, eof()});
  body back = cat({boundbox(), tmap, eof()});
  body bsp = cat({dp, sortnorm(80, static_cast<std::int32_t>(80 + front.size())), front, back, eof()});
  POF p = pof_fixture::make_full_pof();
  for (POF_Subobject& s : p.subobjects) {
    s.bsp_data = std::make_shared<std::vector<std::uint8_t>>(bsp.bytes());
    s.bsp_data_size = static_cast<std::int32_t>(bsp.size());
  }
  // The compiler text makes the open take the BSP bytes over as cache, so the sweeps cover that
  // path too. The written zero closes the string; sizeof less 1 drops the one the language adds.
  const char info[] = "HFG 2.0 Compiler Version 2 Final\0";
  p.set_pinf(info, sizeof info - 1);
  std::vector<std::uint8_t> out;
  p.save(out);
  return out;
}

}  // namespace

TEST(PofHostileOpen, EveryTruncationOpensOrFailsCleanly) {
  std::vector<std::uint8_t> full = sweep_fixture();
  temp_dir d;
  std::string path = d.file("t.pof");
  // Starts at an empty file and ends with the whole one, so each possible cut is tried once.
  for (std::size_t n = 0; n <= full.size(); ++n) {
    write_bytes(path, std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    hfg_file m;
    collecting_warning_sink w;
    int r = m.load_pof(path, nullptr, &w);
    ASSERT_TRUE(r == 0 || r == 2 || r == 4) << n << " gave " << r;
    // The uncut file has to open fully, with the flat and the textured polygon.
    if (n == full.size()) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(m.subobjects[0].polygons.size(), 2u);
    }
  }
}

TEST(PofHostileOpen, SeededMutationsOpenOrFailCleanly) {
  std::vector<std::uint8_t> full = sweep_fixture();
  // A fixed seed and plain remainders give the same edits on each run, so the run number in a
  // failure message is enough to repeat it.
  std::mt19937 rng(77);
  // Limits and likely sizes: 8 is the length of a record head and 80 that of a SORTNORM, so such
  // values can pass as sizes or links.
  const std::int32_t edge[] = {-1, 0, 0x7fffffff, 8, 80, 1};
  int opened_ok = 0;
  for (int run = 0; run < 3000; ++run) {
    std::vector<std::uint8_t> m = full;
    int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits && !m.empty(); ++e) {
      std::size_t at = rng() % m.size();
      switch (rng() % 4) {
        case 0:
          // Flips a single bit.
          m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
          break;
        case 1:
        case 2: {
          // Writes an edge value over four bytes, low byte first, from an offset rounded down to a
          // multiple of 4. It has two of the four cases, so it is picked about twice as often as
          // the others.
          std::int32_t v = edge[rng() % 6];
          at &= ~std::size_t(3);
          for (int k = 0; k < 4 && at + k < m.size(); ++k) m[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
          break;
        }
        default:
          // Removes 1 to 16 bytes, fewer at the end of the file, so that everything behind them
          // moves and the stored lengths no longer fit.
          m.erase(m.begin() + static_cast<std::ptrdiff_t>(at), m.begin() + static_cast<std::ptrdiff_t>(std::min(m.size(), at + 1 + rng() % 16)));
          break;
      }
    }
    hfg_file model;
    collecting_warning_sink w;
    // Opens from memory, which spares 3000 temporary files.
    int r = model.load_pof_bytes(m.data(), m.size(), nullptr, &w);
    ASSERT_TRUE(r >= 0 && r <= 4) << r << " in run " << run;
    if (r == 0) {
      ++opened_ok;
      // What opened is safe for the rest of the program to follow.
      int n = model.get_subobject_count();
      // A parent may be -1 for a root, while the detail levels and debris below must name an
      // existing subobject.
      for (const hfg_sobj& s : model.subobjects) ASSERT_TRUE(s.parent >= -1 && s.parent < n);
      for (int i : model.header.detail_levels) ASSERT_TRUE(i >= 0 && i < n);
      for (int i : model.header.debris) ASSERT_TRUE(i >= 0 && i < n);
      for (const hfg_turret& t : model.turrets) ASSERT_TRUE(t.base_subobject >= -1 && t.base_subobject < n);
      for (const hfg_dock_point& dk : model.docks)
        for (int p : dk.paths) ASSERT_TRUE(p >= 0 && p < model.get_path_count());
      if (model.bsp_cache_valid) {
        // A valid cache is used by subobject index, so it needs exactly one entry for each.
        ASSERT_EQ(model.bsp_cache.size(), static_cast<std::size_t>(n));
      }
    }
  }
  // Without a single good open the range checks above would never have run, and the test would
  // prove nothing.
  EXPECT_GT(opened_ok, 0);
}

TEST(PofHostileOpen, SeededMutationsOfBspData) {
  body dp = defpoints(triangle_points());
  body tri = flatpoly({0, 0, 1}, {{0, 0}, {1, 1}, {2, 2}});
  body front = cat({boundbox(), tri, eof()});
  // Front and back are two copies of the same part, one triangle each, so the unchanged block
  // gives two polygons.
  body bsp = cat({dp, sortnorm(80, static_cast<std::int32_t>(80 + front.size()), 0, 0, 0), front, front, eof()});
  std::mt19937 rng(5);
  // Also holds the 16-bit limits, because corners store their point and normal numbers in 16 bits.
  const std::int32_t edge[] = {-1, 0, 0x7fffffff, 8, 80, 1, 32767, -32768};
  for (int run = 0; run < 20000; ++run) {
    std::vector<std::uint8_t> m = bsp.bytes();
    std::size_t at = rng() % m.size();
    if (rng() % 2) {
      m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
    } else {
      std::int32_t v = edge[rng() % 8];
      at &= ~std::size_t(1);
      for (int k = 0; k < 4 && at + k < m.size(); ++k) m[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    // A heap block of exactly this size lets ASan notice a read past the end, which spare vector
    // capacity could hide.
    std::unique_ptr<std::uint8_t[]> heap(new std::uint8_t[m.size()]);
    std::copy(m.begin(), m.end(), heap.get());
    std::vector<hfg_polygon> polys;
    bsp_read_polygons(heap.get(), m.size(), polys);
    // The block has room for two triangles. More would mean that a changed link made the walk read
    // a record twice.
    ASSERT_LE(polys.size(), 2u) << "run " << run;
  }
}
