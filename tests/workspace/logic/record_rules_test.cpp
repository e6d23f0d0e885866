// The pure rules behind the record editors and their dialogs: path naming,
// convergence, the Transform dialog's matrices and insignia projection.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/geometry_checks.h"
#include "workspace/logic/convergence.h"
#include "workspace/logic/insignia_projection.h"
#include "workspace/logic/path_naming.h"
#include "workspace/logic/transform_pages.h"
#include "workspace/record_fixtures.h"

namespace {

// ---- path naming ----

struct naming_case {
  // The name to count on from, and the number of paths with the new one included: 1 stands for the
  // first path of an empty list.
  const char* previous;
  int count;
  const char* expected;
};

// The number comes from the last two characters, and text that is no number reads as 0. After
// $Path100 these are 00, so the next name is $Path01. A result below 10 gets a 0 in front,
// negative ones included: -5 + 1 = -4 gives $Path0-4. After $BAY03 the number still counts on to
// 04, but the prefix falls back to $Path.
TEST(PathNaming, CountsOnFromThePreviousName) {
  const naming_case cases[] = {
      {"", 1, "$Path01"},          // the first path of an empty list
      {"$Bay07", 1, "$Path01"},    // fewer than two paths: the previous name is not read
      {"$Path01", 2, "$Path02"},   {"$Path09", 2, "$Path10"},
      {"$Path99", 2, "$Path100"},  {"$Path100", 2, "$Path01"},  // only two characters are read
      {"$bay03", 2, "$Bay04"},     {"$Bay03", 2, "$Bay04"},
      {"$BAY03", 2, "$Path04"},    // the prefix test is case-sensitive
      {"Approach", 2, "$Path01"},  {"$Path06", 3, "$Path07"},
      {"A", 2, "$Path01"},         {"", 2, "$Path01"},  // short names read what there is
      {"7", 2, "$Path08"},         {"x 5", 2, "$Path06"},  // a leading blank is skipped
      {"$Path-5", 2, "$Path0-4"},  {"$Path+5", 2, "$Path06"},
      {"$Bay", 5, "$Bay01"},
  };
  for (const naming_case& c : cases)
    EXPECT_EQ(next_path_name(c.previous, c.count), c.expected)
        << "after \"" << c.previous << "\" of " << c.count;
}

// ---- convergence ----

bool same_bits(const vector3d& a, const vector3d& b) {
  // Compares bytes, so there is no tolerance, and 0 and -0 count as different.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The cases below pass 7 for all three axes, which relies on these values.
TEST(Convergence, FlagBits) {
  EXPECT_EQ(converge_x | converge_z | converge_this_point_only, 13);
  EXPECT_EQ(converge_x | converge_y | converge_z, 7);
}

// An axis whose flag is not set takes the point's own coordinate as its goal. From (10, 0, 0) to
// (0, 0, 100) with z alone the goal is (10, 0, 100), so the normal is (0, 0, 1). With all axes it
// is (-10, 0, 100) divided by its length of about 100.5. The last row shows that the flag for a
// single point does not affect the direction.
TEST(Convergence, NormalsAimAtTheTarget) {
  struct convergence_case {
    vector3d point;
    vector3d target;
    int flags;
    vector3d expected;
  } cases[] = {
      {{10, 0, 0}, {0, 0, 100}, 7, {-0.0995037f, 0, 0.9950372f}},
      {{-10, 0, 0}, {0, 0, 100}, 7, {0.0995037f, 0, 0.9950372f}},
      {{10, 0, 0}, {0, 0, 100}, converge_z, {0, 0, 1}},
      {{-10, 0, 0}, {0, 0, 100}, converge_z, {0, 0, 1}},
      {{10, 0, 0}, {0, 0, -100}, converge_z, {0, 0, -1}},
      {{10, 0, 0}, {0, 0, 100}, converge_x, {-1, 0, 0}},
      {{1, 2, 3}, {1, 5, 7}, 7 | converge_this_point_only, {0, 0.6f, 0.8f}},
  };
  for (const convergence_case& c : cases)
    EXPECT_TRUE(vectors_near(converged_normal(c.point, {0, 0, 1}, c.target, c.flags), c.expected, 1e-6f));
}

TEST(Convergence, AGoalOnThePointKeepsTheNormal) {
  // Not of unit length (its squares add up to 0.59), so a function that normalised the old normal
  // instead of returning it as it is would fail the byte comparison.
  const vector3d odd{0.3f, -0.7f, 0.1f};
  // Target on the point; no axis taking part; the only axis taking part
  // already agrees.
  EXPECT_TRUE(same_bits(converged_normal({1, 2, 3}, odd, {1, 2, 3}, 7), odd));
  EXPECT_TRUE(same_bits(converged_normal({1, 2, 3}, odd, {9, 9, 9}, 0), odd));
  EXPECT_TRUE(same_bits(converged_normal({1, 2, 3}, odd, {9, 2, 9}, converge_y), odd));
  // The goal is about 0.000001 away. It is not equal to the point, but too close to give a
  // direction.
  EXPECT_TRUE(same_bits(converged_normal({1, 2, 3}, odd, {1, 2, 3.000001f}, 7), odd));
}

TEST(Convergence, WholeBankOrThisPointOnly) {
  // The two normals differ at the start, so a normal copied from one point to the other would be
  // noticed.
  const std::vector<hfg_hardpoint> bank = {{{10, 0, 0}, {0, 0, 1}}, {{-10, 0, 0}, {0, 1, 0}}};
  std::vector<hfg_hardpoint> all = bank;
  // Without the flag for a single point, the current index 0 does not limit the change: both
  // normals turn, and the points stay where they are.
  converge_points(all, 0, {0, 0, 100}, 7);
  EXPECT_TRUE(vectors_near(all[0].normal, {-0.0995037f, 0, 0.9950372f}, 1e-6f));
  EXPECT_TRUE(vectors_near(all[1].normal, {0.0995037f, 0, 0.9950372f}, 1e-6f));
  EXPECT_TRUE(same_bits(all[0].point, bank[0].point));

  std::vector<hfg_hardpoint> one = bank;
  converge_points(one, 1, {0, 0, 100}, 7 | converge_this_point_only);
  EXPECT_TRUE(same_bits(one[0].normal, bank[0].normal));
  EXPECT_TRUE(vectors_near(one[1].normal, {0.0995037f, 0, 0.9950372f}, 1e-6f));

  // "This point only" with no current point, or one past the bank: nothing.
  for (int current : {-1, 2}) {
    // The index must be checked before it is used, as -1 and 2 both lie outside this bank of two.
    std::vector<hfg_hardpoint> none = bank;
    converge_points(none, current, {0, 0, 100}, 7 | converge_this_point_only);
    EXPECT_TRUE(same_bits(none[0].normal, bank[0].normal));
    EXPECT_TRUE(same_bits(none[1].normal, bank[1].normal));
  }
}

// ---- Transform dialog matrices ----

struct transform_case {
  // One point sent through a matrix and an offset. With exact set, the result must equal after
  // with no tolerance; the other rows go through a normalised axis or a 180 degree turn and may be
  // off by rounding.
  const char* what;
  tolvar::matrix M;
  vector3d t;
  vector3d before;
  vector3d after;
  bool exact;
};

void check_transform(const transform_case& c) {
  // The matrix applies first and the offset is added afterwards, so the offset is neither turned
  // nor scaled.
  const vector3d got = c.M * c.before + c.t;
  if (c.exact) {
    EXPECT_EQ(got.x, c.after.x) << c.what;
    EXPECT_EQ(got.y, c.after.y) << c.what;
    EXPECT_EQ(got.z, c.after.z) << c.what;
  } else {
    EXPECT_NEAR(got.x, c.after.x, 1e-5f) << c.what;
    EXPECT_NEAR(got.y, c.after.y, 1e-5f) << c.what;
    EXPECT_NEAR(got.z, c.after.z, 1e-5f) << c.what;
  }
}

bool is_identity(const tolvar::matrix& M) {
  // Relies on a default-constructed matrix being the identity. The byte comparison also rejects a
  // -0 among the elements.
  const tolvar::matrix I;
  return std::memcmp(M.m, I.m, sizeof M.m) == 0;
}

// A positive angle turns y towards -z about X, x towards +z about Y and x towards -y about Z. For
// rotation a zero axis means no turn, while for scaling it means all three axes. A scale factor of
// 0 leaves the point as it is instead of flattening the model. A custom axis scales along its own
// direction: (1, 1, 0) becomes (2, 2, 0).
TEST(TransformPages, RotateAndScale) {
  const vector3d zero{0, 0, 0};
  const transform_case cases[] = {
      {"rotate X 90", rotate_matrix({1, 0, 0}, 90), zero, {0, 1, 0}, {0, 0, -1}, true},
      {"rotate Y 90", rotate_matrix({0, 1, 0}, 90), zero, {1, 0, 0}, {0, 0, 1}, true},
      {"rotate Z 90", rotate_matrix({0, 0, 1}, 90), zero, {1, 0, 0}, {0, -1, 0}, true},
      {"rotate custom 0 45", rotate_matrix({0, 0, 0}, 45), zero, {1, 2, 3}, {1, 2, 3}, true},
      {"rotate about a long axis", rotate_matrix({0, 0, 5}, 180), zero, {1, 2, 3}, {-1, -2, 3},
       false},
      {"scale all 2", scale_matrix({0, 0, 0}, 2), zero, {1, 2, 3}, {2, 4, 6}, true},
      {"scale Y 3", scale_matrix({0, 1, 0}, 3), zero, {1, 2, 3}, {1, 6, 3}, true},
      {"scale X -1", scale_matrix({1, 0, 0}, -1), zero, {1, 2, 3}, {-1, 2, 3}, true},
      {"scale Z 0", scale_matrix({0, 0, 1}, 0), zero, {1, 2, 3}, {1, 2, 3}, true},
      {"scale custom diagonal 2", scale_matrix({1, 1, 0}, 2), zero, {1, 1, 0}, {2, 2, 0}, false},
  };
  for (const transform_case& c : cases) check_transform(c);

  EXPECT_TRUE(is_identity(rotate_matrix({0, 0, 0}, 45)));
  EXPECT_TRUE(is_identity(rotate_matrix({0.000001f, 0, 0}, 45)));  // shorter than 0.00001
  // Factor 0 gives the identity both for a single axis and for all axes at once.
  EXPECT_TRUE(is_identity(scale_matrix({0, 1, 0}, 0)));
  EXPECT_TRUE(is_identity(scale_matrix({0, 0, 0}, 0)));
  // Rotating about X by 90 is exactly the model's own X rotation.
  const tolvar::matrix R = rotate_matrix({1, 0, 0}, 90), X = tolvar::matrix::rotation_x_degrees(90);
  EXPECT_EQ(std::memcmp(R.m, X.m, sizeof R.m), 0);
  // An axis too short to give a direction never yields non-numbers.
  for (const tolvar::matrix& M : {scale_matrix({1e-40f, 0, 0}, 2), rotate_matrix({1e-40f, 0, 0}, 30)})
    for (float e : M.m) EXPECT_TRUE(std::isfinite(e));
}

std::array<std::string, 16> identity_cells() {
  std::array<std::string, 16> cells;
  // The cells run row by row, so the diagonal of the 4 by 4 grid is at 0, 5, 10 and 15.
  for (size_t i = 0; i < 16; ++i) cells[i] = i % 5 == 0 ? "1" : "0";
  return cells;
}

// Cells 3, 7 and 11 hold the offset, the other cells of the first three rows the matrix. For cell
// 0 = 2 and cell 3 = 5, x becomes 2 * 1 + 5 = 7. In the row test, y becomes 10 + 2 * 100 = 210,
// which would differ if rows and columns were swapped. Text that does not start with a plain
// decimal number reads as 0, and reading stops at the first character that does not fit, so 2,5
// gives 2.
TEST(TransformPages, MatrixCells) {
  struct cells_case {
    const char* what;
    std::vector<std::pair<int, const char*>> edits;
    vector3d before;
    vector3d after;
  } cases[] = {
      {"as opened: the identity", {}, {1, 2, 3}, {1, 2, 3}},
      {"cell 0 2, cell 3 5", {{0, "2"}, {3, "5"}}, {1, 1, 1}, {7, 1, 1}},
      {"cell 0 abc reads 0", {{0, "abc"}}, {1, 1, 1}, {0, 1, 1}},
      {"offset cells 3, 7, 11", {{3, "1.5"}, {7, " -2"}, {11, "3e1"}}, {0, 0, 0}, {1.5f, -2, 30}},
      {"rows are rows", {{1, "1"}, {6, "2"}, {8, "4"}}, {1, 10, 100}, {11, 210, 104}},
      {"the fourth row is not read", {{12, "9"}, {13, "9"}, {14, "9"}, {15, "0"}}, {1, 2, 3}, {1, 2, 3}},
      {"a comma is no decimal point", {{0, "2,5"}}, {1, 1, 1}, {2, 1, 1}},
      {"no hexadecimal, no infinity", {{0, "0x10"}, {3, "inf"}, {5, "nan"}}, {1, 1, 1}, {0, 0, 1}},
  };
  for (const cells_case& c : cases) {
    // Starts from the identity for each case, so the edits of one row do not reach the next.
    std::array<std::string, 16> cells = identity_cells();
    for (const auto& edit : c.edits) cells[static_cast<size_t>(edit.first)] = edit.second;
    const std::pair<tolvar::matrix, vector3d> m = matrix_from_cells(cells);
    check_transform({c.what, m.first, m.second, c.before, c.after, true});
  }
}

// ---- insignia projection ----

TEST(InsigniaProjection, WorksInTheSubobjectsFrame) {
  // Detail level 0 is subobject 3 at (10, 0, 0); the user's position
  // (12, 0, 0) is (2, 0, 0) in the subobject's frame.
  const hfg_file model = record_fixtures::quad_model(4, 3, {10, 0, 0});
  hfg_insig_generator g;
  g.position = {12, 0, 0};
  g.subdivision = 16;

  // The expected result, made by calling generate directly on the subobject's polygons with the
  // position already moved: 12 - 10 = 2.
  hfg_insig reference;
  reference.generator = g;
  reference.generator.position = {2, 0, 0};
  ASSERT_TRUE(reference.generate(model.subobjects[3].polygons, g.merge_threshold));
  // Without faces the comparison loop below would have nothing to check and would pass for any
  // result.
  ASSERT_FALSE(reference.faces.empty());

  const std::optional<hfg_insig> got = project_insignia(model, 0, g);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->lod, 0);
  // Ends the test on a different count, as the loop below indexes both lists with the same i.
  ASSERT_EQ(got->faces.size(), reference.faces.size());
  for (size_t i = 0; i < got->faces.size(); ++i)
    EXPECT_EQ(std::memcmp(&got->faces[i], &reference.faces[i], sizeof(hfg_insig_face)), 0);
  // The projection runs in the subobject's frame, so the subobject's place (10, 0, 0) has to be
  // added to the offset to get back to the model's frame.
  const vector3d expected_offset = reference.offset + vector3d{10, 0, 0};
  EXPECT_EQ(got->offset.x, expected_offset.x);
  EXPECT_EQ(got->offset.y, expected_offset.y);
  EXPECT_EQ(got->offset.z, expected_offset.z);
  // The settings come back as the user entered them.
  EXPECT_EQ(got->generator.position.x, 12.0f);
  EXPECT_TRUE(got->generator == g);
}

// A refusal is an empty optional. The level must exist, it must name an existing subobject, and
// the generator's settings must describe a square that can be projected.
TEST(InsigniaProjection, RefusesWhatNamesNothingOrCannotProject) {
  hfg_file two_levels = record_fixtures::quad_model(4);
  // Two levels make 0 and 1 valid, so 2 is the first level past the list. Both name existing
  // subobjects, which leaves the level number or the generator as the only cause of a refusal.
  two_levels.header.detail_levels = {0, 1};
  hfg_file dangling = record_fixtures::quad_model(4);
  dangling.header.detail_levels = {9};
  hfg_file negative = record_fixtures::quad_model(4);
  negative.header.detail_levels = {-1};
  const hfg_insig_generator defaults;
  hfg_insig_generator no_up;
  no_up.up = {0, 0, 0};
  hfg_insig_generator no_length;
  no_length.length = 0;
  hfg_insig_generator parallel;
  parallel.up = {2, 0, 0};

  struct refusal {
    const char* what;
    // model and generator are references to the locals above, so these must outlive the table.
    const hfg_file& model;
    int lod;
    const hfg_insig_generator& generator;
  } cases[] = {
      {"LOD 5 of 2", two_levels, 5, defaults},
      {"LOD 2 of 2", two_levels, 2, defaults},
      {"LOD -1", two_levels, -1, defaults},
      {"a level naming subobject 9 of 4", dangling, 0, defaults},
      {"a level naming subobject -1", negative, 0, defaults},
      {"up (0, 0, 0)", two_levels, 0, no_up},
      {"length 0", two_levels, 0, no_length},
      {"up along the projection", two_levels, 0, parallel},
  };
  for (const refusal& c : cases)
    EXPECT_FALSE(project_insignia(c.model, c.lod, c.generator).has_value()) << c.what;
  // The counter-check: the same model and default settings work for level 1, so the refusals above
  // do not come from the fixture itself.
  EXPECT_TRUE(project_insignia(two_levels, 1, defaults).has_value());
}

}  // namespace
