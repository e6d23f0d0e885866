// The "Color Options" dialog: the three colours of each of the eleven
// point-colour sets, each set on a chunk_color_ctrl of three buttons. It
// shows what the settings file holds; its OK stores all sets at once and
// the live sets follow.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>

#include "app/core/color_sets.h"
#include "editors/editor.h"

class chunk_color_ctrl : public editor<color_options> {
 public:
  chunk_color_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, const wxString& key_prefix,
                   const wxString& unselected_label, const wxString& list_label, const wxString& item_label);

  // The buttons' colours, alpha too.
  color_options get_value() override;
  void set_value(const color_options& value) override;
  // The colour chooser for the clicked button; nothing is sent or stored.
  void on_button(wxCommandEvent& e);

  wxButton* unselected_button;
  wxButton* list_button;
  wxButton* item_button;
  wxString key_prefix;

  wxDECLARE_EVENT_TABLE();
};

class color_options_dlg : public wxDialog {
 public:
  // Builds the dialog, shows the stored sets and runs it modally; the
  // caller destroys it afterwards.
  explicit color_options_dlg(wxWindow* parent);
  // For tests and callers that run it themselves: everything but ShowModal.
  color_options_dlg(wxWindow* parent, bool run_modal);

  // Writes the 99 keys, reloads the live sets, saves the file, and lets the
  // toolkit close the dialog with OK.
  void on_ok(wxCommandEvent& e);

  chunk_color_ctrl* sets[color_set_count];
  wxButton* ok_button;
  wxButton* cancel_button;

 private:
  void build();

  wxDECLARE_EVENT_TABLE();
};
