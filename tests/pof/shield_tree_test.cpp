/*
 * Checks the bytes of the collision tree built over a shield's faces. Triangles become a POF, the
 * builder leaves its result there, and the tests read it back at fixed offsets or by a recursive
 * walk. A record starts with its kind, size and box; a leaf goes on with a face count and indexes,
 * a split with two child offsets. One test packs hand-made nodes instead, which fixes the split
 * whatever the builder would choose.
 */
#include "pof/shield_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "pof/bsp_test_util.h"
#include "pof/pof_file.h"

using namespace bsp_test;

namespace {

// Walks the compact tree, checking every record against the bytes it
// claims; collects the faces of the leaves.
void walk(const std::vector<std::uint8_t>& t, std::size_t at, const POF& pof, std::vector<int>& faces,
          int depth = 0) {
  // Ends the recursion if child offsets form a loop; a back offset of 0 would revisit the same
  // record for ever.
  ASSERT_LT(depth, 100);
  ASSERT_LE(at + 33, t.size());
  vector3d min = vec_at(t, at + 5), max = vec_at(t, at + 17);
  if (t[at] == 1) {
    std::int32_t n = i32_at(t, at + 29);
    ASSERT_EQ(i32_at(t, at + 1), 33 + 4 * n);
    ASSERT_LE(at + 33 + 4 * static_cast<std::size_t>(n), t.size());
    for (std::int32_t k = 0; k < n; ++k) {
      int f = i32_at(t, at + 33 + 4 * static_cast<std::size_t>(k));
      faces.push_back(f);
      for (int c = 0; c < 3; ++c) {
        vector3d p = pof.shield.vertices[static_cast<std::size_t>(pof.shield.faces[static_cast<std::size_t>(f)].vertices[c])];
        EXPECT_TRUE(p <= max && p >= min) << "face " << f;
      }
    }
    return;
  }
  ASSERT_EQ(t[at], 0);
  ASSERT_EQ(i32_at(t, at + 1), 37);
  ASSERT_EQ(i32_at(t, at + 29), 37);
  std::int32_t back = i32_at(t, at + 33);
  // Child offsets count from the start of their own record: the front child follows these 37 bytes
  // directly, the back one is found through its stored offset.
  walk(t, at + 37, pof, faces, depth + 1);
  walk(t, at + static_cast<std::size_t>(back), pof, faces, depth + 1);
}

POF shield_of(const std::vector<std::array<vector3d, 3>>& tris) {
  POF pof;
  for (const auto& t : tris) {
    int v[3], n[3] = {-1, -1, -1};
    for (int k = 0; k < 3; ++k) {
      // The count before adding is the new vertex's index, so it is read first. Corners are not
      // shared: triangle i uses vertices 3i to 3i + 2.
      v[k] = pof.get_shield_vertex_count();
      pof.add_shield_vertex(t[k]);
    }
    pof.add_shield_face(normalize(cross(t[1] - t[0], t[2] - t[0])), v, n);
  }
  return pof;
}

std::vector<std::uint8_t> tree_of(const POF& pof) {
  if (!pof.sldc_data) return {};
  return *pof.sldc_data;
}

}  // namespace

TEST(ShieldTree, OneFaceIsOneLeaf) {
  POF pof = shield_of({{v3(-1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)}});
  bsp_reset_statistics();
  build_shield_collision_tree(pof);
  std::vector<std::uint8_t> t = tree_of(pof);
  ASSERT_EQ(pof.sldc_size, 37);
  ASSERT_EQ(t.size(), 37u);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(i32_at(t, 1), 37);
  EXPECT_EQ(vec_at(t, 5), v3(-1, 0, 0));
  EXPECT_EQ(vec_at(t, 17), v3(0, 1, 1));
  EXPECT_EQ(i32_at(t, 29), 1);
  EXPECT_EQ(i32_at(t, 33), 0);
}

