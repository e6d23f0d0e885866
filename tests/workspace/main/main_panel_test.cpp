// The main panel inside the real main window: the fixed tree, opening a
// model, panel switches, edits reaching model, tree and undo, drags, and the
// subobject copy and delete questions.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/splitter.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "app/hfg2_app.h"
#include "app/main_window.h"
#include "editors/editor_ids.h"
#include "editors/model_editor_ctrl.h"
#include "support/gui/gui_harness.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"
#include "view/gl_canvas.h"
#include "workspace/logic/chunk_types.h"
#include "workspace/main_panel.h"

namespace {

// The lambda runs while static objects are initialized, so both factories are registered before a
// test body starts. The variable exists just to carry that call. Without the start delay and the
// splash screen the tests need not wait for either.
const bool installed = [] {
  set_main_panel_factory([](wxWindow* parent, main_panel_host& host) -> main_panel_interface* {
    return new main_panel(parent, host);
  });
  gui_test::set_app_factory([] {
    auto* app = new HFG2_App;
    app->show_splash = false;
    app->workers.start_delay_ms = 0;
    return app;
  });
  return true;
}();

HFG2_MainWindow* window() { return wxGetApp().main_window; }
main_panel* panel() { return dynamic_cast<main_panel*>(window()->get_main_panel()); }

// The path of labels from the top level down to each item, "a/b/c".
std::string label_path(wxTreeCtrl* tree, wxTreeItemId item) {
  std::string out;
  // Goes upwards and puts each label in front of what is there. The root's label is left out, so a
  // path begins with a top-level item such as Header.
  for (; item.IsOk() && item != tree->GetRootItem(); item = tree->GetItemParent(item))
    out = tree->GetItemText(item).utf8_string() + (out.empty() ? "" : "/" + out);
  return out;
}

// Searches depth first and returns the first item whose full path matches, or an invalid item if
// there is none. An invalid start means the root. Each level of the recursion needs its own
// cookie, since the cookie holds the position among one item's children.
wxTreeItemId find_item(wxTreeCtrl* tree, const std::string& path, wxTreeItemId from = wxTreeItemId()) {
  if (!from.IsOk()) from = tree->GetRootItem();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(from, cookie); c.IsOk(); c = tree->GetNextChild(from, cookie)) {
    if (label_path(tree, c) == path) return c;
    wxTreeItemId deeper = find_item(tree, path, c);
    if (deeper.IsOk()) return deeper;
  }
  return wxTreeItemId();
}

// Calls f on an item before going to its children. f must not rebuild the tree or delete items,
// because the loop still holds ids of the items it is passing through.
void for_each_item(wxTreeCtrl* tree, wxTreeItemId from, const std::function<void(wxTreeItemId)>& f) {
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(from, cookie); c.IsOk(); c = tree->GetNextChild(from, cookie)) {
    f(c);
    for_each_item(tree, c, f);
  }
}

tree_node_id* data_of(wxTreeItemId item) { return dynamic_cast<tree_node_id*>(panel()->tree->GetItemData(item)); }

// The open runs on after open_file returns, so events are pumped until the panel reports its end,
// and a little longer for what follows from it. A failed ASSERT leaves just this helper, not the
// calling test, which then goes on with the state it finds.
void open(const std::string& file) {
  window()->open_file(wxString::FromUTF8(file), true);
  ASSERT_TRUE(gui_test::pump_until([] { return !panel()->open_in_progress(); }, 20000));
  gui_test::pump(50);
}

// A model saved as HBX and opened in the window.
void open_model(const hfg_file& m, temp_dir& dir, const std::string& name = "ship.hbx") {
  hfg_file copy = m;
  ASSERT_EQ(copy.save_hbx(dir.file(name), nullptr), 0);
  open(dir.file(name));
}

void select(const std::string& path) {
  wxTreeItemId item = find_item(panel()->tree, path);
  ASSERT_TRUE(item.IsOk()) << path;
  panel()->tree->SelectItem(item);
  gui_test::pump(10);
}

