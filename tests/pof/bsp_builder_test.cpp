/*
 * Builds BSP trees from small meshes and checks that polygons land in exactly one leaf, that boxes
 * hold what lies below them, and that awkward input neither raises an error nor loses a polygon. A
 * typical test makes polygons, fills in their centres with with_centres and passes them to build,
 * which clears the builder's global statistics first. collect_leaves then lists the polygon
 * indices in leaf order, and check_boxes walks the boxes. The centres must be set before building,
 * since they decide on which side of a plane a polygon goes.
 */
#include "pof/bsp_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <functional>
#include <random>

#include "pof/bsp_test_util.h"

using namespace bsp_test;

namespace {

// Appends the polygon indices of the leaves below n to out, front side before back. Nothing is
// removed or sorted, so a polygon lost or stored twice shows up as a wrong size or a repeated
// index. Type 1 is a leaf; a null node adds nothing.
void collect_leaves(const bsp_node_ptr& n, std::vector<int>& out) {
  if (!n) return;
  if (n->type == 1) {
    out.insert(out.end(), n->polys.begin(), n->polys.end());
    return;
  }
  collect_leaves(n->front, out);
  collect_leaves(n->back, out);
}

bool box_inside(const vector3d& inner_max, const vector3d& inner_min, const vector3d& max, const vector3d& min) {
  return inner_max <= max && inner_min >= min;
}

// Every node's box holds its polygons' vertices and its children's boxes
// (empty leaves aside).
void check_boxes(const bsp_node_ptr& n, const std::vector<hfg_polygon>& polys) {
  if (!n) return;
  if (n->type == 1) {
    for (int i : n->polys)
      for (const hfg_polygon_vertex& v : polys[i].verts) {
        EXPECT_TRUE(v.point <= n->bbox_max && v.point >= n->bbox_min);
      }
    return;
  }
  // A fatal assertion leaves just the current call, so a malformed node ends the descent on its
  // own branch while the caller goes on with the sibling. It also keeps the loop below from
  // reading a null child.
  ASSERT_EQ(n->type, 0);
  ASSERT_TRUE(n->front && n->back);
  for (const bsp_node_ptr& c : {n->front, n->back}) {
    // An empty leaf has a zero box, which would fail this check in a tree that lies away from the
    // origin.
    if (c->type == 1 && c->polys.empty()) continue;
    EXPECT_TRUE(box_inside(c->bbox_max, c->bbox_min, n->bbox_max, n->bbox_min));
  }
  check_boxes(n->front, polys);
  check_boxes(n->back, polys);
}

struct built {
  bsp_node_ptr root;
  // Passed by reference to the builder and holding the tree's box afterwards. With no polygons the
  // builder leaves them as they are, hence the zero start.
  vector3d max{0, 0, 0}, min{0, 0, 0};
};

built build(const std::vector<hfg_polygon>& polys) {
  // The depth, leaf size and error values are globals that outlive a test; without this reset the
  // expectations on them would see earlier builds.
  bsp_reset_statistics();
  built b;
  b.root = generate_bsp_tree(polys, b.max, b.min);
  return b;
}

}  // namespace

// The box is 5 long in x, so the plane starts at 2.5. The positions listed below differ by 5/4,
// 5/9, 5/16, 5/25, 5/36 and 5/49: each move is the length over the next square, down or up, until
// both sides hold two triangles. For example 2.5 - 1.25 = 1.25, then 1.25 - 0.556 = 0.694, then
// 0.694 + 0.313 = 1.007.
TEST(BspBuilder, BalancingMovesThePlaneByShrinkingSteps) {
  std::vector<hfg_polygon> polys = with_centres(four_triangles());
  built b = build(polys);
  ASSERT_TRUE(b.root);
  ASSERT_EQ(b.root->type, 0);
  EXPECT_EQ(b.root->normal, v3(1, 0, 0));
  // 2.5, 1.25, 0.694, 1.007, 1.207, 1.068, 1.170: stops with two a side.
  EXPECT_NEAR(b.root->point.x, 1.1701f, 1e-4);
  EXPECT_NEAR(b.root->point.y, 0.5f, 1e-6);
  EXPECT_EQ(b.root->bbox_min, v3(0, 0, 0));
  EXPECT_EQ(b.root->bbox_max, v3(5, 1, 1));
  std::vector<int> order;
  collect_leaves(b.root, order);
  // The normal points along +x, so the front side is the one with greater x and the triangles come
  // out from far to near.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(bsp_max_depth, 3u);
  EXPECT_EQ(bsp_depth, 0u);
  EXPECT_FALSE(bsp_compile_error);
}

