// Message boxes the workers ask for, shown by the GUI thread as ordinary
// modal boxes; and the one report of a settings file that could not be
// written.
#pragma once

#include <wx/string.h>

#include "app/core/gui_requests.h"

class wxWindow;

class message_box_presenter : public message_presenter {
 public:
  explicit message_box_presenter(wxWindow* parent = nullptr) : parent_(parent) {}
  void set_parent(wxWindow* parent) { parent_ = parent; }
  // A modal box with an OK button; an error icon when the caption is "Error".
  void show_message(const wxString& caption, const wxString& text) override;

 private:
  wxWindow* parent_;
};

// save_settings(); when it fails, says so in a box captioned "Settings Not
// Saved" the first time in a run, never again after. Returns its result.
bool save_settings_reporting(wxWindow* parent);
// For tests: the next failure is reported again.
void reset_settings_report();
