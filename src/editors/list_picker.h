// Pickers that choose an int by name from a read-only drop-down:
// primitive_list_ctrl<int> over a fixed list of choices, model_list_ctrl over
// the open model's subobjects and path_list_ctrl over its paths (value = the
// index). The entries are refreshed from get_choices() whenever the combo
// gains the focus or drops down, then EDITOR_SELECTION_CHANGED is sent with
// the control's id; a pick commits with EDITOR_DATA_CHANGED (the combo's id).
//
//   auto* base = new model_list_ctrl(this, 0, 0, 60, 40, _("Turret Base"), wxHORIZONTAL);
//   base->set_value(turret.base);        // -1 or a vanished index is kept as is
//   turret.base = base->get_value();     // ... and given back until the user picks
//
// A picker never changes a value the user did not pick: a value no entry
// holds shows as no selection and an empty text, and get_value returns it;
// refreshes reselect by value, never by position.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "editors/widgets.h"
#include "editors/editor.h"
#include "editors/list_choice.h"

template <class T>
class primitive_list_ctrl;

template <>
class primitive_list_ctrl<int> : public editor<int> {
 public:
  // n is unused (every caller passes 0).
  primitive_list_ctrl(wxWindow* parent, const std::vector<list_choice>& initial_choices, int x, int y,
                      int w, int h, const wxString& title, int orientation, int n = 0);

  ::combo* combo = nullptr;
  std::vector<int> values;            // values[i] belongs to entry i
  std::vector<list_choice> choices;   // as last given to set_choices

  // The selected entry's value; else the kept unmatched value; else
  // values[0]; else 0.
  int get_value() override;
  // Selects the first entry holding v; with none, no entry is selected, the
  // text is empty and v is kept.
  void set_value(const int& v) override;
  // The choices a refresh shows; the base gives the kept `choices`.
  virtual std::vector<list_choice> get_choices();
  // Refills the entries (labels decoded from the model's text) and selects
  // entry 0 when there is one.
  void set_choices(const std::vector<list_choice>& list);

  // COMBO_GOT_FOCUS from any id: the entries follow get_choices() (rebuilt
  // only when they differ), the shown value stays, then one
  // EDITOR_SELECTION_CHANGED with this control's id. Not passed on.
  void on_focus_refresh(wxCommandEvent& event);

 private:
  void show_unmatched(int v);
  bool has_kept = false;  // an unmatched value is shown as no selection
  int kept = 0;

  wxDECLARE_EVENT_TABLE();
};

// A list over names from the program (value = the name's index), read anew
// on every refresh.
class name_list_ctrl : public primitive_list_ctrl<int> {
 public:
  using name_source = void (*)(std::vector<std::string>& out);
  name_list_ctrl(wxWindow* parent, name_source source, int x, int y, int w, int h, const wxString& title,
                 int orientation, int n = 0);
  std::vector<list_choice> get_choices() override { return choices_of(source); }
  static std::vector<list_choice> choices_of(name_source source);

 private:
  name_source source;
};

// The open model's subobject names.
class model_list_ctrl : public name_list_ctrl {
 public:
  model_list_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int orientation,
                  int n = 0);
};

// The open model's path names.
class path_list_ctrl : public name_list_ctrl {
 public:
  path_list_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int orientation,
                 int n = 0);
};
