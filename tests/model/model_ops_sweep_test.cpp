// Seeded sweeps over random models and settings: every model-wide operation
// must end, stay inside its buffers (the sanitizer build checks that), and
// never turn finite input into non-finite output.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "model/hfg_file.h"
#include "model/polygon_filter.h"

namespace {

bool finite(const vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const tolvar::matrix& M) {
  for (float e : M.m)
    if (!std::isfinite(e)) return false;
  return true;
}

// A single seeded engine feeds every draw, so a failing seed only replays while the order and
// number of draws stay as they are. Adding a draw early in model() changes everything drawn after
// it.
struct generator {
  std::mt19937 rng;
  bool hostile;
  explicit generator(unsigned seed, bool hostile_values) : rng(seed), hostile(hostile_values) {}

  // In hostile mode six of forty results ignore the range: NaN, both infinities, zero, a value
  // near the top of float and a subnormal one. The extra draw happens only in that mode, so one
  // seed gives different models in the two sweeps.
  float number(float range = 10) {
    if (hostile) {
      switch (rng() % 40) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        case 3: return 0;
        case 4: return 3e38f;
        case 5: return 1e-40f;
        default: break;
      }
    }
    return std::uniform_real_distribution<float>(-range, range)(rng);
  }
  // For n = 3 the remainder runs 0..4 and the result -1..3. Both ends lie outside a list of n
  // entries, so "none" and one past the end turn up regularly.
  int index(int n) { return static_cast<int>(rng() % (n + 2)) - 1; }  // -1 .. n
  vector3d vec(float range = 10) { return {number(range), number(range), number(range)}; }
  // Mostly snapped to a coarse grid, so corners coincide and lines graze.
  vector3d grid_vec() {
    if (rng() % 2) return vec(4);
    // The cast to int comes before the subtraction because the engine's values are unsigned: a
    // remainder of 2 has to become -2, not wrap. These points bypass number(), so they are finite
    // even in hostile mode.
    return {float(int(rng() % 9) - 4), float(int(rng() % 9) - 4), float(int(rng() % 9) - 4)};
  }

  hfg_polygon polygon() {
    hfg_polygon p;
    // Zero to six corners, so empty polygons, points and lines occur too. One in ten is redrawn
    // with 20 to 49 corners, which reaches past the 20 corners the filter leaves in a piece.
    int n = static_cast<int>(rng() % 7);
    if (rng() % 10 == 0) n = 20 + static_cast<int>(rng() % 30);
    // One normal in four is left at its raw length, so the operations also meet normals that are
    // not unit vectors.
    p.normal = rng() % 4 ? safe_normalize(vec()) : vec();
    p.texture = index(3);
    for (int i = 0; i < n; ++i) {
      hfg_polygon_vertex v;
      v.point = grid_vec();
      v.normal = rng() % 3 ? p.normal : vec(1);
      v.u = number(1);
      v.v = number(1);
      p.verts.push_back(v);
    }
    return p;
  }

