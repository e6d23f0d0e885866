// The lists of subobject and path indices: picked from the open model's
// names, and a new element is 0.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

#include "editors/index_array_ctrls.h"
#include "support/event_recorder.h"
#include "support/fake_editor_services.h"
#include "support/gui/gui_harness.h"

namespace {

// Hands the click straight to the button's handler, so no real mouse is needed and the list has
// changed by the time this returns. A missing button ends only this helper, not the calling test.
void click_new(wxWindow& list) {
  wxWindow* button = list.FindWindow(ID_ARRAY_NEW);
  ASSERT_NE(button, nullptr);
  wxCommandEvent click(wxEVT_BUTTON, ID_ARRAY_NEW);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

TEST(index_lists, new_elements_are_zero_and_show_the_model_names) {
  fake_editor_services services;
  services.subobject_names = {"hull", "turret"};
  services.path_names = {"path01"};
  auto* frame = new wxFrame(nullptr, wxID_ANY, "index lists");
  auto* parent = new wxPanel(frame);
  event_recorder log(*parent);
  const wxString no_caption = wxGetTranslation(wxString());
  auto* lods = new model_array_ctrl(parent, 0, 120, 90, 90, _("LOD"), _("Model#"), wxHORIZONTAL, 0, -1);
  auto* paths = new path_idx_array_ctrl(parent, 0, 0, 60, 110, _("Paths"), no_caption, wxVERTICAL, 0, -1);
  frame->Show();
  ASSERT_TRUE(gui_test::pump_until([&] { return frame->IsShownOnScreen(); }));

  EXPECT_EQ(lods->item_editor->GetMinSize(), wxSize(90, 40));
  EXPECT_EQ(paths->item_editor->GetMinSize(), wxSize(90, 20));
  // The list shows element 0, whose value is 1: the position in the list and the index picked are
  // separate numbers.
  lods->set_value({1});
  EXPECT_EQ(lods->item_editor->get_value(), 1);
  click_new(*lods);
  click_new(*paths);
  // New appends to the loaded {1}, while the path list started empty and now holds its first
  // element.
  EXPECT_EQ(lods->get_value(), (std::vector<int>{1, 0}));
  EXPECT_EQ(paths->get_value(), std::vector<int>{0});
  // Both lists report to the same parent, so the list's id tells their events apart.
  EXPECT_EQ(log.count(ARRAY_ITEM_ADDED, lods->GetId()), 1);
  EXPECT_EQ(log.count(ARRAY_ITEM_ADDED, paths->GetId()), 1);

  // Moving between elements keeps each one's pick.
  lods->set_index(0);
  // Element 0 holds 1 and element 1 holds 0, so mixing up position and value would show here.
  EXPECT_EQ(lods->item_editor->get_value(), 1);
  lods->set_index(1);
  EXPECT_EQ(lods->item_editor->get_value(), 0);
  frame->Destroy();
  gui_test::pump(10);
}

}  // namespace
