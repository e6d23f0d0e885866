// The record lists: ids, captions, orientation, buttons and what New
// appends, over all fifteen; the path list's naming of New and Copy.
#include "workspace/record_editors/record_test_window.h"

#include <functional>
#include <string>
#include <vector>

#include "support/fake_editor_services.h"
#include "workspace/record_lists.h"

namespace {

using strings = std::vector<std::string>;

// What one list is expected to look like. The caption also decides the least height asked of the
// item editor, 40 with one and 20 without; buttons stands for New, Copy and Delete together,
// present or absent as a set.
struct list_shape {
  int id;                // -1: an id the toolkit picks
  wxString item_caption;
  int orientation;
  bool buttons;
};

class record_list_test : public record_window_test {
 protected:
  // New appends `added` (a default record unless given).
  template <class L, class T = typename decltype(L::data)::value_type>
  void check_list(const char* what, L* list, const list_shape& want, const T& added = T{}) {
    SCOPED_TRACE(what);
    // Ids that wxWidgets picks are negative but need not be -1, so the sign is checked and not the
    // value.
    if (want.id == -1) EXPECT_LT(list->GetId(), 0);
    else EXPECT_EQ(list->GetId(), want.id);
    EXPECT_EQ(list->item_editor->title, want.item_caption);
    EXPECT_GE(list->item_editor->GetMinSize().y, want.item_caption.empty() ? 20 : 40);
    EXPECT_GE(list->item_editor->GetMinSize().x, 90);
    // A failed ASSERT returns from check_list alone; the calling test goes on with its next list.
    auto* box = dynamic_cast<wxBoxSizer*>(list->sizer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetOrientation(), want.orientation);
    EXPECT_EQ(list->new_button != nullptr, want.buttons);
    EXPECT_EQ(list->copy_button != nullptr, want.buttons);
    EXPECT_EQ(list->delete_button != nullptr, want.buttons);
    if (want.buttons) {
      log->clear();
      click_button(*list, ID_ARRAY_NEW);
      const std::vector<T> v = list->get_value();
      ASSERT_EQ(v.size(), 1u);
      EXPECT_TRUE(v[0] == added);
      EXPECT_EQ(log->count(ARRAY_ITEM_ADDED, list->GetId()), 1) << log->text();
    } else {
      // A fixed-length list: empty, every control is off and stays off.
      list->set_value({T{}, T{}});
      list->set_value({});
      for (wxWindow* child : list->GetChildren()) EXPECT_FALSE(child->IsThisEnabled());
    }
    list->Destroy();
  }
};

TEST_F(record_list_test, TheFifteenLists) {
  fake_editor_services services;
  services.subobject_names = {"a", "b", "c"};
  services.path_names = {"p0"};
  wxWindow* p = parent;
  const wxString none = no_item_caption();
  // The two common shapes differ in the id alone. In the path list it tells an addition to the
  // vertices inside from an addition to the list itself.
  const list_shape points{ID_ITEM_ARRAY, none, wxVERTICAL, true};
  const list_shape main{ID_LIST_ARRAY, none, wxVERTICAL, true};

  // The wxHORIZONTAL passed in is not the orientation checked: with the same argument this list
  // lays out vertically and the cross section list horizontally.
  check_list("point_array_ctrl", new point_array_ctrl(p, 0, 0, 60, 150, "Verts", "", wxHORIZONTAL), points);
  check_list("hard_point_array_ctrl", new hard_point_array_ctrl(p, 0, 0, 60, 170, "Points", wxHORIZONTAL),
             points);
  check_list("glow_point_array_ctrl", new glow_point_array_ctrl(p, 0, 0, 60, 215, "Glow Points", wxHORIZONTAL),
             points);
  check_list("spcl_point_array_ctrl", new spcl_point_array_ctrl(p, 0, 0, 60, 230, "Point", "", wxHORIZONTAL),
             points);
  check_list("eye_point_array_ctrl", new eye_point_array_ctrl(p, 0, 0, 90, 190, "", wxHORIZONTAL), points);
  // A face has three corners, so this list is of fixed length and goes without New, Copy and
  // Delete.
  check_list("insignia_vert_array_ctrl", new insignia_vert_array_ctrl(p, 0, 0, 60, 410, "Vertexes", none),
             {ID_LIST_ARRAY, none, wxVERTICAL, false});
  check_list("cross_section_array_ctrl",
             new cross_section_array_ctrl(p, 0, 300, 90, 100, "", "Cross Sections", wxHORIZONTAL),
             {-1, none, wxHORIZONTAL, true});
  check_list("insignia_face_array_ctrl", new insignia_face_array_ctrl(p, 0, 0, 60, 310, "Faces", none), main);
  check_list("dock_pnt_array_ctrl", new dock_pnt_array_ctrl(p, 0, 0, 60, 410, "Point", none), main);
  check_list("insignia_array_ctrl", new insignia_array_ctrl(p, 0, 0, 60, 790, "", none), main);
  check_list("turret_array_ctrl", new turret_array_ctrl(p, 0, 0, 60, 300, "Turret", "", wxHORIZONTAL), main);
  check_list("glow_bank_array_ctrl", new glow_bank_array_ctrl(p, 0, 0, 90, 580, "", wxHORIZONTAL), main);
  check_list("thruster_bank_array_ctrl", new thruster_bank_array_ctrl(p, 0, 0, 90, 330, "", wxHORIZONTAL), main);
  hfg_path first_path;
  first_path.name = "$Path01";  // the path list names what it adds
  check_list("path_array_ctrl", new path_array_ctrl(p, 0, 0, 60, 300, "Path", "", wxHORIZONTAL), main,
             first_path);
  check_list("weapon_point_type_ctrl", new weapon_point_type_ctrl(p, 0, 0, 90, 290, "Gunpoint", "Bank", wxHORIZONTAL),
             {ID_LIST_ARRAY, "Point", wxVERTICAL, true});
}

TEST_F(record_list_test, NewRecordsKeepTheirUnsetIndices) {
  fake_editor_services services;
  services.subobject_names = {"a", "b", "c"};
  auto* turrets = new turret_array_ctrl(parent, 0, 0, 60, 300, "Turret", "", wxHORIZONTAL);
  // New must append -1 for base and arm, and showing that record in pickers with three real
  // choices must not turn it into 0. Copy then has to pass the same values on.
  click_button(*turrets, ID_ARRAY_NEW);
  click_button(*turrets, ID_ARRAY_COPY);
  for (const hfg_turret& t : turrets->get_value()) {
    EXPECT_EQ(t.base_subobject, -1);
    EXPECT_EQ(t.arm_subobject, -1);
  }
  auto* eyes = new eye_point_array_ctrl(parent, 0, 0, 90, 190, "", wxHORIZONTAL);
  click_button(*eyes, ID_ARRAY_NEW);
  EXPECT_EQ(eyes->get_value().at(0).parent_subobject, -1);
}

std::vector<hfg_path> paths_named(const strings& names) {
  std::vector<hfg_path> paths;
  for (const std::string& n : names) {
    hfg_path p;
    p.name = n;
    paths.push_back(p);
  }
  return paths;
}

TEST_F(record_list_test, NewAndCopyNameThePath) {
  // The number is the last path's plus one, with at least two digits: 09 gives 10, 99 gives 100.
  // The word is kept with its first letter raised, bay to Bay, but BAY falls back to Path while
  // its 03 still leads to 04. The names without a number start at $Path01. Copying the first of
  // $Path05 and $Path06 gives $Path07, so the copied name does not decide.
  struct naming {
    strings names;
    int copy_of;  // -1: New
    const char* expected;
  } cases[] = {
      {{}, -1, "$Path01"},           {{"$Path01"}, -1, "$Path02"}, {{"$Path09"}, -1, "$Path10"},
      {{"$Path99"}, -1, "$Path100"}, {{"$bay03"}, -1, "$Bay04"},   {{"$Bay03"}, -1, "$Bay04"},
      {{"$BAY03"}, -1, "$Path04"},   {{"Approach"}, -1, "$Path01"}, {{"A"}, -1, "$Path01"},
      {{""}, -1, "$Path01"},         {{"$Path05", "$Path06"}, 0, "$Path07"},
  };
  for (const naming& c : cases) {
    auto* list = new path_array_ctrl(parent, 0, 0, 60, 300, "Path", "", wxHORIZONTAL);
    list->set_value(paths_named(c.names));
    if (c.copy_of >= 0) {
      // Copy duplicates the current item, so the selection has to be set first.
      list->set_index(c.copy_of);
      click_button(*list, ID_ARRAY_COPY);
    } else {
      click_button(*list, ID_ARRAY_NEW);
    }
    const std::vector<hfg_path> paths = list->get_value();
    ASSERT_EQ(paths.size(), c.names.size() + 1);
    EXPECT_EQ(paths.back().name, c.expected) << "after " << ::testing::PrintToString(c.names);
    // The item editor shows the name, so the next read-back keeps it.
    EXPECT_EQ(list->item_editor->name->get_value(), c.expected);
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(paths[i].name, c.names[i]);
    list->Destroy();
  }
}

TEST_F(record_list_test, OnlyThePathListsOwnAdditionsAreNamed) {
  auto* list = new path_array_ctrl(parent, 0, 0, 60, 300, "Path", "", wxHORIZONTAL);
  list->set_value(paths_named({"$Path05", "Approach"}));
  log->clear();

  // A vertex added inside the shown path travels up through the list.
  click_button(*list->item_editor->verts, ID_ARRAY_NEW);
  // The event carries the vertex list's id. The path list sees it pass and must not take its index
  // for that of a new path, or $Path05 would be renamed.
  EXPECT_EQ(log->count(ARRAY_ITEM_ADDED, ID_ITEM_ARRAY), 1) << log->text();
  std::vector<hfg_path> paths = list->get_value();
  EXPECT_EQ(paths[0].name, "$Path05");
  EXPECT_EQ(paths[0].verts.size(), 1u);
  EXPECT_EQ(paths[1].name, "Approach");

  // An addition event naming no element of the list renames nothing.
  for (int n : {-1, 2, 99}) {
    wxCommandEvent added(ARRAY_ITEM_ADDED, list->GetId());
    added.SetInt(n);
    list->GetEventHandler()->ProcessEvent(added);
  }
  paths = list->get_value();
  EXPECT_EQ(paths[0].name, "$Path05");
  EXPECT_EQ(paths[1].name, "Approach");

  // The list's own New still reaches the windows above.
  log->clear();
  click_button(*list, ID_ARRAY_NEW);
  EXPECT_EQ(log->count(ARRAY_ITEM_ADDED, ID_LIST_ARRAY), 1) << log->text();
  // The last path is "Approach", which has no number, so naming starts over at 01; the $Path05
  // before it does not count.
  EXPECT_EQ(list->get_value().back().name, "$Path01");
}

TEST_F(record_list_test, WeaponBanksListPointListsWithConvergence) {
  auto* banks = new weapon_point_type_ctrl(parent, 0, 0, 90, 290, "Gunpoint", "Bank", wxHORIZONTAL);
  // The item editor of the bank list is itself a list, of the points in the current bank.
  weapon_hard_point_array_ctrl* points = banks->item_editor;
  EXPECT_EQ(points->GetId(), ID_ITEM_ARRAY);
  EXPECT_GE(points->GetMinSize().y, 40);
  ASSERT_NE(points->converge_button, nullptr);
  EXPECT_EQ(points->converge_button->GetId(), ID_CONVERGE);
  EXPECT_EQ(points->converge_button->GetLabelText(), "Convergence");
  // An empty bank cannot be converged.
  EXPECT_FALSE(points->converge_button->IsThisEnabled());
  const std::vector<std::vector<hfg_hardpoint>> two = {{{{1, 2, 3}, {0, 0, 1}}, {{4, 5, 6}, {0, 1, 0}}},
                                                       {{{7, 8, 9}, {1, 0, 0}}}};
  banks->set_value(two);
  EXPECT_TRUE(points->converge_button->IsThisEnabled());
  // This is one bank without points, not an empty list of banks: the inner braces make one
  // element.
  banks->set_value({{}});
  EXPECT_FALSE(points->converge_button->IsThisEnabled());
  // [bank, point] reaches the point.
  banks->set_value(two);
  // The first number picks the bank and the second goes on to its point list. Bank 0 has points 0
  // and 1, bank 1 has point 0 alone, so both paths used here are in range.
  banks->select({0, 1});
  EXPECT_EQ(banks->current_or_none(), 0);
  EXPECT_EQ(points->current_or_none(), 1);
  banks->select({1, 0});
  EXPECT_EQ(banks->current_or_none(), 1);
  EXPECT_EQ(points->current_or_none(), 0);
  EXPECT_TRUE(banks->get_value() == two);
}

TEST_F(record_list_test, Screenshots) {
  fake_editor_services services;
  services.subsystem_names = {"Engine"};
  screenshot_of("path_array_ctrl", [](wxWindow* p) {
    auto* list = new path_array_ctrl(p, 0, 0, 60, 300, "Path", "", wxHORIZONTAL);
    std::vector<hfg_path> paths = paths_named({"$Path01", "$Path02"});
    paths[1].parent = "Engine";
    paths[1].verts = {{{0, 0, 10}, 5}, {{0, 0, 20}, 2}};
    list->set_value(paths);
    // The second path is the one with a parent and vertices, so it is made current for the
    // picture.
    list->set_index(1);
    return list;
  });
  screenshot_of("weapon_point_type_ctrl", [](wxWindow* p) {
    auto* list = new weapon_point_type_ctrl(p, 0, 0, 90, 290, "Gunpoint", "Bank", wxHORIZONTAL);
    list->set_value({{{{1, 2, 3}, {0, 0, 1}}, {{-1, 2, 3}, {0, 0, 1}}}});
    return list;
  });
}

}  // namespace
