// The sixteen chunk panels on their hosts, under a parent that does what the
// main panel does with their events: on every committed edit and list change
// save_to_model then push_undo_state; on a point moved in the view
// save_to_model alone. Events are injected (no simulated input).
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/core/color_sets.h"
#include "editors/editor_events.h"
#include "editors/editor_ids.h"
#include "editors/widgets.h"
#include "support/chunk_fixture.h"
#include "support/fake_editor_services.h"
#include "support/gui/gui_harness.h"
#include "workspace/chunk_hosts.h"
#include "workspace/convergence_calculator.h"
#include "workspace/logic/weapon_banks.h"

namespace {

// Chunk types as the tree numbers them.
enum {
  CHUNK_HEADER = 1, CHUNK_ACEN = 4, CHUNK_TXTR = 5, CHUNK_SOBJ = 6, CHUNK_PINF = 7, CHUNK_EYE = 8,
  CHUNK_SPCL = 9, CHUNK_GPNT = 11, CHUNK_MPNT = 12, CHUNK_TGUN = 14, CHUNK_DOCK = 16, CHUNK_FUEL = 17,
  CHUNK_SHLD = 19, CHUNK_INSG = 20, CHUNK_PATH = 22, CHUNK_GLOW = 24,
};

// Does with the host's events what the main panel does.
class main_panel_stand_in : public wxPanel {
 public:
  main_panel_stand_in(wxWindow* parent, hfg_file* model) : wxPanel(parent), model(model) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
  }

  void show(model_editor_ctrl_base* h) {
    host = h;
    GetSizer()->Add(h, 1, wxEXPAND);
    // The sizer was just given a new child; without a layout pass the host would keep its initial
    // size and position.
    Layout();
    // After an open the main panel records the loaded value as the base.
    host->push_undo_state();
  }

  // Removes the host shown, as a panel switch does.
  void clear() {
    // The pointer is dropped before Clear(true) deletes the window, so an event sent during the
    // deletion meets the null check in on_edit and on_moved.
    host = nullptr;
    GetSizer()->Clear(true);
  }

  void undo() {
    // The current value is pushed first, so a change not yet recorded is not lost to a later redo.
    // on_edit has pushed most edits already, and the tests expect one undo per edit, so pushing an
    // unchanged value must not add a step. The save at the end is what brings the restored value
    // into the model.
    host->push_undo_state();
    host->undo();
    host->save_to_model(model);
  }
  void redo() {
    host->push_undo_state();
    host->redo();
    host->save_to_model(model);
  }

  hfg_file* model;
  model_editor_ctrl_base* host = nullptr;
  int commits = 0, moves = 0, zero_id_commits = 0;

 private:
  void on_edit(wxCommandEvent& e) {
    // Controls can send events while a host is still being filled. Saving then could put
    // half-loaded values into the model, so nothing is taken until the host is ready.
    if (!host || !host->ready) return;
    ++commits;
    // Counted apart because the transform test expects the commit of a transform to carry id 0.
    if (e.GetId() == 0) ++zero_id_commits;
    host->save_to_model(model);
    host->push_undo_state();
  }
  void on_moved(wxCommandEvent&) {
    if (!host || !host->ready) return;
    ++moves;
    host->save_to_model(model);
  }

  wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE(main_panel_stand_in, wxPanel)
  EVT_COMMAND(wxID_ANY, EDITOR_DATA_CHANGED, main_panel_stand_in::on_edit)
  EVT_COMMAND(wxID_ANY, ARRAY_ITEM_ADDED, main_panel_stand_in::on_edit)
  EVT_COMMAND(wxID_ANY, ARRAY_ITEM_COPIED, main_panel_stand_in::on_edit)
  EVT_COMMAND(wxID_ANY, ARRAY_ITEM_DELETED, main_panel_stand_in::on_edit)
  EVT_COMMAND(wxID_ANY, EDITOR_POINT_MOVED, main_panel_stand_in::on_moved)
wxEND_EVENT_TABLE()

// A frame with the stand-in, the fixture model and the services reading it.
struct workbench {
  hfg_file model = make_chunk_fixture();
  fake_editor_services services;
  wxFrame* frame = nullptr;
  main_panel_stand_in* main = nullptr;

