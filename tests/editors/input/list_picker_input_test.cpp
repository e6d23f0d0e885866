// A name picker opened with the mouse, as a user does it.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>

#include "editors/list_picker.h"
#include "support/event_recorder.h"
#include "support/fake_editor_services.h"
#include "support/gui/gui_harness.h"
#include "support/gui/gui_input.h"

namespace {

TEST(list_picker_input, mouse_opened_list_shows_current_names_and_returns_the_pick) {
  // Simulated input goes to whatever display is in use, so the test fails outright unless it has
  // one of its own.
  ASSERT_TRUE(gui_test::owns_display());
  fake_editor_services services;
  services.subobject_names = {"hull", "arm"};
  auto* frame = new wxFrame(nullptr, wxID_ANY, "picker", wxDefaultPosition, wxSize(300, 120));
  auto* parent = new wxPanel(frame);
  event_recorder log(*parent);
  auto* c = new model_list_ctrl(parent, 0, 0, 200, 40, "Turret Base", wxHORIZONTAL);
  auto* s = new wxBoxSizer(wxVERTICAL);
  s->Add(c, 0, wxEXPAND | wxALL, 8);
  parent->SetSizer(s);
  frame->Show();
  ASSERT_TRUE(gui_test::pump_until([&] { return frame->IsShownOnScreen(); }));
  frame->Raise();
  gui_test::pump(200);
  // The value is an index: 1 means "arm" now and "turret" once the names below are replaced.
  c->set_value(1);

  // The model changed since the list was filled.
  services.subobject_names = {"hull", "turret", "turret-arm", "engine"};
  // The drop-down button at the right end.
  const wxSize size = c->combo->GetSize();
  ASSERT_TRUE(gui_test::click(*c->combo, wxPoint(size.x - 10, size.y / 2)));
  // The control was not told about the new names. Growing from two entries to four shows that
  // opening the list refills it.
  ASSERT_TRUE(gui_test::pump_until([&] { return c->combo->GetCount() == 4; })) << log.text();
  EXPECT_EQ(c->combo->GetString(2), "turret-arm");
  // The refill keeps the index, not the name, and commits nothing by itself.
  EXPECT_EQ(c->get_value(), 1);
  gui_test::save_screenshot(*frame, "picker_open");

  // Down from "turret" (entry 1) to "turret-arm", then take it.
  gui_test::pump(300);
  ASSERT_TRUE(gui_test::press_key(WXK_DOWN));
  // Lets the pop-up handle Down before Return takes the highlighted entry.
  gui_test::pump(100);
  ASSERT_TRUE(gui_test::press_key(WXK_RETURN));
  ASSERT_TRUE(gui_test::pump_until([&] { return log.count(EDITOR_DATA_CHANGED) > 0; }));
  EXPECT_EQ(c->get_value(), 2);
  // The commit carries the inner combo's id, whereas the selection change below carries the
  // picker's own.
  EXPECT_EQ(log.count(EDITOR_DATA_CHANGED, c->combo->GetId()), 1);
  EXPECT_GE(log.count(EDITOR_SELECTION_CHANGED, c->GetId()), 1);
  frame->Destroy();
  gui_test::pump(50);
}

}  // namespace
