// The record editors in real windows: every record survives being shown and
// read back, the rows and their labels, the suggestion lists, the index-path
// overrides, the transforms, the insignia's projection controls and
// "Project", and pickers that keep a -1 the user never changed.
#include "workspace/record_editors/record_test_window.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editors/index_array_ctrls.h"
#include "editors/value_array_ctrls.h"
#include "app/core/model_names.h"
#include "model/hfg_file.h"
#include "support/fake_editor_services.h"
#include "workspace/logic/insignia_projection.h"
#include "workspace/record_fixtures.h"
#include "workspace/record_lists.h"
#include "workspace/sobj_ctrl.h"

namespace {

using strings = std::vector<std::string>;

// Names for the pickers: subobjects a, b, c and paths p0, p1.
void fake_names(fake_editor_services& services) {
  // Three subobject names make 0 to 2 the valid picks, and two path names 0 and 1. The tests below
  // stay inside those ranges for a plain round trip and step outside, with -1 or 7, where a picker
  // has no entry to show.
  services.subobject_names = {"a", "b", "c"};
  services.path_names = {"p0", "p1"};
}

// Values chosen so that every field is off its default and "%f" shows them
// exactly.
hfg_pvert vert(float k) { return {{1.5f * k, -2.25f, 3}, 4.5f + k}; }
// The normal has unit length, 0.36 + 0.64 = 1. Neither 0.6 nor 0.8 is exact in binary, but
// "0.600000" parses back to the same float, so exact comparisons still hold.
hfg_hardpoint hard_point(float k) { return {{k, 2, 3.125f}, {0, 0.6f, 0.8f}}; }
// glow(1) is {1, -1, 0.5}, {1, 0, 0}, 3.5. k changes both the position and the radius, so points
// swapped or repeated in a list fail the comparison.
hfg_thrust_glow glow(float k) { return {{k, -1, 0.5f}, {1, 0, 0}, 2.5f + k}; }

hfg_insig_face face(float k) {
  hfg_insig_face f;
  for (int i = 0; i < 3; ++i) {
    f.point[i] = {k + i, -k * i, 0.25f * i + 1};
    f.u[i] = 0.125f * (i + 1);
    f.v[i] = 1 - 0.25f * i;
  }
  return f;
}

hfg_insig_generator generator() {
  hfg_insig_generator g;
  g.position = {1, 2, 3};
  g.projection = {0, 0, -1};
  g.up = {1, 0, 0};
  g.length = 5.5f;
  g.back_off = 0.125f;
  g.subdivision = 64;
  g.merge_threshold = 0.5f;
  return g;
}

// The round trip test uses this in place of a bare ==: two generators that differ in subdivision
// alone, say 64 against 16, compare equal, so == would miss a field the editor lost.
void expect_same_generator(const hfg_insig_generator& got, const hfg_insig_generator& want) {
  EXPECT_TRUE(got == want);
  // Left out of the record's equality, so checked on their own.
  EXPECT_EQ(got.back_off, want.back_off);
  EXPECT_EQ(got.subdivision, want.subdivision);
}

class record_editor_test : public record_window_test {
 protected:
  // Builds E as a list builds its item editor, shows `value`, reads it back.
  template <class E, class R>
  R round_trip(const R& value) {
    // The editor belongs to its parent window, as wxWidgets children do, so it is made with a raw
    // new and not deleted directly. E must be named at the call, since no argument reveals it; R
    // follows from the record passed.
    E* editor = new E(parent, 0, 30, 90, 40, "Item", wxVERTICAL);
    editor->set_value(value);
    R back = editor->get_value();
    // A second read changes nothing either.
    R again = editor->get_value();
    // Reading can have side effects, as the insignia editor's get_value has on its projection
    // controls, so the second read checks that none of them reaches the record.
    EXPECT_TRUE(back == again);
    editor->Destroy();
    return back;
  }
};

TEST_F(record_editor_test, EveryRecordSurvivesShowAndReadBack) {
  // The fake is not handed to the editors: they reach it on their own, so it must be alive, with
  // its names filled in, before the first one is built.
  fake_editor_services services;
  fake_names(services);
  log->clear();

  EXPECT_TRUE(round_trip<path_vert_ctrl>(vert(1)) == vert(1));
  EXPECT_TRUE(round_trip<hard_point_ctrl>(hard_point(1)) == hard_point(1));
  EXPECT_TRUE(round_trip<glow_point_ctrl>(glow(1)) == glow(1));
  const hfg_eye_pos eye{2, {1, 2, 3}, {0, -1, 0}};
  EXPECT_TRUE(round_trip<eye_point_ctrl>(eye) == eye);
  const hfg_crs_sect section{7.25f, 3.5f};
  EXPECT_TRUE(round_trip<cross_section_editor>(section) == section);
  const hfg_insig_face_vert corner{{1, -2, 3}, 0.25f, 0.75f};
  EXPECT_TRUE(round_trip<insignia_vert_ctrl>(corner) == corner);
  expect_same_generator(round_trip<insignia_generator_ctrl>(generator()), generator());

  // All nine values of a face, corner by corner.
  const hfg_insig_face want = face(2);
  const hfg_insig_face f = round_trip<insignia_face_ctrl>(want);
  // Bytes are compared here, not values, so even the sign of zero has to survive: the -0 in
  // face(2) must be read back as -0, which == on floats would not tell from 0.
  EXPECT_EQ(std::memcmp(&f, &want, sizeof f), 0);

  hfg_path path;
  path.name = "$Path03";
  path.parent = "Engine";
  path.verts = {vert(1), vert(2)};
  EXPECT_TRUE(round_trip<path_ctrl>(path) == path);

  hfg_thruster thruster;
  // The list shows one point at a time in a single item editor. Three different points check that
  // those not on display are kept too, and in order.
  thruster.points = {glow(1), glow(2), glow(3)};
  thruster.properties = "$engine_subsystem=Engine";
  EXPECT_TRUE(round_trip<thruster_bank_point_ctrl>(thruster) == thruster);

  hfg_glow_array bank;
  // The six numbers differ from one another, so two fields read back in each other's place would
  // fail. The negative off_time checks that a sign is kept.
  bank.displacement_time = 10;
  bank.on_time = 20;
  bank.off_time = -30;
  bank.parent_subobject = 1;
  bank.lod = 2;
  bank.type = 3;
  bank.properties = "$glow_texture=glow01";
  bank.points = {glow(4), glow(5)};
  EXPECT_TRUE(round_trip<glow_bank_point_ctrl>(bank) == bank);

  hfg_turret turret;
  // The type has no row in this editor, which labels only base, arm, normal and points, so it has
  // to be carried over from set_value to get_value.
  turret.type = 1;
  turret.base_subobject = 2;
  turret.arm_subobject = 1;
  turret.normal = {0, 1, 0};
  turret.fire_points = {{1, 2, 3}, {-1, 2, 3}};
  const hfg_turret turret_back = round_trip<turret_ctrl>(turret);
  EXPECT_TRUE(turret_back == turret);
  EXPECT_EQ(turret_back.type, 1);

  hfg_dock_point dock;
  dock.properties = "$name=Bay 1";
  dock.paths = {1, 0};
  dock.points = {hard_point(1), hard_point(2)};
  EXPECT_TRUE(round_trip<dock_pnt_ctrl>(dock) == dock);

  hfg_insig insignia;
  insignia.lod = 1;
  insignia.offset = {0.5f, 0, -1};
  insignia.faces = {face(1), face(3)};
  // A read-back with faces present switches the projection controls off; the generator still has
  // to come back from them whole.
  insignia.generator = generator();
  const hfg_insig insignia_back = round_trip<insignia_ctrl>(insignia);
  EXPECT_TRUE(insignia_back == insignia);
  expect_same_generator(insignia_back.generator, insignia.generator);

  hfg_special special;
  special.name = "$Engine";
  special.properties = "$special=subsystem\n$fov=180";
  special.point = {0, 0, -100};
  special.radius = 12.5f;
  EXPECT_TRUE(round_trip<spcl_point_ctrl>(special) == special);

  // Showing and reading sends nothing.
  EXPECT_EQ(log->count(EDITOR_DATA_CHANGED), 0) << log->text();
}

TEST_F(record_editor_test, TurretTypeIsKeptAndANewTurretStaysAGun) {
  fake_editor_services services;
  fake_names(services);
  auto* editor = new turret_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  EXPECT_EQ(editor->get_value().type, 0);
  hfg_turret missile;
  missile.type = 1;
  editor->set_value(missile);
  EXPECT_EQ(editor->get_value().type, 1);
  // A default turret shown after a missile: the type the editor holds has to be replaced along
  // with the record, not carried over from the previous one.
  editor->set_value(hfg_turret{});
  EXPECT_EQ(editor->get_value().type, 0);
}

// The four rows cover name, axis, offset and properties. Parent, radius, geometric center,
// bounding box and polygons have no field, so they come back only if the editor keeps the rest of
// the record it was given. Dropping them would strip the geometry from a subobject whose name was
// edited.
TEST_F(record_editor_test, SubobjectEditorKeepsWhatItDoesNotShow) {
  hfg_sobj s;
  s.parent = 2;
  s.radius = 3.75f;
  s.offset = {1, 2, 3};
  s.geometric_center = {0.5f, 0.5f, 0.5f};
  s.bbox_min = {-1, -2, -3};
  s.bbox_max = {1, 2, 3};
  s.name = "turret01a";
  s.properties = "$special=subsystem\n";
  s.movement_type = 1;
  s.movement_axis = 3;
  s.polygons = {record_fixtures::facing_quad()};

  auto* editor = new sobj_ctrl(parent, 0, 0, 60, 440, "", wxVERTICAL);
  editor->set_value(s);
  const hfg_sobj back = editor->get_value();
  EXPECT_TRUE(back == s);
  EXPECT_EQ(back.parent, 2);
  EXPECT_EQ(back.radius, 3.75f);
  EXPECT_TRUE(back.geometric_center == s.geometric_center);
  EXPECT_TRUE(back.bbox_min == s.bbox_min && back.bbox_max == s.bbox_max);
  ASSERT_EQ(back.polygons.size(), 1u);
  EXPECT_TRUE(back.polygons[0] == s.polygons[0]);

  // Not moving: shown as "None" whatever the axis, read back as 0, 0.
  hfg_sobj fixed = s;
  fixed.movement_type = 0;
  fixed.movement_axis = 2;
  // The editor still shows axis 3 from the record before, so selection 0 means that set_value
  // moved the buttons and did not just leave them alone.
  editor->set_value(fixed);
  EXPECT_EQ(editor->axis_ctrl->radio->GetSelection(), 0);
  EXPECT_EQ(editor->get_value().movement_axis, 0);
  EXPECT_EQ(editor->get_value().movement_type, 0);

  // Picking "Y Axis" gives axis 2 and a moving subobject; "None" 0 and 0.
  struct pick {
    // Position in the radio box, with "None" first. axis and type are what the record must hold
    // after the click: button n gives axis n, and type is 0 for button 0 and 1 for the other
    // three.
    int button;
    int axis;
    int type;
  } picks[] = {{2, 2, 1}, {0, 0, 0}, {3, 3, 1}, {1, 1, 1}};
  // The editor starts from the record that does not move, so the first pick has to switch movement
  // on, the second off and the third on again.
  for (const pick& p : picks) {
    // Setting the selection from code sends no event in wxWidgets, so a user's click takes two
    // parts here: the new selection and a hand-made event carrying the same number.
    editor->axis_ctrl->radio->SetSelection(p.button);
    wxCommandEvent clicked(wxEVT_RADIOBOX, editor->axis_ctrl->radio->GetId());
    clicked.SetInt(p.button);
    clicked.SetEventObject(editor->axis_ctrl->radio);
    editor->axis_ctrl->radio->GetEventHandler()->ProcessEvent(clicked);
    const hfg_sobj r = editor->get_value();
    EXPECT_EQ(r.movement_axis, p.axis) << p.button;
    EXPECT_EQ(r.movement_type, p.type) << p.button;
  }
}

TEST_F(record_editor_test, RowsAndLabelsInTabOrder) {
  fake_editor_services services;
  // The editors are of different classes, so the table holds factories that return a plain
  // wxWindow; the name is there for the failure message.
  struct rows {
    const char* editor;
    std::function<wxWindow*(wxWindow*)> make;
    strings labels;
  } cases[] = {
      {"path_vert_ctrl", [](wxWindow* p) { return new path_vert_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Radius", "Position"}},
      {"hard_point_ctrl", [](wxWindow* p) { return new hard_point_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Point", "Normal"}},
      {"glow_point_ctrl", [](wxWindow* p) { return new glow_point_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Radius", "position", "Normal"}},
      {"eye_point_ctrl", [](wxWindow* p) { return new eye_point_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Subobject Parent", "Offset", "Normal"}},
      {"cross_section_editor",
       [](wxWindow* p) { return new cross_section_editor(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Radius", "Depth"}},
      {"insignia_vert_ctrl", [](wxWindow* p) { return new insignia_vert_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Position", "u", "v"}},
      {"insignia_generator_ctrl",
       [](wxWindow* p) { return new insignia_generator_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Position", "Projection vector", "Up vector", "Length", "Back-off distance", "Subdivision",
        "Polygon merge threshold"}},
      {"insignia_face_ctrl", [](wxWindow* p) { return new insignia_face_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Vertexes"}},
      // The vertex list has no caption of its own: its first box is "Select".
      {"path_ctrl", [](wxWindow* p) { return new path_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Name", "Parent", "Select"}},
      {"thruster_bank_point_ctrl",
       [](wxWindow* p) { return new thruster_bank_point_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Properties", "Glow Points"}},
      {"glow_bank_point_ctrl",
       [](wxWindow* p) { return new glow_bank_point_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Displacement Time", "On Time", "Off Time", "Parent Subobject", "LOD", "Type", "Properties",
        "Glow Points"}},
      {"turret_ctrl", [](wxWindow* p) { return new turret_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Turret Base", "Turret Arm", "Normal", "Points"}},
      {"dock_pnt_ctrl", [](wxWindow* p) { return new dock_pnt_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Properties", "Paths", "Points"}},
      {"insignia_ctrl", [](wxWindow* p) { return new insignia_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"LOD", "Offset", "Faces", "Projection", "Project"}},
      {"spcl_point_ctrl", [](wxWindow* p) { return new spcl_point_ctrl(p, 0, 0, 90, 20, "", wxVERTICAL); },
       {"Name", "Radius", "Properties", "Position"}},
      {"sobj_ctrl", [](wxWindow* p) { return new sobj_ctrl(p, 0, 0, 60, 440, "", wxVERTICAL); },
       {"Name", "Rotation Axis", "Offset", "Properties"}},
  };
  for (const rows& c : cases) {
    wxWindow* editor = c.make(parent);
    // Whole vectors are compared, so number and order count too: a fifth row in turret_ctrl, or
    // its arm shown before its base, would fail.
    EXPECT_EQ(row_labels(*editor), c.labels) << c.editor;
    editor->Destroy();
  }

  // A caption frames the editor; the special point's name and radius share
  // one row.
  auto* framed = new spcl_point_ctrl(parent, 0, 0, 90, 40, "Point", wxVERTICAL);
  // The captions in the table are empty; with "Point" given, the frame has to be the first child.
  // wxDynamicCast yields null for a window of another class.
  ASSERT_NE(wxDynamicCast(framed->GetChildren().GetFirst()->GetData(), wxStaticBox), nullptr);
  show(framed);
  EXPECT_EQ(framed->name->GetPosition().y, framed->radius->GetPosition().y);
  // GetRight is the last pixel inside the rectangle, x + width - 1. A name field at x 10 and 100
  // wide ends at 109, so the radius must start at 129 or later.
  EXPECT_GE(framed->radius->GetPosition().x, framed->name->GetRect().GetRight() + 20);
  EXPECT_GT(framed->properties->GetPosition().y, framed->name->GetPosition().y);
}

TEST_F(record_editor_test, SuggestionListsInMenuOrder) {
  fake_editor_services services;
  // Two subsystems are on offer, yet the special point's name list is the fixed eight and the
  // thruster offers a single line, for Engine; turret01 adds nothing to either.
  services.subsystem_names = {"Engine", "turret01"};
  auto* special = new spcl_point_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  // The outer parentheses keep the preprocessor from splitting the braces at their commas; the
  // one-entry lists below have no comma and do without.
  EXPECT_EQ(special->name->suggestions, (strings{"$Engine", "$Weapons", "$Sensors", "$Communication",
                                                 "$Navigation", "$Fighterbay", "$Bridge", "$Reactor"}));
  EXPECT_EQ((new thruster_bank_point_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL))->properties->suggestions,
            strings{"$engine_subsystem=Engine"});
  EXPECT_EQ((new glow_bank_point_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL))->properties->suggestions,
            strings{"$glow_texture="});
  EXPECT_EQ((new dock_pnt_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL))->properties->suggestions,
            strings{"$name=Docking Point"});
  for (suggest_string_ctrl* c : {special->name}) EXPECT_EQ(c->mode, 0);

  auto* sobj = new sobj_ctrl(parent, 0, 0, 60, 440, "", wxVERTICAL);
  const strings& keys = sobj->properties_ctrl->suggestions;
  // An ASSERT, because the indexing below needs the size. Blank entries occupy positions too: 31
  // less 8 leaves 23 keys. Inserting or dropping an entry shifts those after it, which the checks
  // at 4 and 17 are there to notice.
  ASSERT_EQ(keys.size(), 31u);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), std::string()), 8);
  EXPECT_EQ(keys.front(), "$special=subsystem\n");
  EXPECT_EQ(keys[4], "");
  EXPECT_EQ(keys[17], "$stepped\n");
  EXPECT_EQ(keys.back(), "$collide_invisible\n");
  for (const std::string& k : keys)
    if (!k.empty()) {
      // Keys bring their own line end, so that one appended after another lands on a line of its
      // own. Blanks are skipped because back() on an empty string is undefined.
      EXPECT_EQ(k.back(), '\n') << k;
    }
  // Mode 1: a pick is appended as a further line.
  EXPECT_EQ(sobj->properties_ctrl->mode, 1);
  hfg_sobj s;
  s.properties = "$special=subsystem\n";
  sobj->set_value(s);
  // The 17 counts the blank entries as well and so names "$stepped\n". The handler is called
  // directly, without opening a menu.
  sobj->properties_ctrl->on_suggestion_chosen(17);
  EXPECT_EQ(sobj->get_value().properties, "$special=subsystem\n$stepped\n");
}

TEST_F(record_editor_test, PathParentSuggestionsAreTheSubsystemsWhenThePanelOpened) {
  fake_editor_services services;
  hfg_file model;
  // Two of these three must be left out of the list: unnamed is a subsystem but has no name to
  // offer, and radar has a name but its $special says something else. engine stays and loses its
  // leading "$".
  hfg_special engine, unnamed, radar;
  engine.name = "$Engine";
  engine.properties = "$special=subsystem";
  unnamed.name = "";
  unnamed.properties = "$special=subsystem";
  radar.name = "$Radar";
  radar.properties = "$special=no_rotate";
  model.specials = {engine, unnamed, radar};
  hfg_sobj turret;
  turret.name = "turret01";
  turret.properties = "$special=subsystem\n";
  model.add_subobject(&turret);
  services.model = &model;
  // The names the program offers, as its main window lists them.
  list_subsystem_names(model, services.subsystem_names);

  auto* editor = new path_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  EXPECT_EQ(editor->parent_name->suggestions, (strings{"Engine", "turret01"}));
  EXPECT_EQ(editor->parent_name->mode, 0);
  // A subsystem added later is not offered by the editor already built.
  hfg_special later;
  // No properties are set here, yet "Sensors" is expected in the second listing, unlike radar,
  // whose property names something other than a subsystem.
  later.name = "$Sensors";
  model.specials.push_back(later);
  // Up to here the model alone has changed; subsystem_names still holds the first listing.
  EXPECT_EQ(editor->parent_name->suggestions, (strings{"Engine", "turret01"}));
  services.subsystem_names.clear();
  list_subsystem_names(model, services.subsystem_names);
  auto* reopened = new path_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  EXPECT_EQ(reopened->parent_name->suggestions, (strings{"Engine", "Sensors", "turret01"}));
}

TEST_F(record_editor_test, IndexPathsReachThePointLists) {
  fake_editor_services services;
  fake_names(services);
  hfg_path path;
  path.verts = {vert(0), vert(1), vert(2)};
  auto* p = new path_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  p->set_value(path);
  hfg_thruster thruster;
  thruster.points = {glow(0), glow(1), glow(2)};
  auto* t = new thruster_bank_point_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  t->set_value(thruster);
  hfg_glow_array bank;
  bank.points = thruster.points;
  auto* g = new glow_bank_point_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  g->set_value(bank);
  hfg_turret turret;
  turret.fire_points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  auto* tu = new turret_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  tu->set_value(turret);
  hfg_dock_point dock;
  dock.points = {hard_point(0), hard_point(1), hard_point(2)};
  auto* d = new dock_pnt_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  d->set_value(dock);

  // Selection and read-out go through lambdas because the list's member name varies: verts, points
  // or fire_points. They capture the local pointers by reference, so the table must not outlive
  // this test.
  struct target {
    const char* what;
    wxWindow* editor;
    std::function<void(index_path)> select;
    std::function<int()> current;
  } targets[] = {
      {"path", p, [&](index_path x) { p->select(x); }, [&] { return p->verts->current_or_none(); }},
      {"thruster", t, [&](index_path x) { t->select(x); }, [&] { return t->points->current_or_none(); }},
      {"glow bank", g, [&](index_path x) { g->select(x); }, [&] { return g->points->current_or_none(); }},
      {"turret", tu, [&](index_path x) { tu->select(x); }, [&] { return tu->fire_points->current_or_none(); }},
      {"dock", d, [&](index_path x) { d->select(x); }, [&] { return d->points->current_or_none(); }},
  };
  for (const target& c : targets) {
    EXPECT_EQ(c.current(), 0) << c.what;
    c.select({2});
    EXPECT_EQ(c.current(), 2) << c.what;
    c.select({3});  // past the three points: ignored
    EXPECT_EQ(c.current(), 2) << c.what;
    // -1 lies below the list and {} holds no entry at all, so taking its first one unchecked would
    // read out of bounds. Both must leave the 2 standing.
    c.select({-1});
    c.select({});
    EXPECT_EQ(c.current(), 2) << c.what;
    // Going from 2 to 1 shows that a path longer than needed still selects; the 5 is dropped,
    // since it has no list below the points to act on.
    c.select({1, 5});  // only the first entry counts
    EXPECT_EQ(c.current(), 1) << c.what;
  }

  // The insignia hands the whole path to its faces: [face, corner] selects
  // the face; a face editor selects no corner.
  hfg_insig insignia;
  insignia.faces = {face(0), face(1), face(2)};
  auto* in = new insignia_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  in->set_value(insignia);
  in->select({2, 1});
  EXPECT_EQ(in->faces->current_or_none(), 2);
  EXPECT_EQ(in->faces->item_editor->corners->current_or_none(), 0);
  in->select({7});
  EXPECT_EQ(in->faces->current_or_none(), 2);
}

TEST_F(record_editor_test, PickersKeepAMinusOneTheUserNeverChanged) {
  fake_editor_services services;
  // The pickers get entries 0 to 2, so neither -1 nor 7 has a choice to stand for it. A picker
  // that fell back to its first entry would quietly attach the record to "a".
  fake_names(services);
  auto* turret = new turret_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  auto* eye = new eye_point_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  auto* bank = new glow_bank_point_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  show(turret);

  hfg_turret t;  // base and arm -1
  t.normal = {0, 0, 1};
  turret->set_value(t);
  // The normal is edited and the pickers are left alone, so the read-back follows a real change
  // and must still return base and arm as they were. Vectors are typed as three numbers between
  // colons.
  turret->normal->widget->SetValue("0:1:0");
  commit_field(*turret->normal->widget);
  const hfg_turret tb = turret->get_value();
  EXPECT_EQ(tb.base_subobject, -1);
  EXPECT_EQ(tb.arm_subobject, -1);
  EXPECT_TRUE(tb.normal == (vector3d{0, 1, 0}));
  EXPECT_GE(log->count(EDITOR_DATA_CHANGED), 1);

  hfg_eye_pos e;  // parent -1
  eye->set_value(e);
  eye->offset->widget->SetValue("1:2:3");
  commit_field(*eye->offset->widget);
  EXPECT_EQ(eye->get_value().parent_subobject, -1);

  hfg_glow_array g;
  g.parent_subobject = 7;  // past the three subobjects
  bank->set_value(g);
  bank->lod->widget->SetValue("3");
  commit_field(*bank->lod->widget);
  EXPECT_EQ(bank->get_value().parent_subobject, 7);
  EXPECT_EQ(bank->get_value().lod, 3);
}

TEST_F(record_editor_test, TransformsOfTheShownRecord) {
  fake_editor_services services;
  const tolvar::matrix I;
  const vector3d t{1, 2, 3};

  hfg_path path;
  path.verts = {vert(0), vert(1)};
  auto* p = new path_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  p->set_value(path);
  // No model is set yet; the path editor moves its own vertices without one, unlike the special
  // point and the dock below.
  p->transform(I, t);
  const hfg_path moved = p->get_value();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(moved.verts[i].position == path.verts[i].position + t) << i;
    EXPECT_EQ(moved.verts[i].radius, path.verts[i].radius);
  }

  // Without a model the special point and the dock do not move at all.
  hfg_special special;
  special.name = "$Engine";
  special.point = {0, 0, -10};
  special.radius = 5;
  auto* s = new spcl_point_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  s->set_value(special);
  s->transform(I, t);
  EXPECT_TRUE(s->get_value().point == special.point);
  hfg_dock_point dock;
  dock.points = {hard_point(1)};
  dock.paths = {1};
  auto* d = new dock_pnt_ctrl(parent, 0, 0, 90, 40, "", wxVERTICAL);
  d->set_value(dock);
  d->transform(I, t);
  EXPECT_TRUE(d->get_value().points[0].point == dock.points[0].point);

  // With one, the paths attached in the model move at once.
  hfg_file model;
  hfg_path engine_path;
  engine_path.name = "$path01";
  // This path is attached by name: its parent equals the special point's name. dock_path has no
  // parent and hangs on the dock through the index 1 in dock.paths.
  engine_path.parent = "$Engine";
  engine_path.verts = {vert(0)};
  hfg_path dock_path;
  dock_path.name = "$path02";
  dock_path.verts = {vert(1)};
  model.paths = {engine_path, dock_path};
  model.specials = {special};
  model.docks = {dock};
  // The editors were built before this, so they have to look up the model when transform is
  // called, not when they are constructed.
  services.model = &model;
  services.path_names = {"$path01", "$path02"};

  s->transform(I, t);
  // One step, (0, 0, -10) + (1, 2, 3) = (1, 2, -7), and not two: the earlier call without a model
  // must have left nothing behind.
  EXPECT_TRUE(s->get_value().point == special.point + t);
  EXPECT_EQ(s->get_value().radius, 5.0f);
  EXPECT_TRUE(model.paths[0].verts[0].position == engine_path.verts[0].position + t);
  // A uniform scale by 2 doubles the radius.
  s->transform(tolvar::matrix(2, 0, 0, 0, 2, 0, 0, 0, 2), {0, 0, 0});
  EXPECT_EQ(s->get_value().radius, 10.0f);

  d->transform(I, t);
  EXPECT_TRUE(d->get_value().points[0].point == dock.points[0].point + t);
  // Moved by exactly one t, so the special point's transforms, made with the model already set,
  // must have left the dock's path alone.
  EXPECT_TRUE(model.paths[1].verts[0].position == dock_path.verts[0].position + t);
}

TEST_F(record_editor_test, SubobjectTransformMovesWhatHangsOnIt) {
  fake_editor_services services;
  hfg_file model;
  hfg_sobj hull;
  hull.name = "hull";
  model.add_subobject(&hull);
  hfg_sobj arm;
  arm.name = "arm";
  // 0 is hull, the first subobject added. arm itself becomes 1, the number passed to transform
  // below.
  arm.parent = 0;
  arm.offset = {0, 5, 0};
  model.add_subobject(&arm);
  hfg_path path;
  path.parent = "arm";
  path.verts = {vert(0)};
  model.paths = {path};

  auto* editor = new sobj_ctrl(parent, 0, 0, 60, 440, "", wxVERTICAL);
  editor->set_value(model.subobjects[1]);
  editor->transform(tolvar::matrix(), {1, 0, 0}, 1);  // no model: nothing
  EXPECT_TRUE(editor->get_value().offset == arm.offset);

  services.model = &model;
  editor->transform(tolvar::matrix(), {1, 0, 0}, 1);
  EXPECT_TRUE(editor->get_value().offset == (vector3d{1, 5, 0}));
  // The model's own subobject moves together with the copy shown. If it lagged behind, model and
  // editor would disagree on where the arm is.
  EXPECT_TRUE(model.subobjects[1].offset == (vector3d{1, 5, 0}));
  EXPECT_TRUE((model.paths[0].verts[0].position == path.verts[0].position + vector3d{1, 0, 0}));
}

TEST_F(record_editor_test, ProjectionControlsFollowTheFacesAtReadBack) {
  auto* editor = new insignia_ctrl(parent, 0, 0, 60, 40, "", wxVERTICAL);
  // Switched off by hand, so that the change made by the first read-back can be seen whatever
  // state a new editor starts in.
  editor->projection->Disable();
  editor->project->Disable();
  editor->set_value(hfg_insig{});
  // set_value leaves them; the first read-back switches them on.
  EXPECT_FALSE(editor->project->IsThisEnabled());
  // Called for its side effect: reading the record also sets both controls to match the faces
  // list, on when it is empty and off otherwise.
  editor->get_value();
  // IsThisEnabled gives the control's own flag; IsEnabled would also be false under a disabled
  // parent.
  EXPECT_TRUE(editor->projection->IsThisEnabled());
  EXPECT_TRUE(editor->project->IsThisEnabled());

  // A face added: off at the next read-back.
  click_button(*editor->faces, ID_ARRAY_NEW);
  EXPECT_TRUE(editor->project->IsThisEnabled());
  EXPECT_EQ(editor->get_value().faces.size(), 1u);
  EXPECT_FALSE(editor->projection->IsThisEnabled());
  EXPECT_FALSE(editor->project->IsThisEnabled());

  // Every face deleted: on again.
  click_button(*editor->faces, ID_ARRAY_DELETE);
  EXPECT_TRUE(editor->get_value().faces.empty());
  EXPECT_TRUE(editor->projection->IsThisEnabled());
  EXPECT_TRUE(editor->project->IsThisEnabled());
}

TEST_F(record_editor_test, ProjectLaysFacesFromTheDetailLevel) {
  fake_editor_services services;
  hfg_file model = record_fixtures::quad_model();
  auto* editor = new insignia_ctrl(parent, 0, 0, 60, 40, "", wxVERTICAL);
  show(editor);
  hfg_insig start;
  start.generator.subdivision = 16;
  editor->set_value(start);
  // set_value leaves the projection controls as they are, so this read brings them in line with
  // the empty faces list.
  editor->get_value();
  log->clear();

  // Nothing without a model, for a LOD naming no level, or settings that
  // cannot project.
  click_button(*editor, ID_PROJECT_INSIGNIA);
  services.model = &model;
  editor->lod->set_value(5);
  click_button(*editor, ID_PROJECT_INSIGNIA);
  // Back to level 0, so that the zero up vector is the one reason left to refuse the next click.
  editor->lod->set_value(0);
  hfg_insig_generator no_up = start.generator;
  no_up.up = {0, 0, 0};
  editor->projection->set_value(no_up);
  click_button(*editor, ID_PROJECT_INSIGNIA);
  EXPECT_EQ(log->count(EDITOR_DATA_CHANGED), 0) << log->text();
  // The list's data is looked at directly, because get_value would set the buttons anew and hide a
  // wrong state from the next check.
  EXPECT_TRUE(editor->faces->data.empty());
  EXPECT_TRUE(editor->project->IsThisEnabled());

  editor->projection->set_value(start.generator);
  click_button(*editor, ID_PROJECT_INSIGNIA);
  // The whole log is compared: a successful projection sends one event, with no separate additions
  // for the faces it makes.
  EXPECT_EQ(log->text(), "EDITOR_DATA_CHANGED(0,0)");
  const hfg_insig made = editor->get_value();
  EXPECT_FALSE(made.faces.empty());
  EXPECT_FALSE(editor->projection->IsThisEnabled());
  EXPECT_FALSE(editor->project->IsThisEnabled());
  // Recomputed from the same model, level and settings as the click, so the test follows
  // project_insignia and pins no coordinates of its own.
  const std::optional<hfg_insig> expected = project_insignia(model, 0, start.generator);
  ASSERT_TRUE(expected.has_value());
  // The faces come back through the fields' six decimals.
  ASSERT_EQ(made.faces.size(), expected->faces.size());
  for (size_t i = 0; i < made.faces.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      EXPECT_TRUE(made.faces[i].point[c] == expected->faces[i].point[c]) << i << "," << c;
      // Rounding to six decimals shifts a value by up to 0.0000005, as when 1/3 comes back as
      // 0.333333; a tolerance of 0.000001 leaves room for float error on top.
      EXPECT_NEAR(made.faces[i].u[c], expected->faces[i].u[c], 1e-6f);
      EXPECT_NEAR(made.faces[i].v[c], expected->faces[i].v[c], 1e-6f);
    }
  EXPECT_TRUE(made.offset == expected->offset);
  // "Projection" keeps what the user entered.
  EXPECT_TRUE(made.generator == start.generator);
  screenshot_of("insignia_ctrl_projected", [&](wxWindow* p) {
    auto* shown = new insignia_ctrl(p, 0, 0, 60, 40, "Insignia", wxVERTICAL);
    shown->set_value(made);
    // This read-back is for the picture: it switches Projection and Project off, which set_value
    // alone would not do.
    shown->get_value();
    return shown;
  });
}

// One picture per editor, each showing a filled record, for a person to
// look at (build/record_editor_screenshots/).
TEST_F(record_editor_test, Screenshots) {
  fake_editor_services services;
  fake_names(services);
  services.subsystem_names = {"Engine"};
  // The lambdas in the table capture these records by reference, so they are declared ahead of it
  // and live until the loop has run.
  hfg_path path;
  path.name = "$Path01";
  path.parent = "Engine";
  path.verts = {vert(1), vert(2)};
  hfg_thruster thruster;
  thruster.properties = "$engine_subsystem=Engine";
  thruster.points = {glow(1)};
  hfg_glow_array bank;
  bank.parent_subobject = 1;
  bank.points = {glow(2), glow(3)};
  hfg_turret turret;
  turret.base_subobject = 1;
  turret.arm_subobject = 2;
  turret.normal = {0, 1, 0};
  turret.fire_points = {{1, 2, 3}};
  hfg_dock_point dock;
  dock.properties = "$name=Docking Point";
  dock.paths = {0};
  dock.points = {hard_point(1)};
  hfg_insig insignia;
  insignia.faces = {face(1)};
  hfg_special special;
  special.name = "$Engine";
  special.radius = 12.5f;
  hfg_sobj sobj;
  sobj.name = "turret01a";
  sobj.movement_type = 1;
  sobj.movement_axis = 2;
  sobj.properties = "$special=subsystem\n$fov=180\n";

  // The insignia entry also calls get_value, because the read-back is what switches its projection
  // controls off for the face shown.
  struct shot {
    const char* name;
    std::function<wxWindow*(wxWindow*)> make;
  } shots[] = {
      {"path_vert_ctrl", [](wxWindow* p) { auto* e = new path_vert_ctrl(p, 0, 0, 90, 40, "Vertex", wxVERTICAL); e->set_value(vert(1)); return e; }},
      {"hard_point_ctrl", [](wxWindow* p) { auto* e = new hard_point_ctrl(p, 0, 0, 90, 40, "Point", wxVERTICAL); e->set_value(hard_point(1)); return e; }},
      {"glow_point_ctrl", [](wxWindow* p) { auto* e = new glow_point_ctrl(p, 0, 0, 90, 40, "Glow", wxVERTICAL); e->set_value(glow(1)); return e; }},
      {"eye_point_ctrl", [](wxWindow* p) { auto* e = new eye_point_ctrl(p, 0, 0, 90, 40, "Eye", wxVERTICAL); e->set_value({1, {1, 2, 3}, {0, 0, 1}}); return e; }},
      {"cross_section_editor", [](wxWindow* p) { auto* e = new cross_section_editor(p, 0, 0, 90, 40, "Section", wxVERTICAL); e->set_value({7.25f, 3.5f}); return e; }},
      {"insignia_vert_ctrl", [](wxWindow* p) { auto* e = new insignia_vert_ctrl(p, 0, 0, 90, 40, "Corner", wxVERTICAL); e->set_value({{1, 2, 3}, 0.25f, 0.75f}); return e; }},
      {"insignia_generator_ctrl", [](wxWindow* p) { auto* e = new insignia_generator_ctrl(p, 0, 0, 90, 40, "Projection", wxVERTICAL); e->set_value(generator()); return e; }},
      {"insignia_face_ctrl", [](wxWindow* p) { auto* e = new insignia_face_ctrl(p, 0, 0, 90, 40, "Face", wxVERTICAL); e->set_value(face(1)); return e; }},
      {"path_ctrl", [&](wxWindow* p) { auto* e = new path_ctrl(p, 0, 0, 90, 40, "Path", wxVERTICAL); e->set_value(path); return e; }},
      {"thruster_bank_point_ctrl", [&](wxWindow* p) { auto* e = new thruster_bank_point_ctrl(p, 0, 0, 90, 40, "Thruster", wxVERTICAL); e->set_value(thruster); return e; }},
      {"glow_bank_point_ctrl", [&](wxWindow* p) { auto* e = new glow_bank_point_ctrl(p, 0, 0, 90, 40, "Glow Bank", wxVERTICAL); e->set_value(bank); return e; }},
      {"turret_ctrl", [&](wxWindow* p) { auto* e = new turret_ctrl(p, 0, 0, 90, 40, "Turret", wxVERTICAL); e->set_value(turret); return e; }},
      {"dock_pnt_ctrl", [&](wxWindow* p) { auto* e = new dock_pnt_ctrl(p, 0, 0, 90, 40, "Dock", wxVERTICAL); e->set_value(dock); return e; }},
      {"insignia_ctrl", [&](wxWindow* p) { auto* e = new insignia_ctrl(p, 0, 0, 90, 40, "Insignia", wxVERTICAL); e->set_value(insignia); e->get_value(); return e; }},
      {"spcl_point_ctrl", [&](wxWindow* p) { auto* e = new spcl_point_ctrl(p, 0, 0, 90, 40, "Special", wxVERTICAL); e->set_value(special); return e; }},
      {"sobj_ctrl", [&](wxWindow* p) { auto* e = new sobj_ctrl(p, 0, 0, 60, 440, "Subobject", wxVERTICAL); e->set_value(sobj); return e; }},
  };
  for (const shot& s : shots) screenshot_of(s.name, s.make);
}

}  // namespace
