/*
 * Checks the conversion between model records and the point sets drawn over the model, in both
 * directions. The overlay builders turn eyes, paths, turrets, banks and the like into lists of
 * points with flags and colours, and the write_back functions copy edited points into the records
 * again. A write-back relies on the set having the same shape as the records, so an edit that
 * changes a point count needs a newly built set. Colours come from the global editor_colors, which
 * one test replaces for its duration. The last test covers the splitting and merging of weapon
 * banks by type that goes before and after such edits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/core/color_sets.h"
#include "support/chunk_fixture.h"
#include "workspace/logic/chunk_overlays.h"
#include "workspace/logic/weapon_banks.h"

namespace {

void expect_vec(const vector3d& a, const vector3d& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-5) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5) << what;
  EXPECT_NEAR(a.z, b.z, 1e-5) << what;
}

// Distinct colours in every set, restored afterwards.
struct distinct_colors {
  color_options saved[color_set_count];
  distinct_colors() {
    for (int s = 0; s < color_set_count; ++s) {
      saved[s] = editor_colors[s];
      auto c = [&](int k) {
        // Green holds the slot and blue the set, so two colours differ even where the red sum
        // wraps at 256. Set 2, slot 3 gives (23, 3, 2, 255).
        return color_rgba{static_cast<std::uint8_t>(10 * s + k), static_cast<std::uint8_t>(k),
                          static_cast<std::uint8_t>(s), 255};
      };
      editor_colors[s].unselected = c(1);
      editor_colors[s].selected_list = c(2);
      editor_colors[s].selected_item = c(3);
    }
  }
  // Also runs when a failed ASSERT returns early, so the changed global colours do not leak into
  // other tests.
  ~distinct_colors() {
    for (int s = 0; s < color_set_count; ++s) editor_colors[s] = saved[s];
  }
};

packed_color packed(const color_rgba& c) { return make_color(c.r, c.g, c.b, c.a); }

// One row per overlay builder. flags is compared as a plain number, so a change in a flag's value
// shows up here too. list_sizes gives the number of points in each list, in order.
struct panel_case {
  const char* name;
  std::function<overlay_point_set(const hfg_file&)> build;
  int flags;
  int color_set;  // -1: colours 0
  std::vector<size_t> list_sizes;
};

}  // namespace

// Eyes share one list, while paths, turrets and gun banks get one list per record: {2, 1} for the
// paths are the vertex counts of two paths. Guns and missiles pass through split_banks and
// typed_banks first, so the overlay sees banks of a single type.
TEST(ChunkOverlays, FlagsListsAndColoursOfEveryKind) {
  // Has to exist before the builders run, because they read editor_colors. If two sets shared a
  // colour, a builder that used the wrong set could still pass.
  distinct_colors colors;
  const hfg_file m = make_chunk_fixture();
  const std::vector<panel_case> cases = {
      {"eyes", [](const hfg_file& m) { return eye_overlay(m.eyes); }, 2, COLOR_EYE, {1}},
      {"specials", [](const hfg_file& m) { return special_overlay(m.specials); }, 1, COLOR_SPCL, {1}},
      {"paths", [](const hfg_file& m) { return path_overlay(m.paths); }, 5, COLOR_PATH, {2, 1}},
      {"turrets", [](const hfg_file& m) { return turret_overlay(m.turrets); }, 10, COLOR_TGUN, {2, 2}},
      {"glow banks", [](const hfg_file& m) { return glow_bank_overlay(m.glow_banks); }, 3, COLOR_GLOW, {1}},
      {"thrusters", [](const hfg_file& m) { return thruster_overlay(m.thrusters); }, 3, COLOR_FUEL, {2}},
      {"docks", [](const hfg_file& m) { return dock_overlay(m.docks); }, 2, COLOR_DOCK, {1}},
      {"guns", [](const hfg_file& m) { return weapon_overlay(typed_banks(split_banks(m.weapon_banks, 0), 0), 0); },
       2, COLOR_GPNT, {2, 2}},
      {"missiles", [](const hfg_file& m) { return weapon_overlay(typed_banks(split_banks(m.weapon_banks, 1), 1), 1); },
       2, COLOR_MPNT, {2}},
      {"subobject", [](const hfg_file& m) { return subobject_overlay(m.subobjects[1].offset); }, 16, -1, {1}},
      {"no points", [](const hfg_file&) { return default_overlay_set(); }, 16, -1, {}},
  };
  for (const panel_case& c : cases) {
    overlay_point_set s = c.build(m);
    EXPECT_EQ(s.flags, c.flags) << c.name;
    EXPECT_EQ(s.detail_level, -1) << c.name;
    std::vector<size_t> sizes;
    for (const auto& l : s.lists) sizes.push_back(l.size());
    EXPECT_EQ(sizes, c.list_sizes) << c.name;
    if (c.color_set < 0) {
      EXPECT_EQ(s.selected_item_color, 0u) << c.name;
      EXPECT_EQ(s.selected_list_color, 0u) << c.name;
      EXPECT_EQ(s.unselected_color, 0u) << c.name;
    } else {
      const color_options& o = editor_colors[c.color_set];
      EXPECT_EQ(s.selected_item_color, packed(o.selected_item)) << c.name;
      EXPECT_EQ(s.selected_list_color, packed(o.selected_list)) << c.name;
      EXPECT_EQ(s.unselected_color, packed(o.unselected)) << c.name;
    }
  }
  // The colours are read at every call.
  editor_colors[COLOR_PATH].selected_item = color_rgba{1, 2, 3, 4};
  EXPECT_EQ(path_overlay(m.paths).selected_item_color, make_color(1, 2, 3, 4));
  // The auto-centre takes only its selected-item colour.
  overlay_point_set a = auto_centre_overlay(make_vector(1, 2, 3));
  EXPECT_EQ(a.flags, overlay_hidden);
  EXPECT_EQ(a.selected_item_color, packed(editor_colors[COLOR_ACEN].selected_item));
  EXPECT_EQ(a.selected_list_color, 0u);
  EXPECT_EQ(a.unselected_color, 0u);
  ASSERT_EQ(a.lists.size(), 1u);
  ASSERT_EQ(a.lists[0].size(), 1u);
  expect_vec(a.lists[0][0].position, make_vector(1, 2, 3), "auto-centre point");
}

TEST(ChunkOverlays, PointsCarryTheirRecordsFields) {
  hfg_file m = make_chunk_fixture();
  // Arm and base differ here, so the check for 3 below proves that the arm wins when both are set.
  // The second turret has arm -1 and must fall back to its base.
  m.turrets[0].arm_subobject = 3;
  m.turrets[0].base_subobject = 2;
  m.turrets[1].arm_subobject = -1;
  m.turrets[1].base_subobject = 2;
  overlay_point_set t = turret_overlay(m.turrets);
  EXPECT_EQ(t.lists[0][1].subobject, 3);  // on the arm
  EXPECT_EQ(t.lists[1][0].subobject, 2);  // no arm: on the base
  expect_vec(t.lists[1][1].position, make_vector(0, 1, 1), "fire point");
  expect_vec(t.lists[1][1].normal, make_vector(0, 1, 0), "turret normal");

  // A parent of 5 shows that the glow overlay does not pass the bank's parent on: its points
  // report -1.
  m.glow_banks[0].parent_subobject = 5;
  overlay_point_set g = glow_bank_overlay(m.glow_banks);
  EXPECT_EQ(g.lists[0][0].subobject, -1);
  EXPECT_FLOAT_EQ(g.lists[0][0].radius, 4);

  overlay_point_set e = eye_overlay(m.eyes);
  EXPECT_EQ(e.lists[0][0].subobject, 0);
  expect_vec(e.lists[0][0].position, make_vector(0, 1, 20), "eye offset");
  EXPECT_FLOAT_EQ(e.lists[0][0].radius, 0);

  overlay_point_set s = special_overlay(m.specials);
  EXPECT_FLOAT_EQ(s.lists[0][0].radius, 20);
  expect_vec(s.lists[0][0].normal, make_vector(0, 0, 0), "special normal");

  overlay_point_set p = path_overlay(m.paths);
  EXPECT_FLOAT_EQ(p.lists[0][0].radius, 300);
  EXPECT_EQ(p.lists[0][0].subobject, -1);

  // No eye points: still one (empty) list.
  overlay_point_set none = eye_overlay({});
  ASSERT_EQ(none.lists.size(), 1u);
  EXPECT_TRUE(none.lists[0].empty());
}

// The write-backs compare the shape of the set with the records before they change anything. On a
// mismatch they return false and the records stay as they were, so a set built from older records
// cannot be applied halfway.
TEST(ChunkOverlays, WriteBackTakesAllOrNothing) {
  const hfg_file m = make_chunk_fixture();
  // Three glow banks of two points; list 2 of the set has one point.
  std::vector<hfg_glow_array> banks(3, m.glow_banks[0]);
  // The fixture's bank has one point. With two, a list can lose one and still not be empty.
  for (auto& b : banks) b.points.resize(2);
  overlay_point_set s = glow_bank_overlay(banks);
  for (auto& l : s.lists)
    for (auto& p : l) {
      p.position = make_vector(7, 7, 7);
      p.normal = make_vector(0, 1, 0);
      p.radius = 9;
    }
  overlay_point_set bad = s;
  // With the fault in the last list, a write that checked bank by bank would already have changed
  // banks 0 and 1 on reaching it. The comparison with before catches that.
  bad.lists[2].pop_back();
  auto before = banks;
  EXPECT_FALSE(write_back_glow_banks(bad, banks));
  EXPECT_EQ(banks, before);
  EXPECT_TRUE(write_back_glow_banks(s, banks));
  expect_vec(banks[0].points[1].position, make_vector(7, 7, 7), "glow position");
  expect_vec(banks[2].points[0].normal, make_vector(0, 1, 0), "glow normal");
  EXPECT_FLOAT_EQ(banks[1].points[0].radius, 9);
  // Properties are not part of the point set and must come through the write untouched.
  EXPECT_EQ(banks[1].properties, m.glow_banks[0].properties);

  // Turrets: point 0's normal becomes the turret's; the others are not read.
  auto turrets = m.turrets;
  overlay_point_set t = turret_overlay(turrets);
  t.lists[0][0].normal = make_vector(1, 0, 0);
  // Differs from the normal of point 0, so the check below fails if a later point sets the
  // turret's normal.
  t.lists[0][1].normal = make_vector(0, 0, 1);
  t.lists[0][1].position = make_vector(4, 4, 4);
  ASSERT_TRUE(write_back_turrets(t, turrets));
  expect_vec(turrets[0].normal, make_vector(1, 0, 0), "turret normal");
  expect_vec(turrets[0].fire_points[1], make_vector(4, 4, 4), "fire point");
  EXPECT_EQ(turrets[0].base_subobject, m.turrets[0].base_subobject);
  // A turret without fire points keeps its normal on an empty list.
  turrets[1].fire_points.clear();
  // Built again because the point count has changed: the earlier set still holds two points for
  // this turret and would no longer match.
  t = turret_overlay(turrets);
  ASSERT_TRUE(write_back_turrets(t, turrets));
  expect_vec(turrets[1].normal, make_vector(0, 1, 0), "normal of a turret without points");

  // Paths: one list fewer, or one point fewer, changes nothing.
  auto paths = m.paths;
  overlay_point_set p = path_overlay(paths);
  overlay_point_set fewer_lists = p;
  fewer_lists.lists.pop_back();
  EXPECT_FALSE(write_back_paths(fewer_lists, paths));
  overlay_point_set fewer_points = p;
  // Path 1 has one vertex, so clearing its list keeps the list count right and makes only the
  // point count wrong.
  fewer_points.lists[1].clear();
  EXPECT_FALSE(write_back_paths(fewer_points, paths));
  EXPECT_EQ(paths, m.paths);
  // Changes a single vertex. That vertex 0 still has radius 300 afterwards shows that values reach
  // their own vertex.
  p.lists[0][1].radius = 55;
  ASSERT_TRUE(write_back_paths(p, paths));
  EXPECT_FLOAT_EQ(paths[0].verts[1].radius, 55);
  EXPECT_FLOAT_EQ(paths[0].verts[0].radius, 300);
  EXPECT_EQ(paths[0].name, "$path03");

  // Eyes take offset, normal and the subobject the view reports.
  auto eyes = m.eyes;
  overlay_point_set e = eye_overlay(eyes);
  // The fixture's eye is on subobject 0, so 2 is a real change of parent.
  e.lists[0][0].subobject = 2;
  e.lists[0][0].normal = make_vector(1, 0, 0);
  ASSERT_TRUE(write_back_eyes(e, eyes));
  EXPECT_EQ(eyes[0].parent_subobject, 2);
  overlay_point_set two = e;
  // As eyes sit in one list, its length must equal the number of eyes. Two points for one eye are
  // refused.
  two.lists[0].push_back(two.lists[0][0]);
  EXPECT_FALSE(write_back_eyes(two, eyes));

  // Specials take point and radius, keep name and properties.
  auto specials = m.specials;
  overlay_point_set sp = special_overlay(specials);
  sp.lists[0][0].radius = 33;
  ASSERT_TRUE(write_back_specials(sp, specials));
  EXPECT_FLOAT_EQ(specials[0].radius, 33);
  EXPECT_EQ(specials[0].name, "$Engine");

  // Docks and banks: point and normal.
  auto docks = m.docks;
  overlay_point_set d = dock_overlay(docks);
  d.lists[0][0].position = make_vector(1, 1, 1);
  ASSERT_TRUE(write_back_docks(d, docks));
  expect_vec(docks[0].points[0].point, make_vector(1, 1, 1), "dock point");
  EXPECT_EQ(docks[0].properties, m.docks[0].properties);
  // These banks are a working copy made from the model's list. The write-back changes the copy,
  // and merge_banks is what brings such a copy back into a whole list.
  auto guns = typed_banks(split_banks(m.weapon_banks, 0), 0);
  overlay_point_set w = weapon_overlay(guns, 0);
  w.lists[1].push_back(w.lists[1][0]);
  EXPECT_FALSE(write_back_weapons(w, guns));
  // Taking the extra point off restores the shape, so the same set is accepted from here on.
  w.lists[1].pop_back();
  w.lists[1][0].normal = make_vector(1, 0, 0);
  ASSERT_TRUE(write_back_weapons(w, guns));
  expect_vec(guns[1].points[0].normal, make_vector(1, 0, 0), "gun normal");

  // One-point panels need one list of one point.
  vector3d point = make_vector(1, 2, 3);
  // One set serves both write-backs, as they ask for the same shape. point must stay at (1, 2, 3)
  // through both refusals.
  overlay_point_set one = auto_centre_overlay(point);
  one.lists[0][0].position = make_vector(4, 5, 6);
  overlay_point_set two_points = one;
  two_points.lists[0].push_back(one.lists[0][0]);
  EXPECT_FALSE(write_back_auto_centre(two_points, point));
  EXPECT_FALSE(write_back_subobject(two_points, point));
  expect_vec(point, make_vector(1, 2, 3), "unchanged");
  EXPECT_TRUE(write_back_subobject(one, point));
  expect_vec(point, make_vector(4, 5, 6), "moved");
}

TEST(InsigniaOverlay, FacesPreviewAndNothing) {
  hfg_insig ins;
  ins.lod = 2;
  ins.generator.projection = make_vector(-1, 0, 0);
  ins.generator.up = make_vector(0, 1, 0);
  ins.generator.length = 3;
  ins.generator.position = make_vector(0, 0, 0);
  overlay_point_set s = insignia_overlay(&ins);
  EXPECT_EQ(s.flags, 34);
  EXPECT_EQ(s.detail_level, 2);
  EXPECT_EQ(s.selected_item_color, make_color(64, 32, 32, 255));
  EXPECT_EQ(s.selected_list_color, make_color(64, 0, 32, 255));
  EXPECT_EQ(s.unselected_color, make_color(64, 0, 0, 255));
  ASSERT_EQ(s.lists.size(), 2u);
  ASSERT_EQ(s.lists[0].size(), 1u);
  ASSERT_EQ(s.lists[1].size(), 4u);
  expect_vec(s.lists[0][0].position, make_vector(0, 0, 0), "centre");
  const vector3d corners[4] = {make_vector(0, 1.5f, 1.5f), make_vector(0, 1.5f, -1.5f),
                               make_vector(0, -1.5f, -1.5f), make_vector(0, -1.5f, 1.5f)};
  for (int k = 0; k < 4; ++k) expect_vec(s.lists[1][k].position, corners[k], "corner " + std::to_string(k));
  for (const auto& l : s.lists)
    for (const overlay_point& p : l) {
      expect_vec(p.normal, make_vector(-10, 0, 0), "preview normal");
      EXPECT_EQ(p.subobject, -1);
    }

  // No preview for settings that give no square.
  struct row {
    const char* what;
    vector3d projection, up;
    float length;
  };
  const row none[] = {
      {"zero projection", make_vector(0, 0, 0), make_vector(0, 1, 0), 3},
      {"zero up", make_vector(-1, 0, 0), make_vector(0, 0, 0), 3},
      {"up along the projection", make_vector(-1, 0, 0), make_vector(2, 0, 0), 3},
      {"length 0", make_vector(-1, 0, 0), make_vector(0, 1, 0), 0},
      {"length not a number", make_vector(-1, 0, 0), make_vector(0, 1, 0), std::nanf("")},
  };
  for (const row& r : none) {
    // A copy for each row, so that ins keeps its good settings for the checks further down.
    hfg_insig i = ins;
    i.generator.projection = r.projection;
    i.generator.up = r.up;
    i.generator.length = r.length;
    overlay_point_set n = insignia_overlay(&i);
    EXPECT_EQ(n.flags, 34) << r.what;
    EXPECT_EQ(n.detail_level, 2) << r.what;
    EXPECT_TRUE(n.lists.empty()) << r.what;
  }

  // With faces: a closed triangle per face, shifted by the offset.
  hfg_insig faces = ins;
  faces.offset = make_vector(1, 0, 0);
  hfg_insig_face f;
  f.point[1] = make_vector(0, 2, 0);
  faces.faces = {f, f};
  overlay_point_set fs = insignia_overlay(&faces);
  EXPECT_EQ(fs.flags, 32);
  ASSERT_EQ(fs.lists.size(), 2u);
  ASSERT_EQ(fs.lists[1].size(), 3u);
  // The face's corner (0, 2, 0) plus the offset (1, 0, 0) gives (1, 2, 0).
  expect_vec(fs.lists[1][1].position, make_vector(1, 2, 0), "shifted corner");

  // No current insignia.
  overlay_point_set empty = insignia_overlay(nullptr);
  EXPECT_EQ(empty.flags, overlay_hidden);
  EXPECT_TRUE(empty.lists.empty());
  EXPECT_EQ(empty.detail_level, -1);
  EXPECT_EQ(empty.unselected_color, make_color(64, 0, 0, 255));

  // Dragging the centre moves the generator; a set from faces does not.
  s.lists[0][0].position = make_vector(5, 0, 0);
  ASSERT_TRUE(write_back_insignia(s, ins));
  expect_vec(ins.generator.position, make_vector(5, 0, 0), "generator moved");
  // The set from faces also has two lists here, so the number of lists alone would not tell it
  // from a preview.
  EXPECT_FALSE(write_back_insignia(fs, faces));
  overlay_point_set no_lists;
  EXPECT_FALSE(write_back_insignia(no_lists, ins));
}

// split_banks picks the banks of one type as bare point lists, and typed_banks puts the type back
// on. merge_banks then places the saved type first, followed by the model's banks of other types
// in their old order. The order in the model therefore depends on which type was saved last.
TEST(WeaponBanks, SplitAndMergeKeepOtherTypes) {
  // A gun, C missile, B gun, D of type 2.
  std::vector<hfg_slot> model(4);
  const int types[4] = {0, 1, 0, 2};
  for (int i = 0; i < 4; ++i) {
    model[i].type = types[i];
    hfg_hardpoint h;
    // x holds the bank's index in the model, which lets the checks follow a bank through the
    // reordering.
    h.point = make_vector(static_cast<float>(i), 0, 0);
    model[i].points = {h};
  }
  auto guns = split_banks(model, 0);
  ASSERT_EQ(guns.size(), 2u);
  EXPECT_FLOAT_EQ(guns[1][0].point.x, 2);
  EXPECT_EQ(split_banks(model, 1).size(), 1u);

  auto after_gun_save = merge_banks(typed_banks(guns, 0), 0, model);
  std::vector<float> xs;
  for (auto& b : after_gun_save) xs.push_back(b.points[0].point.x);
  EXPECT_EQ(xs, (std::vector<float>{0, 2, 1, 3}));  // A, B, C, D
  // Merges into the result of the gun save, not into model. C moves to the front, and A, B and D
  // follow in the order they had there.
  auto after_missile_save = merge_banks(typed_banks(split_banks(after_gun_save, 1), 1), 1, after_gun_save);
  xs.clear();
  for (auto& b : after_missile_save) xs.push_back(b.points[0].point.x);
  EXPECT_EQ(xs, (std::vector<float>{1, 0, 2, 3}));  // C, A, B, D
  EXPECT_EQ(after_missile_save[3].type, 2);

  // A new gun bank comes after the other guns, before the missiles.
  guns.push_back({});
  // The empty bank is kept, not skipped: the guns take indices 0 to 2, then come C and D, which
  // makes 3 + 2 = 5.
  auto with_new = merge_banks(typed_banks(guns, 0), 0, model);
  ASSERT_EQ(with_new.size(), 5u);
  EXPECT_EQ(with_new[2].type, 0);
  EXPECT_TRUE(with_new[2].points.empty());
  EXPECT_EQ(with_new[3].type, 1);
}
