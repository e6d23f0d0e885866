/*
 * Checks the byte layout of BSP records and the centre and radius arithmetic done on their
 * corners. The layout tests fill a record, write it into a buffer sized by hand, compare bytes at
 * fixed offsets, then pass the body to read() on a fresh record and compare fields. A record
 * starts with its id and its total size, two little-endian 32-bit words; read() takes those as
 * arguments and gets a cursor over the bytes after them. Damaged records are made by patching a
 * valid buffer and must end in load_error.
 */
#include "pof/bsp_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

vector3d v3(float x, float y, float z) { return vector3d{x, y, z}; }

// Builds the value byte by byte, lowest first, so the expected layout does not depend on the
// host's byte order. The shifts are done unsigned because the top byte may reach the sign bit.
// Indexing is unchecked: at + 3 must lie inside b.
std::int32_t i32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}
float f32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t u = static_cast<std::uint32_t>(i32_at(b, at));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
vector3d vec_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return v3(f32_at(b, at), f32_at(b, at + 4), f32_at(b, at + 8));
}

// A cursor over a record's body, as the BSP walks hand it to a reader.
byte_cursor body_of(const std::vector<std::uint8_t>& record) {
  // Drops the id and size words. The record must hold at least 8 bytes, or size() - 8 wraps
  // around.
  return byte_cursor(record.data() + 8, record.size() - 8, 8);
}

BSP_DefPoints three_points() {
  // A has two normals, B none, C one.
  BSP_DefPoints d;
  d.vertex_count = 3;
  d.normal_count = 3;
  // The point data starts after 20 fixed bytes and one count byte per vertex: 20 + 3 = 23. The
  // count bytes, normal_count and the norms lists must be kept in step by hand.
  d.offset = 23;
  d.normal_counts = {2, 0, 1};
  d.vertex_data.resize(3);
  d.vertex_data[0].point = v3(1, 2, 3);
  d.vertex_data[0].norms = {v3(0, 0, 1), v3(0, 1, 0)};
  d.vertex_data[1].point = v3(4, 5, 6);
  d.vertex_data[2].point = v3(7, 8, 9);
  d.vertex_data[2].norms = {v3(1, 0, 0)};
  return d;
}

}  // namespace

TEST(BspDefPoints, WritesCountsOffsetAndPointsWithTheirNormals) {
  BSP_DefPoints d = three_points();
  // 23 bytes up to the point data, then three points and three normals of 12 bytes each: 23 + 72 =
  // 95.
  EXPECT_EQ(d.compute_size(), 95u);
  // The 0xEE fill makes a byte that write() skipped show up as a wrong value.
  std::vector<std::uint8_t> buf(95, 0xEE);
  ASSERT_EQ(d.write(buf.data(), buf.size()), 95u);
  EXPECT_EQ(d.head.size, 95);
  EXPECT_EQ(i32_at(buf, 0), 1);
  EXPECT_EQ(i32_at(buf, 4), 95);
  EXPECT_EQ(i32_at(buf, 8), 3);
  EXPECT_EQ(i32_at(buf, 12), 3);
  EXPECT_EQ(i32_at(buf, 16), 23);
  EXPECT_EQ(buf[20], 2);
  EXPECT_EQ(buf[21], 0);
  EXPECT_EQ(buf[22], 1);
  // A, its two normals, B, C, C's normal.
  EXPECT_EQ(vec_at(buf, 23), v3(1, 2, 3));
  // Each vector takes 12 bytes, so the positions run 23, 35, 47, 59, 71, 83. B has no normals, so
  // C follows it directly.
  EXPECT_EQ(vec_at(buf, 35), v3(0, 0, 1));
  EXPECT_EQ(vec_at(buf, 47), v3(0, 1, 0));
  EXPECT_EQ(vec_at(buf, 59), v3(4, 5, 6));
  EXPECT_EQ(vec_at(buf, 71), v3(7, 8, 9));
  EXPECT_EQ(vec_at(buf, 83), v3(1, 0, 0));
  // C's normal is block-wide normal number 2.
  EXPECT_EQ(d.first_normal(2) + 0, 2);

  BSP_DefPoints back;
  EXPECT_EQ(back.read(body_of(buf), 1, 95), 95u);
  ASSERT_EQ(back.vertex_data.size(), 3u);
  EXPECT_EQ(back.normal_counts, d.normal_counts);
  EXPECT_EQ(back.vertex_data[0].norms.size(), 2u);
  EXPECT_EQ(back.vertex_data[0].norms[1], v3(0, 1, 0));
  EXPECT_TRUE(back.vertex_data[1].norms.empty());
  EXPECT_EQ(back.vertex_data[2].point, v3(7, 8, 9));
  EXPECT_EQ(back.vertex_data[2].norms[0], v3(1, 0, 0));
}

