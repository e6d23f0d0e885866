/*
 * Compiles polygon lists into BSP blocks and checks the bytes at fixed offsets: the layout of
 * small blocks, the merging of points and normals, the refusals, and blocks from damaged geometry,
 * which are read back with bsp_read_polygons. Most tests go through compile_pof_space, which
 * resets the global statistics and mirrors the input, so that expected coordinates can be written
 * as they appear in the block. The packing test runs the steps itself: collect and finish the
 * points, build the tree, measure it, then pack.
 */
#include "pof/bsp_compile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "pof/bsp_test_util.h"
#include "pof/bsp_walk.h"

using namespace bsp_test;

namespace {

bsp_block_result compile_pof_space(const std::vector<hfg_polygon>& pof_polys, vector3d* max = nullptr,
                                   vector3d* min = nullptr) {
  std::vector<hfg_polygon> model;
  // compile_bsp_block mirrors x on its way to the bytes, so mirroring the input first cancels
  // that: a vertex given as (-1, 0, 0) is expected as (-1, 0, 0) in the block.
  for (const hfg_polygon& p : pof_polys) model.push_back(mirrored(p));
  vector3d bmax{0, 0, 0}, bmin{0, 0, 0};
  bsp_reset_statistics();
  bsp_block_result r = compile_bsp_block(model, bmax, bmin);
  if (max) *max = bmax;
  if (min) *min = bmin;
  return r;
}

}  // namespace

TEST(BspCompile, SingleTriangleGivesThe199ByteBlock) {
  vector3d max, min;
  bsp_block_result r = compile_pof_space({polygon({v3(-1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)})}, &max, &min);
  ASSERT_EQ(r.refusal, bsp_compile_ok);
  const std::vector<std::uint8_t>& b = r.bytes;
  ASSERT_EQ(b.size(), 199u);
  // DEFPOINTS: 3 points, one normal each.
  EXPECT_EQ(i32_at(b, 0), 1);
  // 20 bytes of head, 3 one-byte normal counts, then 3 points and 3 normals of 12 bytes each: 20 +
  // 3 + 72 = 95. The point data therefore starts at 23 and the next block at 95.
  EXPECT_EQ(i32_at(b, 4), 95);
  EXPECT_EQ(i32_at(b, 8), 3);
  EXPECT_EQ(i32_at(b, 12), 3);
  EXPECT_EQ(i32_at(b, 16), 23);
  EXPECT_EQ(b[20], 1);
  EXPECT_EQ(b[21], 1);
  EXPECT_EQ(b[22], 1);
  EXPECT_EQ(vec_at(b, 23), v3(-1, 0, 0));
  // BOUNDBOX at 95.
  EXPECT_EQ(i32_at(b, 95), 5);
  EXPECT_EQ(i32_at(b, 99), 32);
  EXPECT_EQ(vec_at(b, 103), v3(-1, 0, 0));
  EXPECT_EQ(vec_at(b, 115), v3(0, 1, 1));
  // FLATPOLY at 127.
  EXPECT_EQ(i32_at(b, 127), 2);
  EXPECT_EQ(i32_at(b, 131), 56);
  EXPECT_EQ(vec_at(b, 147), v3(-1.0f / 3, 1.0f / 3, 1.0f / 3));
  // This equals the distance from the centre to the corner (-1, 1, 1) of the polygon's box, 2/3
  // along each axis. The vertices themselves lie nearer, at sqrt(2/3).
  EXPECT_NEAR(f32_at(b, 159), std::sqrt(4.0f / 3), 1e-5);
  EXPECT_EQ(i32_at(b, 163), 3);
  // Four colour bytes, then a point index and a normal index per corner as little-endian 16-bit
  // numbers: (0,0), (1,1), (2,2).
  const std::uint8_t colour_and_pairs[] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 2, 0};
  EXPECT_EQ(std::memcmp(&b[167], colour_and_pairs, sizeof colour_and_pairs), 0);
  // Two end marks of 8 bytes close the block: 95 + 32 + 56 + 16 = 199.
  for (std::size_t i = 183; i < 199; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(min, v3(-1, 0, 0));
  EXPECT_EQ(max, v3(0, 1, 1));
  EXPECT_EQ(bsp_max_depth, 1u);
  EXPECT_EQ(bsp_max_polys_per_node, 1u);
  EXPECT_FALSE(bsp_compile_error);
}