  workbench() {
    services.model = &model;
    // The names are copied once here. Subobjects or paths that a test adds to the model later do
    // not show up in these lists.
    for (const hfg_sobj& o : model.subobjects) services.subobject_names.push_back(o.name);
    for (const hfg_path& p : model.paths) services.path_names.push_back(p.name);
    services.subsystem_names = {"Engine", "hull"};
    frame = new wxFrame(nullptr, wxID_ANY, "chunk panel", wxDefaultPosition, wxSize(420, 1000));
    main = new main_panel_stand_in(frame, &model);
  }
  ~workbench() {
    // Destroy normally just queues a top-level window for deletion. The pump lets it go while the
    // model and the services, which the panels point to, are still alive; both are members and end
    // after this body.
    frame->Destroy();
    gui_test::pump(10);
  }
  template <class H, class... A>
  H* show(int chunk_type, A... args) {
    H* h = new H(main, &model, chunk_type, args...);
    main->show(h);
    gui_test::pump(10);
    return h;
  }
};

// Every field a user can type into, in creation order.
void editable_texts(wxWindow* w, std::vector<text_ctrl*>& out) {
  for (wxWindow* child : w->GetChildren()) {
    // Read-only and disabled fields are left out. A parent's field comes before those of the
    // children created after it, and the tests rely on that order when they edit the first entry.
    if (auto* t = dynamic_cast<text_ctrl*>(child))
      if (t->IsEnabled() && t->IsEditable()) out.push_back(t);
    editable_texts(child, out);
  }
}

// Types `text` into the field and moves the focus away.
void commit(text_ctrl& field, const wxString& text) {
  // ChangeValue sends no text event, so the focus loss below is the one thing that can commit the
  // edit. ProcessEvent runs the handlers before it returns, so the model can be checked right
  // after this call. No real focus is needed, which lets it work in a frame that is not shown.
  field.ChangeValue(text);
  wxFocusEvent lost(wxEVT_KILL_FOCUS, field.GetId());
  lost.SetEventObject(&field);
  field.GetEventHandler()->ProcessEvent(lost);
}

void click(wxWindow& button) {
  wxCommandEvent e(wxEVT_BUTTON, button.GetId());
  e.SetEventObject(&button);
  // Handled synchronously: if the button opens a modal dialog, this returns only after the dialog
  // has closed.
  button.GetEventHandler()->ProcessEvent(e);
}

wxWindow* find_child(wxWindow* w, int id) {
  for (wxWindow* child : w->GetChildren()) {
    // Depth first, with a child tested before its own children. The starting window itself is not
    // tested, and with several matches the first one wins.
    if (child->GetId() == id) return child;
    if (wxWindow* f = find_child(child, id)) return f;
  }
  return nullptr;
}

// One kind of chunk: its host and the model data it edits.
struct chunk_case {
  const char* name;
  int chunk_type;
  std::function<model_editor_ctrl_base*(workbench&)> show;
  std::function<bool(const hfg_file&, const hfg_file&)> same;  // the chunk of two models equal
  int flags;
  // Expected number of points in each overlay list, in order: {2, 1} means two lists, the first
  // with two points and the second with one. Empty means the host offers no lists.
  std::vector<size_t> lists;
  int color_set;  // -1: none of the settings' sets
  // The path given to select_path, and the path get_selection_path must report afterwards.
  index_path select, selected;
  // A list of -1 means no overlay list is selected. The item can still be set, as for the
  // textures, which report list -1 and item 1.
  int overlay_list, overlay_item;  // after select
  bool has_list;                   // New, Copy and Delete on a main list
};

std::vector<chunk_case> cases() {
  // Turns a pointer to a member into a comparison of that member alone, so a change to another
  // chunk of the model does not show in the result.
  auto eq = [](auto member) {
    return [member](const hfg_file& a, const hfg_file& b) { return a.*member == b.*member; };
  };
  // Saving a weapon panel puts its own banks first: compare type by type.
  auto same_banks = [](const hfg_file& a, const hfg_file& b) {
    // Order between types is ignored while order within a type counts: a type 1 bank followed by a
    // type 0 bank equals the same two banks swapped.
    for (int type : {0, 1, 2})
      if (split_banks(a.weapon_banks, type) != split_banks(b.weapon_banks, type)) return false;
    // The total is compared as well, so a bank gained or lost with a type outside 0 to 2 is still
    // noticed.
    return a.weapon_banks.size() == b.weapon_banks.size();
  };
  return {
      {"header", CHUNK_HEADER, [](workbench& w) { return w.show<header_host>(CHUNK_HEADER); },
       eq(&hfg_file::header), overlay_hidden, {}, -1, {}, {}, -1, -1, false},
      {"subobject", CHUNK_SOBJ, [](workbench& w) { return w.show<subobject_host>(CHUNK_SOBJ, 1); },
       eq(&hfg_file::subobjects), overlay_hidden, {1}, -1, {2}, {2}, 0, 0, false},
      {"auto-centre", CHUNK_ACEN, [](workbench& w) { return w.show<auto_centre_host>(CHUNK_ACEN); },
       eq(&hfg_file::autocentre), overlay_hidden, {1}, COLOR_ACEN, {}, {}, 0, 0, false},
      {"shields", CHUNK_SHLD, [](workbench& w) { return w.show<shield_host>(CHUNK_SHLD); },
       eq(&hfg_file::shield_triangles), overlay_hidden, {}, -1, {}, {}, -1, -1, false},
      {"comments", CHUNK_PINF, [](workbench& w) { return w.show<comment_host>(CHUNK_PINF); },
       eq(&hfg_file::info_strings), overlay_hidden, {}, -1, {}, {}, -1, -1, true},
      {"textures", CHUNK_TXTR, [](workbench& w) { return w.show<texture_host>(CHUNK_TXTR); },
       eq(&hfg_file::textures), overlay_hidden, {}, -1, {1}, {1}, -1, 1, true},
      {"eye points", CHUNK_EYE, [](workbench& w) { return w.show<eye_host>(CHUNK_EYE); },
       eq(&hfg_file::eyes), overlay_normals, {1}, COLOR_EYE, {0}, {0}, 0, 0, true},
      {"special points", CHUNK_SPCL, [](workbench& w) { return w.show<special_host>(CHUNK_SPCL); },
       eq(&hfg_file::specials), overlay_own_radius, {1}, COLOR_SPCL, {0}, {0}, 0, 0, true},
      {"paths", CHUNK_PATH, [](workbench& w) { return w.show<path_host>(CHUNK_PATH); },
       eq(&hfg_file::paths), 5, {2, 1}, COLOR_PATH, {0, 1}, {0, 1}, 0, 1, true},
      {"turrets", CHUNK_TGUN, [](workbench& w) { return w.show<turret_host>(CHUNK_TGUN); },
       eq(&hfg_file::turrets), 10, {2, 2}, COLOR_TGUN, {1, 1}, {1, 1}, 1, 1, true},
      {"glow banks", CHUNK_GLOW, [](workbench& w) { return w.show<glow_host>(CHUNK_GLOW); },
       eq(&hfg_file::glow_banks), 3, {1}, COLOR_GLOW, {0, 0}, {0, 0}, 0, 0, true},
      {"thrusters", CHUNK_FUEL, [](workbench& w) { return w.show<thruster_host>(CHUNK_FUEL); },
       eq(&hfg_file::thrusters), 3, {2}, COLOR_FUEL, {0, 1}, {0, 1}, 0, 1, true},
      {"docking points", CHUNK_DOCK, [](workbench& w) { return w.show<dock_host>(CHUNK_DOCK); },
       eq(&hfg_file::docks), overlay_normals, {1}, COLOR_DOCK, {0, 0}, {0, 0}, 0, 0, true},
      {"insignia", CHUNK_INSG, [](workbench& w) { return w.show<insignia_host>(CHUNK_INSG); },
       eq(&hfg_file::insignia), overlay_closed_strip, {3}, -1, {0, 0}, {0, 0}, 0, 0, true},
      {"gun banks", CHUNK_GPNT, [](workbench& w) { return w.show<gun_host>(CHUNK_GPNT); },
       same_banks, overlay_normals, {2, 2}, COLOR_GPNT, {1, 1}, {1, 1}, 1, 1, true},
      {"missile banks", CHUNK_MPNT, [](workbench& w) { return w.show<missile_host>(CHUNK_MPNT); },
       same_banks, overlay_normals, {2}, COLOR_MPNT, {0, 1}, {0, 1}, 0, 1, true},
  };
}

// Distinct colours in every set, put back afterwards.
struct colour_scope {
  color_options saved[color_set_count];
  colour_scope() {
    for (int s = 0; s < color_set_count; ++s) {
      saved[s] = editor_colors[s];
      // Red holds the number of the set and green the role, 1 to 3. A host that reads the wrong
      // set or the wrong role therefore yields a colour that cannot match: the selected item of
      // set 2 is {2, 3, 0, 255}.
      editor_colors[s].unselected = {static_cast<std::uint8_t>(s), 1, 0, 255};
      editor_colors[s].selected_list = {static_cast<std::uint8_t>(s), 2, 0, 255};
      editor_colors[s].selected_item = {static_cast<std::uint8_t>(s), 3, 0, 255};
    }
  }
  ~colour_scope() {
    // The colours are global to the process, so they are restored even when a failed ASSERT leaves
    // the test early.
    for (int s = 0; s < color_set_count; ++s) editor_colors[s] = saved[s];
  }
};

packed_color packed(const color_rgba& c) { return make_color(c.r, c.g, c.b, c.a); }

}  // namespace

