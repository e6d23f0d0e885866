// The two widgets every field and list is built from, and the functions that
// move a model string (8-bit bytes) into and out of a widget.
//
// text_ctrl: a wxTextCtrl that announces a commit: on losing the focus it
//   sends EDITOR_DATA_CHANGED (its own id, 0) up the window chain, whether or
//   not the text changed.
// combo: a wxComboBox that sends COMBO_GOT_FOCUS (its id, 0) when it gains the
//   focus or opens its list (GTK gives no focus event for a mouse open), and
//   on a pick sends EDITOR_DATA_CHANGED (its id) before the toolkit's
//   wxEVT_COMBOBOX continues to the parents. show_as_list() makes the pop-up a
//   plain list rather than a menu over the current entry.
//
//   set_widget_text(*field, model.name);        // shows UTF-8 or Latin-1 bytes
//   model.name = get_widget_text(*field);       // same bytes when unchanged
//
// Both widgets ignore focus changes while they or a parent are being deleted.
#pragma once

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "editors/logic/model_text.h"

class text_ctrl : public wxTextCtrl {
 public:
  text_ctrl(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
            const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

  void on_kill_focus(wxFocusEvent& event);

  // The bytes last given by set_widget_text (see model_text_memory).
  model_text_memory text_memory;

 private:
  wxDECLARE_EVENT_TABLE();
};

class combo : public wxComboBox {
 public:
  combo(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, int n = 0,
        const wxString choices[] = nullptr, long style = 0);

  void on_set_focus(wxFocusEvent& event);
  void on_drop_down(wxCommandEvent& event);
  void on_selected(wxCommandEvent& event);

  // Shows the pop-up as a list (GTK's default for a read-only combo is a menu
  // placed over the selected entry).
  void show_as_list();

 private:
  wxDECLARE_EVENT_TABLE();
};

// Shows model bytes: as UTF-8 when they are valid UTF-8, else as Latin-1. A
// text field changes without a wxEVT_TEXT; a label shows "&" as itself.
void set_widget_text(text_ctrl& widget, const std::string& bytes);
void set_widget_text(wxStaticText& widget, const std::string& bytes);
// The widget's text as model bytes: the bytes last set when the text is
// unchanged, else the text in the encoding those bytes had (UTF-8 when a
// character does not fit Latin-1). A widget never set gives its text in UTF-8.
std::string get_widget_text(text_ctrl& widget);
std::string get_widget_text(wxStaticText& widget);

// A toolkit string from model bytes, decoded as set_widget_text does.
wxString model_text_to_wx(const std::string& bytes);
