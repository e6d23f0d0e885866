#include "editors/list_picker.h"

#include <wx/event.h>

#include <algorithm>
#include <string>

#include "editors/editor_events.h"
#include "editors/logic/editor_services.h"

wxBEGIN_EVENT_TABLE(primitive_list_ctrl<int>, editor<int>)
  EVT_COMMAND(wxID_ANY, COMBO_GOT_FOCUS, primitive_list_ctrl<int>::on_focus_refresh)
wxEND_EVENT_TABLE()

primitive_list_ctrl<int>::primitive_list_ctrl(wxWindow* parent, const std::vector<list_choice>& initial_choices,
                                              int x, int y, int w, int h, const wxString& title,
                                              int orientation, int n)
    : editor<int>(parent, x, y, w, h, orientation, title, -1) {
  (void)n;
  // Read-only: typed text would match no entry and read back as entry 0.
  combo = new ::combo(this, -1, wxEmptyString, wxPoint(x + 6, y + 15), wxSize(w - 12, 20), 0, nullptr,
                      wxCB_READONLY);
  sizer->Add(combo, 1, wxEXPAND, 1);
  sizer->Layout();
  set_choices(initial_choices);
}

int primitive_list_ctrl<int>::get_value() {
  const int sel = combo->GetSelection();
  if (sel >= 0 && sel < static_cast<int>(values.size())) return values[sel];
  if (has_kept) return kept;
  if (!values.empty()) return values[0];
  return 0;
}

void primitive_list_ctrl<int>::set_value(const int& v) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == v) {
      combo->SetSelection(static_cast<int>(i));
      has_kept = false;
      return;
    }
  }
  show_unmatched(v);
}

void primitive_list_ctrl<int>::show_unmatched(int v) {
  combo->SetSelection(wxNOT_FOUND);
  // GTK goes on showing the old entry after the selection is cleared.
  combo->ChangeValue(wxEmptyString);
  kept = v;
  has_kept = true;
}

std::vector<list_choice> primitive_list_ctrl<int>::get_choices() { return choices; }

void primitive_list_ctrl<int>::set_choices(const std::vector<list_choice>& list) {
  // Filling a GTK combo costs time proportional to the entries already in
  // it, for every entry added or changed: entries whose label stays are left
  // alone, so a model that gained or renamed one name refreshes quickly.
  std::size_t kept_entries = combo->GetCount() == choices.size() ? std::min(choices.size(), list.size()) : 0;
  std::size_t relabelled = 0;
  for (std::size_t i = 0; i < kept_entries; ++i) relabelled += list[i].label != choices[i].label;
  if (relabelled > kept_entries / 2) kept_entries = 0;  // refilling is cheaper then
  {
    // Changing the shown entry would announce a text change; nothing was typed.
    wxEventBlocker quiet(combo, wxEVT_TEXT);
    if (kept_entries == 0) {
      combo->Clear();
    } else {
      while (combo->GetCount() > kept_entries) combo->Delete(combo->GetCount() - 1);
      for (std::size_t i = 0; i < kept_entries; ++i)
        if (list[i].label != choices[i].label) combo->SetString(static_cast<unsigned>(i), model_text_to_wx(list[i].label));
    }
    wxArrayString added;
    for (std::size_t i = kept_entries; i < list.size(); ++i) added.Add(model_text_to_wx(list[i].label));
    if (!added.empty()) combo->Append(added);
  }
  values.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) values[i] = list[i].value;
  has_kept = false;
  if (!list.empty()) combo->SetSelection(0);
  choices = list;
}

void primitive_list_ctrl<int>::on_focus_refresh(wxCommandEvent& event) {
  (void)event;  // consumed: the focus notice ends here
  std::vector<list_choice> fresh = get_choices();
  // Refilling a GTK combo is slow for long lists: only when something changed.
  if (fresh != choices) {
    // By value, never by position: a refresh leaves get_value() as it was.
    const int value = get_value();
    set_choices(fresh);
    set_value(value);
  }
  send_editor_event(*this, EDITOR_SELECTION_CHANGED, GetId());
}

name_list_ctrl::name_list_ctrl(wxWindow* parent, name_source source, int x, int y, int w, int h,
                               const wxString& title, int orientation, int n)
    // The choices are read before the base exists: its get_choices is not ours yet.
    : primitive_list_ctrl<int>(parent, choices_of(source), x, y, w, h, title, orientation, n), source(source) {}

std::vector<list_choice> name_list_ctrl::choices_of(name_source source) {
  std::vector<std::string> names;
  source(names);
  std::vector<list_choice> out;
  names_to_choices(names, out);
  return out;
}

model_list_ctrl::model_list_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                 int orientation, int n)
    : name_list_ctrl(parent, &get_subobject_names, x, y, w, h, title, orientation, n) {}

path_list_ctrl::path_list_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                               int orientation, int n)
    : name_list_ctrl(parent, &get_path_names, x, y, w, h, title, orientation, n) {}
