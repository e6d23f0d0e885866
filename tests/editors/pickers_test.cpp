// The name pickers and the radio choices under a display, events injected.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/editor_events.h"
#include "editors/list_picker.h"
#include "editors/primitive_ctrl.h"
#include "editors/radio_picker.h"
#include "support/editor_frame_test.h"
#include "support/event_recorder.h"
#include "support/fake_editor_services.h"
#include "support/gui/gui_harness.h"

namespace {

using names = std::vector<std::string>;

class picker_test : public editor_frame_test {
 protected:
  // What the combo would send when it gains the focus or drops down.
  static void focus(primitive_list_ctrl<int>& c) { send_editor_event(*c.combo, COMBO_GOT_FOCUS, c.combo->GetId()); }
  // The user picks entry i.
  static void pick(primitive_list_ctrl<int>& c, int i) {
    // Setting the selection from code sends no event in wxWidgets, so the event is built by hand.
    // It is processed before the call returns, so a test can check the log right after.
    c.combo->SetSelection(i);
    wxCommandEvent e(wxEVT_COMBOBOX, c.combo->GetId());
    e.SetInt(i);
    e.SetEventObject(c.combo);
    c.combo->GetEventHandler()->ProcessEvent(e);
  }
  // The same for a radio box: select first, then send, so a handler finds the new button already
  // selected.
  static void click(wxRadioBox& radio, int i) {
    radio.SetSelection(i);
    wxCommandEvent e(wxEVT_RADIOBOX, radio.GetId());
    e.SetInt(i);
    e.SetEventObject(&radio);
    radio.GetEventHandler()->ProcessEvent(e);
  }

  // The selected button as the user sees it: -1 when none shows selected.
  static int shown_selection(const wxRadioBox& radio) {
    const int sel = radio.GetSelection();
    // A button can be selected and yet hidden; that counts as nothing selected.
    return sel >= 0 && radio.IsItemShown(sel) ? sel : -1;
  }
  static int shown_buttons(const wxRadioBox& radio) {
    int n = 0;
    // Counts visible buttons only, as the box may hold hidden ones. Each shown button adds 1.
    for (unsigned i = 0; i < radio.GetCount(); ++i) n += radio.IsItemShown(i);
    return n;
  }

