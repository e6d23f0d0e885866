/*
 * Lets the user edit the stored preferences in a dialog whose controls are the only working copy.
 * The constructor builds and places the controls, then fills them from the store; OK checks the
 * input, gathers the control values into one structure, writes that and saves the settings. The
 * folder list and the text field below it are coupled: selecting an entry loads the field, and
 * typing renames the selected entry. The handlers share previous_selection for this, and they fill
 * the field with ChangeValue so that their own changes do not look like typing.
 */
#include "app/preferences_dlg.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "app/color_options_dlg.h"
#include "app/colour_button.h"
#include "app/file_chooser.h"
#include "app/message_box_presenter.h"
#include "app/core/preferences_store.h"
#include "app/core/settings.h"

namespace {

enum {
  ID_PATH_LIST = 6091,
  ID_ADD_PATH = 6092,
  ID_DELETE_PATH = 6094,
  ID_BROWSE_PATH = 6096,
  ID_PATH_TEXT = 6097,
  ID_DIFFUSE = 6098,
  ID_AMBIENT = 6099,
  ID_COLOR_OPTIONS = 6100,
  ID_COB_SCALE = 6101,
  ID_VBO = 6104,
  ID_GEOMETRY_FILTER = 6105,
  ID_EXPORT_HELPERS = 6106,
  ID_EXPORT_PROPERTIES = 6107,
  ID_MIRROR_X = 6108,
  ID_MIRROR_Y = 6109,
  ID_MIRROR_Z = 6110,
};

// Passed with a height of -1, which leaves the height to the platform's default.
const int small_button_width = 80;

}  // namespace

// wxID_CANCEL has no entry, so the handling built into wxDialog closes the dialog and nothing is
// written. The controls without an entry are simply read when OK is pressed.
wxBEGIN_EVENT_TABLE(HFG_Preferences, wxDialog)
  EVT_BUTTON(ID_ADD_PATH, HFG_Preferences::on_add_path)
  EVT_LISTBOX(ID_PATH_LIST, HFG_Preferences::on_path_selected)
  EVT_TEXT(ID_PATH_TEXT, HFG_Preferences::on_path_text_changed)
  EVT_BUTTON(ID_DELETE_PATH, HFG_Preferences::on_delete_path)
  EVT_BUTTON(ID_BROWSE_PATH, HFG_Preferences::on_browse_path)
  EVT_BUTTON(wxID_OK, HFG_Preferences::on_ok)
  EVT_BUTTON(ID_DIFFUSE, HFG_Preferences::on_colour_button)
  EVT_BUTTON(ID_AMBIENT, HFG_Preferences::on_colour_button)
  EVT_BUTTON(ID_COLOR_OPTIONS, HFG_Preferences::on_color_options)
wxEND_EVENT_TABLE()