TEST(BspDefPoints, EmptyRecordIsTwentyBytes) {
  BSP_DefPoints d;
  // With no vertices there are no count bytes, so the offset equals the record size: 8 bytes of
  // head and three 32-bit words.
  d.offset = 20;
  std::vector<std::uint8_t> buf(20);
  EXPECT_EQ(d.write(buf.data(), buf.size()), 20u);
  EXPECT_EQ(i32_at(buf, 4), 20);
  EXPECT_EQ(i32_at(buf, 16), 20);
}

TEST(BspDefPoints, ReaderTakesPointDataFromTheStoredOffset) {
  BSP_DefPoints d = three_points();
  std::vector<std::uint8_t> buf(95);
  d.write(buf.data(), buf.size());
  // Four padding bytes between the counts and the point data.
  buf.insert(buf.begin() + 23, {0xAA, 0xBB, 0xCC, 0xDD});
  // The stored offset and size both grow by the four inserted bytes, 23 to 27 and 95 to 99.
  // Patching the low byte is enough, as both values stay below 256. A reader that assumed 20 +
  // vertex_count would take the padding for coordinates.
  buf[16] = 27;
  buf[4] = 99;
  BSP_DefPoints back;
  back.read(body_of(buf), 1, 99);
  EXPECT_EQ(back.vertex_data[0].point, v3(1, 2, 3));
  EXPECT_EQ(back.vertex_data[2].norms[0], v3(1, 0, 0));
}

TEST(BspDefPoints, WriterReportsCountsThatDisagreeWithTheNormalLists) {
  BSP_DefPoints d = three_points();
  d.normal_counts[2] = 2;  // claims a normal that is not there
  // Far more room than either count needs, so the mismatch cannot come from a short buffer. A
  // caller finds the disagreement by comparing the returned length with head.size.
  std::vector<std::uint8_t> buf(200);
  std::size_t written = d.write(buf.data(), buf.size());
  EXPECT_NE(written, static_cast<std::size_t>(d.head.size));
}

// Values patched over a valid three-point record: the vertex count at byte 8, the data offset at
// 16 and A's normal count at 20.
struct bad_defpoints_case {
  const char* name;
  std::int32_t vertex_count;
  std::int32_t offset;
  std::uint8_t first_count;
};

class BspDefPointsHostile : public ::testing::TestWithParam<bad_defpoints_case> {};

TEST_P(BspDefPointsHostile, ThrowsInsteadOfReadingOutside) {
  BSP_DefPoints d = three_points();
  std::vector<std::uint8_t> buf(95);
  d.write(buf.data(), buf.size());
  const bad_defpoints_case& c = GetParam();
  std::memcpy(&buf[8], &c.vertex_count, 4);
  std::memcpy(&buf[16], &c.offset, 4);
  buf[20] = c.first_count;
  BSP_DefPoints back;
  EXPECT_THROW(back.read(body_of(buf), 1, 95), load_error);
}