// An edit made through the panel: the panel shows `edited`'s chunk and
// announces a commit, as a field losing the focus does.
void edit_through_panel(const hfg_file& edited) {
  // The real model is not touched directly. The host is filled from this copy, and the event makes
  // the panel take the host's data over into its model. The change therefore has to lie in the
  // chunk that the current host shows, so tests select the matching item first or use the header
  // panel that an open leaves.
  hfg_file copy = edited;
  panel()->host->load_from_model(&copy);
  wxCommandEvent e(EDITOR_DATA_CHANGED, 1234);
  panel()->host->GetEventHandler()->ProcessEvent(e);
}

// hull (0) has the children bridge (1) and gun (2), and engine (3) stands alone. The first detail
// level is 3 and not 0, so a test can tell a subobject chosen from the detail levels from a
// default of 0. The missile bank lies between the gun banks, which makes Gun Bank 2
// weapon_banks[2].
hfg_file nested_model() {
  hfg_file m;
  const char* names[] = {"hull", "bridge", "gun", "engine"};
  const int parents[] = {-1, 0, 0, -1};
  for (int i = 0; i < 4; ++i) {
    hfg_sobj s;
    s.name = names[i];
    s.parent = parents[i];
    m.add_subobject(&s);
  }
  m.header.detail_levels = {3, 1};
  hfg_slot g1, g2, mis;
  g1.type = 0;
  g1.points.resize(2);
  g1.points[1].point = {7, 8, 9};
  g2.type = 0;
  g2.points.resize(1);
  mis.type = 1;
  mis.points.resize(1);
  m.weapon_banks = {g1, mis, g2};
  return m;
}

}  // namespace

// The window belongs to the application and not to the fixture, so model, selection and modified
// flag can carry over from one test to the next. Tests that depend on them open a model or set the
// flag first. The directory is new for each test.
class MainPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui_test::started());
    ASSERT_NE(window(), nullptr);
    ASSERT_NE(panel(), nullptr);
    window()->Show();
    gui_test::pump_until([] { return window()->IsShownOnScreen(); });
  }
  temp_dir dir;
};

TEST_F(MainPanel, FixedTreeAfterConstruction) {
  wxTreeCtrl* tree = panel()->tree;
  std::vector<std::string> top;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId c = tree->GetFirstChild(tree->GetRootItem(), cookie); c.IsOk();
       c = tree->GetNextChild(tree->GetRootItem(), cookie))
    top.push_back(tree->GetItemText(c).utf8_string());
  EXPECT_EQ(top, (std::vector<std::string>{"Header", "SubObjects", "Textures", "Weapon Points", "Docking points",
                                           "Thrusters", "Glow Points", "Special Points", "Turrets", "Paths",
                                           "Eye Points", "Insignia", "Shield", "Auto-centering", "Model Comments"}));
  EXPECT_TRUE(find_item(tree, "Weapon Points/Gun Points").IsOk());
  EXPECT_TRUE(find_item(tree, "Weapon Points/Missle Points").IsOk());
  EXPECT_EQ(data_of(find_item(tree, "Weapon Points")), nullptr);
  tree_node_id* subs = data_of(find_item(tree, "SubObjects"));
  ASSERT_NE(subs, nullptr);
  EXPECT_EQ(subs->chunk_type, CHUNK_SOBJ);
  EXPECT_EQ(subs->path, std::vector<int>{-1});
  // The panel starts on the auto-centering host, whereas an open switches it to the header. This
  // test therefore needs a window in which no model has been opened yet.
  EXPECT_EQ(panel()->host->chunk_type, CHUNK_ACEN);
  // A commit of the untouched first panel is no edit: closing asks nothing.
  wxCommandEvent commit(EDITOR_DATA_CHANGED, 1);
  panel()->host->GetEventHandler()->ProcessEvent(commit);
  EXPECT_FALSE(panel()->is_modified());
  // 6067 is swallowed without effect.
  wxCommandEvent spare(wxEVT_BUTTON, ID_SPARE_BUTTON);
  EXPECT_TRUE(panel()->GetEventHandler()->ProcessEvent(spare));
}