// A 2 x 2 x 1 box ties x with y and is cut across x at 1; a 1 x 3 x 3 box ties y with z and is cut
// across y.
TEST(BspBuilder, SplitPlaneTiesFavourXThenY) {
  bsp_split s = bsp_split_plane(v3(2, 2, 1), v3(0, 0, 0));
  EXPECT_EQ(s.normal, v3(1, 0, 0));
  EXPECT_EQ(s.front_min, v3(1, 0, 0));
  EXPECT_EQ(s.back_max, v3(1, 2, 1));
  s = bsp_split_plane(v3(1, 3, 3), v3(0, 0, 0));
  EXPECT_EQ(s.normal, v3(0, 1, 0));
  vector3d a = v3(0, 0, 0), c = v3(0, 0, 4);
  // The two extra points replace the box as the source of axis and position: they differ in z
  // alone, by 4, so the cut is at z = 2 although the box is a cube. The box still supplies the
  // other sides, hence -9 in front_min.
  s = bsp_split_plane(v3(9, 9, 9), v3(-9, -9, -9), &a, &c);
  EXPECT_EQ(s.normal, v3(0, 0, 1));
  EXPECT_EQ(s.point, v3(0, 0, 2));
  EXPECT_EQ(s.front_min, v3(-9, -9, 2));
}

TEST(BspBuilder, OneLeafForEqualCentresAndForAFlatPanel) {
  hfg_polygon t = polygon({v3(0, 0, 0), v3(1, 1, 0), v3(1, 0, 1)});
  // The same three vertices in reverse order: both triangles have the same centre, no plane can
  // part them, and they must share a leaf.
  hfg_polygon r = polygon({v3(1, 0, 1), v3(1, 1, 0), v3(0, 0, 0)});
  std::vector<hfg_polygon> two = with_centres({t, r});
  built b = build(two);
  ASSERT_TRUE(b.root);
  EXPECT_EQ(b.root->type, 1);
  EXPECT_EQ(b.root->polys, (std::vector<int>{0, 1}));
  EXPECT_GE(bsp_max_polys_per_node, 2u);

  // A flat quad keeps its polygon: a leaf, no error.
  std::vector<hfg_polygon> quad =
      with_centres({polygon({v3(0, 0, 0), v3(1, 0, 0), v3(1, 1, 0), v3(0, 1, 0)})});
  b = build(quad);
  ASSERT_TRUE(b.root);
  EXPECT_EQ(b.root->type, 1);
  EXPECT_EQ(b.root->polys, std::vector<int>{0});
  EXPECT_FALSE(bsp_compile_error);

  // A flat panel of many quads: each quad exactly once, no error.
  std::vector<hfg_polygon> panel;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      panel.push_back(polygon({v3(float(i), float(j), 2), v3(float(i + 1), float(j), 2),
                               v3(float(i + 1), float(j + 1), 2), v3(float(i), float(j + 1), 2)}));
  panel = with_centres(panel);
  b = build(panel);
  std::vector<int> got;
  collect_leaves(b.root, got);
  // Leaf order depends on the planes chosen; sorted, the list must read 0 to 63, which rules out
  // both a gap and a repeat.
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got.size(), panel.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], static_cast<int>(i));
  EXPECT_FALSE(bsp_compile_error);
}

// max and min are both input and output, so an empty list must leave the caller's values alone and
// return null without raising the error flag.
TEST(BspBuilder, NoPolygonsGiveNoTreeAndKeepTheBox) {
  bsp_reset_statistics();
  vector3d max = v3(1, 2, 3), min = v3(-1, -2, -3);
  EXPECT_FALSE(generate_bsp_tree({}, max, min));
  EXPECT_EQ(max, v3(1, 2, 3));
  EXPECT_EQ(min, v3(-1, -2, -3));
  EXPECT_FALSE(bsp_compile_error);
}

