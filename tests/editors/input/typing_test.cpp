// Field controls driven by simulated keys and clicks on a display of their
// own: what a user's typing, tabbing and picking commits.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>

#include "editors/editor_events.h"
#include "editors/popup_menu.h"
#include "editors/primitive_ctrl.h"
#include "editors/suggest_ctrl.h"
#include "editors/widgets.h"
#include "support/event_recorder.h"
#include "support/gui/gui_harness.h"
#include "support/gui/gui_input.h"

namespace {

class TypingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "typing test", wxPoint(40, 40), wxSize(420, 300));
    parent = new wxPanel(frame);
    sizer = new wxBoxSizer(wxVERTICAL);
    parent->SetSizer(sizer);
    log = std::make_unique<event_recorder>(*parent);
  }
  void TearDown() override {
    log.reset();
    frame->Destroy();
    gui_test::pump(20);
  }
  void show() {
    frame->Show();
    frame->Layout();
    parent->Layout();
    ASSERT_TRUE(gui_test::pump_until([&] { return frame->IsShownOnScreen(); }));
    frame->Raise();
    gui_test::pump(200);
  }
  void focus(wxWindow& w) {
    w.SetFocus();
    ASSERT_TRUE(gui_test::pump_until([&] { return wxWindow::FindFocus() == &w; })) << "no focus";
    gui_test::pump(50);
  }
  template <class C>
  C* add(C* c) {
    sizer->Add(c, 0, wxEXPAND | wxALL, 4);
    return c;
  }

  wxFrame* frame = nullptr;
  wxPanel* parent = nullptr;
  wxBoxSizer* sizer = nullptr;
  std::unique_ptr<event_recorder> log;
};

TEST_F(TypingTest, typed_vector_commits_once_on_tab) {
  auto* v = add(new vector_ctrl(parent, 0, 0, 260, 40, "Offset"));
  auto* next = add(new string_ctrl(parent, 0, 0, 260, 40, "Name"));
  show();
  ASSERT_TRUE(gui_test::click(*v->widget));
  ASSERT_TRUE(gui_test::pump_until([&] { return wxWindow::FindFocus() == v->widget; }));
  v->widget->SelectAll();
  log->clear();
  ASSERT_TRUE(gui_test::type_text("1:2:3"));
  EXPECT_EQ(log->count(EDITOR_DATA_CHANGED), 0) << "typing alone commits nothing";
  log->clear();  // the wxEVT_TEXT of every key
  ASSERT_TRUE(gui_test::press_key(WXK_TAB));
  ASSERT_TRUE(gui_test::pump_until([&] { return wxWindow::FindFocus() == next->widget; }));
  EXPECT_EQ(log->text(), "EDITOR_DATA_CHANGED(" + std::to_string(v->widget->GetId()) + ",0)");
  const vector3d got = v->get_value();
  EXPECT_EQ(got.x, 1.0f);
  EXPECT_EQ(got.y, 2.0f);
  EXPECT_EQ(got.z, 3.0f);
}

TEST_F(TypingTest, tabbing_past_an_unchanged_field_commits_once) {
  auto* f = add(new float_ctrl(parent, 0, 0, 160, 40, "Radius"));
  auto* next = add(new int_ctrl(parent, 0, 0, 160, 40, "Parent"));
  show();
  f->set_value(2.5f);
  focus(*f->widget);
  log->clear();
  ASSERT_TRUE(gui_test::press_key(WXK_TAB));
  ASSERT_TRUE(gui_test::pump_until([&] { return wxWindow::FindFocus() == next->widget; }));
  EXPECT_EQ(log->text(), "EDITOR_DATA_CHANGED(" + std::to_string(f->widget->GetId()) + ",0)");
  EXPECT_EQ(f->get_value(), 2.5f);
}

TEST_F(TypingTest, a_suggestion_pick_leaves_the_caret_at_the_end_of_the_focused_field) {
  auto* s = add(new suggest_ctrl<std::string, string_ctrl>(parent, 0, 0, 260, 40, "Parent", {"A", "", "turret01"}, 0));
  auto* other = add(new string_ctrl(parent, 0, 0, 260, 40, "Other"));
  show();
  focus(*other->widget);
  popup_menu_chooser old = set_popup_menu_chooser([](wxWindow&, wxMenu&) { return 2; });
  log->clear();
  ASSERT_TRUE(gui_test::click(*s->button));
  set_popup_menu_chooser(old);
  ASSERT_TRUE(gui_test::pump_until([&] { return wxWindow::FindFocus() == s->widget; }));
  gui_test::pump(100);
  EXPECT_EQ(s->get_value(), "turret01");
  EXPECT_EQ(s->widget->GetInsertionPoint(), s->widget->GetLastPosition());
  long from = 0, to = 0;
  s->widget->GetSelection(&from, &to);
  EXPECT_EQ(from, to) << "the text is not selected, so typing goes on after it";
  // The other field lost the focus to the button: that was its commit; the
  // suggestion field itself has not committed.
  EXPECT_EQ(log->count(EDITOR_DATA_CHANGED, s->widget->GetId()), 0) << log->text();
}

TEST_F(TypingTest, a_mouse_pick_in_a_read_only_combo) {
  const wxString entries[] = {"zero", "one", "two", "three"};
  auto* c = new combo(parent, 4242, "", wxDefaultPosition, wxSize(160, -1), 4, entries, wxCB_READONLY);
  c->show_as_list();
  c->SetSelection(0);
  sizer->Add(c, 0, wxALL, 4);
  auto* other = add(new string_ctrl(parent, 0, 0, 200, 40, "Other"));
  show();
  focus(*other->widget);
  log->clear();
  // The arrow at the right end opens the list.
  ASSERT_TRUE(gui_test::click(*c, wxPoint(c->GetSize().x - 14, c->GetSize().y / 2)));
  gui_test::pump(400);
  // The list opens below the combo, one row per entry, each about two thirds
  // as high as the combo: aim at the middle of the third row ("two").
  const wxSize size = c->GetSize();
  ASSERT_TRUE(gui_test::click(*c, wxPoint(size.x / 3, size.y + size.y * 5 / 3)));
  ASSERT_TRUE(gui_test::pump_until([&] { return log->count(EDITOR_DATA_CHANGED, 4242) > 0; }));
  gui_test::pump(100);
  EXPECT_NE(c->GetSelection(), 0);
  // Whatever else arrived (the other field's commit), the combo announced
  // itself before it committed, and committed once.
  std::string combo_events;
  for (const recorded_event& e : log->entries)
    if (e.id == 4242) combo_events += editor_event_name(e.type) + " ";
  EXPECT_EQ(combo_events.substr(0, combo_events.find("EDITOR_DATA_CHANGED")).find("COMBO_GOT_FOCUS"), 0u) << combo_events;
  EXPECT_EQ(log->count(EDITOR_DATA_CHANGED, 4242), 1) << log->text();
}

}  // namespace