TEST(ShieldTree, FlatShieldKeepsItsFacesInALeaf) {
  // Both triangles lie in z = 0, so their box has no thickness; one leaf of 33 + 2 * 4 = 41 bytes
  // must hold them.
  POF pof = shield_of({{v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)}, {v3(1, 0, 0), v3(1, 1, 0), v3(0, 1, 0)}});
  bsp_reset_statistics();
  build_shield_collision_tree(pof);
  std::vector<std::uint8_t> t = tree_of(pof);
  ASSERT_EQ(t.size(), 41u);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(i32_at(t, 29), 2);
  EXPECT_FALSE(bsp_compile_error);
}

TEST(ShieldTree, NoFacesNoTree) {
  POF pof;
  pof.add_shield_vertex(v3(1, 2, 3));
  build_shield_collision_tree(pof);
  EXPECT_EQ(pof.sldc_size, 0);
}

TEST(ShieldTree, SplitOverTwoLeavesOfTwoAndThreeFaces) {
  // Five faces whose tree is one split over two leaves of two and three.
  bsp_node_ptr root = std::make_shared<bsp_tree_node>();
  root->type = 0;
  root->front = std::make_shared<bsp_tree_node>();
  root->front->type = 1;
  root->front->polys = {0, 1};
  root->back = std::make_shared<bsp_tree_node>();
  root->back->type = 1;
  root->back->polys = {2, 3, 4};
  // 37 for the split, 33 + 8 = 41 for the front leaf and 33 + 12 = 45 for the back one; the back
  // leaf thus starts at 37 + 41 = 78.
  ASSERT_EQ(shield_tree_size(root), 123u);
  std::vector<std::uint8_t> t(123);
  EXPECT_EQ(pack_shield_tree(root, 0, t), 123u);
  EXPECT_EQ(i32_at(t, 29), 37);
  EXPECT_EQ(i32_at(t, 33), 78);
  EXPECT_EQ(t[78], 1);
  EXPECT_EQ(i32_at(t, 78 + 29), 3);
  EXPECT_EQ(i32_at(t, 78 + 33 + 8), 4);
  // Too small a buffer is not written past.
  std::vector<std::uint8_t> small(100);
  // The first two records end at 78 and fit in 100 bytes, but the back leaf would end at 123.
  EXPECT_LT(pack_shield_tree(root, 0, small), 123u);
}

TEST(ShieldTree, EveryFaceReachableOnceInsideItsBoxes) {
  // A closed sphere-like shield: latitude and longitude bands.
  std::vector<std::array<vector3d, 3>> tris;
  const int rings = 12, segments = 24;
  auto at = [&](int r, int s) {
    // The casts keep the division in floating point; as integers, r / rings would be 0 for all
    // rows but the last.
    float th = 3.14159265f * float(r) / rings, ph = 2 * 3.14159265f * float(s) / segments;
    return v3(5 * std::sin(th) * std::cos(ph), 5 * std::sin(th) * std::sin(ph), 5 * std::cos(th));
  };
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // At a pole a row's points coincide, so the triangle with two corners there is left out: 2 *
      // 12 * 24 - 2 * 24 = 528 faces remain.
      if (r > 0) tris.push_back({at(r, s), at(r + 1, s), at(r, s + 1)});
      if (r < rings - 1) tris.push_back({at(r, s + 1), at(r + 1, s), at(r + 1, s + 1)});
    }
  POF pof = shield_of(tris);
  bsp_reset_statistics();
  build_shield_collision_tree(pof);
  std::vector<std::uint8_t> t = tree_of(pof);
  ASSERT_GT(t.size(), 0u);
  std::vector<int> faces;
  walk(t, 0, pof, faces);
  std::sort(faces.begin(), faces.end());
  ASSERT_EQ(faces.size(), tris.size());
  // With the sizes equal, a sorted list matching 0, 1, 2... rules out both a missing face and a
  // repeated one.
  for (std::size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(faces[i], static_cast<int>(i));
}