TEST(BspBuilder, LeafBoxIsTheVertexBoxOfItsPolygon) {
  std::vector<hfg_polygon> one = with_centres({polygon({v3(-1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)})});
  built b = build(one);
  ASSERT_TRUE(b.root);
  EXPECT_EQ(b.root->type, 1);
  EXPECT_EQ(b.root->bbox_min, v3(-1, 0, 0));
  EXPECT_EQ(b.root->bbox_max, v3(0, 1, 1));
  EXPECT_EQ(b.min, v3(-1, 0, 0));
  EXPECT_EQ(b.max, v3(0, 1, 1));
  EXPECT_EQ(bsp_max_depth, 1u);
}

// The plane is y = 1 with its normal pointing down, so the front part is y from 0 to 1 and the
// back part y from 1 to 4. The point's x and z lie outside the box and have no effect: an axis the
// normal does not use keeps its full range.
TEST(BspBuilder, SplitBoxHonoursTheNormalsSign) {
  vector3d fmax, fmin, bmax, bmin;
  bsp_split_box(v3(4, 4, 4), v3(0, 0, 0), v3(9, 1, 9), v3(0, -1, 0), fmax, fmin, bmax, bmin);
  EXPECT_EQ(fmax, v3(4, 1, 4));
  EXPECT_EQ(fmin, v3(0, 0, 0));
  EXPECT_EQ(bmin, v3(0, 1, 0));
  EXPECT_EQ(bmax, v3(4, 4, 4));
  EXPECT_TRUE(bsp_box_empty(v3(1, 0, 0), v3(1, 5, 5)));
  EXPECT_FALSE(bsp_box_empty(v3(0, 0, 0), v3(1, 5, 5)));
}

// Meshes whose polygons often sit exactly on a middle plane: every polygon
// must end in exactly one leaf, and the boxes must hold what is below them.
struct mesh_case {
  const char* name;
  std::function<std::vector<hfg_polygon>()> make;
};

class BspBuilderMeshes : public ::testing::TestWithParam<mesh_case> {};

TEST_P(BspBuilderMeshes, EveryPolygonInExactlyOneLeaf) {
  std::vector<hfg_polygon> polys = with_centres(GetParam().make());
  built b = build(polys);
  std::vector<int> got;
  collect_leaves(b.root, got);
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got.size(), polys.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<int>(i));
  check_boxes(b.root, polys);
  EXPECT_FALSE(bsp_compile_error);
  EXPECT_EQ(bsp_depth, 0u);
}

namespace {

std::vector<hfg_polygon> symmetric_hull() {
  // Quads spanning x = -1..1 (centres on x = 0) plus mirrored side panels.
  std::vector<hfg_polygon> out;
  for (int k = 0; k < 12; ++k) {
    float z = float(k), y = 0.3f * float(k % 3);
    out.push_back(polygon({v3(-1, y, z), v3(1, y, z), v3(1, y + 1, z + 1), v3(-1, y + 1, z + 1)}));
    out.push_back(polygon({v3(1, y, z), v3(2, y + 1, z), v3(2, y + 1, z + 1)}));
    out.push_back(polygon({v3(-1, y, z), v3(-2, y + 1, z), v3(-2, y + 1, z + 1)}));
  }
  return out;
}

std::vector<hfg_polygon> cube_faces() {
  std::vector<hfg_polygon> out;
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {-1.0f, 1.0f})
      for (int tri = 0; tri < 2; ++tri) {
        vector3d c[4];
        for (int k = 0; k < 4; ++k) {
          // Corners 0 to 3 go round the face: (-1,-1), (1,-1), (1,1), (-1,1). The triangles 0-1-2
          // and 0-2-3 then share the diagonal from 0 to 2 and cover the square once.
          float a = (k == 1 || k == 2) ? 1.0f : -1.0f, b = (k >= 2) ? 1.0f : -1.0f;
          float p[3];
          p[axis] = side;
          p[(axis + 1) % 3] = a;
          p[(axis + 2) % 3] = b;
          c[k] = v3(p[0], p[1], p[2]);
        }
        out.push_back(tri == 0 ? polygon({c[0], c[1], c[2]}) : polygon({c[0], c[2], c[3]}));
      }
  return out;
}