  // A member, so the fake is installed before each test body runs and stays until the fixture is
  // torn down.
  fake_editor_services services;
};

struct list_kind {
  const char* name;
  std::function<primitive_list_ctrl<int>*(wxWindow*)> make;
  // Points to the name list in the fake that feeds this control, so one test body can change the
  // right source for both kinds.
  std::vector<std::string> fake_editor_services::*source;
};

const std::vector<list_kind>& list_kinds() {
  // The controls are created as children of the window passed in, which then owns them.
  static const std::vector<list_kind> kinds = {
      {"model_list_ctrl",
       [](wxWindow* p) { return new model_list_ctrl(p, 0, 0, 120, 40, "Turret Base", wxHORIZONTAL); },
       &fake_editor_services::subobject_names},
      {"path_list_ctrl",
       [](wxWindow* p) { return new path_list_ctrl(p, 0, 0, 120, 40, "Path", wxHORIZONTAL); },
       &fake_editor_services::path_names},
  };
  return kinds;
}

enum class act { set, refresh, pick };
// Each step continues from the state the previous one left, and the last three fields are checked
// after all three actions.
struct list_step {
  act what;
  int arg;        // set: the value; pick: the entry
  names source;   // refresh: the model's names at that moment
  int selection;  // then: the combo's selection,
  std::string text;  // its text
  int value;      // and get_value()
};

const names abcd{"a", "b", "c", "d"};

TEST_F(picker_test, name_lists_keep_values_the_user_did_not_pick) {
  // The value is an index and outlives its entry. With 3 set and only "a", "b", "c" left, the
  // combo selects nothing while the value stays 3; once "d" is back it is selected again. Names
  // play no part: after picking entry 1, a refresh to "p", "q", "r" shows "q". -1 and 7 match no
  // entry and are kept the same way.
  const std::vector<list_step> steps = {
      {act::set, 3, {}, 3, "d", 3},
      {act::refresh, 0, {"a", "b", "c"}, -1, "", 3},  // the value vanished: kept, not entry 0
      {act::refresh, 0, abcd, 3, "d", 3},             // and shown again when it is back
      {act::set, -1, {}, -1, "", -1},
      {act::refresh, 0, abcd, -1, "", -1},
      {act::refresh, 0, {"x", "y"}, -1, "", -1},
      {act::refresh, 0, abcd, -1, "", -1},
      {act::pick, 1, {}, 1, "b", 1},
      {act::refresh, 0, {"a", "bee", "c", "d"}, 1, "bee", 1},  // the shown entry renamed
      {act::refresh, 0, {"a", "bee", "c", "d", "e"}, 1, "bee", 1},
      {act::refresh, 0, {"p", "q", "r"}, 1, "q", 1},  // renamed: the index still names entry 1
      {act::refresh, 0, {}, -1, "", 1},
      {act::set, 7, {}, -1, "", 7},
      {act::refresh, 0, abcd, -1, "", 7},
      {act::set, 0, {}, 0, "a", 0},
  };
  for (const list_kind& kind : list_kinds()) {
    // Set before the control is made, because its constructor already fills the combo: four
    // entries are expected at once.
    services.*kind.source = abcd;
    primitive_list_ctrl<int>* c = kind.make(parent);
    EXPECT_TRUE(c->combo->HasFlag(wxCB_READONLY)) << kind.name;
    ASSERT_EQ(c->combo->GetCount(), 4u) << kind.name;
    EXPECT_EQ(c->combo->GetSelection(), 0);
    EXPECT_EQ(c->get_value(), 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const list_step& s = steps[i];
      SCOPED_TRACE(std::string(kind.name) + ", step " + std::to_string(i + 1));
      // Cleared for each step, so the checks below see only what this action sent.
      log->clear();
      switch (s.what) {
        case act::set:
          c->set_value(s.arg);
          // Setting a value from code must be silent; only the user's picks report changed data.
          EXPECT_EQ(log->text(), "");
          break;
        case act::refresh:
          services.*kind.source = s.source;
          // New names have no effect until the combo gets the focus, which makes the picker read
          // its source again. The notice follows even if the entries stay the same.
          focus(*c);
          EXPECT_EQ(log->text(), "EDITOR_SELECTION_CHANGED(" + std::to_string(c->GetId()) + ",0)");
          // Stops the test on a wrong count, since the loop below reads the combo by index.
          ASSERT_EQ(c->combo->GetCount(), s.source.size());
          for (std::size_t e = 0; e < s.source.size(); ++e) EXPECT_EQ(c->combo->GetString(e), s.source[e]);
          break;
        case act::pick:
          pick(*c, s.arg);
          // The picker reports the change first and then lets the combo's own event travel on.
          EXPECT_EQ(log->names(), "EDITOR_DATA_CHANGED wxEVT_COMBOBOX");
          break;
      }
      EXPECT_EQ(c->combo->GetSelection(), s.selection);
      EXPECT_EQ(c->combo->GetValue().utf8_string(), s.text);
      EXPECT_EQ(c->get_value(), s.value);
    }
    // Removes the control before the next kind is made in the same parent.
    c->Destroy();
  }
}

TEST_F(picker_test, name_list_of_an_empty_model_reads_zero) {
  for (const list_kind& kind : list_kinds()) {
    SCOPED_TRACE(kind.name);
    // No names have been set for this kind yet, so the combo starts empty. The names given to the
    // first kind go into another list and do not reach the second.
    primitive_list_ctrl<int>* c = kind.make(parent);
    EXPECT_EQ(c->combo->GetCount(), 0u);
    EXPECT_EQ(c->combo->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(c->get_value(), 0);
    // Names appear: the value read before (0) is the one shown.
    services.*kind.source = {"hull", "turret"};
    focus(*c);
    EXPECT_EQ(c->combo->GetSelection(), 0);
    EXPECT_EQ(c->get_value(), 0);
    c->Destroy();
  }
}

TEST_F(picker_test, name_list_labels_are_decoded_model_text) {
  // The second name is not valid UTF-8, so each E9 is read as Latin-1 and must appear as e-acute.
  // The ampersand has to appear once, neither doubled nor taken as a shortcut mark.
  services.subobject_names = {"\xC3\x9C" "ber", "\xE9t\xE9", "A&B"};  // UTF-8, Latin-1, an ampersand
  auto* c = new model_list_ctrl(parent, 0, 0, 120, 40, "", wxHORIZONTAL);
  ASSERT_EQ(c->combo->GetCount(), 3u);
  EXPECT_EQ(c->combo->GetString(0), wxString::FromUTF8("\xC3\x9C" "ber"));
  EXPECT_EQ(c->combo->GetString(1), wxString::FromUTF8("\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(c->combo->GetString(2), "A&B");
}

// A list whose source hands the same values back in another order.
class reordering_list : public primitive_list_ctrl<int> {
 public:
  // The first entries go through the base constructor, because a virtual call made during it could
  // not reach the override below.
  explicit reordering_list(wxWindow* parent)
      : primitive_list_ctrl<int>(parent, {{"zero", 0}, {"one", 1}, {"two", 2}}, 0, 0, 120, 40, "", wxHORIZONTAL) {}
  // Has to be filled before the first focus, or the refresh would find no choices.
  std::vector<list_choice> get_choices() override { return next; }
  std::vector<list_choice> next;
};

TEST_F(picker_test, refresh_reselects_by_value_not_position) {
  auto* c = new reordering_list(parent);
  c->set_value(2);
  // Value 2 moves from position 2 to position 0, so a refresh that kept the position would show
  // "one" instead.
  c->next = {{"two", 2}, {"zero", 0}, {"one", 1}};
  focus(*c);
  EXPECT_EQ(c->combo->GetSelection(), 0);
  EXPECT_EQ(c->combo->GetValue(), "two");
  EXPECT_EQ(c->get_value(), 2);
  // The control takes over the new order as well, so later picks map positions to the right
  // values.
  EXPECT_EQ(c->choices, c->next);
  // An unchanged source leaves the entries alone (and sends the notice anyway).
  log->clear();
  focus(*c);
  EXPECT_EQ(log->count(EDITOR_SELECTION_CHANGED, c->GetId()), 1);
  EXPECT_EQ(log->count(COMBO_GOT_FOCUS), 0);  // the focus notice ends at the picker
}

TEST_F(picker_test, int_radio_keeps_an_unmatched_value_until_a_click) {
  auto* r = new primitive_radio_button_ctrl<int>(parent, {{"X", 0}, {"Y", 1}, {"Z", 2}, {"W", 3}}, 0, 0, 90, 120,
                                                 "Rotation Axis", wxVERTICAL);
  EXPECT_EQ(shown_buttons(*r->radio), 4);
  EXPECT_EQ(shown_selection(*r->radio), 0);
  EXPECT_EQ(r->get_value(), 0);
  r->set_value(2);
  EXPECT_EQ(shown_selection(*r->radio), 2);
  // No button stands for 7: none may show as selected, but the value must still be read back
  // unchanged.
  r->set_value(7);
  EXPECT_EQ(shown_selection(*r->radio), -1);
  EXPECT_EQ(r->get_value(), 7);
  EXPECT_EQ(log->text(), "");
  click(*r->radio, 2);  // the button shown before is a pick too
  EXPECT_EQ(r->get_value(), 2);
  EXPECT_EQ(log->names(), "wxEVT_RADIOBOX");  // passed on; no editor event
  click(*r->radio, 1);
  EXPECT_EQ(r->get_value(), 1);
}

TEST_F(picker_test, vector_radio_matches_within_the_tolerance) {
  auto* r = new primitive_radio_button_ctrl<vector3d>(
      parent, {{"X", {1, 0, 0}}, {"Y", {0, 1, 0}}, {"Z", {0, 0, 1}}}, 0, 0, 90, 120, "", wxVERTICAL);
  // Off by about 0.00005, this still selects "Y"; the 0.001 of the next value is too far and
  // selects nothing.
  r->set_value({0, 1.00005f, 0});
  EXPECT_EQ(shown_selection(*r->radio), 1);
  r->set_value({0, 1.001f, 0});
  EXPECT_EQ(shown_selection(*r->radio), -1);
  const vector3d v = r->get_value();
  // The unmatched vector is kept as given and not rounded to the nearest axis.
  EXPECT_FLOAT_EQ(v.y, 1.001f);
  click(*r->radio, 2);
  // The extra parentheses are needed: the preprocessor would split the macro argument at the
  // commas inside the braces.
  EXPECT_TRUE(r->get_value() == (vector3d{0, 0, 1}));
}

TEST_F(picker_test, custom_axis_is_enabled_exactly_on_the_last_button) {
  auto* r = new vector3d_radio_button_ctrl(
      parent, {{"X", {1, 0, 0}}, {"Y", {0, 1, 0}}, {"Z", {0, 0, 1}}, {"Custom:", {5, 5, 5}}}, 0, 0, 120, 160,
      "Axis", wxVERTICAL);
  // Asks for the field's own flag; IsEnabled would also depend on the windows around it.
  EXPECT_FALSE(r->custom->IsThisEnabled());
  r->set_value({0, 1, 0.00005f});
  EXPECT_EQ(r->radio->GetSelection(), 1);
  EXPECT_FALSE(r->custom->IsThisEnabled());
  // Matches none of the three axes, so the last button is selected and the field takes the vector
  // as text.
  r->set_value({1, 1, 0});
  EXPECT_EQ(r->radio->GetSelection(), 3);
  EXPECT_TRUE(r->custom->IsThisEnabled());
  EXPECT_EQ(r->custom->widget->GetValue(), "1.000000:1.000000:0.000000");
  EXPECT_TRUE(r->get_value() == (vector3d{1, 1, 0}));
  EXPECT_EQ(log->text(), "");

  click(*r->radio, 0);
  EXPECT_FALSE(r->custom->IsThisEnabled());
  EXPECT_TRUE(r->get_value() == (vector3d{1, 0, 0}));
  // Choosing an axis leaves the field's text in place, so returning to the last button brings back
  // {1, 1, 0}.
  click(*r->radio, 3);
  EXPECT_TRUE(r->custom->IsThisEnabled());
  EXPECT_TRUE(r->get_value() == (vector3d{1, 1, 0}));
  EXPECT_EQ(log->text(), "");  // the radio event is consumed

  // The custom choice's own value is never matched: it goes into the field.
  r->set_value({5, 5, 5});
  EXPECT_EQ(r->radio->GetSelection(), 3);
  EXPECT_EQ(r->custom->widget->GetValue(), "5.000000:5.000000:5.000000");
}

TEST_F(picker_test, radios_without_buttons_read_zero) {
  auto* i = new primitive_radio_button_ctrl<int>(parent, {}, 0, 0, 90, 40, "", wxVERTICAL);
  auto* v = new primitive_radio_button_ctrl<vector3d>(parent, {}, 0, 0, 90, 40, "", wxVERTICAL);
  auto* c = new vector3d_radio_button_ctrl(parent, {}, 0, 0, 90, 40, "", wxVERTICAL);
  // Checks the visible buttons and not the box's count, which may include a hidden one.
  EXPECT_EQ(shown_buttons(*i->radio), 0);
  EXPECT_EQ(i->get_value(), 0);
  EXPECT_TRUE(v->get_value() == (vector3d{0, 0, 0}));
  EXPECT_TRUE(c->get_value() == (vector3d{0, 0, 0}));
  // With no button to show them, the values must still be stored and returned, also by the control
  // with the custom field.
  i->set_value(4);
  v->set_value({1, 2, 3});
  c->set_value({1, 2, 3});
  EXPECT_EQ(i->get_value(), 4);
  EXPECT_TRUE(v->get_value() == (vector3d{1, 2, 3}));
  EXPECT_TRUE(c->get_value() == (vector3d{1, 2, 3}));
  // Building and using the empty controls must not have raised the harness's assertion count.
  EXPECT_EQ(gui_test::assertion_count(), 0);
}

TEST_F(picker_test, screenshot) {
  services.subobject_names = {"hull", "turret01", "turret01-arm", "engine"};
  services.path_names = {"$path01", "$path02"};
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* base = new model_list_ctrl(parent, 0, 0, 160, 40, "Turret Base", wxHORIZONTAL);
  base->set_value(2);
  auto* arm = new model_list_ctrl(parent, 0, 0, 160, 40, "Turret Arm", wxHORIZONTAL);
  // -1 stands for no subobject, so this combo stays blank next to a filled one. The 9 and {0.5,
  // 0.5, 0} below likewise put an unmatched radio value and a custom axis into the picture.
  arm->set_value(-1);
  auto* path = new path_list_ctrl(parent, 0, 0, 160, 40, "Path", wxHORIZONTAL);
  auto* rotation = new primitive_radio_button_ctrl<int>(parent, {{"X", 0}, {"Y", 1}, {"Z", 2}}, 0, 0, 160, 100,
                                                        "Rotation Axis", wxVERTICAL);
  rotation->set_value(1);
  auto* unknown = new primitive_radio_button_ctrl<int>(parent, {{"X", 0}, {"Y", 1}, {"Z", 2}}, 0, 0, 160, 100,
                                                       "Unknown Axis", wxVERTICAL);
  unknown->set_value(9);
  auto* axis = new vector3d_radio_button_ctrl(
      parent, {{"X", {1, 0, 0}}, {"Y", {0, 1, 0}}, {"Z", {0, 0, 1}}, {"Custom:", {0, 0, 0}}}, 0, 0, 160, 150, "Axis",
      wxVERTICAL);
  axis->set_value({0.5f, 0.5f, 0});
  // The explicit element type is needed, as the controls have different classes and a braced list
  // would have no common type to deduce.
  for (wxWindow* w : std::vector<wxWindow*>{base, arm, path}) column->Add(w, 0, wxEXPAND | wxALL, 4);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(column, 1, wxEXPAND);
  auto* right = new wxBoxSizer(wxVERTICAL);
  right->Add(rotation, 0, wxEXPAND | wxALL, 4);
  right->Add(unknown, 0, wxEXPAND | wxALL, 4);
  right->Add(axis, 0, wxEXPAND | wxALL, 4);
  row->Add(right, 1, wxEXPAND);
  // The window takes ownership of the outer sizer, and that one owns the two nested in it.
  parent->SetSizer(row);
  frame->SetSize(420, 460);
  frame->Show();
  // Waits until the frame is really on screen, and gives up if it never is, before a picture is
  // taken.
  ASSERT_TRUE(gui_test::pump_until([&] { return frame->IsShownOnScreen(); }));
  frame->Layout();
  // Lets the event loop run after the layout, so the controls can paint before the capture.
  gui_test::pump(200);
  EXPECT_TRUE(gui_test::save_screenshot(*frame, "pickers"));
  // Confirms that showing the frame changed nothing: the -1 is still blank and index 2 still names
  // the third subobject.
  EXPECT_EQ(arm->combo->GetValue(), "");
  EXPECT_EQ(base->combo->GetValue(), "turret01-arm");
}

}  // namespace
