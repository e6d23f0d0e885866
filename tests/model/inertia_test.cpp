#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model/hfg_file.h"
#include "model/inertia.h"

namespace {

using tolvar::matrix;

hfg_polygon quad(vector3d a, vector3d b, vector3d c, vector3d d, vector3d n) {
  hfg_polygon p;
  p.normal = n;
  for (const vector3d& v : {a, b, c, d}) {
    hfg_polygon_vertex pv;
    pv.point = v;
    pv.normal = n;
    p.verts.push_back(pv);
  }
  return p;
}

// A closed axis-aligned box made of six quads.
std::vector<hfg_polygon> box(vector3d lo, vector3d hi) {
  const float x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  return {
      quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, {0, 1, 0}),
      quad({x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {0, -1, 0}),
      quad({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {1, 0, 0}),
      quad({x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {-1, 0, 0}),
      quad({x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {0, 0, 1}),
      quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, {0, 0, -1}),
  };
}

hfg_file model_with(const std::vector<hfg_polygon>& polygons, float mass) {
  hfg_file m;
  hfg_sobj s;
  s.name = "detail0";
  s.polygons = polygons;
  m.add_subobject(&s);
  m.header.detail_levels = {0};
  m.header.mass = mass;
  m.header.moment_of_inertia = matrix(7, 0, 0, 0, 7, 0, 0, 0, 7);
  return m;
}

// The closed form of one column stretch, written out independently of the
// library: rows and columns in model orientation.
void add_column(double S[3][3], double x, double z, double dx, double dz, double y0, double l) {
  const double k = 4.0 / 3.0, yy = 3 * y0 * l + l * l + 3 * y0 * y0;
  S[0][0] += k * (dz * dz + yy + 12 * z * z);
  S[1][1] += k * (dz * dz + dx * dx + 12 * x * x + 12 * z * z);
  S[2][2] += k * (12 * x * x + dx * dx + yy);
  S[0][1] += -4 * x * (l + 2 * y0);
  S[1][0] += -4 * x * (l + 2 * y0);
  S[0][2] += -16 * x * z;
  S[2][0] += -16 * x * z;
  S[1][2] += -4 * z * (l + 2 * y0);
  S[2][1] += -4 * z * (l + 2 * y0);
}

// The inverse of mass * S, in the header's orientation (x negated).
matrix expected_from(double S[3][3], double mass) {
  double a[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r * 3 + c] = S[r][c] * mass;
  matrix M;
  for (int i = 0; i < 9; ++i) M.m[i] = static_cast<float>(a[i]);
  matrix R = tolvar::invert(M);
  for (int i : {1, 2, 3, 6}) R.m[i] = -R.m[i];
  return R;
}

void expect_matrix_near(const matrix& a, const matrix& b, float rel) {
  for (int i = 0; i < 9; ++i) {
    float tol = rel * std::fmax(1e-6f, std::fabs(b.m[i]));
    EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
  }
}

TEST(MomentOfInertia, CubeOnOneColumn) {
  hfg_file m = model_with(box({-1, -1, -1}, {1, 1, 1}), 1);
  bool ok = false;
  matrix r = m.calc_moment_of_inertia(1, 1, &ok);
  ASSERT_TRUE(ok);
  expect_matrix_near(r, matrix(0.15f, 0, 0, 0, 0.09375f, 0, 0, 0, 0.15f), 1e-6f);
  m.header.mass = 2;
  r = m.calc_moment_of_inertia(1, 1, &ok);
  expect_matrix_near(r, matrix(0.075f, 0, 0, 0, 0.046875f, 0, 0, 0, 0.075f), 1e-6f);
  // Zero couplings stay +0 (the header compares the tensor bit for bit).
  EXPECT_FALSE(std::signbit(r.at(0, 1)));
  // The estimate changes nothing in the model.
  EXPECT_EQ(m.header.moment_of_inertia.at(0, 0), 7);
}

TEST(MomentOfInertia, OffCentreBoxOnAGridMatchesTheClosedForm) {
  // x from 1 to 3, z from 0 to 2: the x-z couplings do not vanish, and the
  // header's box is stale, which must not matter.
  hfg_file m = model_with(box({1, -1, 0}, {3, 2, 2}), 5);
  m.header.bbox_min = {-3, 0, 0};
  m.header.bbox_max = {-1, 1, 1};
  const int nx = 4, nz = 3;
  double S[3][3] = {};
  const double dx = 2.0 / nx, dz = 2.0 / nz;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) add_column(S, 1 + i * dx + dx / 2, j * dz + dz / 2, dx, dz, 2, -3);
  bool ok = false;
  matrix r = m.calc_moment_of_inertia(nx, nz, &ok);
  ASSERT_TRUE(ok);
  expect_matrix_near(r, expected_from(S, 5), 1e-4f);
  // In the header's orientation the x couplings carry the opposite sign of
  // the model-space tensor's inverse.
  EXPECT_GT(std::fabs(r.at(0, 2)), 0);
}

TEST(MomentOfInertia, ConcaveShapeCountsOnlyTheStretchesInside) {
  // A "C" opening towards +x: x 0..3, y 0..3, with the slot x 1..3, y 1..2
  // cut out. Lines at x = 1.5 and 2.5 meet it four times and have two
  // stretches (3 to 2 and 1 to 0), never the gap between.
  std::vector<hfg_polygon> c;
  auto flat = [&](float x0, float x1, float y, float ny) {
    c.push_back(quad({x0, y, 0}, {x1, y, 0}, {x1, y, 2}, {x0, y, 2}, {0, ny, 0}));
  };
  flat(0, 3, 3, 1);
  flat(0, 3, 0, -1);
  flat(1, 3, 2, -1);  // slot ceiling
  flat(1, 3, 1, 1);   // slot floor
  // Vertical walls run along the lines and never count.
  c.push_back(quad({0, 0, 0}, {0, 3, 0}, {0, 3, 2}, {0, 0, 2}, {-1, 0, 0}));
  hfg_file m = model_with(c, 1);

  std::vector<vector3d> hits;
  ASSERT_TRUE(m.cast_vertical_ray(hits, 2.5f, 0.5f));
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_FLOAT_EQ(hits[0].y, 3);
  EXPECT_FLOAT_EQ(hits[1].y, 2);
  EXPECT_FLOAT_EQ(hits[2].y, 1);
  EXPECT_FLOAT_EQ(hits[3].y, 0);

  double S[3][3] = {};
  for (float x : {0.5f, 1.5f, 2.5f})
    for (float z : {0.5f, 1.5f}) {
      if (x < 1) {
        add_column(S, x, z, 1, 1, 3, -3);
      } else {
        add_column(S, x, z, 1, 1, 3, -1);
        add_column(S, x, z, 1, 1, 1, -1);
      }
    }
  bool ok = false;
  matrix r = m.calc_moment_of_inertia(3, 2, &ok);
  ASSERT_TRUE(ok);
  expect_matrix_near(r, expected_from(S, 1), 1e-4f);

  // One column on its own is the sum of its two stretches.
  matrix col = m.column_inertia(2.5f, 0.5f, 1, 1);
  matrix two = box_inertia(2.5f, 0.5f, 1, 1, 3, -1) + box_inertia(2.5f, 0.5f, 1, 1, 1, -1);
  expect_matrix_near(col, two, 1e-6f);
}

TEST(MomentOfInertia, BoxTensorIsTheSameFromEitherEnd) {
  matrix a = box_inertia(0.3f, -1.2f, 0.5f, 0.25f, 2, -3);
  matrix b = box_inertia(0.3f, -1.2f, 0.5f, 0.25f, -1, 3);
  expect_matrix_near(a, b, 1e-6f);
}

TEST(MomentOfInertia, OddHitsAreDiscardedAndOnlyDetailZeroCounts) {
  // A single open plate: one hit per line.
  hfg_file m = model_with({quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0})}, 1);
  std::vector<vector3d> hits;
  EXPECT_FALSE(m.cast_vertical_ray(hits, 0.5f, 0.5f));
  EXPECT_TRUE(hits.empty());