TEST_F(MainPanel, OpenShowsTheTreeAndTheHeaderPanel) {
  open_model(make_rich_model(), dir);
  main_panel* p = panel();
  EXPECT_EQ(p->host->chunk_type, CHUNK_HEADER);
  EXPECT_EQ(p->model()->active_subobject, p->model()->header.detail_levels[0]);
  EXPECT_TRUE(p->tree->IsEnabled());
  EXPECT_FALSE(p->is_modified());
  // Every entry of the model is in the tree under its parent.
  const std::vector<tree_entry> entries = build_tree_entries(*p->model());
  int seen = 0;
  for_each_item(p->tree, p->tree->GetRootItem(), [&](wxTreeItemId) { ++seen; });
  // The 17 are the fixed items without the root, which for_each_item does not visit.
  EXPECT_EQ(seen, int(entries.size()) + 17);
  EXPECT_TRUE(find_item(p->tree, "SubObjects/detail0 (0)").IsOk());
  EXPECT_EQ(window()->GetTitle().Find("ship.hbx") != wxNOT_FOUND, true);
}

TEST_F(MainPanel, TheControlColumnHoldsTheWholePanel) {
  window()->SetSize(1200, 900);
  // A new size may take effect only after events have been handled, so the layout is measured once
  // the window reports it.
  gui_test::pump_until([] { return window()->GetSize() == wxSize(1200, 900); });
  open_model(make_rich_model(), dir);
  main_panel* p = panel();
  for (const char* item : {"Header", "Textures"}) {
    SCOPED_TRACE(item);
    select(item);
    gui_test::pump(10);
    // The panel scrolls only up and down: nothing of it may lie beyond the
    // column's right edge.
    const int width = p->host->GetClientSize().GetWidth();
    EXPECT_GE(p->control_panel->GetSize().GetWidth(), p->host->GetBestVirtualSize().GetWidth());
    for (wxWindow* child : p->host->GetChildren()) {
      if (!child->IsShown()) continue;
      EXPECT_LE(child->GetRect().GetRight(), width) << child->GetClassInfo()->GetClassName();
    }
  }
  EXPECT_GE(p->view()->GetSize().GetWidth(), 200) << "the view keeps its part of the window";
  // Text fields that ask for room for all their text do not crowd the view
  // out: after every panel of the model the view keeps most of the window.
  for_each_item(p->tree, p->tree->GetRootItem(), [&](wxTreeItemId i) {
    if (!data_of(i)) return;
    p->tree->SelectItem(i);
    gui_test::pump(3);
  });
  EXPECT_GE(p->view()->GetSize().GetWidth(), p->inner_splitter->GetSize().GetWidth() / 2);

  // A panel shown in a small window gets its room when the window grows.
  window()->SetSize(450, 900);
  gui_test::pump_until([] { return window()->GetSize() == wxSize(450, 900); });
  // A negative sash position counts from the far edge of the splitter, which leaves about 120
  // pixels for the second pane. Textures and Header are then shown while the column is too narrow
  // for them.
  p->inner_splitter->SetSashPosition(-120, true);
  select("Textures");
  select("Header");
  gui_test::pump(10);
  // If the panel already fitted here, the check after growing would hold without the column having
  // been widened.
  ASSERT_LT(p->control_panel->GetSize().GetWidth(), p->host->GetBestVirtualSize().GetWidth()) << "no room at first";
  window()->SetSize(1200, 900);
  gui_test::pump_until([] { return window()->GetSize() == wxSize(1200, 900); });
  gui_test::pump(10);
  EXPECT_GE(p->control_panel->GetSize().GetWidth(), p->host->GetBestVirtualSize().GetWidth()) << "after growing";
}

TEST_F(MainPanel, PanelSwitchesAndTheActiveSubobject) {
  open_model(nested_model(), dir);
  main_panel* p = panel();
  select("SubObjects");
  EXPECT_EQ(p->host->chunk_type, CHUNK_SOBJ);
  // The category names no subobject, so the first detail level, 3, is made active and shown. The
  // same is expected further down after gun (2) was selected: the category goes back to 3 and does
  // not keep 2.
  EXPECT_EQ(p->model()->active_subobject, 3);
  EXPECT_EQ(p->host->get_selection_path(), std::vector<int>{3});
  select("SubObjects/hull (0)/gun (2)");
  EXPECT_EQ(p->model()->active_subobject, 2);
  EXPECT_EQ(p->host->get_selection_path(), std::vector<int>{2});
  // Back to the category with the subobject panel kept: panel and active
  // subobject agree.
  select("SubObjects");
  EXPECT_EQ(p->model()->active_subobject, 3);
  EXPECT_EQ(p->host->get_selection_path(), std::vector<int>{3});

  select("Weapon Points/Gun Points");
  EXPECT_EQ(p->host->chunk_type, CHUNK_GPNT);
  select("Weapon Points/Gun Points/Gun Bank 1");
  model_editor_ctrl_base* kept = p->host;
  select("Weapon Points/Gun Points/Gun Bank 2");
  // Both banks belong to the same chunk type, so the host object is kept and just its selection
  // changes. The pointer is compared and not followed, so the check holds even if the host was
  // replaced.
  EXPECT_EQ(p->host, kept);
  select("Weapon Points/Missle Points");
  EXPECT_EQ(p->host->chunk_type, CHUNK_MPNT);
  EXPECT_EQ(p->view()->chunk_type, CHUNK_MPNT);
}

