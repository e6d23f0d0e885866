// The leaf field controls: one value in one widget, editable in a text_ctrl
// or display-only in a wxStaticText. The widget's text is the only state:
// get_value() parses it each time, set_value() formats into it (no
// wxEVT_TEXT, no EDITOR_DATA_CHANGED). Edits are committed by the text_ctrl
// sending EDITOR_DATA_CHANGED (its id) when it loses the focus.
//
//   auto* offset = new vector_ctrl(panel, 0, 0, 200, 40, _("Offset"));
//   offset->set_value(sobj.offset);          // "x:y:z" with six decimals
//   sobj.offset = offset->get_value();       // "1:2" reads (1, 2, 0)
//   auto* name = new string_ctrl(panel, 0, 0, 120, 40, _("Name"));
//   name->set_value(sobj.name);              // bytes back unchanged when not edited
//
// Finals: vector_ctrl, vector_disp, normal_ctrl (a "Norm" button, id
// ID_NORMALIZE, that only changes the text), float_ctrl, float_disp, int_ctrl,
// string_ctrl, string_disp, multi_string_ctrl, matrix_ctrl (rows widget,
// row1, row2). Constructors: (parent, x, y, w, h, title). The widget sits at
// (x + 6, y + 15), size (w - 12, 20), in the panel's sizer with proportion 1,
// wxEXPAND, border 1; build new layers on the typed templates
// (_vector_ctrl<W>, _float_ctrl<W>, ...).
#pragma once

#include <wx/button.h>
#include <wx/stattext.h>

#include <algorithm>
#include <string>

#include "editors/editor.h"
#include "editors/editor_events.h"
#include "editors/editor_ids.h"
#include "editors/logic/value_text.h"
#include "editors/widgets.h"
#include "model/vector3d.h"

// Creates the widget of a primitive control.
inline text_ctrl* make_primitive_widget(text_ctrl*, wxWindow* parent, const wxPoint& p, const wxSize& s, long style) {
  return new text_ctrl(parent, -1, wxEmptyString, p, s, style);
}
inline wxStaticText* make_primitive_widget(wxStaticText*, wxWindow* parent, const wxPoint& p, const wxSize& s,
                                           long style) {
  return new wxStaticText(parent, -1, wxEmptyString, p, s, style);
}

template <class T, class W>
class primitive_ctrl : public editor<T> {
 public:
  primitive_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int orientation, long style)
      : editor<T>(parent, x, y, w, h, orientation, title, -1) {
    widget = add_widget(x, y, w, style);
  }

  // The panel itself losing the focus commits too (with the panel's id).
  void on_kill_focus(wxFocusEvent& event) {
    event.Skip();
    if (this->IsBeingDeleted()) return;
    send_editor_event(*this, EDITOR_DATA_CHANGED, this->GetId(), 0);
  }

  W* widget = nullptr;

 protected:
  // A further widget like the first, added to the sizer after it.
  W* add_widget(int x, int y, int w, long style) {
    W* made = make_primitive_widget(static_cast<W*>(nullptr), this, wxPoint(x + 6, y + 15),
                                    wxSize(std::max(w - 12, 1), 20), style);
    this->sizer->Add(made, 1, wxEXPAND, 1);
    this->sizer->Layout();
    return made;
  }

  wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE_TEMPLATE2(primitive_ctrl, editor<T1>, T1, T2)
  EVT_KILL_FOCUS(primitive_ctrl::on_kill_focus)
wxEND_EVENT_TABLE()

template <class W>
class _vector_ctrl : public primitive_ctrl<vector3d, W> {
 public:
  _vector_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : primitive_ctrl<vector3d, W>(parent, x, y, w, h, title, wxHORIZONTAL, 0) {
    _vector_ctrl::set_value(vector3d{0, 0, 0});
  }
  vector3d get_value() override { return parse_vector(get_widget_text(*this->widget)); }
  void set_value(const vector3d& v) override { set_widget_text(*this->widget, format_vector(v)); }
};