TEST(ChunkPanels, KeepTheContractOnTheirHosts) {
  colour_scope colours;
  for (const chunk_case& c : cases()) {
    SCOPED_TRACE(c.name);
    // A new workbench for each case, so that no edit, selection or undo state carries over to the
    // next host.
    workbench w;
    model_editor_ctrl_base* host = c.show(w);
    view_chunk_host& view_side = *host;
    EXPECT_EQ(host->chunk_type, c.chunk_type);
    EXPECT_TRUE(host->ready);
    EXPECT_EQ(host->int_query(w.frame), nullptr);
    // Loading and showing wrote nothing.
    const hfg_file fixture = make_chunk_fixture();
    EXPECT_TRUE(c.same(w.model, fixture));

    overlay_point_set s = view_side.get_overlay_points();
    EXPECT_EQ(s.flags, c.flags);
    std::vector<size_t> sizes;
    for (const auto& l : s.lists) sizes.push_back(l.size());
    EXPECT_EQ(sizes, c.lists);
    EXPECT_EQ(s.detail_level, c.chunk_type == CHUNK_INSG ? 0 : -1);
    if (c.color_set >= 0) {
      // Checked against the set s taken above, before the colour is changed two lines down; the
      // unselected colour compared later is not touched by that change.
      EXPECT_EQ(s.selected_item_color, packed(editor_colors[c.color_set].selected_item));
      // A set changed between two calls shows at the second.
      editor_colors[c.color_set].selected_item = {200, 100, 50, 255};
      EXPECT_EQ(view_side.get_overlay_points().selected_item_color, make_color(200, 100, 50, 255));
      if (c.chunk_type == CHUNK_ACEN) {
        // The auto-centre has a single point, and only its item colour is filled in; the other two
        // stay 0.
        EXPECT_EQ(s.selected_list_color, 0u);
        EXPECT_EQ(s.unselected_color, 0u);
      } else {
        EXPECT_EQ(s.unselected_color, packed(editor_colors[c.color_set].unselected));
      }
    } else if (c.chunk_type == CHUNK_INSG) {
      // The insignia colour is fixed and follows none of the settings' sets.
      EXPECT_EQ(s.selected_item_color, make_color(64, 32, 32, 255));
    } else {
      EXPECT_EQ(s.selected_item_color, 0u);
      EXPECT_EQ(s.unselected_color, 0u);
    }

    // Selection by tree path; group items and empty paths move nothing.
    host->select_path(c.select);
    EXPECT_EQ(host->get_selection_path(), c.selected);
    for (const index_path& nothing : {index_path{-1, -1}, index_path{}}) {
      host->select_path(nothing);
      EXPECT_EQ(host->get_selection_path(), c.selected);
    }
    // Both start at -1, so a host that leaves them alone also passes where the case expects -1.
    int list = -1, item = -1;
    host->get_overlay_selection(list, item);
    EXPECT_EQ(list, c.overlay_list);
    EXPECT_EQ(item, c.overlay_item);

    // Write-back: a set of the wrong shape is refused, a moved point taken.
    if (!s.lists.empty() && !s.lists.back().empty()) {
      // One list too many: a host with one list is handed two, and must still report one
      // afterwards.
      overlay_point_set wrong = s;
      wrong.lists.push_back(s.lists.back());
      view_side.set_overlay_points(wrong);
      EXPECT_EQ(view_side.get_overlay_points().lists.size(), s.lists.size());
      overlay_point_set moved = s;
      // The last point of the last list is moved by half a unit along x, then read back through
      // the host and not from the set that was passed in.
      moved.lists.back().back().position = moved.lists.back().back().position + make_vector(0.5f, 0, 0);
      view_side.set_overlay_points(moved);
      const overlay_point_set after = view_side.get_overlay_points();
      if (c.chunk_type == CHUNK_INSG) {
        // Faces are not dragged: only a preview's centre is.
        EXPECT_EQ(after.lists.back().back().position.x, s.lists.back().back().position.x);
        continue;
      }
      EXPECT_NEAR(after.lists.back().back().position.x, moved.lists.back().back().position.x, 1e-5);
    }
  }
}

