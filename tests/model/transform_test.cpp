/*
 * Checks that moving a whole model, one subobject or a single record by a matrix and a translation
 * puts its parts where they belong. Two fixtures feed the tests: a small model with results worked
 * out by hand, and a large one whose attachments and path names bring in the awkward cases. The
 * table-driven tests flatten a model before and after the transform into plain lists of points,
 * normals and radii in one fixed order and compare them entry by entry. The remaining tests cover
 * mirrors, mass, a loop of parents, non-finite and singular input, and the name matching that
 * attaches paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/hfg_file.h"
#include "model/text.h"
#include "support/geometry_checks.h"

namespace {

using tolvar::matrix;

// Each corner starts with the face normal n, but its u, v and smoothing depend on its index:
// corner 2 carries u 0.2, v 0.4 and smoothing 2. These marks show whether a corner's data
// travelled with its point when a transform changes the corner order.
hfg_polygon triangle(vector3d a, vector3d b, vector3d c, vector3d n) {
  hfg_polygon p;
  p.normal = n;
  p.texture = 0;
  for (const vector3d& v : {a, b, c}) {
    hfg_polygon_vertex pv;
    pv.point = v;
    pv.normal = n;
    p.verts.push_back(pv);
  }
  for (int i = 0; i < 3; ++i) {
    p.verts[i].u = 0.1f * i;
    p.verts[i].v = 0.2f * i;
    p.verts[i].smoothing = float(i);
  }
  return p;
}

// The fixture of the worked example: a root triangle, a child, a path on the
// child, an eye on the child.
hfg_file worked_example() {
  hfg_file m;
  hfg_sobj root;
  root.name = "root";
  root.polygons.push_back(triangle({0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}));
  m.add_subobject(&root);
  hfg_sobj child;
  child.name = "child";
  child.parent = 0;
  child.offset = {1, 0, 0};
  // The three corners are one and the same point, because the test only asks where that point
  // lands. The face normal is passed in, so the missing area does no harm.
  child.polygons.push_back(triangle({0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}));
  m.add_subobject(&child);
  hfg_path p;
  p.parent = "child";
  // Path vertices are in model coordinates: (1, 1, 0) is the child's corner (0, 1, 0) plus the
  // child's offset (1, 0, 0). The eye below names the same spot relative to the child, as (0, 1,
  // 0).
  p.verts.push_back({{1, 1, 0}, 1});
  m.add_path(&p);
  hfg_eye_pos e;
  e.parent_subobject = 1;
  e.offset = {0, 1, 0};
  e.normal = {0, 1, 0};
  m.add_eye(&e);
  m.header.mass = 10;
  m.header.mass_center = {0, 1, 0};
  return m;
}

TEST(ModelTransform, WorkedExampleRotationAndTranslation) {
  hfg_file m = worked_example();
  // This turn sends (x, y, z) to (x, z, -y). Root corner 0 goes from (0, 1, 0) to (0, 0, -1), and
  // the translation takes it to (0, 0, 4).
  m.transform(matrix::rotation_x_degrees(90), {0, 0, 5});
  const hfg_polygon& r = m.subobjects[0].polygons[0];
  EXPECT_TRUE(vectors_near(r.verts[0].point, {0, 0, 4}, 1e-6f)) << "root corner 0";
  EXPECT_TRUE(vectors_near(r.verts[1].point, {1, 0, 5}, 1e-6f)) << "root corner 1";
  EXPECT_TRUE(vectors_near(r.verts[2].point, {0, 0, 5}, 1e-6f)) << "root corner 2";
  EXPECT_TRUE(vectors_near(r.normal, {0, 1, 0}, 1e-6f)) << "root face normal";
  // The child's offset takes the translation, so the child's corners and the eye on it are only
  // turned. Adding the 5 to them as well would move them twice.
  EXPECT_TRUE(vectors_near(m.subobjects[1].offset, {1, 0, 5}, 1e-6f)) << "child offset";
  EXPECT_TRUE(vectors_near(m.subobjects[1].polygons[0].verts[0].point, {0, 0, -1}, 1e-6f)) << "child corner";
  EXPECT_TRUE(vectors_near(m.eyes[0].offset, {0, 0, -1}, 1e-6f)) << "eye offset";
  EXPECT_TRUE(vectors_near(m.eyes[0].normal, {0, 0, -1}, 1e-6f)) << "eye normal";
  EXPECT_TRUE(vectors_near(m.paths[0].verts[0].position, {1, 0, 4}, 1e-5f)) << "path vertex";
  EXPECT_FLOAT_EQ(m.paths[0].verts[0].radius, 1);
  EXPECT_TRUE(vectors_near(m.header.mass_center, {0, 0, 4}, 1e-6f)) << "centre of mass";
  EXPECT_FLOAT_EQ(m.header.mass, 10);
}

TEST(ModelTransform, MirrorReversesCornersKeepingTheirTextureCoordinates) {
  hfg_file m = worked_example();
  hfg_shield_triangle s;
  s.face_normal = {0, 0, 1};
  s.corners[0] = {1, 0, 0};
  s.corners[1] = {0, 1, 0};
  s.corners[2] = {0, 0, 0};
  m.add_shield_triangle(&s);
  hfg_insig in;
  hfg_insig_face f;
  for (int i = 0; i < 3; ++i) {
    f.point[i] = {float(i), 0, 0};
    f.u[i] = 0.1f + i;
    f.v[i] = 0.5f + i;
  }
  in.faces.push_back(f);
  m.add_insignia(&in);

  // The determinant is -1. A mirror flips the winding of a corner list, so the order is reversed
  // to make the winding agree with the mirrored normal again.
  m.transform(matrix(-1, 0, 0, 0, 1, 0, 0, 0, 1), {0, 0, 0});
  const hfg_polygon& r = m.subobjects[0].polygons[0];
  // Corners (0,1,0), (1,0,0), (0,0,0) mirrored and reversed.
  EXPECT_TRUE(vectors_near(r.verts[0].point, {0, 0, 0}, 1e-6f)) << "c0";
  EXPECT_TRUE(vectors_near(r.verts[1].point, {-1, 0, 0}, 1e-6f)) << "c1";
  EXPECT_TRUE(vectors_near(r.verts[2].point, {0, 1, 0}, 1e-6f)) << "c2";
  // The first corner is the former corner 2, so it brings u = 0.1 * 2 and smoothing 2 along. The
  // last one is the former corner 0, whose v is 0.
  EXPECT_FLOAT_EQ(r.verts[0].u, 0.2f);
  EXPECT_FLOAT_EQ(r.verts[0].smoothing, 2.0f);
  EXPECT_FLOAT_EQ(r.verts[2].v, 0.0f);
  // Normals are the mirrored normals, not negated.
  EXPECT_TRUE(vectors_near(r.normal, {0, 0, 1}, 1e-6f)) << "face normal";

  const hfg_shield_triangle& st = m.shield_triangles[0];
  EXPECT_TRUE(vectors_near(st.corners[0], {0, 0, 0}, 1e-6f)) << "shield c0";
  EXPECT_TRUE(vectors_near(st.corners[2], {-1, 0, 0}, 1e-6f)) << "shield c2";
  const hfg_insig_face& ff = m.insignia[0].faces[0];
  // Insignia corners are reversed together with their u and v: the former corner 2 at (2, 0, 0),
  // with u 2.1 and v 2.5, comes first and is mirrored to x = -2.
  EXPECT_TRUE(vectors_near(ff.point[0], {-2, 0, 0}, 1e-6f)) << "insignia c0";
  EXPECT_FLOAT_EQ(ff.u[0], 2.1f);
  EXPECT_FLOAT_EQ(ff.v[0], 2.5f);
}

// One row of the radius table: the record kind to transform, the matrix, and the radius expected
// from a starting radius of 1. The normal is used by glow points only.
struct radius_case {
  const char* name;
  matrix M;
  int element;  // 0 path vertex, 1 special, 2 glow point
  vector3d normal;
  float expected;
};

class ModelTransformRadius : public testing::TestWithParam<radius_case> {};

// Since each record starts with radius 1, the result is the scale factor itself. The glow point
// also gets a translation, which must leave its radius alone.
TEST_P(ModelTransformRadius, FollowsTheChangeOfScale) {
  const radius_case& c = GetParam();
  hfg_file m;
  float r = -1;
  if (c.element == 0) {
    hfg_pvert v{{1, 2, 3}, 1};
    v.transform(c.M, {0, 0, 0});
    r = v.radius;
  } else if (c.element == 1) {
    hfg_special s;
    s.radius = 1;
    s.transform(m, c.M, {0, 0, 0});
    r = s.radius;
  } else {
    hfg_thrust_glow g;
    g.normal = c.normal;
    g.radius = 1;
    g.transform(c.M, {3, 4, 5});
    r = g.radius;
  }
  EXPECT_NEAR(r, c.expected, 1e-6f);
}

// The determinants are 8, 2 and 0. Path vertices and specials scale by the cube root of the
// determinant, so diag222 gives 2.
const matrix diag222(2, 0, 0, 0, 2, 0, 0, 0, 2);
const matrix diag211(2, 0, 0, 0, 1, 0, 0, 0, 1);
const matrix diag110(1, 0, 0, 0, 1, 0, 0, 0, 0);

// A glow point with a normal scales like a disc lying across that normal. Under diag211 a disc
// facing z is stretched by 2 in x only, so its area doubles and its radius grows by the square
// root of 2; a disc facing x keeps its size. Under diag110 the expected radius is 0 even for a
// disc facing z, although its x and y extents are kept.
INSTANTIATE_TEST_SUITE_P(
    Table, ModelTransformRadius,
    testing::Values(radius_case{"path_uniform", diag222, 0, {0, 0, 0}, 2.0f},
                    radius_case{"special_uniform", diag222, 1, {0, 0, 0}, 2.0f},
                    radius_case{"glow_uniform", diag222, 2, {0, 0, -1}, 2.0f},
                    radius_case{"glow_across_stretch", diag211, 2, {0, 0, -1}, 1.4142135f},
                    radius_case{"glow_along_stretch", diag211, 2, {1, 0, 0}, 1.0f},
                    radius_case{"path_singular", diag110, 0, {0, 0, 0}, 0.0f},
                    radius_case{"glow_singular", diag110, 2, {0, 0, -1}, 0.0f},
                    // A glow point without a direction keeps its radius under
                    // rotations and translations and scales with the volume.
                    radius_case{"glow_no_normal_identity", matrix(), 2, {0, 0, 0}, 1.0f},
                    radius_case{"glow_no_normal_rotation", matrix::rotation_x_degrees(37), 2,
                                {0, 0, 0}, 1.0f},
                    radius_case{"glow_no_normal_uniform", diag222, 2, {0, 0, 0}, 2.0f}),
    [](const testing::TestParamInfo<radius_case>& i) { return std::string(i.param.name); });

// Each axis doubles, so the determinant is 8 and the mass goes from 10 to 80, as the volume does
// at constant density.
TEST(ModelTransform, MassScalesByTheDeterminant) {
  hfg_file m;
  m.header.mass = 10;
  m.transform(diag222, {0, 0, 0});
  EXPECT_FLOAT_EQ(m.header.mass, 80);
}

// A model holding one of every record kind, with attachments that exercise
// every rule of the whole-model transform.
hfg_file every_record() {
  hfg_file m;
  m.autocentre = {0.25f, 0.5f, -0.5f};
  m.header.bbox_min = {-5, -5, -5};
  m.header.bbox_max = {5, 5, 5};
  m.header.max_radius = 9;
  m.header.mass = 3;
  m.header.mass_center = {0.5f, 1, 1.5f};
  // Nine different values, so that a changed or swapped element shows up when the tensor is
  // compared later.
  m.header.moment_of_inertia = matrix(1, 2, 3, 4, 5, 6, 7, 8, 9);
  m.header.cross_sections = {{1, 2}};
  m.header.detail_levels = {0};

  // The order of the calls below fixes the subobject indices, and the turrets, eyes and glow banks
  // refer to those numbers. Inserting a subobject in between would silently reattach them.
  auto add = [&](const char* name, int parent, vector3d offset) {
    hfg_sobj s;
    s.name = name;
    s.parent = parent;
    s.offset = offset;
    s.radius = 4;
    s.bbox_min = {-1, -2, -3};
    s.bbox_max = {1, 2, 3};
    s.geometric_center = {0.5f, 0, 0};
    vector3d n = normalize(vector3d{6, 3, 2});  // the plane of the triangle below
    s.polygons.push_back(triangle({1, 0, 0}, {0, 2, 0}, {0, 0, 3}, n));
    // One corner normal differs from the face normal, so a transform that copied the face normal
    // into the corners would be noticed.
    s.polygons[0].verts[1].normal = normalize(vector3d{0, 1, 1});
    m.add_subobject(&s);
  };
  add("hull", -1, {0.5f, 0, 0});       // 0
  add("turret01", 0, {1, 2, 3});       // 1
  add("turret01-arm", 1, {0, 1, 0});   // 2
  add("engine", 0, {-1, 0, 2});        // 3
  add("$engine", -1, {0, -3, 0});      // 4: a second root whose name also matches "$engine"
  add("debris", -1, {2, 2, 2});        // 5

  hfg_turret t1;  // follows its arm
  t1.base_subobject = 1;
  t1.arm_subobject = 2;
  t1.normal = {0, 1, 0};
  t1.fire_points = {{0.1f, 0.2f, 0.3f}, {-0.1f, 0.2f, 0.3f}};
  m.add_turret(t1);
  hfg_turret t2 = t1;  // no arm: follows its base
  t2.arm_subobject = -1;
  m.add_turret(t2);
  hfg_turret t3 = t1;  // neither: moves with the model
  t3.base_subobject = -1;
  t3.arm_subobject = -1;
  m.add_turret(t3);

  hfg_eye_pos e1;
  e1.parent_subobject = 2;
  e1.offset = {0, 0, 1};
  e1.normal = {1, 0, 0};
  m.add_eye(&e1);
  hfg_eye_pos e2;  // the default parent: no subobject
  e2.offset = {3, 0, 0};
  m.add_eye(&e2);

  hfg_slot gun;
  gun.points = {{{1, 1, 1}, {0, 0, 1}}, {{-1, 1, 1}, {0, 1, 0}}};
  m.add_weapon_bank(&gun);
  hfg_slot missile;
  missile.type = 1;
  missile.points = {{{0, -1, 2}, normalize(vector3d{1, 1, 0})}};
  m.add_weapon_bank(&missile);

  hfg_special sp;
  sp.name = "engine";
  sp.point = {0, 0, -4};
  sp.radius = 1.5f;
  m.add_special(&sp);
  hfg_special sp2;
  sp2.name = "$sensors";
  sp2.point = {0, 1, -4};
  sp2.radius = 0.5f;
  m.add_special(&sp2);

  auto add_path = [&](const char* name, const char* parent, vector3d a) {
    hfg_path p;
    p.name = name;
    p.parent = parent;
    p.verts = {{a, 1}, {a + vector3d{0, 0, 1}, 0.5f}};
    m.add_path(&p);
  };
  add_path("on_turret", "Turret01", {1, 3, 3});   // 0: case-insensitive match
  add_path("on_hull", "$hull", {0, 0, 0});        // 1: one extra leading character
  // Subobjects 3 and 4 and the first special each claim this path, so moving a path once per owner
  // would move it three times.
  add_path("two_roots", "$engine", {0, -2, 1});   // 2: matches "engine", "$engine", the special
  add_path("sensors", "sensors", {0, 1, -5});     // 3: special "$sensors" by rule 3
  add_path("docked", "", {4, 0, 0});              // 4: listed by two docks
  add_path("loose", "", {-4, 0, 0});              // 5: nobody lists it
  add_path("orphan", "nothing", {0, 4, 0});       // 6: its parent matches nothing

  hfg_dock_point d1;
  d1.points = {{{0, 0, 5}, {0, 0, 1}}};
  // Index 4 is a real path, while -1 and 99 lie outside the list of seven and have to be skipped.
  // The second dock names 4 twice, so path 4 is listed three times over both docks.
  d1.paths = {4, -1, 99};
  m.add_dock(&d1);
  hfg_dock_point d2 = d1;
  d2.paths = {4, 4};
  m.add_dock(&d2);

  hfg_thruster th;
  // The second glow has a zero normal: there is no direction to scale across, and the normal has
  // to stay zero instead of being divided by its length.
  th.points = {{{0, 0, -6}, {0, 0, -1}, 0.7f}, {{0, 1, -6}, {0, 0, 0}, 0.3f}};
  m.add_thruster(&th);

  hfg_glow_array g1;  // on a child: absolute positions follow it
  g1.parent_subobject = 1;
  g1.points = {{{1, 2, 4}, {0, 1, 0}, 0.2f}};
  m.add_glow_bank(&g1);
  hfg_glow_array g2;  // on no subobject
  g2.parent_subobject = -1;
  g2.points = {{{2, 2, 2}, {1, 0, 0}, 0.4f}};
  m.add_glow_bank(&g2);

  hfg_shield_triangle s;
  s.face_normal = {0, 0, 1};
  s.corners[0] = {1, 0, 0};
  s.corners[1] = {0, 1, 0};
  s.corners[2] = {0, 0, 0};
  m.add_shield_triangle(&s);

  hfg_insig in;
  in.offset = {0, 0, 2};
  hfg_insig_face f;
  for (int i = 0; i < 3; ++i) f.point[i] = {float(i), float(i * i), 0};
  in.faces.push_back(f);
  in.generator.position = {1, 1, 1};
  m.add_insignia(&in);
  return m;
}

// Every point of the model in absolute model coordinates (without the
// autocentre, which the transform leaves alone), in a fixed order.
point_list absolute_points(const hfg_file& m) {
  // Records keep positions in different frames: corners, eyes and turret points relative to a
  // subobject, paths and glow points in model coordinates. Adding the owner's origin brings them
  // into one frame, where a correct transform turns each entry p into M * p + t.
  point_list out;
  auto sobj_origin = [&](int i) {
    // An index that names no subobject gives the model's origin, so whatever is attached to
    // nothing is read as already absolute.
    if (!m.valid_subobject(i)) return vector3d{0, 0, 0};
    return m.get_subobject_offset(i) - m.autocentre;
  };
  for (int i = 0; i < m.get_subobject_count(); ++i) {
    // A root's translation goes into its geometry, not its offset.
    if (m.subobjects[i].parent != -1) out.push_back(sobj_origin(i));
    for (const hfg_polygon& p : m.subobjects[i].polygons)
      for (const hfg_polygon_vertex& v : p.verts) out.push_back(sobj_origin(i) + v.point);
  }
  for (const hfg_turret& t : m.turrets) {
    // The arm wins over the base. If the base is not valid either, sobj_origin returns zero and
    // the fire points count as model coordinates.
    int owner = m.valid_subobject(t.arm_subobject) ? t.arm_subobject : t.base_subobject;
    for (const vector3d& p : t.fire_points) out.push_back(sobj_origin(owner) + p);
  }
  for (const hfg_eye_pos& e : m.eyes) out.push_back(sobj_origin(e.parent_subobject) + e.offset);
  append_points(out, {bank_points(m), special_points(m), path_points(m), dock_points(m), thruster_points(m),
                      glow_points(m), shield_points(m)});
  for (const hfg_insig& in : m.insignia) {
    // Insignia corners are relative to the insignia's offset, so the translation reaches them
    // through the offset. The generator's position stands on its own and takes the translation
    // itself.
    out.push_back(in.offset);
    for (const hfg_insig_face& f : in.faces)
      for (const vector3d& p : f.point) out.push_back(in.offset + p);
    out.push_back(in.generator.position);
  }
  out.push_back(m.header.mass_center);
  return out;
}

std::vector<float> radii(const hfg_file& m) {
  std::vector<float> out;
  for (const hfg_special& s : m.specials) out.push_back(s.radius);
  for (const hfg_path& p : m.paths)
    for (const hfg_pvert& v : p.verts) out.push_back(v.radius);
  for (const hfg_thruster& t : m.thrusters)
    for (const hfg_thrust_glow& g : t.points) out.push_back(g.radius);
  for (const hfg_glow_array& g : m.glow_banks)
    for (const hfg_thrust_glow& p : g.points) out.push_back(p.radius);
  return out;
}

// Corner lists whose order a mirror reverses.
void reverse_mirrored(hfg_file& m) {
  for (hfg_sobj& s : m.subobjects)
    for (hfg_polygon& p : s.polygons) std::reverse(p.verts.begin(), p.verts.end());
  // For three corners, swapping the ends is the same as reversing. Only positions are swapped
  // here, since absolute_points reads no texture coordinates.
  for (hfg_shield_triangle& s : m.shield_triangles) std::swap(s.corners[0], s.corners[2]);
  for (hfg_insig& in : m.insignia)
    for (hfg_insig_face& f : in.faces) std::swap(f.point[0], f.point[2]);
}

struct matrix_case {
  const char* name;
  matrix M;
};

class ModelTransformMatrices : public testing::TestWithParam<matrix_case> {};

TEST_P(ModelTransformMatrices, MovesEveryPointOnceAndKeepsNormalsOnTheSurface) {
  const matrix& M = GetParam().M;
  // No component is zero, so a point that misses the translation or takes it twice is off on each
  // axis.
  const vector3d t{1, -2, 3};
  const hfg_file before = every_record();
  hfg_file m = before;
  m.transform(M, t);

  hfg_file expected_order = before;
  // A mirror reverses corner lists, so the untransformed copy is reversed first to make entry i of
  // both lists the same corner.
  if (M.determinant() < 0) reverse_mirrored(expected_order);
  const std::vector<vector3d> a = absolute_points(expected_order), b = absolute_points(m);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(vectors_near(b[i], M * a[i] + t, 2e-5f)) << "point " << i;

  // Normals stay perpendicular to the transformed surface: they follow the
  // inverse transpose, and stay unit length (or zero when they were zero).
  const matrix N = tolvar::invert(M).transpose();
  // For the matrix with 2, 0.5 and 3 on its diagonal, the inverse transpose has 1/2, 2 and 1/3.
  // The face normal along (6, 3, 2) then points along (3, 6, 2/3), and its dot product with the
  // moved edge (-2, 1, 0) is -6 + 6 = 0. Multiplying the normal by M itself would give (12, 1.5,
  // 6), which is no longer perpendicular.
  const std::vector<vector3d> na = model_normals(expected_order), nb = model_normals(m);
  ASSERT_EQ(na.size(), nb.size());
  for (size_t i = 0; i < na.size(); ++i) {
    std::string what = "normal " + std::to_string(i);
    // A zero normal has no direction to follow, so it is checked for staying zero and skips the
    // unit-length test.
    if (is_null_vector(na[i])) {
      EXPECT_TRUE(is_null_vector(nb[i])) << what;
      continue;
    }
    EXPECT_NEAR(magnitude(nb[i]), 1.0f, 1e-5f) << what;
    EXPECT_TRUE(vectors_near(nb[i], normalize(N * na[i]), 1e-5f)) << what;
  }
  // A face normal is still perpendicular to its (transformed) edges.
  const hfg_polygon& p = m.subobjects[0].polygons[0];
  EXPECT_NEAR(dot(p.normal, p.verts[1].point - p.verts[0].point), 0, 1e-5f);
  EXPECT_NEAR(dot(p.normal, p.verts[2].point - p.verts[0].point), 0, 1e-5f);

  // Path and special radii follow the volume.
  const float k = std::cbrt(std::fabs(M.determinant()));
  EXPECT_NEAR(m.specials[0].radius, before.specials[0].radius * k, 1e-5f);
  // This vertex starts with radius 1, so k is the whole expected value. For the non-uniform matrix
  // the determinant is 3 and k is about 1.442.
  EXPECT_NEAR(m.paths[4].verts[0].radius, k, 1e-5f);
  EXPECT_NEAR(m.header.mass, before.header.mass * std::fabs(M.determinant()), 1e-4f);

  // What stays put.
  EXPECT_EQ(m.header.bbox_min, before.header.bbox_min);
  // Boxes, radii, the moment of inertia and the cross sections are expected unchanged, so after a
  // transform they still describe the geometry as it was before.
  EXPECT_EQ(m.header.bbox_max, before.header.bbox_max);
  EXPECT_EQ(m.header.max_radius, before.header.max_radius);
  EXPECT_EQ(0, std::memcmp(m.header.moment_of_inertia.m, before.header.moment_of_inertia.m,
                           sizeof(float) * 9));
  EXPECT_EQ(m.header.cross_sections, before.header.cross_sections);
  EXPECT_EQ(m.autocentre, before.autocentre);
  for (int i = 0; i < m.get_subobject_count(); ++i) {
    EXPECT_EQ(m.subobjects[i].radius, before.subobjects[i].radius);
    EXPECT_EQ(m.subobjects[i].bbox_min, before.subobjects[i].bbox_min);
    EXPECT_EQ(m.subobjects[i].bbox_max, before.subobjects[i].bbox_max);
    EXPECT_EQ(m.subobjects[i].geometric_center, before.subobjects[i].geometric_center);
  }
  EXPECT_EQ(m.insignia[0].generator.length, before.insignia[0].generator.length);
}

TEST_P(ModelTransformMatrices, TheInverseGivesTheModelBack) {
  const matrix& M = GetParam().M;
  const vector3d t{1, -2, 3};
  const hfg_file before = every_record();
  hfg_file m = before;
  m.transform(M, t);
  const matrix Mi = tolvar::invert(M);
  // From y = M * x + t follows x = Mi * y - Mi * t. The translation that undoes t is therefore
  // -(Mi * t), not -t.
  m.transform(Mi, -1.0f * (Mi * t));

  const std::vector<vector3d> a = absolute_points(before), b = absolute_points(m);
  ASSERT_EQ(a.size(), b.size());
  // The bound is wider than in the one-way test because the rounding of two transforms adds up.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(vectors_near(b[i], a[i], 1e-4f)) << "point " << i;
  const std::vector<vector3d> na = model_normals(before), nb = model_normals(m);
  for (size_t i = 0; i < na.size(); ++i) EXPECT_TRUE(vectors_near(nb[i], na[i], 1e-4f)) << "normal " << i;
  const std::vector<float> ra = radii(before), rb = radii(m);
  ASSERT_EQ(ra.size(), rb.size());
  for (size_t i = 0; i < ra.size(); ++i) EXPECT_NEAR(rb[i], ra[i], 1e-4f) << "radius " << i;
  EXPECT_TRUE(vectors_near(m.insignia[0].generator.projection, before.insignia[0].generator.projection, 1e-4f))
      << "projection";
  EXPECT_TRUE(vectors_near(m.insignia[0].generator.up, before.insignia[0].generator.up, 1e-4f)) << "up";
  EXPECT_NEAR(m.header.mass, before.header.mass, 1e-4f);
}

// For the identity, the rotations and the mirror, the inverse transpose equals the matrix itself.
// Only non_uniform and shear can therefore catch normals that were multiplied by M, and only
// mirror_x has a negative determinant and reverses corners.
INSTANTIATE_TEST_SUITE_P(
    Table, ModelTransformMatrices,
    testing::Values(matrix_case{"identity", matrix()},
                    matrix_case{"x90", matrix::rotation_x_degrees(90)},
                    matrix_case{"y90", matrix(0, 0, 1, 0, 1, 0, -1, 0, 0)},
                    matrix_case{"z90", matrix(0, -1, 0, 1, 0, 0, 0, 0, 1)},
                    matrix_case{"x37", matrix::rotation_x_degrees(37)},
                    matrix_case{"mirror_x", matrix(-1, 0, 0, 0, 1, 0, 0, 0, 1)},
                    matrix_case{"non_uniform", matrix(2, 0, 0, 0, 0.5f, 0, 0, 0, 3)},
                    matrix_case{"shear", matrix(1, 0.5f, 0, 0, 1, 0, 0.25f, 0, 1)}),
    [](const testing::TestParamInfo<matrix_case>& i) { return std::string(i.param.name); });

TEST(ModelTransform, PathsMoveExactlyOnceWhateverListsOrNamesThem) {
  // Pure translations make the count of moves visible directly.
  hfg_file m = every_record();
  const std::vector<hfg_path> before = m.paths;
  // A path moved twice would be off by 2 along x, and a missed one by 0. Paths 5 and 6, which no
  // record claims, have to move as well.
  m.transform(matrix(), {1, 0, 0});
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(vectors_near(m.paths[i].verts[0].position, before[i].verts[0].position + vector3d{1, 0, 0}, 1e-6f))
        << m.paths[i].name;
}

TEST(ModelTransform, ThingsOnNoSubobjectMoveWithTheModel) {
  hfg_file m = every_record();
  // With the identity matrix, a change in z is the translation alone. A record on no subobject has
  // no parent offset to carry the 10 for it, so its own points must take it.
  m.transform(matrix(), {0, 0, 10});
  EXPECT_TRUE(vectors_near(m.eyes[1].offset, {3, 0, 10}, 1e-6f)) << "eye without parent";
  EXPECT_TRUE(vectors_near(m.glow_banks[1].points[0].position, {2, 2, 12}, 1e-6f)) << "glow bank without parent";
  EXPECT_TRUE(vectors_near(m.turrets[2].fire_points[0], {0.1f, 0.2f, 10.3f}, 1e-6f)) << "turret on nothing";
  // A turret without an arm is relative to its base, which moved through
  // the offsets: its points stay.
  EXPECT_TRUE(vectors_near(m.turrets[1].fire_points[0], {0.1f, 0.2f, 0.3f}, 1e-6f)) << "turret on its base";
}

TEST(ModelTransform, SubobjectPanelTransformTurnsTheSubtreeAboutItsOrigin) {
  hfg_file m = every_record();
  m.bsp_cache_valid = true;
  // Cleared first, so that a flag found set afterwards was set by the transform.
  for (hfg_bsp_cache& c : m.bsp_cache) c.changed = false;
  const hfg_file before = m;
  const matrix M = matrix::rotation_x_degrees(90);
  const vector3d t{0, 0, 1};
  // The panel works on a copy of the record.
  hfg_sobj copy = m.subobjects[1];
  // The checks below read the model, not the copy: the call has to update the arm, the attachments
  // and the offset in the model's own record through m.
  copy.transform(m, 1, M, t, false, false);

  // O is the origin of subobject 1 in model coordinates: (0.5, 0, 0) + (1, 2, 3) = (1.5, 2, 3).
  // The arm's origin (1.5, 3, 3) is turned about O to (1.5, 2, 2), and t then lifts it to (1.5, 2,
  // 3).
  const vector3d O = before.get_subobject_offset(1) - before.autocentre;
  auto moved = [&](const vector3d& p) { return M * (p - O) + O + t; };
  EXPECT_TRUE(vectors_near(m.get_subobject_offset(2) - m.autocentre,
                           moved(before.get_subobject_offset(2) - before.autocentre), 1e-5f))
      << "arm origin";
  // The arm's corners, fire points and eye are relative to the arm, so its origin has to be added
  // before and after the move to compare them in model coordinates.
  const vector3d arm = m.get_subobject_offset(2) - m.autocentre;
  const vector3d arm0 = before.get_subobject_offset(2) - before.autocentre;
  EXPECT_TRUE(vectors_near(arm + m.subobjects[2].polygons[0].verts[0].point,
                           moved(arm0 + before.subobjects[2].polygons[0].verts[0].point), 1e-5f))
      << "arm corner";
  EXPECT_TRUE(vectors_near(arm + m.turrets[0].fire_points[0], moved(arm0 + before.turrets[0].fire_points[0]), 1e-5f))
      << "turret on the arm";
  EXPECT_TRUE(vectors_near(arm + m.eyes[0].offset, moved(arm0 + before.eyes[0].offset), 1e-5f)) << "eye on the arm";
  EXPECT_TRUE(vectors_near(m.paths[0].verts[0].position, moved(before.paths[0].verts[0].position), 1e-5f))
      << "path on the subobject";
  EXPECT_TRUE(vectors_near(m.glow_banks[0].points[0].position, moved(before.glow_banks[0].points[0].position), 1e-5f))
      << "glow bank on the subobject";
  // A rotation has determinant 1 and stretches nothing, so the radius stays.
  EXPECT_FLOAT_EQ(m.glow_banks[0].points[0].radius, before.glow_banks[0].points[0].radius);
  // The pivot is the subobject's own origin, which a turn leaves in place. Only t reaches the
  // offset.
  EXPECT_TRUE(vectors_near(m.subobjects[1].offset, before.subobjects[1].offset + t, 1e-6f)) << "offset moves by t";

  // Docks, specials, other subobjects and unrelated paths stay.
  EXPECT_EQ(m.docks, before.docks);
  EXPECT_EQ(m.specials, before.specials);
  EXPECT_EQ(m.subobjects[0], before.subobjects[0]);
  EXPECT_EQ(m.subobjects[3], before.subobjects[3]);
  // Path 1 hangs on the hull and path 4 is named only by docks, so neither belongs to the subtree
  // of subobject 1.
  EXPECT_EQ(m.paths[1], before.paths[1]);
  EXPECT_EQ(m.paths[4], before.paths[4]);
  EXPECT_EQ(m.turrets[2], before.turrets[2]);

  // The moved subobjects' compiled data is stale now; the rest is not.
  EXPECT_FALSE(m.bsp_cache[0].changed);
  EXPECT_TRUE(m.bsp_cache[1].changed);
  EXPECT_TRUE(m.bsp_cache[2].changed);
  EXPECT_FALSE(m.bsp_cache[3].changed);
}

TEST(ModelTransform, SubobjectTransformSurvivesABrokenParentChain) {
  hfg_file m = every_record();
  // Walking up from either subobject never reaches a parent of -1, and walking down never runs out
  // of children. The code has to stop by itself; the test asks for an end and finite numbers, not
  // for particular positions.
  m.subobjects[1].parent = 2;  // 1 and 2 now form a loop
  m.subobjects[1].transform(m, 1, matrix::rotation_x_degrees(90), {1, 0, 0}, false, false);
  for (const vector3d& p : absolute_points(m)) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  // Nothing is checked afterwards: the call only has to return.
  m.subobjects[5].transform(m, 99, matrix(), {1, 0, 0}, false, false);  // no such index
}

TEST(ModelTransform, NonFiniteInputChangesNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const hfg_file before = every_record();
  hfg_file m = before;
  m.transform(matrix(nan, 0, 0, 0, 1, 0, 0, 0, 1), {0, 0, 0});
  m.transform(matrix(), {inf, 0, 0});
  // Each entry here is finite, but the product of the diagonal is 1e90, far beyond the largest
  // float of about 3.4e38. Such a matrix has to be refused as well.
  m.subobjects[1].transform(m, 1, matrix(1e30f, 0, 0, 0, 1e30f, 0, 0, 0, 1e30f), {0, 0, 0},
                            false, false);
  hfg_path p = m.paths[0];
  p.transform(matrix(), {nan, 0, 0});
  EXPECT_EQ(p, m.paths[0]);
  const std::vector<vector3d> a = absolute_points(before), b = absolute_points(m);
  // A bound of 0 asks for exact equality, so even a partly applied transform would fail.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(vectors_near(b[i], a[i], 0)) << "point " << i;
  EXPECT_EQ(m.header.mass, before.header.mass);
}

TEST(ModelTransform, SingularMatrixGivesFiniteZeroes) {
  hfg_file m = every_record();
  // A zero matrix has no inverse, so there is no inverse transpose to carry the normals. They have
  // to end as zero vectors, not as NaN, and the radii follow the determinant to 0.
  m.transform(matrix(0, 0, 0, 0, 0, 0, 0, 0, 0), {1, 1, 1});
  for (const vector3d& p : absolute_points(m))
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  for (const vector3d& n : model_normals(m)) EXPECT_TRUE(is_null_vector(n));
  for (float r : radii(m)) EXPECT_EQ(r, 0.0f);
}

TEST(ModelTransform, RecordTransformsOnTheirOwn) {
  hfg_hardpoint h{{1, 0, 0}, {0, 0, 1}};
  // The matrix comes before the translation: (1, 0, 0) doubles to (2, 0, 0) and then moves to (2,
  // 1, 0). The other order would give (2, 2, 0).
  h.transform(matrix(2, 0, 0, 0, 2, 0, 0, 0, 2), {0, 1, 0});
  EXPECT_TRUE(vectors_near(h.point, {2, 1, 0}, 1e-6f)) << "hardpoint";
  EXPECT_TRUE(vectors_near(h.normal, {0, 0, 1}, 1e-6f)) << "hardpoint normal renormalised";

  hfg_insig_generator g;
  // This quarter turn sends (x, y, z) to (-y, x, z). A default projection along -x comes out along
  // -y, and a default up along +y comes out along -x.
  g.transform(matrix(0, -1, 0, 1, 0, 0, 0, 0, 1), {0, 0, 1});
  EXPECT_TRUE(vectors_near(g.projection, {0, -1, 0}, 1e-6f)) << "projection";
  EXPECT_TRUE(vectors_near(g.up, {-1, 0, 0}, 1e-6f)) << "up";
  EXPECT_TRUE(vectors_near(g.position, {0, 0, 1}, 1e-6f)) << "position";
  EXPECT_EQ(g.length, 3.0f);

  hfg_file m;
  hfg_path p;
  p.parent = "";
  p.verts = {{{0, 0, 0}, 1}};
  m.add_path(&p);
  m.add_path(&p);
  hfg_dock_point d;
  // The model has two paths, so -3 and 7 refer to none and are skipped, and the repeated 1 must
  // not move path 1 twice.
  d.paths = {1, 1, -3, 7};
  d.transform(m, matrix(), {0, 2, 0});
  EXPECT_TRUE(vectors_near(m.paths[0].verts[0].position, {0, 0, 0}, 0)) << "unlisted path";
  EXPECT_TRUE(vectors_near(m.paths[1].verts[0].position, {0, 2, 0}, 0)) << "listed twice, moved once";
}

}  // namespace

// Names match regardless of case when they are equal or when one of them is the other plus a
// single leading character. The extra character may be on either side.
TEST(PathAttachment, ParentNamesWithOrWithoutOneLeadingCharacter) {
  struct row {
    const char* parent;
    const char* name;
    bool attached;
  };
  // Two extra characters are too many, and an empty name attaches to nothing, not even to another
  // empty name. "Engine2" and "$Engine" have the same length, but neither is the other with one
  // character in front.
  const row rows[] = {
      {"turret01a", "turret01a", true}, {"TURRET01A", "turret01a", true},
      {"Engine", "$Engine", true},      {"$engine", "Engine", true},
      {"$$Engine", "Engine", false},    {"turret01a", "turret01b", false},
      {"", "", false},                  {"", "$Engine", false},
      {"$Engine", "", false},
      {"Engine2", "$Engine", false},
  };
  for (const row& r : rows)
    EXPECT_EQ(path_attached(r.parent, r.name), r.attached) << r.parent << " / " << r.name;
}