// Each case changes one value of the valid set 3, 23, 2. Offset 4 would point back into the
// record's own size word, and 200 normals would need 2400 bytes in a record of 95. The largest
// count also catches a bounds check whose multiplication overflows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BspDefPointsHostile,
    ::testing::Values(bad_defpoints_case{"negative_count", -1, 23, 2},
                      bad_defpoints_case{"huge_count", 0x7FFFFFFF, 23, 2},
                      bad_defpoints_case{"offset_past_end", 3, 1000, 2},
                      bad_defpoints_case{"offset_inside_head", 3, 4, 2},
                      bad_defpoints_case{"negative_offset", 3, -50, 2},
                      bad_defpoints_case{"normal_count_past_end", 3, 23, 200}),
    [](const ::testing::TestParamInfo<bad_defpoints_case>& i) { return std::string(i.param.name); });

TEST(BspPolygonRecords, FlatPolyLayout) {
  BSP_FlatPoly f;
  f.normal = v3(0, 0, 1);
  f.center = v3(1, 2, 3);
  f.radius = 4;
  f.verts = {{0, 0}, {1, 1}, {2, 2}};
  // 44 fixed bytes plus three corners of 4 bytes each.
  std::vector<std::uint8_t> buf(56);
  ASSERT_EQ(f.write(buf.data(), buf.size()), 56u);
  EXPECT_EQ(i32_at(buf, 0), 2);
  EXPECT_EQ(i32_at(buf, 4), 56);
  EXPECT_EQ(vec_at(buf, 8), v3(0, 0, 1));
  EXPECT_EQ(vec_at(buf, 20), v3(1, 2, 3));
  EXPECT_EQ(f32_at(buf, 32), 4.0f);
  EXPECT_EQ(i32_at(buf, 36), 3);
  // The colour was not set above, so these four bytes show the record's defaults: red 255, the
  // others 0.
  EXPECT_EQ(buf[40], 255);
  EXPECT_EQ(buf[41], 0);
  EXPECT_EQ(buf[42], 0);
  EXPECT_EQ(buf[43], 0);
  // Each corner is a 16-bit vertex index followed by a 16-bit normal index, low byte first.
  const std::uint8_t pairs[] = {0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 2, 0};
  EXPECT_EQ(std::memcmp(&buf[44], pairs, 12), 0);

  BSP_FlatPoly back;
  EXPECT_EQ(back.read(body_of(buf), 2, 56), 56u);
  ASSERT_EQ(back.verts.size(), 3u);
  EXPECT_EQ(back.verts[2].normal_index, 2);
  EXPECT_EQ(back.red, 255);
  EXPECT_EQ(back.center, v3(1, 2, 3));
}

TEST(BspPolygonRecords, TmapPolyLayout) {
  BSP_TmapPoly t;
  t.texture = 7;
  // A textured corner takes 12 bytes, two 16-bit indices and then u and v, so the record is 44 + 4
  // * 12 = 92 bytes. The -1 and 32767 check that the indices survive as signed 16-bit values.
  t.verts = {{0, 0, 0.5f, 0.25f}, {1, 3, 1, 0}, {2, -1, 0, 1}, {32767, 5, 2, 3}};
  std::vector<std::uint8_t> buf(92);
  ASSERT_EQ(t.write(buf.data(), buf.size()), 92u);
  EXPECT_EQ(i32_at(buf, 0), 3);
  EXPECT_EQ(i32_at(buf, 4), 92);
  EXPECT_EQ(i32_at(buf, 36), 4);
  EXPECT_EQ(i32_at(buf, 40), 7);
  EXPECT_EQ(f32_at(buf, 48), 0.5f);
  BSP_TmapPoly back;
  EXPECT_EQ(back.read(body_of(buf), 3, 92), 92u);
  ASSERT_EQ(back.verts.size(), 4u);
  EXPECT_EQ(back.verts[2].normal_index, -1);
  EXPECT_EQ(back.verts[3].vertex_index, 32767);
  EXPECT_EQ(back.verts[0].v, 0.25f);
  EXPECT_EQ(back.texture, 7);
}

