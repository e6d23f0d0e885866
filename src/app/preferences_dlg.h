// "HFG Preferences": texture folders, COB and COLLADA options, vertex
// buffers and the two light colours, and the way to the colour options.
// Shows what the settings file holds; OK stores everything and saves the
// file, Cancel stores nothing. The main window applies the result.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class HFG_Preferences : public wxDialog {
 public:
  explicit HFG_Preferences(wxWindow* parent);

  virtual void on_ok(wxCommandEvent& e);
  virtual void on_colour_button(wxCommandEvent& e);
  virtual void on_color_options(wxCommandEvent& e);

  void on_add_path(wxCommandEvent& e);
  void on_path_selected(wxCommandEvent& e);
  void on_path_text_changed(wxCommandEvent& e);
  void on_delete_path(wxCommandEvent& e);
  void on_browse_path(wxCommandEvent& e);

  wxListBox* path_list;
  wxStaticText* paths_label;
  wxStaticText* cob_label;
  wxStaticText* mirror_label;
  wxButton* add_button;
  wxButton* delete_button;
  wxButton* browse_button;
  wxButton* color_options_button;
  wxButton* ok_button;
  wxButton* cancel_button;
  wxTextCtrl* path_text;
  wxTextCtrl* cob_scale_text;
  wxCheckBox* geometry_filter_check;
  wxCheckBox* vbo_check;
  wxCheckBox* export_helpers_check;
  wxCheckBox* export_properties_check;
  wxCheckBox* mirror_x_check;
  wxCheckBox* mirror_y_check;
  wxCheckBox* mirror_z_check;
  wxButton* diffuse_button;
  wxButton* ambient_button;
  // The entry the folder field was last loaded from or written to; -1 none.
  int previous_selection = -1;

 private:
  void load();
  void close_with_ok();

  wxDECLARE_EVENT_TABLE();
};