TEST(ChunkPanels, TransformIsOneCommitAndABaseState) {
  for (const chunk_case& c : cases()) {
    SCOPED_TRACE(c.name);
    workbench w;
    model_editor_ctrl_base* host = c.show(w);
    const hfg_file before = w.model;
    host->select_path(c.select);
    // Showing the host and selecting in it may already have raised events, so the counters start
    // over just before the transform.
    w.main->commits = w.main->zero_id_commits = 0;
    static_cast<view_chunk_host*>(host)->transform(tolvar::matrix(), make_vector(1, 2, 3));
    EXPECT_EQ(w.main->commits, 1);
    EXPECT_EQ(w.main->zero_id_commits, 1);
    // The transform starts a new history and does not add a step to the old one, so neither
    // direction is open.
    EXPECT_FALSE(w.services.undo_enabled);
    EXPECT_FALSE(w.services.redo_enabled);
    // Comments and textures hold no coordinates. Their hosts still send the one commit, but the
    // data stays equal.
    const bool moves = c.chunk_type != CHUNK_PINF && c.chunk_type != CHUNK_TXTR;
    EXPECT_EQ(!c.same(w.model, before), moves);
    // The transformed value is the base: the next edit can be undone, back
    // to it and no further.
    const hfg_file transformed = w.model;
    std::vector<text_ctrl*> fields;
    editable_texts(host, fields);
    if (fields.empty()) continue;
    // The text has to differ from what the field holds or there would be no edit to undo, so a
    // field already showing 7 gets 8.
    commit(*fields[0], fields[0]->GetValue() == "7" ? "8" : "7");
    EXPECT_TRUE(w.services.undo_enabled);
    w.main->undo();
    EXPECT_TRUE(c.same(w.model, transformed));
    EXPECT_FALSE(w.services.undo_enabled);
  }
}

