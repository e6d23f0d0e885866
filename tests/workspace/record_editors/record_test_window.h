// A shown frame for the record editor tests: a panel that logs every editor
// event reaching it, and helpers that inject what a user's click or commit
// sends (no simulated input: these tests share the display).
#pragma once

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editors/editor.h"
#include "editors/editor_events.h"
#include "model/records.h"
#include "support/editor_frame_test.h"
#include "support/event_recorder.h"
#include "support/gui/gui_harness.h"

// The corner record has no equality of its own: the model never compares
// corners, only whole faces.
inline bool operator==(const hfg_insig_face_vert& a, const hfg_insig_face_vert& b) {
  return a.position == b.position && a.u == b.u && a.v == b.v;
}

// The shared control fixture with room for the taller record editors.
class record_window_test : public editor_frame_test {
 protected:
  void SetUp() override {
    editor_frame_test::SetUp();
    frame->SetSize(wxSize(700, 900));
  }
  // Shows `control` alone in the frame at its best size.
  void show(wxWindow* control) {
    wxBoxSizer* box = new wxBoxSizer(wxVERTICAL);
    box->Add(control, 0, 0, 0);
    parent->SetSizer(box);
    frame->Show();
    parent->Layout();
    ASSERT_TRUE(gui_test::pump_until([&] { return frame->IsShownOnScreen(); }));
    gui_test::pump(100);
  }
};

// A click of the button `id` somewhere inside `owner`.
inline void click_button(wxWindow& owner, int id) {
  wxWindow* button = owner.FindWindow(id);
  ASSERT_NE(button, nullptr) << "no window " << id;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

// What a field's text widget does when the user leaves it.
inline void commit_field(wxWindow& widget) {
  wxFocusEvent lost(wxEVT_KILL_FOCUS, widget.GetId());
  lost.SetEventObject(&widget);
  widget.GetEventHandler()->ProcessEvent(lost);
}

// The labels of a record editor's rows in tab order: each child's caption
// (the label of its own framing box), a button's label.
inline std::vector<std::string> row_labels(wxWindow& editor) {
  std::vector<std::string> labels;
  for (wxWindow* child : editor.GetChildren()) {
    if (wxDynamicCast(child, wxStaticBox)) continue;  // the editor's own frame
    if (auto* button = wxDynamicCast(child, wxButton)) {
      labels.push_back(button->GetLabelText().utf8_string());
      continue;
    }
    std::string label = "(no caption)";
    for (wxWindow* grandchild : child->GetChildren())
      if (auto* box = wxDynamicCast(grandchild, wxStaticBox)) {
        label = box->GetLabelText().utf8_string();
        break;
      }
    labels.push_back(label);
  }
  return labels;
}

#ifdef HFG2_SCREENSHOTS
// Builds a control with `make` in a frame of its own, at the size its rows
// need (as a list gives its item editor room), and saves what the screen
// shows of it.
inline void screenshot_of(const std::string& name, const std::function<wxWindow*(wxWindow*)>& make) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(name.c_str()));
  wxPanel* panel = new wxPanel(frame);
  wxWindow* control = make(panel);
  if (wxSizer* rows = control->GetSizer()) {
    const wxSize need = rows->GetMinSize();
    const wxSize given = control->GetMinSize();
    control->SetMinSize(wxSize(std::max(need.x, given.x), std::max(need.y, given.y)));
  }
  wxBoxSizer* box = new wxBoxSizer(wxVERTICAL);
  box->Add(control, 0, wxALL, 6);
  panel->SetSizer(box);
  const wxSize size = control->GetMinSize();
  frame->SetClientSize(wxSize(std::max(size.x + 12, 160), std::max(size.y + 12, 60)));
  frame->Show();
  panel->Layout();
  EXPECT_TRUE(gui_test::pump_until([&] { return control->IsShownOnScreen(); })) << name;
  gui_test::pump(150);
  EXPECT_TRUE(gui_test::save_screenshot(*frame, name)) << name;
  frame->Destroy();
  gui_test::pump(10);
}
#endif
