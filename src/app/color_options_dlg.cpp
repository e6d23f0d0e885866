/*
 * Shows a dialog of colour sets, three colours each, and stores them when the user presses OK.
 * Each chunk_color_ctrl keeps its value in its buttons: set_value paints them, a click changes
 * one, and get_value reads them back. The dialog fills its controls from the stored settings while
 * it is built and collects them again in on_ok, so Cancel simply drops the choices. The
 * one-argument constructor runs the dialog modally and returns only after it closes.
 */
#include "app/color_options_dlg.h"

#include <wx/sizer.h>

#include "app/colour_button.h"
#include "app/message_box_presenter.h"
#include "app/core/settings.h"

namespace {

// The three button ids repeat in every chunk_color_ctrl. That works because each panel's own event
// table handles the clicks of its child buttons before they could reach the dialog.
enum { ID_COLOR_OPTIONS_DIALOG = 6111, ID_UNSELECTED = 6112, ID_SELECTED_LIST = 6113, ID_SELECTED_ITEM = 6114 };

}  // namespace

wxBEGIN_EVENT_TABLE(chunk_color_ctrl, wxPanel)
  EVT_BUTTON(ID_UNSELECTED, chunk_color_ctrl::on_button)
  EVT_BUTTON(ID_SELECTED_LIST, chunk_color_ctrl::on_button)
  EVT_BUTTON(ID_SELECTED_ITEM, chunk_color_ctrl::on_button)
wxEND_EVENT_TABLE()

chunk_color_ctrl::chunk_color_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                   const wxString& prefix, const wxString& unselected_label,
                                   const wxString& list_label, const wxString& item_label)
    : editor<color_options>(parent, x, y, w, h, wxVERTICAL, title), key_prefix(prefix) {
  // The three arrays run in parallel: index 0 is unselected, 1 the list, 2 the item. Reordering
  // one alone would put a label or id on the wrong button.
  const wxString labels[3] = {unselected_label, list_label, item_label};
  const int ids[3] = {ID_UNSELECTED, ID_SELECTED_LIST, ID_SELECTED_ITEM};
  wxButton** buttons[3] = {&unselected_button, &list_button, &item_button};
  for (int i = 0; i < 3; ++i) {
    *buttons[i] = new wxButton(this, ids[i], labels[i], wxPoint(0, 25 * i), wxSize(60, 20));
    sizer->Add(*buttons[i], 1, wxEXPAND | wxALL, 1);
    sizer->Layout();
  }
}

color_options chunk_color_ctrl::get_value() {
  // The colours are passed by position, so their order must match that of color_options.
  return color_options{shown_colour(*unselected_button), shown_colour(*list_button), shown_colour(*item_button)};
}

void chunk_color_ctrl::set_value(const color_options& v) {
  show_colour(*unselected_button, v.unselected);
  show_colour(*list_button, v.selected_list);
  show_colour(*item_button, v.selected_item);
}

void chunk_color_ctrl::on_button(wxCommandEvent& e) {
  // Any id but the first two falls through to item_button; the event table admits just the three.
  wxButton* b = e.GetId() == ID_UNSELECTED ? unselected_button : e.GetId() == ID_SELECTED_LIST ? list_button : item_button;
  choose_button_colour(this, *b);
}

wxBEGIN_EVENT_TABLE(color_options_dlg, wxDialog)
  EVT_BUTTON(wxID_OK, color_options_dlg::on_ok)
wxEND_EVENT_TABLE()

color_options_dlg::color_options_dlg(wxWindow* parent) : color_options_dlg(parent, true) {}

color_options_dlg::color_options_dlg(wxWindow* parent, bool run_modal)
    : wxDialog(parent, ID_COLOR_OPTIONS_DIALOG, _("Color Options"), wxDefaultPosition, wxSize(300, 580)) {
  build();
  // With run_modal false the dialog is built and filled but not shown, which leaves showing it to
  // the caller.
  if (run_modal) ShowModal();
}

void color_options_dlg::build() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxGridSizer(3, 4, 4);
  auto* last_row = new wxBoxSizer(wxHORIZONTAL);
  for (int i = 0; i < color_set_count; ++i) {
    // Wider than the 90 pixels the labels were once drawn in: GTK's buttons
    // and fonts need the room.
    sets[i] = new chunk_color_ctrl(this, 0, 0, 140, 120, color_set_label(i), wxString::FromUTF8(color_set_keys[i]),
                                   color_button_label(i, 0), color_button_label(i, 1), color_button_label(i, 2));
    // Three columns; the last two sets centred below them.
    if (i < 9) grid->Add(sets[i], 1, wxEXPAND);
    else last_row->Add(sets[i], 0, wxEXPAND | wxLEFT | wxRIGHT, 2);
  }
  top->Add(grid, 1, wxEXPAND | wxALL, 4);
  top->Add(last_row, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 4);
  ok_button = new wxButton(this, wxID_OK, _("OK"));
  cancel_button = new wxButton(this, wxID_CANCEL, _("Cancel"));
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(ok_button, 0, wxRIGHT, 4);
  buttons->Add(cancel_button, 0);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
  // Fitting replaces the 300 by 580 size given to the constructor with what the sizers need.
  SetSizerAndFit(top);

  // The stored sets, not the live ones: what OK would write back.
  settings_access s;
  for (int i = 0; i < color_set_count; ++i) {
    color_options o;
    load_color_set(&o.unselected, &o.selected_list, &o.selected_item, i);
    sets[i]->set_value(o);
  }
}

void color_options_dlg::on_ok(wxCommandEvent& e) {
  color_options values[color_set_count];
  // Index i means the same set here as in build, where it chose the labels and the stored colours.
  for (int i = 0; i < color_set_count; ++i) values[i] = sets[i]->get_value();
  write_editor_colors(values);
  save_settings_reporting(this);
  // Skipping passes the click on to wxDialog's own OK handling, which closes the dialog; without
  // it the window would stay open.
  e.Skip();
}