TEST(ChunkPanels, TransformsOnlyTheShownRecord) {
  workbench w;
  auto* host = w.show<path_host>(CHUNK_PATH);
  // Selects the second path as a whole, with no point in it.
  host->select_path({1, -1});
  host->transform(tolvar::matrix(), make_vector(1, 2, 3));
  const hfg_file fixture = make_chunk_fixture();
  EXPECT_EQ(w.model.paths[0], fixture.paths[0]);
  // The default matrix acts as the identity, so just the offset is seen: x grows by 1, while path
  // 0 above stays equal to the fixture.
  EXPECT_FLOAT_EQ(w.model.paths[1].verts[0].position.x, fixture.paths[1].verts[0].position.x + 1);
}

TEST(ChunkPanels, UndoAndRedoOfAFieldEdit) {
  for (const chunk_case& c : cases()) {
    if (c.chunk_type == CHUNK_SHLD) continue;  // nothing to type into
    SCOPED_TRACE(c.name);
    workbench w;
    model_editor_ctrl_base* host = c.show(w);
    // Selecting first makes the fields show the record named by the case, so the edit lands there.
    host->select_path(c.select);
    const hfg_file original = w.model;
    std::vector<text_ctrl*> fields;
    editable_texts(host, fields);
    ASSERT_FALSE(fields.empty());
    commit(*fields[0], fields[0]->GetValue() == "7" ? "8" : "7");
    ASSERT_FALSE(c.same(w.model, original)) << "the edit reached the model";
    const hfg_file edited = w.model;
    EXPECT_TRUE(w.services.undo_enabled);
    w.main->undo();
    EXPECT_TRUE(c.same(w.model, original));
    EXPECT_TRUE(w.services.redo_enabled);
    w.main->redo();
    EXPECT_TRUE(c.same(w.model, edited));
    // A turret without an arm keeps none.
    if (c.chunk_type == CHUNK_TGUN) {
      EXPECT_EQ(w.model.turrets[0].arm_subobject, -1);
      EXPECT_EQ(w.model.turrets[1].arm_subobject, -1);
    }
  }
}

