// A list's element choice used with the real mouse and keyboard: what the
// toolkit sends for a pick must lead to what an injected pick does.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>
#include <string>

#include "editors/value_array_ctrls.h"
#include "support/event_recorder.h"
#include "support/gui_harness.h"
#include "support/gui_input.h"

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

  // Open with the mouse, then choose the third entry in the pop-up list.
  ASSERT_TRUE(gui_test::click(*list->choice));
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

}  // namespace