TEST(BspCompile, SplitTreeLayout) {
  bsp_block_result r = compile_pof_space(four_triangles());
  ASSERT_EQ(r.refusal, bsp_compile_ok);
  const std::vector<std::uint8_t>& b = r.bytes;
  // 220 bytes of points, 696 of tree and an 8-byte end mark.
  ASSERT_EQ(b.size(), 924u);
  EXPECT_EQ(i32_at(b, 4), 220);
  EXPECT_EQ(i32_at(b, 8), 8);
  EXPECT_EQ(i32_at(b, 12), 8);
  EXPECT_EQ(i32_at(b, 16), 28);
  const std::size_t root = 220;
  EXPECT_EQ(i32_at(b, root), 4);
  EXPECT_EQ(i32_at(b, root + 4), 80);
  EXPECT_EQ(vec_at(b, root + 8), v3(1, 0, 0));
  EXPECT_NEAR(f32_at(b, root + 20), 1.1701f, 1e-4);
  EXPECT_NEAR(f32_at(b, root + 24), 0.5f, 1e-6);
  EXPECT_EQ(i32_at(b, root + 32), 0);
  // A leaf takes 32 + 56 + 8 = 96 bytes, and a split 80 plus three empty 8-byte lists, 104. Each
  // half is thus 104 + 2 x 96 = 296, which puts the second at 104 + 296 = 400 and the tree's end
  // at 696.
  EXPECT_EQ(i32_at(b, root + 36), 104);
  EXPECT_EQ(i32_at(b, root + 40), 400);
  EXPECT_EQ(i32_at(b, root + 44), 80);
  EXPECT_EQ(i32_at(b, root + 48), 88);
  EXPECT_EQ(i32_at(b, root + 52), 96);
  EXPECT_EQ(vec_at(b, root + 56), v3(0, 0, 0));
  EXPECT_EQ(vec_at(b, root + 68), v3(5, 1, 1));
  for (std::size_t i = root + 80; i < root + 104; ++i) EXPECT_EQ(b[i], 0);
  // Both halves are splits over two one-triangle leaves; the front half
  // holds the far triangle first.
  EXPECT_EQ(i32_at(b, root + 104), 4);
  EXPECT_EQ(i32_at(b, root + 400), 4);
  std::size_t first_leaf = root + 104 + 104;
  EXPECT_EQ(i32_at(b, first_leaf), 5);
  EXPECT_EQ(i32_at(b, first_leaf + 32), 2);
  EXPECT_NEAR(f32_at(b, first_leaf + 32 + 20), 4.0f, 1e-5);
  EXPECT_EQ(bsp_max_depth, 3u);
  EXPECT_EQ(r.tree.leaves, 4u);
  EXPECT_EQ(r.tree.nodes, 7u);
}

TEST(BspCompile, NoPolygonsGiveThe36ByteBlockWithoutError) {
  vector3d max, min;
  bsp_block_result r = compile_pof_space({}, &max, &min);
  ASSERT_EQ(r.refusal, bsp_compile_ok);
  // A 20-byte head without points and two 8-byte end marks make 36; the value at byte 16 is where
  // point data would start.
  std::vector<std::uint8_t> expected(36, 0);
  expected[0] = 1;
  expected[4] = 20;
  expected[16] = 20;
  EXPECT_EQ(r.bytes, expected);
  EXPECT_EQ(max, v3(0, 0, 0));
  EXPECT_EQ(min, v3(0, 0, 0));
  EXPECT_FALSE(bsp_compile_error);
}