TEST(ChunkPanels, UndoAndRedoOfNewCopyAndDelete) {
  for (const chunk_case& c : cases()) {
    if (!c.has_list) continue;
    // Each button gets its own workbench, so the copy and the delete also start from the unchanged
    // fixture.
    for (int button : {ID_ARRAY_NEW, ID_ARRAY_COPY, ID_ARRAY_DELETE}) {
      SCOPED_TRACE(std::string(c.name) + " button " + std::to_string(button));
      workbench w;
      model_editor_ctrl_base* host = c.show(w);
      const hfg_file original = w.model;
      // The first match in depth-first order is taken, so in a panel with nested lists the main
      // list's button has to come first.
      wxWindow* b = find_child(host, button);
      ASSERT_NE(b, nullptr);
      click(*b);
      ASSERT_FALSE(c.same(w.model, original));
      const hfg_file changed = w.model;
      // A copy is two edits (copied, then added); a new path is also named
      // between them, so the paths panel records two states for it.
      int undos = 0;
      // The limit of 3 ends the loop if undo never reports that it has reached the base state; the
      // count check below then fails.
      while (w.services.undo_enabled && undos < 3) {
        w.main->undo();
        ++undos;
      }
      EXPECT_EQ(undos, c.chunk_type == CHUNK_PATH && button == ID_ARRAY_COPY ? 2 : 1);
      EXPECT_TRUE(c.same(w.model, original));
      while (w.services.redo_enabled && undos-- > 0) w.main->redo();
      // The redo loop takes at most as many steps as were undone, and together they must lead back
      // to the value after the click.
      EXPECT_TRUE(c.same(w.model, changed));
    }
  }
}

TEST(ChunkPanels, AutoGenIsOneUndoableCommit) {
  workbench w;
  auto* host = w.show<path_host>(CHUNK_PATH);
  const hfg_file original = w.model;
  w.main->commits = 0;
  click(*find_child(host, ID_AUTO_GEN));
  EXPECT_EQ(w.main->commits, 1);
  // The fixture has two paths, so three were generated. The last one, at index 4, belongs to dock
  // 0, which refers to it by that index.
  ASSERT_EQ(w.model.paths.size(), 5u);
  EXPECT_EQ(w.model.paths[4].name, "$path10");
  EXPECT_EQ(w.model.docks[0].paths, std::vector<int>{4});
  // A second run adds nothing.
  click(*find_child(host, ID_AUTO_GEN));
  EXPECT_EQ(w.model.paths.size(), 5u);
  // Undo leaves no dock naming a path that is gone.
  w.main->undo();
  EXPECT_EQ(w.model.paths, original.paths);
  // Docks hold path indices. With two paths left after the undo, a 4 still stored in dock 0 would
  // point past the end.
  for (const hfg_dock_point& d : w.model.docks)
    for (int p : d.paths) EXPECT_LT(p, w.model.get_path_count());
  w.main->redo();
  EXPECT_EQ(w.model.paths.size(), 5u);
}

TEST(ChunkPanels, ConvergenceIsOneUndoableCommit) {
  workbench w;
  auto* host = w.show<gun_host>(CHUNK_GPNT);
  const hfg_file original = w.model;
  // The calculator's OK, pressed from inside its modal loop.
  wxTheApp->CallAfter([] {
    // This is queued before the click below because that click does not return while the dialog is
    // open. The dialog's own event loop runs the queued call, finds the dialog among the top-level
    // windows and presses OK, which lets the click finish.
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<convergence_calculator*>(top)) {
        dialog->target_ctrl->set_value(make_vector(0, 0, 100));
        click(*dialog->ok_button);
      }
  });
  click(*find_child(host, 6074));
  const hfg_file converged = w.model;
  ASSERT_FALSE(converged.weapon_banks[0].points[0].normal == original.weapon_banks[0].points[0].normal);
  // The value fits a point one unit off the axis and 100 units short of the target: 100 / sqrt(100
  // * 100 + 1) = 0.99995.
  EXPECT_NEAR(converged.weapon_banks[0].points[0].normal.z, 0.99995f, 1e-4);
  // Saving puts the gun banks first: compare them type by type.
  w.main->undo();
  EXPECT_EQ(split_banks(w.model.weapon_banks, 0), split_banks(original.weapon_banks, 0));
  EXPECT_EQ(split_banks(w.model.weapon_banks, 1), split_banks(original.weapon_banks, 1));
  w.main->redo();
  EXPECT_EQ(split_banks(w.model.weapon_banks, 0), split_banks(converged.weapon_banks, 0));
}