TEST(BspPolygonRecords, VertexCountPastTheRecordThrows) {
  BSP_TmapPoly t;
  t.verts.resize(2);
  std::vector<std::uint8_t> buf(68);
  t.write(buf.data(), buf.size());
  // The record holds two corners in 68 bytes; a third would need 80. The negative and the largest
  // count must fail in the same way, before any corner storage is sized from them.
  for (std::int32_t n : {3, -1, 0x7FFFFFFF}) {
    std::memcpy(&buf[36], &n, 4);
    BSP_TmapPoly back;
    EXPECT_THROW(back.read(body_of(buf), 3, 68), load_error) << n;
  }
  BSP_FlatPoly f;
  std::vector<std::uint8_t> fb(30);  // shorter than a FLATPOLY head
  EXPECT_THROW(f.read(body_of(fb), 2, 30), load_error);
}

TEST(BspFixedRecords, SortNormAndBoundBoxLayouts) {
  BSP_SortNorm s;
  s.plane_normal = v3(1, 0, 0);
  s.plane_point = v3(2, 3, 4);
  s.front = 104;
  s.back = 400;
  s.list1 = 80;
  s.list2 = 88;
  s.list3 = 96;
  s.bbox_min = v3(-1, -2, -3);
  s.bbox_max = v3(5, 6, 7);
  std::vector<std::uint8_t> buf(80, 0xEE);
  ASSERT_EQ(s.write(buf.data(), buf.size()), 80u);
  EXPECT_EQ(i32_at(buf, 0), 4);
  EXPECT_EQ(i32_at(buf, 4), 80);
  // No field set above feeds this word. It must still be written as 0, which the 0xEE fill makes
  // visible.
  EXPECT_EQ(i32_at(buf, 32), 0);
  EXPECT_EQ(i32_at(buf, 36), 104);
  EXPECT_EQ(i32_at(buf, 40), 400);
  EXPECT_EQ(i32_at(buf, 44), 80);
  EXPECT_EQ(i32_at(buf, 48), 88);
  EXPECT_EQ(i32_at(buf, 52), 96);
  EXPECT_EQ(vec_at(buf, 56), v3(-1, -2, -3));
  EXPECT_EQ(vec_at(buf, 68), v3(5, 6, 7));
  BSP_SortNorm sb;
  EXPECT_EQ(sb.read(body_of(buf), 4, 80), 80u);
  EXPECT_EQ(sb.back, 400);
  EXPECT_EQ(sb.plane_point, v3(2, 3, 4));
  EXPECT_EQ(sb.bbox_max, v3(5, 6, 7));

  BSP_BoundBox b;
  b.min = v3(1, 2, 3);
  b.max = v3(4, 5, 6);
  std::vector<std::uint8_t> bb(32);
  ASSERT_EQ(b.write(bb.data(), bb.size()), 32u);
  EXPECT_EQ(i32_at(bb, 0), 5);
  EXPECT_EQ(i32_at(bb, 4), 32);
  EXPECT_EQ(vec_at(bb, 8), v3(1, 2, 3));
  EXPECT_EQ(vec_at(bb, 20), v3(4, 5, 6));
  BSP_BoundBox bback;
  EXPECT_EQ(bback.read(body_of(bb), 5, 32), 32u);
  EXPECT_EQ(bback.max, v3(4, 5, 6));
}

TEST(BspFixedRecords, WritersRefuseTooLittleRoomAndWriteNothing) {
  std::vector<std::uint8_t> buf(100, 0xEE);
  // Each call offers one byte less than the record needs: 80, 32, 8, 56 and 95. The room has to be
  // checked before the first store, since the loop at the end expects the fill untouched.
  EXPECT_EQ(BSP_SortNorm().write(buf.data(), 79), 0u);
  EXPECT_EQ(BSP_BoundBox().write(buf.data(), 31), 0u);
  EXPECT_EQ(BSP_BlockHeader().write(buf.data(), 7), 0u);
  BSP_FlatPoly f;
  f.verts.resize(3);
  EXPECT_EQ(f.write(buf.data(), 55), 0u);
  BSP_DefPoints d = three_points();
  EXPECT_EQ(d.write(buf.data(), 94), 0u);
  for (std::uint8_t c : buf) EXPECT_EQ(c, 0xEE);
}