HFG_Preferences::HFG_Preferences(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("HFG Preferences"), wxDefaultPosition, wxSize(450, 300)) {
  // Created in tab order; the sizers below place them.
  path_list = new wxListBox(this, ID_PATH_LIST, wxDefaultPosition, wxSize(430, 80));
  paths_label = new wxStaticText(this, wxID_ANY, _("Texture Paths"));
  add_button = new wxButton(this, ID_ADD_PATH, _("Add"), wxDefaultPosition, wxSize(small_button_width, -1));
  delete_button = new wxButton(this, ID_DELETE_PATH, _("Delete"), wxDefaultPosition, wxSize(small_button_width, -1));
  browse_button = new wxButton(this, ID_BROWSE_PATH, _("Browse"), wxDefaultPosition, wxSize(small_button_width, -1));
  path_text = new wxTextCtrl(this, ID_PATH_TEXT, wxString(), wxDefaultPosition, wxSize(430, -1));
  cob_label = new wxStaticText(this, wxID_ANY, _("COB Scaling Factor"));
  cob_scale_text = new wxTextCtrl(this, ID_COB_SCALE, wxString(), wxDefaultPosition, wxSize(90, -1));
  geometry_filter_check = new wxCheckBox(this, ID_GEOMETRY_FILTER, _("Use Geometry Filter"));
  vbo_check = new wxCheckBox(this, ID_VBO, _("Use OpenGL VBOs (if able)"));
  diffuse_button = new wxButton(this, ID_DIFFUSE, _("Diffuse"));
  ambient_button = new wxButton(this, ID_AMBIENT, _("Ambient"));
  color_options_button = new wxButton(this, ID_COLOR_OPTIONS, _("Color Options"));
  export_helpers_check = new wxCheckBox(this, ID_EXPORT_HELPERS, _("Export helpers to DAE"));
  export_properties_check = new wxCheckBox(this, ID_EXPORT_PROPERTIES, _("Export properties as helpers"));
  mirror_label = new wxStaticText(this, wxID_ANY, _("Mirror DAE axes"));
  mirror_x_check = new wxCheckBox(this, ID_MIRROR_X, _("X"));
  mirror_y_check = new wxCheckBox(this, ID_MIRROR_Y, _("Y"));
  mirror_z_check = new wxCheckBox(this, ID_MIRROR_Z, _("Z"));
  ok_button = new wxButton(this, wxID_OK, _("Ok"));
  cancel_button = new wxButton(this, wxID_CANCEL, _("Cancel"));

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(paths_label, 0, wxLEFT | wxRIGHT | wxTOP, 6);
  // The only row with a stretch factor: the list takes the extra height when the dialog grows.
  top->Add(path_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
  auto* path_buttons = new wxBoxSizer(wxHORIZONTAL);
  path_buttons->Add(add_button, 0, wxRIGHT, 4);
  path_buttons->Add(delete_button, 0, wxRIGHT, 4);
  path_buttons->Add(browse_button, 0);
  top->Add(path_buttons, 0, wxLEFT | wxRIGHT | wxTOP, 6);
  top->Add(path_text, 0, wxEXPAND | wxALL, 6);

  // Three columns, filled row by row in the order of the Add calls: scale, filter and buffers
  // first, then export, mirror and lights. A new cell in between shifts those after it.
  auto* options = new wxFlexGridSizer(3, 8, 16);
  auto* cob = new wxBoxSizer(wxVERTICAL);
  cob->Add(cob_label, 0, wxBOTTOM, 2);
  cob->Add(cob_scale_text, 0);
  options->Add(cob, 0);
  options->Add(geometry_filter_check, 0, wxALIGN_CENTER_VERTICAL);
  options->Add(vbo_check, 0, wxALIGN_CENTER_VERTICAL);
  auto* dae = new wxBoxSizer(wxVERTICAL);
  dae->Add(export_helpers_check, 0, wxBOTTOM, 2);
  dae->Add(export_properties_check, 0);
  options->Add(dae, 0);
  auto* mirror = new wxBoxSizer(wxVERTICAL);
  mirror->Add(mirror_label, 0, wxBOTTOM, 2);
  auto* axes = new wxBoxSizer(wxHORIZONTAL);
  axes->Add(mirror_x_check, 0, wxRIGHT, 6);
  axes->Add(mirror_y_check, 0, wxRIGHT, 6);
  axes->Add(mirror_z_check, 0);
  mirror->Add(axes, 0);
  options->Add(mirror, 0);
  auto* lights = new wxBoxSizer(wxVERTICAL);
  auto* light_buttons = new wxBoxSizer(wxHORIZONTAL);
  light_buttons->Add(diffuse_button, 1, wxRIGHT, 4);
  light_buttons->Add(ambient_button, 1);
  lights->Add(light_buttons, 0, wxEXPAND | wxBOTTOM, 4);
  lights->Add(color_options_button, 0, wxEXPAND);
  options->Add(lights, 0);
  top->Add(options, 0, wxALL, 6);

  auto* end_buttons = new wxBoxSizer(wxHORIZONTAL);
  end_buttons->Add(ok_button, 0, wxRIGHT, 4);
  end_buttons->Add(cancel_button, 0);
  top->Add(end_buttons, 0, wxALIGN_RIGHT | wxALL, 6);
  // Fits the dialog to its controls, so the size given to the base class does not last.
  SetSizerAndFit(top);

  // Comes last because it writes into controls that must exist by now.
  load();
}

// Appends to the list without clearing it, so it must run only once, on an empty list; a second
// call would show every folder twice.
void HFG_Preferences::load() {
  const preferences_values v = read_preferences();
  for (const wxString& f : v.folders) path_list->Append(f);
  cob_scale_text->ChangeValue(v.cob_scale);
  geometry_filter_check->SetValue(v.geometry_filter);
  vbo_check->SetValue(v.vertex_buffers);
  show_colour(*ambient_button, v.ambient);
  show_colour(*diffuse_button, v.diffuse);
  export_helpers_check->SetValue(v.export_helpers);
  export_properties_check->SetValue(v.export_properties);
  mirror_x_check->SetValue(v.mirror_x);
  mirror_y_check->SetValue(v.mirror_y);
  mirror_z_check->SetValue(v.mirror_z);
  // The same value as wxNOT_FOUND: no entry is tied to the field yet.
  previous_selection = -1;
}

void HFG_Preferences::on_add_path(wxCommandEvent&) {
  if (path_text->GetValue().empty()) return;
  // Selects the new entry, so that further typing in the field renames this entry.
  path_list->SetSelection(path_list->Append(path_text->GetValue()));
}

// Runs for each change the user makes in the field. The selection is read afresh each time, and
// with none the text just waits for Add or OK. An empty field is not written back: erasing "ab"
// letter by letter leaves "a" in the list.
void HFG_Preferences::on_path_text_changed(wxCommandEvent&) {
  previous_selection = path_list->GetSelection();
  // Typing into a selected entry renames it as the user types.
  if (previous_selection != wxNOT_FOUND && !path_text->GetValue().empty())
    path_list->SetString(static_cast<unsigned>(previous_selection), path_text->GetValue());
}

void HFG_Preferences::on_path_selected(wxCommandEvent&) {
  if (previous_selection != wxNOT_FOUND && !path_text->GetValue().empty() &&
      previous_selection < static_cast<int>(path_list->GetCount()))
    path_list->SetString(static_cast<unsigned>(previous_selection), path_text->GetValue());
  // ChangeValue sends no text event, so on_path_text_changed does not run while the field is
  // switched to another entry.
  path_text->ChangeValue(wxString());
  previous_selection = wxNOT_FOUND;
  // With nothing selected the field stays empty and previous_selection stays at wxNOT_FOUND.
  const int selected = path_list->GetSelection();
  if (selected != wxNOT_FOUND) {
    previous_selection = selected;
    path_text->ChangeValue(path_list->GetString(static_cast<unsigned>(selected)));
  }
}

void HFG_Preferences::on_delete_path(wxCommandEvent&) {
  const int selected = path_list->GetSelection();
  if (selected == wxNOT_FOUND) return;
  path_list->Delete(static_cast<unsigned>(selected));
  // If the deleted folder stayed in the field, on_ok would not find it in the list and would ask
  // whether to add it.
  path_text->ChangeValue(wxString());
  // The entry the field came from is gone.
  previous_selection = wxNOT_FOUND;
}

void HFG_Preferences::on_browse_path(wxCommandEvent&) {
  const wxString folder = choose_folder(_("Select New Texture Path"), path_text->GetValue());
  if (folder.empty()) return;
  const int added = path_list->Append(folder);
  path_list->SetSelection(added);
  path_text->ChangeValue(folder);
}

void HFG_Preferences::on_colour_button(wxCommandEvent& e) {
  // Serves both colour buttons; an id other than ID_DIFFUSE means the ambient one. The choice
  // stays on the button until on_ok reads it back.
  choose_button_colour(this, e.GetId() == ID_DIFFUSE ? *diffuse_button : *ambient_button);
}

void HFG_Preferences::on_color_options(wxCommandEvent&) { color_options_dlg colours(this); }

// Replaces the dialog's built-in OK handling, as the event is not skipped; each path that should
// close the dialog must therefore reach close_with_ok.
void HFG_Preferences::on_ok(wxCommandEvent&) {
  const wxString scale = cob_scale_text->GetValue();
  // Checked before anything is stored, so a refused value leaves the settings untouched and the
  // dialog open. An empty scale passes and is handed on as it is.
  if (!scale.empty() && !valid_cob_scale(scale)) {
    wxMessageBox(_("The COB Scaling Factor must be a number greater than 0."), _("HFG Preferences"),
                 wxOK | wxICON_ERROR | wxCENTRE, this);
    cob_scale_text->SetFocus();
    return;
  }
  const wxString typed = path_text->GetValue();
  // Catches a folder that was typed but not added. The search is case-sensitive: with "Textures"
  // in the list, a typed "textures" still brings the question.
  if (!typed.empty() && path_list->FindString(typed, true) == wxNOT_FOUND) {
    const int answer = wxMessageBox(wxString::Format(_("Did You Want to Add '%s'?"), typed), _("Unsaved Changes"),
                                    wxYES_NO | wxICON_QUESTION | wxCENTRE, this);
    // No drops only the typed text; the rest is stored and the dialog closes either way.
    if (answer == wxYES) path_list->Append(typed);
  }
  preferences_values v;
  // The folders are stored in the order the list shows them.
  for (unsigned i = 0; i < path_list->GetCount(); ++i) v.folders.push_back(path_list->GetString(i));
  v.cob_scale = scale;
  v.geometry_filter = geometry_filter_check->GetValue();
  v.vertex_buffers = vbo_check->GetValue();
  v.ambient = shown_colour(*ambient_button);
  v.diffuse = shown_colour(*diffuse_button);
  v.export_helpers = export_helpers_check->GetValue();
  v.export_properties = export_properties_check->GetValue();
  v.mirror_x = mirror_x_check->GetValue();
  v.mirror_y = mirror_y_check->GetValue();
  v.mirror_z = mirror_z_check->GetValue();
  write_preferences(v);
  // The result is not used: after a failed save the dialog still closes with OK.
  save_settings_reporting(this);
  close_with_ok();
}

void HFG_Preferences::close_with_ok() {
  // EndModal may only be called on a dialog run with ShowModal; one opened with Show gets its
  // return code set and is hidden instead.
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
}