template <class W>
class _normal_ctrl : public _vector_ctrl<W> {
 public:
  _normal_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _vector_ctrl<W>(parent, x, y, w, h, title) {
    norm_button = new wxButton(this, ID_NORMALIZE, _("Norm"), wxDefaultPosition, wxSize(40, 20), 0);
    norm_button->SetToolTip(_("Normalize\nMake Unit length"));
    this->sizer->Add(norm_button, 0, 0, 0);
    this->sizer->Layout();
  }
  wxButton* norm_button = nullptr;
};

template <class W>
class _float_ctrl : public primitive_ctrl<float, W> {
 public:
  _float_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : primitive_ctrl<float, W>(parent, x, y, w, h, title, wxHORIZONTAL, 0) {
    _float_ctrl::set_value(0.0f);
  }
  float get_value() override { return parse_float(get_widget_text(*this->widget)); }
  void set_value(const float& v) override { set_widget_text(*this->widget, format_float(v)); }
};

template <class W>
class _int_ctrl : public primitive_ctrl<int, W> {
 public:
  _int_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : primitive_ctrl<int, W>(parent, x, y, w, h, title, wxHORIZONTAL, 0) {
    _int_ctrl::set_value(0);
  }
  int get_value() override { return parse_int(get_widget_text(*this->widget)); }
  void set_value(const int& v) override { set_widget_text(*this->widget, format_int(v)); }
};

template <class W>
class _string_ctrl : public primitive_ctrl<std::string, W> {
 public:
  _string_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, long style = 0)
      : primitive_ctrl<std::string, W>(parent, x, y, w, h, title, wxHORIZONTAL, style) {
    _string_ctrl::set_value(std::string());
  }
  std::string get_value() override { return get_widget_text(*this->widget); }
  void set_value(const std::string& v) override { set_widget_text(*this->widget, v); }
};

template <class W>
class _multi_string_ctrl : public _string_ctrl<W> {
 public:
  _multi_string_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _string_ctrl<W>(parent, x, y, w, h, title, wxTE_MULTILINE) {}
};

class vector_ctrl : public _vector_ctrl<text_ctrl> {
 public:
  vector_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _vector_ctrl<text_ctrl>(parent, x, y, w, h, title) {}
};

class vector_disp : public _vector_ctrl<wxStaticText> {
 public:
  vector_disp(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _vector_ctrl<wxStaticText>(parent, x, y, w, h, title) {}
};

class normal_ctrl : public _normal_ctrl<text_ctrl> {
 public:
  normal_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _normal_ctrl<text_ctrl>(parent, x, y, w, h, title) {}
  // Shows the vector at unit length (a vector too short to have a direction
  // stays zero); sends nothing: the value goes with the next commit.
  void on_normalize(wxCommandEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

class float_ctrl : public _float_ctrl<text_ctrl> {
 public:
  float_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _float_ctrl<text_ctrl>(parent, x, y, w, h, title) {}
};

class float_disp : public _float_ctrl<wxStaticText> {
 public:
  float_disp(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _float_ctrl<wxStaticText>(parent, x, y, w, h, title) {}
};

class int_ctrl : public _int_ctrl<text_ctrl> {
 public:
  int_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _int_ctrl<text_ctrl>(parent, x, y, w, h, title) {}
};

class string_ctrl : public _string_ctrl<text_ctrl> {
 public:
  string_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _string_ctrl<text_ctrl>(parent, x, y, w, h, title) {}
};

class string_disp : public _string_ctrl<wxStaticText> {
 public:
  string_disp(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _string_ctrl<wxStaticText>(parent, x, y, w, h, title) {}
};

class multi_string_ctrl : public _multi_string_ctrl<text_ctrl> {
 public:
  multi_string_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
      : _multi_string_ctrl<text_ctrl>(parent, x, y, w, h, title) {}
};

// Three rows "%e:%e:%e", one per matrix row; a new control shows the identity.
class matrix_ctrl : public primitive_ctrl<tolvar::matrix, text_ctrl> {
 public:
  matrix_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title);
  tolvar::matrix get_value() override;
  void set_value(const tolvar::matrix& M) override;

  text_ctrl* row1 = nullptr;
  text_ctrl* row2 = nullptr;
};