TEST(ChunkPanels, ProjectionIsOneUndoableCommit) {
  workbench w;
  auto* host = w.show<insignia_host>(CHUNK_INSG);
  host->select_path({1, -1});
  const hfg_file original = w.model;
  // Without faces the view shows the preview; its centre can be dragged.
  overlay_point_set preview = host->get_overlay_points();
  EXPECT_EQ(preview.flags, overlay_normals | overlay_closed_strip);
  ASSERT_EQ(preview.lists.size(), 2u);
  w.main->commits = 0;
  // Insignia 1 has no faces before this click, so finding some afterwards shows that the
  // projection was saved to the selected record.
  click(*find_child(host, 6075));
  EXPECT_EQ(w.main->commits, 1);
  ASSERT_FALSE(w.model.insignia[1].faces.empty());
  const hfg_file projected = w.model;
  w.main->undo();
  EXPECT_EQ(w.model.insignia, original.insignia);
  w.main->redo();
  EXPECT_EQ(w.model.insignia, projected.insignia);
}

TEST(ChunkPanels, PointsDrawnOnTheirSubobjects) {
  workbench w;
  auto* turrets = w.show<turret_host>(CHUNK_TGUN);
  overlay_point_set t = turrets->get_overlay_points();
  // No arm: on the base.
  EXPECT_EQ(t.lists[0][0].subobject, 1);
  // Turret 1 has no arm either, so its points lie on its own base, subobject 2.
  EXPECT_EQ(t.lists[1][1].subobject, 2);
  w.main->clear();
  auto* eyes = w.show<eye_host>(CHUNK_EYE);
  EXPECT_EQ(eyes->get_overlay_points().lists[0][0].subobject, 0);
  w.main->clear();
  auto* glows = w.show<glow_host>(CHUNK_GLOW);
  // Glow points are tied to no subobject, hence -1 where the others give an index.
  EXPECT_EQ(glows->get_overlay_points().lists[0][0].subobject, -1);
  // The insignia preview: dragging its centre moves the generator.
  w.main->clear();
  auto* insignia = w.show<insignia_host>(CHUNK_INSG);
  insignia->select_path({1, -1});
  overlay_point_set p = insignia->get_overlay_points();
  ASSERT_EQ(p.lists.size(), 2u);
  p.lists[0][0].position = make_vector(0.5f, 0.5f, 2);
  // Only the centre in the first list is taken. This value must be ignored.
  p.lists[1][0].position = make_vector(9, 9, 9);
  insignia->set_overlay_points(p);
  const overlay_point_set after = insignia->get_overlay_points();
  EXPECT_FLOAT_EQ(after.lists[0][0].position.z, 2);
  // The second list is worked out again from the centre: with the centre at x 0.5 its first point
  // is at 0.25, and the 9 is gone.
  EXPECT_FLOAT_EQ(after.lists[1][0].position.x, 0.25f);
}

TEST(ChunkPanels, SpecialTransformTakesItsPaths) {
  workbench w;
  hfg_path served;
  served.name = "$path11";
  // The parent name is the link to the special point. The transform has to move such a path along
  // with the point it serves.
  served.parent = "$Engine";
  served.verts = {{make_vector(0, 0, -150), 5}};
  w.model.add_path(&served);
  auto* host = w.show<special_host>(CHUNK_SPCL);
  host->select_path({0});
  host->transform(tolvar::matrix(), make_vector(1, 2, 3));
  EXPECT_FLOAT_EQ(w.model.specials[0].point.x, 1);
  EXPECT_FLOAT_EQ(w.model.specials[0].radius, 20);
  // The added path follows the fixture's two, so its index is 2. Its vertex goes from (0, 0, -150)
  // by (1, 2, 3), which makes y 2.
  EXPECT_FLOAT_EQ(w.model.paths[2].verts[0].position.y, 2);
  // With nothing shown a transform moves nothing.
  w.main->clear();
  w.model.specials.clear();
  const hfg_file before = w.model;
  auto* empty = w.show<special_host>(CHUNK_SPCL);
  empty->transform(tolvar::matrix(), make_vector(1, 2, 3));
  EXPECT_EQ(w.model.paths, before.paths);
}