TEST_F(MainPanel, HostFactoryByChunkType) {
  struct {
    int asked, stored;
  } rows[] = {{CHUNK_WPNT, CHUNK_GPNT}, {2, CHUNK_HEADER}, {99, CHUNK_HEADER}, {CHUNK_PATH, CHUNK_PATH},
              {CHUNK_SOBJ, CHUNK_SOBJ}};
  hfg_file m = make_rich_model();
  for (auto r : rows) {
    // WPNT has no panel of its own and gets the gun point host, and numbers without a panel get
    // the header host. The hosts receive the address of m, which is declared outside the loop and
    // so outlives them.
    model_editor_ctrl_base* h = create_host(r.asked, panel()->control_panel, &m, 0);
    EXPECT_EQ(h->chunk_type, r.stored) << r.asked;
    EXPECT_TRUE(h->ready);
    h->Destroy();
  }
  gui_test::pump(10);
}

TEST_F(MainPanel, AnEditReachesModelTreeAndUndo) {
  open_model(nested_model(), dir);
  main_panel* p = panel();
  select("SubObjects/hull (0)");
  ASSERT_EQ(p->host->chunk_type, CHUNK_SOBJ);
  EXPECT_FALSE(p->is_modified());
  hfg_file edited = *p->model();
  edited.subobjects[0].name = "hullA";
  edit_through_panel(edited);
  EXPECT_EQ(p->model()->subobjects[0].name, "hullA");
  EXPECT_TRUE(find_item(p->tree, "SubObjects/hullA (0)").IsOk());
  EXPECT_TRUE(p->is_modified());
  p->set_modified(false);
  // A commit that changes nothing leaves the flag.
  wxCommandEvent same(EDITOR_DATA_CHANGED, 1);
  p->host->GetEventHandler()->ProcessEvent(same);
  EXPECT_FALSE(p->is_modified());

  p->undo();
  EXPECT_EQ(p->model()->subobjects[0].name, "hull");
  EXPECT_TRUE(find_item(p->tree, "SubObjects/hull (0)").IsOk());
  p->redo();
  EXPECT_EQ(p->model()->subobjects[0].name, "hullA");
  EXPECT_TRUE(find_item(p->tree, "SubObjects/hullA (0)").IsOk());
}

TEST_F(MainPanel, TheFirstEditAfterAnOpenCanBeUndone) {
  open_model(nested_model(), dir);
  main_panel* p = panel();
  hfg_file edited = *p->model();
  edited.header.mass = 1234;
  // No item is selected first, because the open has already brought up the header panel. The undo
  // needs a state recorded at the open; without it there would be nothing before this first edit
  // to return to.
  edit_through_panel(edited);
  EXPECT_EQ(p->model()->header.mass, 1234);
  p->undo();
  EXPECT_EQ(p->model()->header.mass, nested_model().header.mass);
}