  // Children and other detail levels add nothing.
  hfg_file cube = model_with(box({-1, -1, -1}, {1, 1, 1}), 1);
  hfg_file more = cube;
  hfg_sobj child;
  child.parent = 0;
  child.polygons = box({-1, 2, -1}, {1, 4, 1});
  more.add_subobject(&child);
  more.add_subobject(&child);
  more.header.detail_levels.push_back(2);
  expect_matrix_near(more.calc_moment_of_inertia(3, 3), cube.calc_moment_of_inertia(3, 3), 1e-6f);
}

TEST(MomentOfInertia, MoreLinesGiveALargerSumAndSmallerInverse) {
  hfg_file m = model_with(box({-1, -1, -1}, {1, 1, 1}), 1);
  EXPECT_LT(m.calc_moment_of_inertia(4, 4).at(1, 1), m.calc_moment_of_inertia(2, 2).at(1, 1));
}

struct refusal_case {
  const char* name;
  std::function<void(hfg_file&)> damage;
  int nx, nz;
};

class MomentOfInertiaRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(MomentOfInertiaRefusal, LeavesTheHeaderValue) {
  hfg_file m = model_with(box({-1, -1, -1}, {1, 1, 1}), 1);
  GetParam().damage(m);
  bool ok = true;
  matrix r = m.calc_moment_of_inertia(GetParam().nx, GetParam().nz, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(0, std::memcmp(r.m, m.header.moment_of_inertia.m, sizeof r.m));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MomentOfInertiaRefusal,
    testing::Values(
        refusal_case{"no_mass", [](hfg_file& m) { m.header.mass = 0; }, 3, 3},
        refusal_case{"nan_mass", [](hfg_file& m) { m.header.mass = std::nanf(""); }, 3, 3},
        refusal_case{"no_detail_level", [](hfg_file& m) { m.header.detail_levels.clear(); }, 3, 3},
        refusal_case{"detail_level_names_nothing",
                     [](hfg_file& m) { m.header.detail_levels = {5}; }, 3, 3},
        refusal_case{"no_polygons", [](hfg_file& m) { m.subobjects[0].polygons.clear(); }, 3, 3},
        refusal_case{"only_vertical_walls",
                     [](hfg_file& m) {
                       auto& p = m.subobjects[0].polygons;
                       p.erase(p.begin(), p.begin() + 2);
                     },
                     3, 3},
        refusal_case{"zero_grid", [](hfg_file&) {}, 0, 3},
        refusal_case{"negative_grid", [](hfg_file&) {}, 3, -1},
        refusal_case{"nan_normals",
                     [](hfg_file& m) {
                       for (hfg_polygon& p : m.subobjects[0].polygons) p.normal = {NAN, NAN, NAN};
                     },
                     3, 3}),
    [](const testing::TestParamInfo<refusal_case>& i) { return std::string(i.param.name); });

TEST(MomentOfInertia, GridCountFromTheExtent) {
  EXPECT_EQ(hfg_file::inertia_grid_count(0), 12);      // 10 + ln 10 = 12.3
  EXPECT_EQ(hfg_file::inertia_grid_count(-100), 14);   // 10 + ln 110 = 14.7
  EXPECT_EQ(hfg_file::inertia_grid_count(1e30f), 79);  // large but finite
  EXPECT_EQ(hfg_file::inertia_grid_count(INFINITY), 10);
}

}  // namespace