  hfg_file model() {
    hfg_file m;
    const int nsub = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < nsub; ++i) {
      hfg_sobj s;
      s.parent = i == 0 ? -1 : index(nsub);  // may point anywhere, itself included
      s.offset = vec(3);
      // Six possible names for up to five subobjects make duplicates likely. Path parents below
      // draw from the same letters, so some match a subobject and some match nothing.
      s.name = std::string(1, char('a' + rng() % 3)) + (rng() % 2 ? "x" : "");
      for (int k = static_cast<int>(rng() % 12); k > 0; --k) s.polygons.push_back(polygon());
      m.add_subobject(&s);
    }
    m.header.detail_levels = {index(nsub)};
    m.header.mass = number(100);
    m.header.mass_center = vec();
    for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
      hfg_path p;
      p.parent = rng() % 3 ? std::string(1, char('a' + rng() % 3)) : std::string();
      if (rng() % 2) p.parent = "$" + p.parent;
      p.verts = {{vec(), number(2)}, {vec(), number(2)}};
      m.add_path(&p);
    }
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
      hfg_dock_point d;
      // The path count sets the range of the first index, so paths have to be added before docks.
      // Without paths the index is -1 or 0, and neither exists; the second entry runs from -50 to
      // 49.
      d.paths = {index(m.get_path_count()), static_cast<int>(rng() % 100) - 50};
      d.points = {{vec(), vec(1)}};
      m.add_dock(&d);
    }
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
      hfg_glow_array g;
      g.parent_subobject = index(nsub);
      // About one glow point in three has a zero normal, which has no direction to normalize.
      g.points = {{vec(), rng() % 3 ? vec(1) : vector3d{0, 0, 0}, number(2)}};
      m.add_glow_bank(&g);
    }
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
      hfg_turret t;
      t.base_subobject = index(nsub);
      t.arm_subobject = index(nsub);
      t.normal = vec(1);
      // Exactly one fire point per turret; expect_all_finite reads fire_points[0] without checking
      // the size.
      t.fire_points = {vec()};
      m.add_turret(t);
    }
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) {
      hfg_eye_pos e;
      e.parent_subobject = index(nsub);
      e.offset = vec();
      e.normal = vec(1);
      m.add_eye(&e);
    }
    hfg_special sp;
    sp.name = std::string(1, char('a' + rng() % 3));
    sp.point = vec();
    sp.radius = number(2);
    m.add_special(&sp);
    hfg_thruster th;
    th.points = {{vec(), vec(1), number(2)}};
    m.add_thruster(&th);
    hfg_shield_triangle st;
    st.face_normal = vec(1);
    st.corners[0] = vec();
    m.add_shield_triangle(&st);
    hfg_insig in;
    in.faces.resize(1);
    in.faces[0].point[0] = vec();
    m.add_insignia(&in);
    // The parents drawn above may be out of range, loop or name the subobject itself, so this runs
    // once all subobjects are in and before a sweep uses the model.
    m.repair_parents();
    return m;
  }

  // One draw in six is a rotation, one the zero matrix and one a diagonal whose last scale is at
  // most 0.001 when values are finite, which nearly flattens the model. The other half have nine
  // unrelated entries, so shear and mirroring occur.
  tolvar::matrix matrix() {
    switch (rng() % 6) {
      case 0: return tolvar::matrix::rotation_x_degrees(number(360));
      case 1: return tolvar::matrix(0, 0, 0, 0, 0, 0, 0, 0, 0);
      case 2: return tolvar::matrix(number(), 0, 0, 0, number(), 0, 0, 0, number(1e-3f));
      default: {
        tolvar::matrix M;
        for (float& e : M.m) e = number(3);
        return M;
      }
    }
  }
};

// A failed ASSERT returns from this helper only, so the caller wraps it in ASSERT_NO_FATAL_FAILURE
// to stop the test and print the seed.
void expect_all_finite(const hfg_file& m) {
  for (const hfg_sobj& s : m.subobjects) {
    ASSERT_TRUE(finite(s.offset));
    for (const hfg_polygon& p : s.polygons) {
      ASSERT_TRUE(finite(p.normal));
      for (const hfg_polygon_vertex& v : p.verts) ASSERT_TRUE(finite(v.point) && finite(v.normal));
    }
  }
  for (const hfg_path& p : m.paths)
    for (const hfg_pvert& v : p.verts) ASSERT_TRUE(finite(v.position) && std::isfinite(v.radius));
  for (const hfg_glow_array& g : m.glow_banks)
    for (const hfg_thrust_glow& p : g.points)
      ASSERT_TRUE(finite(p.position) && finite(p.normal) && std::isfinite(p.radius));
  for (const hfg_thruster& t : m.thrusters)
    for (const hfg_thrust_glow& p : t.points)
      ASSERT_TRUE(finite(p.position) && finite(p.normal) && std::isfinite(p.radius));
  for (const hfg_eye_pos& e : m.eyes) ASSERT_TRUE(finite(e.offset) && finite(e.normal));
  for (const hfg_turret& t : m.turrets) ASSERT_TRUE(finite(t.normal) && finite(t.fire_points[0]));
  for (const hfg_special& s : m.specials) ASSERT_TRUE(finite(s.point) && std::isfinite(s.radius));
  ASSERT_TRUE(finite(m.header.mass_center) && std::isfinite(m.header.mass));
}