std::vector<hfg_polygon> random_soup() {
  // A fixed seed makes a failure repeatable. The standard fixes the engine's numbers but not the
  // distributions' method, so another standard library may produce other triangles.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> d(-10, 10);
  std::uniform_real_distribution<float> s(0.01f, 1.5f);
  std::vector<hfg_polygon> out;
  for (int i = 0; i < 2000; ++i) {
    vector3d o = v3(d(rng), d(rng), d(rng));
    // One edge runs along x and the other in the y-z plane, both with sizes of at least 0.01, so
    // no triangle is degenerate.
    out.push_back(polygon({o, o + v3(s(rng), 0, 0), o + v3(0, s(rng), s(rng))}));
  }
  return out;
}

std::vector<hfg_polygon> stacked_duplicates() {
  // Many polygons sharing one centre, next to ordinary ones.
  std::vector<hfg_polygon> out;
  for (int i = 0; i < 5; ++i) out.push_back(polygon({v3(0, 0, 0), v3(2, 0, 0), v3(1, 3, 1)}));
  for (int i = 0; i < 5; ++i) out.push_back(polygon({v3(float(i) + 3, 0, 0), v3(float(i) + 4, 1, 0), v3(float(i) + 3, 1, 1)}));
  return out;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Meshes, BspBuilderMeshes,
                         ::testing::Values(mesh_case{"symmetric_hull", symmetric_hull},
                                           mesh_case{"cube", cube_faces},
                                           mesh_case{"random_soup", random_soup},
                                           mesh_case{"stacked_duplicates", stacked_duplicates}),
                         [](const ::testing::TestParamInfo<mesh_case>& i) { return std::string(i.param.name); });

// A triangle lying in the plane z = 2.99408007 whose weighted mean rounds to
// z = 2.99408031: placed by that centre it would fall outside every box and
// vanish from the tree.
TEST(BspBuilder, PolygonInABoxFaceIsNotLostToRounding) {
  hfg_polygon t = polygon({v3(-10.1883717f, 0, 2.99408007f), v3(-10.1682673f, 0.639733136f, 2.99408007f),
                           v3(-9.7922678f, 0.616077244f, 2.99408007f)});
  vector3d c = polygon_center(t);
  // Both bounds are the z shared by the three vertices, so together they ask for an exact match;
  // the rounded 2.99408031 would fail the first.
  EXPECT_LE(c.z, 2.99408007f);
  EXPECT_GE(c.z, 2.99408007f);
  // This triangle lies lower, with z from -3 to -2, which makes the first triangle's plane the top
  // face of the whole box.
  hfg_polygon other = polygon({v3(-12, -3, -3), v3(-11, -2, -2.5f), v3(-11.5f, -2, -2)});
  std::vector<hfg_polygon> polys = with_centres({t, other});
  built b = build(polys);
  std::vector<int> got;
  collect_leaves(b.root, got);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int>{0, 1}));
}

