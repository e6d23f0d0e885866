// The chunk-panel host around a stub vector3d panel, under a parent that
// acts as the main panel.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/editor_events.h"
#include "editors/model_editor_ctrl.h"
#include "model/hfg_file.h"
#include "support/event_recorder.h"
#include "support/fake_editor_services.h"
#include "support/gui/gui_harness.h"
#include "support/stub_vector_panel.h"

namespace {

using vector_host = model_editor_ctrl<vector3d, stub_vector_panel>;

// What the main panel does with a committed edit: write the panel into the
// model and record a state, but only once its host is ready.
class main_panel_stand_in : public wxPanel {
 public:
  // The handler sits on this panel, yet it hears commits sent from a field widget deep inside the
  // host, because wx command events climb from parent to parent until one handles them.
  main_panel_stand_in(wxWindow* parent, hfg_file* model) : wxPanel(parent), model(model) {
    Bind(EDITOR_DATA_CHANGED, &main_panel_stand_in::on_data_changed, this);
  }
  // Looked up afresh among the direct children for each event, so a host built after this panel is
  // found without registering. Null while there is none.
  model_editor_ctrl_base* host() {
    for (wxWindow* child : GetChildren())
      if (auto* h = dynamic_cast<model_editor_ctrl_base*>(child)) return h;
    return nullptr;
  }
  void on_data_changed(wxCommandEvent& event) {
    model_editor_ctrl_base* h = host();
    if (!h || !h->ready) {
      ++ignored;
      return;
    }
    // Tells the senders apart: a field's commit carries its widget's id, while the transform test
    // expects 0.
    handled_ids.push_back(event.GetId());
    h->save_to_model(model);
    h->push_undo_state();
  }
  hfg_file* model;
  int ignored = 0;
  std::vector<int> handled_ids;
};

// Exact comparison works here because the tests use small whole numbers, which floats hold without
// rounding.
bool same(const vector3d& a, const vector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class host_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value the panel loads, so {1, 2, 3} in the tests below means "as the model had it".
    model.set_autocentre({1, 2, 3});
    frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(360, 240));
    main = new main_panel_stand_in(frame, &model);
    log = std::make_unique<event_recorder>(*main);
  }
  void TearDown() override {
    // The recorder is tied to the main panel and goes before it. Destroying a top-level window is
    // deferred to the event loop, hence the pumping afterwards.
    log.reset();
    frame->Destroy();
    gui_test::pump(10);
  }
  // The host is a child of the main panel, which owns and deletes it. The panel inside reports its
  // end through the destroyed counter.
  vector_host* make_host() { return new vector_host(main, &model, 7, &destroyed); }
  // Commits a new value the way a field would.
  void edit(vector_host& h, const vector3d& v) {
    h.panel->field->set_value(v);
    // Sent from the field's own widget, so it passes through panel and host on its way to the main
    // panel. Callers read the model and the history right after this returns, so handling has to
    // be synchronous.
    send_editor_event(*h.panel->field->widget, EDITOR_DATA_CHANGED, h.panel->field->widget->GetId());
  }

  // Declared first, so it is built before and destroyed after the other members.
  fake_editor_services services;
  hfg_file model;
  wxFrame* frame = nullptr;
  main_panel_stand_in* main = nullptr;
  std::unique_ptr<event_recorder> log;
  int destroyed = 0;
};

// A stub that commits an edit while it is being loaded.
class eager_stub : public stub_vector_panel {
 public:
  // Set in the constructor because the host loads the panel during its own construction, before a
  // test could set it.
  explicit eager_stub(wxWindow* parent) : stub_vector_panel(parent) { send_edit_on_load = true; }
};