// Seeded cases: every run checks the same models.
constexpr unsigned sweep_cases = 300;

TEST(ModelOpsSweep, FiniteModelsStayFinite) {
  for (unsigned seed = 1; seed <= sweep_cases; ++seed) {
    generator g(seed, false);
    hfg_file m = g.model();
    m.transform(g.matrix(), g.vec());
    // model() makes one to five subobjects, so index 1 may not exist, while index 0 always does.
    if (m.get_subobject_count() > 1)
      m.subobjects[1].transform(m, 1, g.matrix(), g.vec(), g.rng() % 2, g.rng() % 2);
    // Checked before the later steps run, so a failure here points at the two transforms.
    ASSERT_NO_FATAL_FAILURE(expect_all_finite(m)) << "seed " << seed;

    bool ok = false;
    tolvar::matrix I = m.calc_moment_of_inertia(1 + g.rng() % 8, 1 + g.rng() % 8, &ok);
    // The calculation may decline a model by leaving ok false; its matrix is then not judged. Both
    // resolution arguments are 1 to 8, never zero.
    ASSERT_TRUE(finite(I) || !ok) << "seed " << seed;

    int processed = 0;
    m.compute_smoothing(processed);
    EXPECT_EQ(processed, m.get_subobject_count());

    for (hfg_sobj& s : m.subobjects) {
      filter_geometry(s.polygons);
      for (const hfg_polygon& p : s.polygons) ASSERT_TRUE(finite(p.normal)) << "seed " << seed;
    }

    hfg_insig in;
    in.generator.position = g.vec();
    in.generator.projection = g.vec(1);
    in.generator.up = g.vec(1);
    in.generator.length = g.number(5);
    // Gives -4 to 35, so zero and negative subdivisions are tried as well.
    in.generator.subdivision = static_cast<int>(g.rng() % 40) - 4;
    if (in.generate(m.subobjects[0].polygons, g.number(1))) {
      ASSERT_TRUE(finite(in.offset)) << "seed " << seed;
      for (const hfg_insig_face& f : in.faces)
        for (int i = 0; i < 3; ++i)
          ASSERT_TRUE(finite(f.point[i]) && std::isfinite(f.u[i]) && std::isfinite(f.v[i]))
              << "seed " << seed;
    }
  }
}

TEST(ModelOpsSweep, HostileValuesNeverCrash) {
  for (unsigned seed = 1; seed <= sweep_cases; ++seed) {
    generator g(seed, true);
    hfg_file m = g.model();
    m.transform(g.matrix(), g.vec());
    if (m.get_subobject_count() > 1)
      m.subobjects[1].transform(m, 1, g.matrix(), g.vec(), false, false);
    bool ok = false;
    tolvar::matrix I = m.calc_moment_of_inertia(1 + g.rng() % 8, 1 + g.rng() % 8, &ok);
    // With hostile input a refusal is fine, but a reported success has to come with a finite
    // matrix. Other results go unchecked, as the input itself may hold NaN.
    if (ok) {
      EXPECT_TRUE(finite(I)) << "seed " << seed;
    }
    int processed = 0;
    m.compute_smoothing(processed);
    for (hfg_sobj& s : m.subobjects) filter_geometry(s.polygons);
    hfg_insig in;
    in.generator.position = g.vec();
    in.generator.projection = g.vec(1);
    in.generator.up = g.vec(1);
    in.generator.length = g.number(5);
    in.generator.back_off = g.number(1);
    in.generator.subdivision = static_cast<int>(g.rng() % 40) - 4;
    if (in.generate(m.subobjects[0].polygons, g.number(1))) {
      EXPECT_TRUE(finite(in.offset)) << "seed " << seed;
    }
  }
}

}  // namespace