TEST(ChunkPanels, SubobjectPointAndBspSwitch) {
  workbench w;
  // Cleared before the host is built, so that the panel loads with the cache already invalid and
  // disables its check box.
  w.model.bsp_cache_valid = false;
  auto* host = w.show<subobject_host>(CHUNK_SOBJ, 1);
  SOBJ_ctrl& panel = *host->panel;
  // IsThisEnabled reports the box's own state; IsEnabled would also be false because of a disabled
  // parent.
  EXPECT_FALSE(panel.bsp_debug_check->IsThisEnabled());
  overlay_point_set s = host->get_overlay_points();
  ASSERT_EQ(s.lists.size(), 1u);
  s.lists[0][0].position = make_vector(9, 8, 7);
  w.main->moves = 0;
  const int commits = w.main->commits;
  host->set_overlay_points(s);
  // A drag arrives as one move event and no commit: on_moved saves the offset to the model but
  // records no undo state, so the commit count stays as it was.
  EXPECT_EQ(w.main->moves, 1);
  EXPECT_EQ(w.main->commits, commits);
  EXPECT_FLOAT_EQ(w.model.subobjects[1].offset.x, 9);
  // Two points are not one.
  s.lists[0].push_back(s.lists[0][0]);
  host->set_overlay_points(s);
  // The refused set sends no event, so the count is still 1.
  EXPECT_EQ(w.main->moves, 1);

  // The index the tree selects is written only after it is loaded.
  host->select_path({2});
  // The panel still shows subobject 1 although 2 is selected. The save must therefore go to index
  // 1; sent to 2, it would overwrite turret02a with the data of another subobject.
  const hfg_sobj shown = host->panel->get_value();
  host->save_to_model(&w.model);
  EXPECT_EQ(w.model.subobjects[2].name, "turret02a");
  EXPECT_EQ(w.model.subobjects[1].name, shown.name);
  host->load_from_model(&w.model);
  EXPECT_EQ(host->panel->get_value().name, "turret02a");
  EXPECT_EQ(host->get_selection_path(), index_path{2});
}

TEST(ChunkPanels, GunSaveKeepsTheOtherBanks) {
  workbench w;
  auto* host = w.show<gun_host>(CHUNK_GPNT);
  // Nothing was edited, so the save must give back the same three banks, reordered with type 0
  // first. A host that wrote just its own banks would lose the one of type 1.
  host->save_to_model(&w.model);
  ASSERT_EQ(w.model.weapon_banks.size(), 3u);
  EXPECT_EQ(w.model.weapon_banks[0].type, 0);
  EXPECT_EQ(w.model.weapon_banks[1].type, 0);
  EXPECT_EQ(w.model.weapon_banks[2].type, 1);
  // Tells the two gun banks apart: they keep their order between themselves.
  EXPECT_FLOAT_EQ(w.model.weapon_banks[1].points[0].point.x, 3);
}

// Under Xvfb without a window manager GTK draws only the first frame a
// process shows, so each picture is taken by a run of its own.
TEST(ChunkPanels, Screenshots) {
  for (const chunk_case& c : cases()) {
    // The process id is spelled out because /proc/self would name the shell that runs the command.
    // The quotes keep a case name with a space, such as eye points, in one piece. The exit status
    // is 0 only if the picture test passes in that run.
    const std::string command = "HFG2_CHUNK_SHOT='" + std::string(c.name) + "' /proc/" +
                                std::to_string(getpid()) +
                                "/exe --gtest_filter=ChunkPanelPicture.OfOnePanel > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << c.name;
  }
}

TEST(ChunkPanelPicture, OfOnePanel) {
  const char* wanted = std::getenv("HFG2_CHUNK_SHOT");
  // In an ordinary run the variable is not set, and the test is skipped instead of failing.
  if (!wanted) GTEST_SKIP() << "run by ChunkPanels.Screenshots";
  for (const chunk_case& c : cases()) {
    if (c.name != std::string(wanted)) continue;
    workbench w;
    model_editor_ctrl_base* host = c.show(w);
    host->select_path(c.select);
    // The height is the editor's minimum plus 60, but at least 300: a minimum of 500 gives 560,
    // one of 200 gives 300.
    w.frame->SetSize(wxSize(420, std::max(300, host->editor->GetMinSize().y + 60)));
    w.frame->Show();
    w.frame->Layout();
    ASSERT_TRUE(gui_test::pump_until([&] { return host->IsShownOnScreen(); }));
    // Being on screen does not mean the contents are painted yet, so the loop runs a little longer
    // before the picture is taken.
    gui_test::pump(150);
    std::string name = c.name;
    // Makes a plain file name: auto-centre becomes auto_centre.
    for (char& ch : name)
      if (ch == ' ' || ch == '-') ch = '_';
    EXPECT_TRUE(gui_test::save_screenshot(*w.frame, name));
    return;
  }
  // Reached only when no case has the wanted name, so a misspelt name fails and does not pass
  // without a picture.
  FAIL() << "no panel " << wanted;
}