TEST_F(host_test, builds_sizes_and_loads_its_panel_before_it_is_ready) {
  auto* h = new model_editor_ctrl<vector3d, eager_stub>(main, &model, 7);
  EXPECT_EQ(h->panel->calls, (std::vector<std::string>{"load"}));
  EXPECT_FALSE(h->panel->host_ready_at_load);
  // The same panel built alone and fitted.
  auto* alone = new eager_stub(main);
  fit_min_size_to_children(*alone);
  // Equal sizes show that the host fitted the panel before calling load; the lone panel was never
  // loaded.
  EXPECT_EQ(h->panel->min_size_at_load, alone->GetMinSize());
  alone->Destroy();
  EXPECT_NE(h->panel->min_size_at_load, wxSize(30, 30));
  EXPECT_TRUE(h->ready);
  EXPECT_EQ(h->editor, h->panel);
  EXPECT_EQ(h->panel->GetParent(), h);
  EXPECT_EQ(h->chunk_type, 7);
  EXPECT_TRUE(h->HasFlag(wxHSCROLL) && h->HasFlag(wxVSCROLL));
  EXPECT_TRUE(same(h->panel->get_value(), {1, 2, 3}));

  auto* box = dynamic_cast<wxBoxSizer*>(h->GetSizer());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetOrientation(), wxHORIZONTAL);
  ASSERT_EQ(box->GetItemCount(), 1u);
  wxSizerItem* item = box->GetItem(static_cast<size_t>(0));
  EXPECT_EQ(item->GetWindow(), h->panel);
  // Proportion 1 in a horizontal sizer gives the panel the spare width. With no wxEXPAND flag its
  // height stays at the minimum.
  EXPECT_EQ(item->GetProportion(), 1);
  EXPECT_EQ(item->GetFlag(), 0);
  EXPECT_EQ(item->GetBorder(), 0);

  // The edit sent while loading reached the main panel, which ignored it.
  EXPECT_EQ(main->ignored, 1);
  EXPECT_TRUE(main->handled_ids.empty());
  // Ignoring the early edit also means that no state was recorded, so loading cannot be undone.
  EXPECT_EQ(h->panel->history.position, -1);
  EXPECT_TRUE(services.log.empty());
}

TEST_F(host_test, forwards_every_operation_with_its_arguments) {
  vector_host* h = make_host();
  stub_vector_panel& p = *h->panel;
  p.selection_path = {2, 5};
  p.overlay_list = 1;
  p.overlay_item = 4;
  wxBoxSizer answer(wxVERTICAL);
  p.query_answer = &answer;

  h->select_path({3, -1});
  EXPECT_EQ(h->get_selection_path(), (index_path{2, 5}));
  overlay_point_set moved;
  moved.lists = {{overlay_point{{4, 5, 6}, {0, 0, 1}, 2, -1}}};
  h->set_overlay_points(moved);
  overlay_point_set shown = h->get_overlay_points();
  ASSERT_EQ(shown.lists.size(), 1u);
  EXPECT_TRUE(same(shown.lists[0][0].position, {4, 5, 6}));
  int list = -1, item = -1;
  h->get_overlay_selection(list, item);
  EXPECT_EQ(list, 1);
  EXPECT_EQ(item, 4);
  h->set_overlay_selection(0, 3);
  EXPECT_EQ(h->int_query(frame), &answer);
  EXPECT_EQ(p.query_parent, frame);
  // A second file, not the one the host was built with, shows that the argument is used. It
  // receives {4, 5, 6} from the moved point, while the fixture's model still holds {1, 2, 3} for
  // the load that follows.
  hfg_file other;
  h->save_to_model(&other);
  EXPECT_TRUE(same(other.get_autocentre(), {4, 5, 6}));
  h->load_from_model(&model);
  EXPECT_TRUE(same(p.get_value(), {1, 2, 3}));
  // The first "load" comes from construction. After it each host call leads to exactly one panel
  // call, in order, and the -1 in the path arrives unchanged.
  EXPECT_EQ(p.calls, (std::vector<std::string>{"load", "select_path(3,-1)", "get_selection_path",
                                               "set_overlay_points(1)", "get_overlay_points", "get_overlay_selection",
                                               "set_overlay_selection(0,3)", "int_query", "save", "load"}));
  // The sizer lives on this function's stack but the panel lasts until TearDown, so the pointer
  // must not stay behind.
  p.query_answer = nullptr;
}