TEST(BspCompile, FlatQuadIsKeptInALeaf) {
  bsp_block_result r =
      compile_pof_space({polygon({v3(0, 0, 0), v3(1, 0, 0), v3(1, 1, 0), v3(0, 1, 0)}, v3(0, 0, 1), 0)});
  ASSERT_EQ(r.refusal, bsp_compile_ok);
  // DEFPOINTS (4 points) 20 + 52 + 48, BOUNDBOX, TMAPPOLY of 4, EOF, EOF.
  EXPECT_EQ(r.bytes.size(), 120u + 32 + 92 + 8 + 8);
  EXPECT_EQ(i32_at(r.bytes, 120), 5);
  EXPECT_EQ(i32_at(r.bytes, 152), 3);
  EXPECT_EQ(i32_at(r.bytes, 152 + 40), 0);
  EXPECT_FALSE(bsp_compile_error);
}

TEST(BspCompile, SharedPointsAndNearlyEqualNormalsAreMerged) {
  hfg_polygon quad = polygon({v3(0, 0, 0), v3(1, 0, 0), v3(1, 1, 0), v3(0, 1, 0)});
  hfg_polygon tri = polygon({v3(1, 0, 0), v3(2, 0, 1), v3(1, 1, 0)});
  // A shift of 0.00005 is within the merging tolerance, so the shared point keeps a single normal.
  // The triangle adds just (2, 0, 1) to the quad's four points: 5, not 7.
  tri.verts[2].normal.z += 0.00005f;
  bsp_block_result r = compile_pof_space({quad, tri});
  ASSERT_EQ(r.refusal, bsp_compile_ok);
  EXPECT_EQ(i32_at(r.bytes, 8), 5);
  EXPECT_EQ(i32_at(r.bytes, 12), 5);
}

TEST(BspCompile, PointSetFindsWhatTheLinearScanFinds) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> d(-2, 2);
  std::uniform_real_distribution<float> jitter(-0.00015f, 0.00015f);
  bsp_point_set set;
  std::vector<point_normals> linear;
  std::vector<vector3d> queries;
  for (int i = 0; i < 3000; ++i) {
    // From 3 on, every third point repeats an earlier query, for example point 9 repeats query 4,
    // moved a little by the jitter below to give near matches.
    vector3d p = (i > 0 && i % 3 == 0) ? queries[static_cast<std::size_t>(i / 2)] : v3(d(rng), d(rng), d(rng));
    // Every other new point on a multiple of 0.01, where lookups must look
    // across the sides of the grid's cells.
    if (i % 3 == 1) p = v3(std::round(p.x * 100) / 100, std::round(p.y * 100) / 100, p.z);
    p = p + v3(jitter(rng), jitter(rng), jitter(rng));
    queries.push_back(p);
    int expect = find_point_normals(linear, p);
    ASSERT_EQ(set.find(p), expect);
    int e = set.add_vertex(p, v3(0, 0, 1));
    if (expect < 0) {
      linear.push_back(point_normals{p, {v3(0, 0, 1)}});
      ASSERT_EQ(e, static_cast<int>(linear.size()) - 1);
    } else {
      ASSERT_EQ(e, expect);
    }
  }
  EXPECT_LT(linear.size(), queries.size());
  // Non-numbers equal nothing, not even themselves.
  vector3d nan = v3(std::nanf(""), 0, 0);
  int a = set.add_vertex(nan, v3(0, 0, 1));
  EXPECT_NE(set.add_vertex(nan, v3(0, 0, 1)), a);
  // 1e30 is far beyond any 64-bit cell number, yet the point must still be found again.
  vector3d far = v3(1e30f, 0, 0);
  int f = set.add_vertex(far, v3(0, 0, 1));
  EXPECT_EQ(set.add_vertex(far, v3(0, 0, 1)), f);
}