TEST(BspGeometry, RecordCentreUsesConsecutiveRunsNotAFan) {
  std::vector<vector3d> square = {v3(0, 0, 0), v3(1, 0, 0), v3(1, 1, 0), v3(0, 1, 0)};
  BSP_FlatPoly f;
  f.verts = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  vector3d c = f.compute_center(square);
  // The runs (0, 1, 2) and (1, 2, 3) have equal areas and centroids (2/3, 1/3) and (2/3, 2/3),
  // which average to (2/3, 1/2). A fan from corner 0 would give (1/2, 1/2).
  EXPECT_NEAR(c.x, 2.0f / 3, 1e-6);
  EXPECT_NEAR(c.y, 0.5f, 1e-6);
  EXPECT_NEAR(c.z, 0.0f, 1e-6);
}

TEST(BspGeometry, RecordRadiusUsesAbsoluteExtremes) {
  std::vector<vector3d> tri = {v3(10, 0, 0), v3(-20, 0, 0), v3(10, 0, 5)};
  BSP_TmapPoly t;
  t.verts.resize(3);
  for (int i = 0; i < 3; ++i) t.verts[i].vertex_index = static_cast<std::int16_t>(i);
  vector3d c = t.compute_center(tri);
  EXPECT_NEAR(c.x, 0, 1e-5);
  EXPECT_NEAR(c.z, 5.0f / 3, 1e-5);
  float r = t.compute_radius(c, tri);
  // The radius takes the largest absolute distance per axis, even when different corners supply
  // them: 20 in x from the second, 10/3 in z from the third. That gives about 20.28, while the
  // farthest single corner is about 20.069 away, which the next check rules out.
  EXPECT_NEAR(r, std::sqrt(400.0f + (10.0f / 3) * (10.0f / 3)), 1e-4);
  EXPECT_GT(r, 20.07f);
}

TEST(BspGeometry, DegenerateRecordsGetTheVertexAverageNotNonNumbers) {
  // Collinear points give zero area, so an area-weighted mean would divide zero by zero.
  std::vector<vector3d> line = {v3(0, 0, 0), v3(1, 0, 0), v3(2, 0, 0)};
  vector3d c = bsp_record_center(line);
  EXPECT_EQ(c, v3(1, 0, 0));
  EXPECT_FALSE(std::isnan(bsp_record_radius(c, line)));
  EXPECT_EQ(bsp_record_center({v3(2, 4, 6), v3(0, 0, 0)}), v3(1, 2, 3));
  EXPECT_EQ(bsp_record_center({}), v3(0, 0, 0));
  // A vertex naming a point that does not exist counts as the origin.
  BSP_FlatPoly f;
  f.verts = {{0, 0}, {1, 0}, {9, 0}};
  EXPECT_FALSE(std::isnan(f.compute_center({v3(1, 0, 0), v3(0, 1, 0)}).x));
}

TEST(BspGeometry, PolygonCentreFallsBackToTheAverageOnAnyFlatRun) {
  hfg_polygon p;
  // Points 0, 1, 2 collinear; the run (1, 2, 3) has area.
  for (vector3d q : {v3(0, 0, 0), v3(1, 0, 0), v3(2, 0, 0), v3(2, 2, 0)}) {
    hfg_polygon_vertex v;
    v.point = q;
    p.verts.push_back(v);
  }
  // The plain average is x = (0 + 1 + 2 + 2) / 4 and y = 2 / 4. Weighting by area would give (5/3,
  // 2/3), the centroid of the one run that has area.
  EXPECT_EQ(polygon_center(p), v3(1.25f, 0.5f, 0));
  EXPECT_EQ(polygon_vertex_average(p), v3(1.25f, 0.5f, 0));

  hfg_polygon tri;
  for (vector3d q : {v3(-1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)}) {
    hfg_polygon_vertex v;
    v.point = q;
    tri.verts.push_back(v);
  }
  vector3d c = polygon_center(tri);
  EXPECT_NEAR(c.x, -1.0f / 3, 1e-6);
  EXPECT_NEAR(c.y, 1.0f / 3, 1e-6);
  EXPECT_EQ(polygon_center(hfg_polygon()), v3(0, 0, 0));
}