TEST_F(host_test, undo_and_redo_always_show_current) {
  vector_host* h = make_host();
  stub_vector_panel& p = *h->panel;
  h->refresh_undo_state();
  h->push_undo_state();
  EXPECT_TRUE(same(p.current, {1, 2, 3}));
  int shown = p.set_value_calls;
  h->redo();  // nothing newer
  // The expected count goes up by one for each call: even with nowhere to move, redo and undo must
  // write the current value into the panel exactly once.
  EXPECT_EQ(p.set_value_calls, ++shown);
  EXPECT_TRUE(same(p.get_value(), {1, 2, 3}));
  h->undo();  // nothing older
  EXPECT_EQ(p.set_value_calls, ++shown);
  EXPECT_TRUE(same(p.get_value(), {1, 2, 3}));
  EXPECT_EQ(p.history.position, -1);
  EXPECT_FALSE(services.undo_enabled);

  h->push_undo_state();
  edit(*h, {4, 5, 6});
  // One edit brings the history to two states, the loaded {1, 2, 3} and the new {4, 5, 6}, so undo
  // has something to go back to.
  EXPECT_EQ(p.history.states.size(), 2u);
  EXPECT_TRUE(services.undo_enabled);
  // If this stored a duplicate, the undo below would land on {4, 5, 6} again instead of {1, 2, 3}.
  h->push_undo_state();  // as the main panel's Undo does first: nothing new
  h->undo();
  EXPECT_TRUE(same(p.get_value(), {1, 2, 3}));
  EXPECT_FALSE(services.undo_enabled);
  EXPECT_TRUE(services.redo_enabled);
  h->redo();
  EXPECT_TRUE(same(p.get_value(), {4, 5, 6}));
  EXPECT_FALSE(services.redo_enabled);
  h->reset_undo_history();
  EXPECT_TRUE(p.history.states.empty());
  EXPECT_EQ(p.history.position, -1);
  EXPECT_FALSE(services.undo_enabled || services.redo_enabled);
}

// The transform comes through the host itself or through the view's
// interface to it.
class host_transform_test : public host_test, public ::testing::WithParamInterface<bool> {};

TEST_P(host_transform_test, transformed_value_is_the_base_state) {
  vector_host* h = make_host();
  stub_vector_panel& p = *h->panel;
  h->refresh_undo_state();
  h->push_undo_state();
  edit(*h, {2, 2, 2});
  ASSERT_EQ(p.history.states.size(), 2u);
  // Drops the traces of the edit above, so that what is checked below comes from the transform
  // alone.
  log->clear();
  main->handled_ids.clear();

  const tolvar::matrix twice(2, 0, 0, 0, 2, 0, 0, 0, 2);
  if (GetParam()) {
    view_chunk_host& seen_by_view = *h;
    seen_by_view.transform(twice, {1, 0, 0});
  } else {
    h->transform(twice, {1, 0, 0});
  }
  EXPECT_EQ(log->text(), "EDITOR_DATA_CHANGED(0,0)");
  EXPECT_EQ(main->handled_ids, (std::vector<int>{0}));
  // Scaled first, then moved: 2*2+1 = 5, 2*2+0 = 4 and 4 again. Moving first would give 6 for x.
  EXPECT_TRUE(same(model.get_autocentre(), {5, 4, 4}));
  // The two earlier states are gone and the transformed value is the only one left, so undo cannot
  // cross the transform.
  ASSERT_EQ(p.history.states.size(), 1u);
  EXPECT_EQ(p.history.position, 0);
  EXPECT_TRUE(same(p.history.states[0], {5, 4, 4}));
  EXPECT_FALSE(services.undo_enabled);
  EXPECT_FALSE(services.redo_enabled);

  edit(*h, {9, 9, 9});
  EXPECT_TRUE(services.undo_enabled);
  h->push_undo_state();
  h->undo();
  // Back to the transformed value, not to the {2, 2, 2} from before it.
  EXPECT_TRUE(same(p.get_value(), {5, 4, 4}));
}

INSTANTIATE_TEST_SUITE_P(host_or_view, host_transform_test, ::testing::Values(false, true));

TEST_F(host_test, destroying_the_host_destroys_the_panel) {
  vector_host* h = make_host();
  EXPECT_EQ(destroyed, 0);
  h->Destroy();
  // A child window is destroyed at once, unlike the frame, so the counter can be read without
  // pumping.
  EXPECT_EQ(destroyed, 1);
}

TEST_F(host_test, screenshot) {
  vector_host* h = make_host();
  auto* s = new wxBoxSizer(wxHORIZONTAL);
  s->Add(h, 1, wxEXPAND);
  main->SetSizer(s);
  // A scrolled window does not scroll until it has a non-zero scroll rate.
  h->SetScrollRate(10, 10);
  frame->Show();
  ASSERT_TRUE(gui_test::pump_until([&] { return frame->IsShownOnScreen(); }));
  frame->Layout();
  gui_test::pump(200);
  EXPECT_TRUE(gui_test::save_screenshot(*frame, "chunk_host"));
}

}  // namespace