// Subobjects the format cannot describe are refused, never wrapped.
TEST(BspCompile, FormatLimitsRefuseTheSubobject) {
  std::vector<hfg_polygon> fan;
  // 300 different normals meet at (0, 0, 1), but a point's normal count is stored in one byte, at
  // most 255. The angles stay below 6, less than a full turn, so no normal comes round twice.
  for (int i = 0; i < 300; ++i) {
    float a = float(i) * 0.02f, b = a + 0.02f;
    hfg_polygon t = polygon({v3(0, 0, 1), v3(std::cos(a), std::sin(a), 0), v3(std::cos(b), std::sin(b), 0)},
                            v3(std::cos(a), std::sin(a), 0.5f));
    fan.push_back(t);
  }
  EXPECT_EQ(compile_pof_space(fan).refusal, bsp_too_many_normals_at_point);

  std::vector<hfg_polygon> many;
  // No corners are shared, so this makes 33000 points, past the 32767 that a signed 16-bit index
  // can hold.
  for (int i = 0; i < 11000; ++i) {
    float x = float(i) * 3;
    many.push_back(polygon({v3(x, 0, 0), v3(x + 1, 0, 0), v3(x, 1, 1)}));
  }
  EXPECT_EQ(compile_pof_space(many).refusal, bsp_too_many_points);

  std::vector<hfg_polygon> normals;
  // 12500 triangles put 37500 corners on 150 points, so each point gets 250 normals. That stays
  // under the 255 of one byte, and it is the total that trips the limit.
  for (int t = 0; t < 12500; ++t) {
    auto pt = [](int i) { return v3(float(i), float(i % 7), float(i % 3)); };
    hfg_polygon p = polygon({pt((3 * t) % 150), pt((3 * t + 1) % 150), pt((3 * t + 2) % 150)},
                            v3(float(t) * 0.001f, 0, 1));
    normals.push_back(p);
  }
  EXPECT_EQ(compile_pof_space(normals).refusal, bsp_too_many_normals);
}

// A size pass that disagrees with the writer is caught, not written past.
TEST(BspCompile, PackerGuardsAgainstAWrongSizePass) {
  std::vector<hfg_polygon> polys = with_centres(four_triangles());
  bsp_point_set points;
  for (const hfg_polygon& p : polys)
    for (const hfg_polygon_vertex& v : p.verts) points.add_vertex(v.point, v.normal);
  points.finish();
  vector3d max{0, 0, 0}, min{0, 0, 0};
  bsp_node_ptr root = generate_bsp_tree(polys, max, min);

  std::vector<std::uint8_t> buf(696);
  unsigned bits = 0;
  pack_bsp_tree(root, 0, buf, polys, points, bits);
  EXPECT_EQ(bits, unsigned(bsp_pack_not_measured));

  std::size_t size = bsp_tree_size(root, polys);
  ASSERT_EQ(size, 696u);
  std::vector<std::uint8_t> small(600);
  bits = 0;
  EXPECT_EQ(pack_bsp_tree(root, 0, small, polys, points, bits), 0u);
  EXPECT_EQ(bits, unsigned(bsp_pack_split_too_big));

  bits = 0;
  // The refused attempt has left the tree unpacked, so this one succeeds; it marks the tree as
  // packed, and the next call is rejected.
  EXPECT_EQ(pack_bsp_tree(root, 0, buf, polys, points, bits), 696u);
  EXPECT_EQ(bits, 0u);
  bits = 0;
  pack_bsp_tree(root, 0, buf, polys, points, bits);
  EXPECT_EQ(bits, unsigned(bsp_pack_packed_twice));

  bits = 0;
  // A null node still needs room for a block head, and just one byte is left at offset 695 of 696.
  pack_bsp_tree(nullptr, 695, buf, polys, points, bits);
  EXPECT_EQ(bits, unsigned(bsp_pack_no_room_for_head));

  bsp_tree_size(root->front->front, polys);
  // Packing the whole tree has marked this leaf; the mark is cleared so that its size is what gets
  // tested. The leaf needs 96 bytes and the buffer has 50.
  root->front->front->packed = false;
  std::vector<std::uint8_t> tiny(50);
  bits = 0;
  pack_bsp_tree(root->front->front, 0, tiny, polys, points, bits);
  EXPECT_EQ(bits, unsigned(bsp_pack_leaf_too_big));
}