TEST_F(MainPanel, EveryItemOfARichModelOpensItsPanel) {
  open_model(make_rich_model(), dir);
  main_panel* p = panel();
  // The items by what they name: every undo and redo rebuilds the tree.
  std::vector<std::pair<tree_node, std::string>> nodes;
  for_each_item(p->tree, p->tree->GetRootItem(), [&](wxTreeItemId i) {
    if (tree_node_id* d = data_of(i)) nodes.emplace_back(*d, label_path(p->tree, i));
  });
  std::set<int> pictured;
  for (const auto& [node, where] : nodes) {
    // Looked up again for each node, since ids from before the last undo or redo belong to a tree
    // that has been rebuilt. Chunk type and path together identify the item, and the first match
    // is kept.
    wxTreeItemId item;
    for_each_item(p->tree, p->tree->GetRootItem(), [&](wxTreeItemId i) {
      tree_node_id* d = data_of(i);
      if (!item.IsOk() && d && d->chunk_type == node.chunk_type && d->path == node.path) item = i;
    });
    ASSERT_TRUE(item.IsOk()) << where;
    p->tree->SelectItem(item);
    gui_test::pump(5);
    ASSERT_NE(p->host, nullptr) << where;
    EXPECT_EQ(p->host->chunk_type, node.chunk_type) << where;
    EXPECT_TRUE(p->tree->GetSelection().IsOk()) << where;
    // Undo and Redo on every panel run without harm and keep the tree's
    // selection on the panel's item.
    p->undo();
    p->redo();
    wxTreeItemId sel = p->tree->GetSelection();
    ASSERT_TRUE(sel.IsOk()) << where;
    ASSERT_NE(data_of(sel), nullptr) << where;
    EXPECT_EQ(data_of(sel)->chunk_type, node.chunk_type) << where;
    // insert reports true just the first time a chunk type appears, so there is one picture per
    // type and not one per item.
    if (pictured.insert(node.chunk_type).second) {
      gui_test::pump(30);
      gui_test::save_screenshot(*window(), "chunk_" + std::to_string(node.chunk_type));
    }
  }
}

TEST_F(MainPanel, DroppingAGunPointMovesItAndRebuildsTheTree) {
  open_model(nested_model(), dir);
  main_panel* p = panel();
  wxTreeItemId point = find_item(p->tree, "Weapon Points/Gun Points/Gun Bank 1/Gun Point 2");
  wxTreeItemId bank2 = find_item(p->tree, "Weapon Points/Gun Points/Gun Bank 2");
  ASSERT_TRUE(point.IsOk());
  ASSERT_TRUE(bank2.IsOk());
  // The tree vetoes a drag unless the handler allows it.
  wxTreeEvent begin(wxEVT_TREE_BEGIN_DRAG, p->tree, point);
  // Puts the event into the state in which the tree control sends it, so IsAllowed() below is true
  // only if the handler itself allowed the drag.
  begin.Veto();
  p->on_tree_begin_drag(begin);
  EXPECT_TRUE(begin.IsAllowed());
  wxTreeEvent end(wxEVT_TREE_END_DRAG, p->tree, bank2);
  p->on_tree_end_drag(end);
  EXPECT_EQ(p->model()->weapon_banks[0].points.size(), 1u);
  ASSERT_EQ(p->model()->weapon_banks[2].points.size(), 2u);
  // Gun Point 2 of the first bank was created as {7, 8, 9}. Finding z = 9 at the end of
  // weapon_banks[2] shows that this very point was moved and appended.
  EXPECT_EQ(p->model()->weapon_banks[2].points[1].point.z, 9.0f);
  // Searched anew because the drop rebuilt the tree, after which point and bank2 may no longer be
  // used.
  EXPECT_TRUE(find_item(p->tree, "Weapon Points/Gun Points/Gun Bank 2/Gun Point 2").IsOk());
  EXPECT_TRUE(p->is_modified());

  // Headers and other non-draggable items start no drag.
  wxTreeEvent header(wxEVT_TREE_BEGIN_DRAG, p->tree, find_item(p->tree, "Header"));
  header.Veto();
  p->on_tree_begin_drag(header);
  EXPECT_FALSE(header.IsAllowed());
}