// Polygons off the origin whose tree holds a leaf that selected no polygon:
// that leaf's zero box must not pull the boxes above it out to the origin.
TEST(BspBuilder, EmptyLeavesTakeNoPartInTheBoxes) {
  const vector3d corners[][3] = {
  {v3(100.0f, 0.10079132f, 0.10099721f), v3(100.006325f, 0.10079132f, 0.10099721f), v3(100.0f, 0.105620809f, 0.108256742f)},
  {v3(100.000298f, 0.100418746f, 0.100620963f), v3(100.010086f, 0.100418746f, 0.100620963f), v3(100.000298f, 0.110239312f, 0.105468988f)},
  {v3(100.000603f, 0.100074865f, 0.100274034f), v3(100.006226f, 0.100074865f, 0.100274034f), v3(100.000603f, 0.100732669f, 0.109156817f)},
  {v3(100.0f, 0.100503393f, 0.100873239f), v3(100.004074f, 0.100503393f, 0.100873239f), v3(100.0f, 0.105301142f, 0.104716897f)},
  {v3(100.000298f, 0.100257978f, 0.10005118f), v3(100.006836f, 0.100257978f, 0.10005118f), v3(100.000298f, 0.101170354f, 0.101594433f)},
  {v3(100.000603f, 0.100298688f, 0.100163959f), v3(100.010468f, 0.100298688f, 0.100163959f), v3(100.000603f, 0.10916695f, 0.105470493f)},
  {v3(100.0f, 0.10032592f, 0.100361563f), v3(100.005287f, 0.10032592f, 0.100361563f), v3(100.0f, 0.102089517f, 0.10049399f)},
  {v3(100.000298f, 0.100128144f, 0.100710489f), v3(100.007545f, 0.100128144f, 0.100710489f), v3(100.000298f, 0.104111932f, 0.106962614f)},
  {v3(100.000603f, 0.100885764f, 0.10029114f), v3(100.005463f, 0.100885764f, 0.10029114f), v3(100.000603f, 0.101907216f, 0.109626599f)},
  {v3(100.0f, 0.100388914f, 0.100977018f), v3(100.002892f, 0.100388914f, 0.100977018f), v3(100.0f, 0.103575654f, 0.101704173f)},
  {v3(100.000298f, 0.100784332f, 0.100566737f), v3(100.00782f, 0.100784332f, 0.100566737f), v3(100.000298f, 0.109385282f, 0.100805305f)},
  {v3(100.000603f, 0.100610673f, 0.100213878f), v3(100.002449f, 0.100610673f, 0.100213878f), v3(100.000603f, 0.108371258f, 0.106834851f)},
  {v3(100.0f, 0.100689262f, 0.100714125f), v3(100.009285f, 0.100689262f, 0.100714125f), v3(100.0f, 0.102545485f, 0.102014303f)},
  {v3(100.000298f, 0.100907803f, 0.100565091f), v3(100.009293f, 0.100907803f, 0.100565091f), v3(100.000298f, 0.104965053f, 0.108931929f)},
  {v3(100.000603f, 0.100862518f, 0.100544341f), v3(100.005264f, 0.100862518f, 0.100544341f), v3(100.000603f, 0.109650515f, 0.100916542f)},
  {v3(100.0f, 0.100151777f, 0.100493088f), v3(100.00248f, 0.100151777f, 0.100493088f), v3(100.0f, 0.101556897f, 0.10317602f)},
  {v3(100.000298f, 0.100358367f, 0.100011364f), v3(100.004608f, 0.100358367f, 0.100011364f), v3(100.000298f, 0.104475424f, 0.103427932f)},
  {v3(100.000603f, 0.100729719f, 0.100238815f), v3(100.004974f, 0.100729719f, 0.100238815f), v3(100.000603f, 0.109532043f, 0.101704627f)},
  {v3(100.0f, 0.10076154f, 0.10090182f), v3(100.003624f, 0.10076154f, 0.10090182f), v3(100.0f, 0.104289837f, 0.10856317f)},
  {v3(100.000298f, 0.100510731f, 0.100215733f), v3(100.009285f, 0.100510731f, 0.100215733f), v3(100.000298f, 0.104241371f, 0.100566193f)},
  {v3(100.000603f, 0.100387394f, 0.100423813f), v3(100.005074f, 0.100387394f, 0.100423813f), v3(100.000603f, 0.107557677f, 0.10951443f)},
  {v3(100.0f, 0.100109659f, 0.100407533f), v3(100.004242f, 0.100109659f, 0.100407533f), v3(100.0f, 0.101213865f, 0.106647208f)},
  {v3(100.000298f, 0.100050703f, 0.100610539f), v3(100.008972f, 0.100050703f, 0.100610539f), v3(100.000298f, 0.106136903f, 0.109878644f)},
  {v3(100.000603f, 0.100368194f, 0.100346349f), v3(100.005043f, 0.100368194f, 0.100346349f), v3(100.000603f, 0.107097171f, 0.109104298f)},
  {v3(100.0f, 0.100536697f, 0.100419238f), v3(100.005066f, 0.100536697f, 0.100419238f), v3(100.0f, 0.103471652f, 0.108061709f)},
  {v3(100.000298f, 0.100510292f, 0.100629859f), v3(100.004051f, 0.100510292f, 0.100629859f), v3(100.000298f, 0.101254232f, 0.104676262f)},
  {v3(100.000603f, 0.100724205f, 0.100152522f), v3(100.004715f, 0.100724205f, 0.100152522f), v3(100.000603f, 0.110466875f, 0.10108304f)},
  {v3(100.0f, 0.100859955f, 0.100767262f), v3(100.005356f, 0.100859955f, 0.100767262f), v3(100.0f, 0.109818302f, 0.10087648f)},
  {v3(100.000298f, 0.100202903f, 0.100521639f), v3(100.009766f, 0.100202903f, 0.100521639f), v3(100.000298f, 0.100728996f, 0.100667365f)},
  };
  std::vector<hfg_polygon> polys;
  for (const auto& c : corners) polys.push_back(polygon({c[0], c[1], c[2]}));
  polys = with_centres(polys);
  built b = build(polys);
  int empty = 0;
  std::function<void(const bsp_node_ptr&)> walk = [&](const bsp_node_ptr& n) {
    if (!n) return;
    if (n->type == 1 && n->polys.empty()) ++empty;
    if (!(n->type == 1 && n->polys.empty())) {
      // Both limits lie just under the smallest corner values, 100 in x and 0.10005 in y; a box
      // stretched to the origin would have 0 there.
      EXPECT_GE(n->bbox_min.x, 99.9f);
      EXPECT_GE(n->bbox_min.y, 0.1f);
    }
    walk(n->front);
    walk(n->back);
  };
  walk(b.root);
  // Makes sure the mesh still produces an empty leaf; without one the test would pass and show
  // nothing.
  EXPECT_GE(empty, 1);
  EXPECT_EQ(b.min, v3(100, 0.100050703f, 0.100011364f));
  EXPECT_EQ(b.max, v3(100.010468f, 0.110466875f, 0.109878644f));
  std::vector<int> got;
  collect_leaves(b.root, got);
  EXPECT_EQ(got.size(), polys.size());
}