// Geometry no editor should produce, but a damaged import could: the compile
// either refuses or writes a block that reads back cleanly.
TEST(BspCompile, GarbageGeometryNeverBreaksTheBlock) {
  const float nan = std::nanf(""), inf = INFINITY;
  // The third case overflows: 3e38 and -3e38 are finite, but their distance of 6e38 exceeds the
  // largest float, about 3.4e38, and becomes infinite.
  std::vector<std::vector<hfg_polygon>> cases = {
      {polygon({v3(nan, 0, 0), v3(1, 0, 0), v3(0, 1, 1)}), polygon({v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 1)})},
      {polygon({v3(inf, 0, 0), v3(1, 0, 0), v3(0, 1, 1)}), polygon({v3(-inf, 0, 0), v3(2, 0, 0), v3(0, 1, 1)}),
       polygon({v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 1)})},
      {polygon({v3(3e38f, 0, 0), v3(-3e38f, 1, 0), v3(0, 1, 1)}), polygon({v3(1, 1, 1), v3(2, 2, 2), v3(3, 3, 3)})},
      {polygon({}), polygon({v3(1, 2, 3)}), polygon({v3(1, 2, 3), v3(4, 5, 6)}),
       polygon({v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 1)})},
      {polygon({v3(1, 1, 1), v3(1, 1, 1), v3(1, 1, 1)}), polygon({v3(1, 1, 1), v3(1, 1, 1), v3(1, 1, 1)}),
       polygon({v3(1, 1, 1), v3(1, 1, 1), v3(1, 1, 1)})},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    bsp_block_result r = compile_pof_space(cases[k]);
    if (r.refusal != bsp_compile_ok) continue;
    std::vector<hfg_polygon> back;
    bsp_walk_result walk = bsp_read_polygons(r.bytes.data(), r.bytes.size(), back);
    EXPECT_FALSE(walk.damaged) << k << ": " << walk.problem;
    EXPECT_LE(back.size(), cases[k].size()) << k;
  }
  bsp_block_result r = compile_pof_space(cases[3]);
  // The polygons with 0, 1 and 2 vertices are dropped; the triangle stays.
  EXPECT_EQ(r.dropped, 3);
}

TEST(BspCompile, ZerosStayPositiveInPofSpace) {
  // Mirroring x must not turn a zero into -0.0: the bytes of a file saved
  // twice would differ, and byte comparisons with other tools fail.
  hfg_polygon p = polygon({v3(0, 0, 0), v3(0, 1, 0), v3(0, 0, 1)}, v3(0, 0, 1));
  vector3d max{0, 0, 0}, min{0, 0, 0};
  bsp_reset_statistics();
  // Called directly, since compile_pof_space would mirror the zeros once beforehand.
  bsp_block_result r = compile_bsp_block({p}, max, min);
  ASSERT_EQ(r.refusal, bsp_compile_ok);
  ASSERT_EQ(r.bytes.size(), 199u);
  struct field {
    const char* what;
    std::size_t at;
  };
  for (const field& f : {field{"point 0", 23}, field{"normal 0", 35}, field{"point 1", 47}, field{"normal 1", 59},
                         field{"point 2", 71}, field{"normal 2", 83}, field{"box min", 103}, field{"box max", 115},
                         field{"polygon normal", 135}}) {
    // -0.0 equals 0.0 in a comparison, so the value check alone would pass; signbit tells them
    // apart.
    EXPECT_EQ(f32_at(r.bytes, f.at), 0.0f) << f.what;
    EXPECT_FALSE(std::signbit(f32_at(r.bytes, f.at))) << f.what;
  }
  EXPECT_FALSE(std::signbit(max.x));
  EXPECT_FALSE(std::signbit(min.x));
}