TEST_F(MainPanel, SubobjectCopyAndDeleteAskFirst) {
  open_model(nested_model(), dir);
  main_panel* p = panel();
  select("SubObjects/hull (0)");
  p->set_modified(false);
  {
    // hull has children: copy them too.
    wxTEST_DIALOG(
        {
          wxCommandEvent e(wxEVT_BUTTON, ID_COPY_SUBOBJECT);
          p->host->GetEventHandler()->ProcessEvent(e);
        },
        wxExpectModal<wxMessageDialog>(wxYES).Describe("copy the children"));
  }
  // hull, bridge and gun are copied to 4, 5 and 6 behind the four originals. Just one question is
  // expected, as hull has no turrets. The copy becomes active, so the delete commands below act on
  // hull (4) and not on the original.
  EXPECT_EQ(p->model()->get_subobject_count(), 7);
  EXPECT_EQ(p->model()->active_subobject, 4);
  EXPECT_TRUE(find_item(p->tree, "SubObjects/hull (4)/bridge (5)").IsOk());
  EXPECT_TRUE(p->is_modified());
  {
    wxTEST_DIALOG(
        {
          wxCommandEvent e(wxEVT_BUTTON, ID_DELETE_SUBOBJECT);
          p->host->GetEventHandler()->ProcessEvent(e);
        },
        wxExpectModal<wxMessageDialog>(wxNO).Describe("do not delete"));
  }
  EXPECT_EQ(p->model()->get_subobject_count(), 7);
  {
    // Two dialogs are expected in this order, the confirmation and then the children. Removing
    // hull (4) with bridge and gun brings the count from 7 back to 4.
    wxTEST_DIALOG(
        {
          wxCommandEvent e(wxEVT_BUTTON, ID_DELETE_SUBOBJECT);
          p->host->GetEventHandler()->ProcessEvent(e);
        },
        wxExpectModal<wxMessageDialog>(wxYES).Describe("delete"),
        wxExpectModal<wxMessageDialog>(wxYES).Describe("and the children"));
  }
  EXPECT_EQ(p->model()->get_subobject_count(), 4);
  EXPECT_FALSE(find_item(p->tree, "SubObjects/hull (4)").IsOk());
}

TEST_F(MainPanel, AFailedOpenStillShowsTheModelAndTheTree) {
  const std::string bad = dir.file("bad.hbx");
  { FILE* f = fopen(bad.c_str(), "wb"); fputs("not a model", f); fclose(f); }
  // The message box appears while open() is pumping events, so the whole call has to run inside
  // the macro that answers it.
  wxTEST_DIALOG(open(bad), wxExpectModal<wxMessageDialog>(wxOK).Describe("Error Opening File"));
  EXPECT_EQ(panel()->host->chunk_type, CHUNK_HEADER);
  EXPECT_TRUE(panel()->tree->IsEnabled());
}

TEST_F(MainPanel, TreeAndPanelsAreOffWhileAnOpenRuns) {
  hfg_file m = nested_model();
  ASSERT_EQ(m.save_hbx(dir.file("slow.hbx"), nullptr), 0);
  // The window's workers wait before they touch the model: long enough to
  // look at the panel meanwhile.
  HFG2_App& app = wxGetApp();
  const int delay = app.workers.start_delay_ms;
  main_panel* p = panel();
  window()->open_file(wxString::FromUTF8(dir.file("slow.hbx")), true);
  // These checks come straight after open_file returns, before events are pumped, so they see the
  // panel in the middle of the open.
  EXPECT_TRUE(p->open_in_progress());
  EXPECT_FALSE(p->tree->IsEnabled());
  EXPECT_FALSE(p->control_panel->IsEnabled());
  // A commit arriving meanwhile does not touch the model being read.
  wxCommandEvent e(EDITOR_DATA_CHANGED, 1);
  p->host->GetEventHandler()->ProcessEvent(e);
  ASSERT_TRUE(gui_test::pump_until([&] { return !p->open_in_progress(); }, 20000));
  EXPECT_TRUE(p->tree->IsEnabled());
  EXPECT_TRUE(p->control_panel->IsEnabled());
  EXPECT_EQ(p->model()->get_subobject_count(), 4);
  app.workers.start_delay_ms = delay;
}

