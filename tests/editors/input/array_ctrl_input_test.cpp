// A list's element choice used with the real mouse and keyboard: what the
// toolkit sends for a pick must lead to what an injected pick does.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/value_array_ctrls.h"
#include "support/event_recorder.h"
#include "support/gui/gui_harness.h"
#include "support/gui/gui_input.h"

namespace {

// The log without the focus events of opening the choice and without the
// toolkit's wxEVT_TEXT for the entry's changed text (a read-only choice
// sends it before wxEVT_COMBOBOX on a real pick): what remains is what an
// injected pick logs.
std::string pick_events(const event_recorder& log) {
  std::string s;
  for (const recorded_event& e : log.entries) {
    if (e.type == COMBO_GOT_FOCUS || e.type == wxEVT_TEXT) continue;
    if (!s.empty()) s += ' ';
    s += editor_event_name(e.type);
  }
  return s;
}

TEST(list_input, a_mouse_pick_in_the_element_choice_selects_and_commits_once) {
  if (!gui_test::owns_display()) return;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "list input", wxPoint(50, 50), wxSize(300, 300));
  auto* parent = new wxPanel(frame);
  event_recorder log(*parent);
  auto* list = new vector_array_ctrl(parent, 10, 10, 120, 110, "Points", wxGetTranslation(wxString()),
                                     wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY);
  list->set_value({make_vector(1, 0, 0), make_vector(2, 0, 0), make_vector(3, 0, 0), make_vector(4, 0, 0)});
  frame->Show();
  frame->Raise();
  ASSERT_TRUE(gui_test::pump_until([&] { return list->choice->IsShownOnScreen(); }));
  gui_test::pump(300);

  // Open with the mouse on the drop-down arrow at the choice's right end,
  // then choose the third entry in the pop-up list.
  const wxSize choice_size = list->choice->GetSize();
  ASSERT_TRUE(gui_test::click(*list->choice, wxPoint(choice_size.x - 12, choice_size.y / 2)));
  gui_test::pump(400);
  EXPECT_GE(log.count(COMBO_GOT_FOCUS, ID_ARRAY_CHOICE), 1) << log.text();
  ASSERT_TRUE(gui_test::press_key(WXK_DOWN));
  ASSERT_TRUE(gui_test::press_key(WXK_DOWN));
  ASSERT_TRUE(gui_test::press_key(WXK_RETURN));
  ASSERT_TRUE(gui_test::pump_until([&] { return log.count(wxEVT_COMBOBOX) > 0; })) << log.text();
  gui_test::pump(100);

  EXPECT_EQ(list->current, 2);
  EXPECT_TRUE(list->item_editor->get_value() == make_vector(3, 0, 0));
  EXPECT_EQ(pick_events(log),
            "EDITOR_SELECTION_CHANGED EDITOR_SELECTION_CHANGED EDITOR_DATA_CHANGED EDITOR_SELECTION_CHANGED "
            "wxEVT_COMBOBOX");
  EXPECT_EQ(log.count(EDITOR_DATA_CHANGED), 1);
  frame->Destroy();
  gui_test::pump(50);
}

// A user's session with a list of points, with a stand-in main panel that
// writes the list into the "model" on every commit and list change.
TEST(list_input, a_list_grows_copies_shrinks_and_steps_losing_no_edit) {
  if (!gui_test::owns_display()) return;
  auto* frame = new wxFrame(nullptr, wxID_ANY, "list session", wxPoint(50, 50), wxSize(300, 300));
  auto* parent = new wxPanel(frame);
  auto* list = new vector_array_ctrl(parent, 10, 10, 160, 110, "Points", wxGetTranslation(wxString()),
                                     wxVERTICAL, wxEXPAND, ID_ITEM_ARRAY);
  std::vector<vector3d> model;
  int commits = 0;
  auto commit = [&](wxCommandEvent& e) {
    model = list->get_value();
    ++commits;
    e.Skip();
  };
  for (wxEventType t : {EDITOR_DATA_CHANGED, ARRAY_ITEM_ADDED, ARRAY_ITEM_COPIED, ARRAY_ITEM_DELETED})
    parent->Bind(wxEventTypeTag<wxCommandEvent>(t), commit);
  frame->Show();
  frame->Raise();
  ASSERT_TRUE(gui_test::pump_until([&] { return list->IsShownOnScreen(); }));
  gui_test::pump(300);
  text_ctrl& field = *list->item_editor->widget;
  auto type_into_field = [&](const char* text) {
    ASSERT_TRUE(gui_test::click(field));
    ASSERT_TRUE(gui_test::press_key('A', wxMOD_CONTROL));
    ASSERT_TRUE(gui_test::type_text(text));
  };
  auto near = [](const vector3d& v, float x, float y, float z) { return v == make_vector(x, y, z); };

  ASSERT_TRUE(gui_test::click(*list->new_button));
  ASSERT_EQ(model.size(), 1u);
  type_into_field("1:2:3");
  ASSERT_TRUE(gui_test::press_key(WXK_TAB));
  gui_test::pump(100);
  ASSERT_EQ(model.size(), 1u);
  EXPECT_TRUE(near(model[0], 1, 2, 3)) << "Tab committed the typed point";

  ASSERT_TRUE(gui_test::click(*list->copy_button));
  ASSERT_EQ(model.size(), 2u);
  EXPECT_EQ(list->current, 1);
  type_into_field("4:5:6");  // no Tab: clicking New takes the focus away
  ASSERT_TRUE(gui_test::click(*list->new_button));
  ASSERT_EQ(model.size(), 3u);
  EXPECT_TRUE(near(model[1], 4, 5, 6));
  EXPECT_TRUE(near(model[2], 0, 0, 0));
  EXPECT_EQ(list->count_text->GetValue(), "3");

  type_into_field("7:8:9");  // then straight to the choice
  ASSERT_TRUE(gui_test::click(*list->choice));
  gui_test::pump(300);
  ASSERT_TRUE(gui_test::press_key(WXK_UP));
  ASSERT_TRUE(gui_test::press_key(WXK_UP));
  ASSERT_TRUE(gui_test::press_key(WXK_RETURN));
  ASSERT_TRUE(gui_test::pump_until([&] { return list->current == 0; })) << list->current;
  gui_test::pump(100);
  EXPECT_TRUE(near(model[2], 7, 8, 9)) << "the edit of the element left is kept";
  EXPECT_TRUE(near(list->item_editor->get_value(), 1, 2, 3));

  ASSERT_TRUE(gui_test::click(*list->delete_button));
  ASSERT_EQ(model.size(), 2u);
  EXPECT_TRUE(near(model[0], 4, 5, 6));
  EXPECT_TRUE(near(model[1], 7, 8, 9));
  EXPECT_EQ(list->current, 0);
  EXPECT_TRUE(near(list->item_editor->get_value(), 4, 5, 6));
  EXPECT_EQ(list->count_text->GetValue(), "2");

  ASSERT_TRUE(gui_test::click(*list->delete_button));
  ASSERT_TRUE(gui_test::click(*list->delete_button));
  EXPECT_TRUE(model.empty());
  EXPECT_TRUE(list->new_button->IsThisEnabled());
  EXPECT_FALSE(list->delete_button->IsThisEnabled());
  EXPECT_GT(commits, 0);
  frame->Destroy();
  gui_test::pump(50);
}

}  // namespace