// A plane that cannot balance its sides ends wherever its last move puts it;
// a polygon centred exactly there counts on both sides, and must still be
// written (and read back) once.
TEST(BspBuilder, PolygonOnTheFinalPlaneGoesToOneSideOnly) {
  std::vector<hfg_polygon> polys;
  // Six triangles share the centre x = 3; the others are centred near 0.33, 12 and 15.7. A plane
  // between centres can therefore part the nine 1 to 8, 7 to 2 or 8 to 1, but never evenly.
  for (int i = 0; i < 6; ++i) polys.push_back(polygon({v3(2, 0, 0), v3(4, 1, 0), v3(3, 0, 1)}));
  polys.push_back(polygon({v3(11, 0, 0), v3(13, 1, 0), v3(12, 0, 1)}));
  polys.push_back(polygon({v3(0, 0, 0), v3(0.5f, 1, 0), v3(0.5f, 0, 1)}));
  polys.push_back(polygon({v3(16, 0, 0), v3(15.5f, 1, 0), v3(15.5f, 0, 1)}));
  built first = build(with_centres(polys));
  ASSERT_TRUE(first.root && first.root->type == 0);
  // The first build serves to learn where the root plane stops; the next polygon is put exactly
  // there.
  float x = first.root->point.x;
  // Flat in x, so its centre is exactly on that plane.
  polys.push_back(polygon({v3(x, 0.2f, 0.2f), v3(x, 0.8f, 0.3f), v3(x, 0.4f, 0.9f)}));
  std::vector<hfg_polygon> with_plane = with_centres(polys);
  built b = build(with_plane);
  ASSERT_TRUE(b.root && b.root->type == 0);
  // The added polygon lies within the old box. The plane must stop where it did before and the
  // centre must equal it exactly, otherwise nothing would sit on the plane and the counts below
  // would prove little.
  ASSERT_EQ(b.root->point.x, x);
  ASSERT_EQ(with_plane.back().centre.x, x);
  std::vector<int> got;
  collect_leaves(b.root, got);
  EXPECT_EQ(std::count(got.begin(), got.end(), static_cast<int>(polys.size()) - 1), 1);
  EXPECT_EQ(got.size(), polys.size());
}
