// Keys as the user types them: accelerators reach their commands from a
// field or a button, and the Data menu's navigation keys leave text fields
// alone.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdlib>

#include "app/file_chooser.h"
#include "editors/editor_events.h"
#include "editors/editor_ids.h"
#include "app/main_window_support.h"
#include "support/gui/gui_harness.h"
#include "support/gui/gui_input.h"

namespace {

// The comma expression exists for its call: HOME and XDG_CONFIG_HOME are redirected during static
// initialization, before a fixture's SetUp builds a window. The value true only gives the constant
// something to hold.
const bool configured = (use_temporary_home(), true);

class MainWindowKeys : public recording_window_test {
 protected:
  void SetUp() override {
    recording_window_test::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so panel is checked
    // again before it is used as a parent.
    ASSERT_NE(panel, nullptr);
    // A field and a button in front of an item list.
    list = new wxPanel(panel, ID_ITEM_ARRAY);
    field = new wxTextCtrl(list, wxID_ANY, "abcdef");
    button = new wxButton(list, wxID_ANY, "Button");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(field, 1);
    sizer->Add(button, 0);
    list->SetSizer(sizer);
    panel->GetSizer()->Insert(0, list, 0, wxEXPAND);
    panel->Layout();
    list->Bind(ARRAY_SELECT_NEXT, [this](wxCommandEvent&) { log.push_back("next"); });
    list->Bind(ARRAY_SELECT_PREVIOUS, [this](wxCommandEvent&) { log.push_back("previous"); });
    window->Raise();
    gui_test::pump(100);
  }
  // Focus may settle only after events are handled, so this pumps until FindFocus reports w and
  // the next key has the intended target.
  void focus(wxWindow* w) {
    w->SetFocus();
    gui_test::pump_until([&] { return wxWindow::FindFocus() == w; });
  }
  wxPanel* list = nullptr;
  wxTextCtrl* field = nullptr;
  wxButton* button = nullptr;
  std::vector<std::string> log;
};

TEST_F(MainWindowKeys, CtrlZInAFieldUndoes) {
  enable_undo_command(true);
  focus(field);
  ASSERT_TRUE(gui_test::press_key('Z', wxMOD_CONTROL));
  EXPECT_TRUE(gui_test::pump_until([&] {
    return std::find(panel->calls.begin(), panel->calls.end(), "undo") != panel->calls.end();
  }));
}

TEST_F(MainWindowKeys, EndOnAButtonMovesTheListButNotInAField) {
  focus(button);
  ASSERT_TRUE(gui_test::press_key(WXK_END));
  EXPECT_TRUE(gui_test::pump_until([&] { return !log.empty(); }));
  EXPECT_EQ(log, (std::vector<std::string>{"next"}));
  ASSERT_TRUE(gui_test::press_key(WXK_HOME));
  EXPECT_TRUE(gui_test::pump_until([&] { return log.size() == 2; }));
  EXPECT_EQ(log.back(), "previous");

  // Emptied so that the check below sees only what End in the field adds.
  log.clear();
  focus(field);
  field->SetInsertionPoint(0);
  ASSERT_TRUE(gui_test::press_key(WXK_END));
  // A missing entry cannot be polled for, so a fixed 200 ms gives a wrong "next" time to show up.
  gui_test::pump(200);
  EXPECT_TRUE(log.empty());
  // The caret was put at 0, so ending after "abcdef", at 6, shows the field handled the key
  // itself.
  EXPECT_EQ(field->GetInsertionPoint(), field->GetLastPosition());
}

TEST_F(MainWindowKeys, CtrlIImportsGeometry) {
  int asked = 0;
  file_chooser old = set_file_chooser([&](const file_chooser_request& r) {
    ++asked;
    EXPECT_EQ(r.title, "Select File(s)");
    return wxString();
  });
  focus(button);
  ASSERT_TRUE(gui_test::press_key('I', wxMOD_CONTROL));
  EXPECT_TRUE(gui_test::pump_until([&] { return asked == 1; }));
  set_file_chooser(old);
}

}  // namespace