TEST_F(MainPanel, AKeptHostKeepsItsHistoryAndANewOneStartsAfresh) {
  open_model(nested_model(), dir);
  main_panel* p = panel();
  select("Weapon Points/Gun Points/Gun Bank 1");
  hfg_file edited = *p->model();
  edited.weapon_banks[0].points[0].point = {1, 2, 3};
  edit_through_panel(edited);
  EXPECT_TRUE(window()->GetMenuBar()->IsEnabled(wxID_UNDO));
  select("Weapon Points/Gun Points/Gun Bank 2");  // same host: Undo stays
  gui_test::pump(10);
  p->undo();
  // The edit was made in Bank 1 and is undone while Bank 2 is selected: the history belongs to the
  // host and covers the whole gun point chunk, not just the bank on show.
  EXPECT_EQ(p->model()->weapon_banks[0].points[0].point.x, 0.0f);
  p->redo();
  select("Header");  // a new host starts with its one state
  p->undo();
  // The redo had set x back to 1. The header host has no earlier state, so its undo must leave the
  // point as it is.
  EXPECT_EQ(p->model()->weapon_banks[0].points[0].point.x, 1.0f);
}

TEST_F(MainPanel, EveryKindOfChangeMarksTheModelModified) {
  open_model(nested_model(), dir);
  main_panel* p = panel();
  struct change {
    const char* what;
    // The steps run in this order on one model and build on each other: undo takes back the point
    // move, redo repeats it, and the drop then moves that same point to the other bank. The flag
    // is cleared before each step, so a change cannot pass on the strength of the one before it.
    std::function<void()> run;
  } changes[] = {
      {"point moved in the view",
       [&] {
         select("Weapon Points/Gun Points/Gun Bank 1");
         overlay_point_set s = p->host->get_overlay_points();
         ASSERT_FALSE(s.lists.empty());
         ASSERT_FALSE(s.lists[0].empty());
         s.lists[0][0].position = {4, 5, 6};
         p->host->set_overlay_points(s);
         send_editor_event(*p->host, EDITOR_POINT_MOVED, 1);
         EXPECT_EQ(p->model()->weapon_banks[0].points[0].point.y, 5.0f);
       }},
      {"undo", [&] { p->undo(); }},
      {"redo", [&] { p->redo(); }},
      {"drop",
       [&] {
         wxTreeItemId point = find_item(p->tree, "Weapon Points/Gun Points/Gun Bank 1/Gun Point 1");
         wxTreeEvent begin(wxEVT_TREE_BEGIN_RDRAG, p->tree, point);
         p->on_tree_begin_drag(begin);
         wxTreeEvent end(wxEVT_TREE_END_DRAG, p->tree, find_item(p->tree, "Weapon Points/Gun Points/Gun Bank 2"));
         p->on_tree_end_drag(end);
       }},
      {"subobject copy",
       [&] {
         // engine has no children and no turrets, so the copy asks nothing and no dialog has to be
         // answered here.
         select("SubObjects/engine (3)");
         wxCommandEvent e(wxEVT_BUTTON, ID_COPY_SUBOBJECT);
         p->host->GetEventHandler()->ProcessEvent(e);
       }},
  };
  for (auto& c : changes) {
    p->set_modified(false);
    c.run();
    EXPECT_TRUE(p->is_modified()) << c.what;
  }
  // A good open clears it.
  open_model(nested_model(), dir, "again.hbx");
  EXPECT_FALSE(p->is_modified());
}

TEST_F(MainPanel, RebuildingTheTreeOfALargeModel) {
  hfg_file m;
  m.subobjects.resize(10000);
  for (int i = 0; i < 10000; ++i) {
    m.subobjects[i].name = "sub" + std::to_string(i);
    // Makes 1000 chains of ten: 0 is a top-level subobject with 1 to 9 nested below it, and 10
    // starts the next. With the paths and their vertices the tree gets 32,000 entries from the
    // model.
    m.subobjects[i].parent = i % 10 ? i - 1 : -1;
  }
  m.bsp_cache.resize(m.subobjects.size());
  m.paths.resize(2000);
  for (hfg_path& path : m.paths) path.verts.resize(10);
  // Straight into the model: opening it would also fill the header panel's
  // subobject pickers, which GTK takes minutes over at this size.
  *panel()->model() = m;
  // Started after the model has been filled, so the time covers the rebuild alone.
  const auto start = std::chrono::steady_clock::now();
  panel()->rebuild_tree();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  RecordProperty("rebuild_seconds", std::to_string(seconds));
  std::printf("rebuild_tree of 10,000 subobjects and 2,000 paths of 10 vertices: %.3f s\n", seconds);
  EXPECT_LT(seconds, 2.0);
  // The window is shared, so the large model is dropped before another test can work on it.
  panel()->reset_model();
}
