// Lists shown one element at a time: a "Select" box (the element choice, a
// read-only count and, when resizeable, New, Copy and Delete) beside an item
// editor for the current element. The bookkeeping is array_core<T>
// (editors/logic/array_core.h); these classes put it into windows.
//
//   array_ctrl<T>            the choice, the count, the events it answers
//   resizeable_array_ctrl<T> builds the widgets, New / Copy / Delete
//   type_array_ctrl<T, C>    adds the item editor C (editors/type_array_ctrl.h)
//
// Every list of the program is a type_array_ctrl<T, C> subclass:
//
//   class point_array_ctrl : public type_array_ctrl<hfg_pvert, path_vert_ctrl> {
//    public:
//     point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title)
//         : type_array_ctrl(parent, x, y, w, h, title, wxGetTranslation(wxString()), wxVERTICAL,
//                           wxEXPAND, ID_ITEM_ARRAY, true, wxVERTICAL) {}  // then C's own arguments
//   };
//   list->set_value(model.paths[0].verts);   // shows element 0, tells nobody
//   model.paths[0].verts = list->get_value(); // with the item editor's edits
//   int shown = list->current_or_none();      // never read `current` itself
//
// What a list tells its parents (command events with the list's own id):
// EDITOR_SELECTION_CHANGED (0) whenever it selects; ARRAY_ITEM_ADDED (index)
// after New; ARRAY_ITEM_COPIED (index) then ARRAY_ITEM_ADDED (index) after
// Copy; ARRAY_ITEM_DELETED (0) after Delete. A pick in the choice also lets
// the choice's EDITOR_DATA_CHANGED (id 6060) and wxEVT_COMBOBOX travel on.
// ARRAY_SELECT_NEXT / _PREVIOUS sent to the list (any id) step through it
// and stop there.
//
// The handlers are in static tables on purpose: a dynamic Bind runs before
// every static entry and would change which entries a skipped event reaches.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editors/editor.h"
#include "editors/editor_events.h"
#include "editors/editor_ids.h"
#include "editors/logic/array_core.h"
#include "editors/widgets.h"

// What the element choice and the count show, so that a rebuild with the
// labels already shown leaves the toolkit's list alone: refilling a GTK
// combo costs far more than comparing the labels.
class array_choice_entries {
 public:
  // `labels` empty: numbered entries "1".."count".
  void show(combo& choice, wxTextCtrl& count_text, const std::vector<std::string>& labels, int count,
            int selection);
  // Entry i, or no entry (and no text) for a negative i.
  static void select(combo& choice, int i);
  // How often the toolkit's list was refilled (for tests and benchmarks).
  int fills() const { return fills_; }

 private:
  std::vector<std::string> labels_;
  int count_ = 0;
  int shown_count_ = -1;
  int fills_ = 0;
};

// The three 16x16 button pictures, by button id (ID_ARRAY_NEW, _COPY, _DELETE).
const char* const* array_button_image(int id);

// The count field and the buttons of the "Select" box: as small as their
// contents allow. GTK's default padding would turn a 16x16 picture into a
// 36x34 button and leave no room for the count's digits.
class array_count_text : public wxTextCtrl {
 public:
  explicit array_count_text(wxWindow* parent);
};
class array_button : public wxBitmapButton {
 public:
  array_button(wxWindow* parent, int id, int x, const wxString& tip);
};

template <class T>
class array_ctrl : public editor<std::vector<T>>, public array_core<T> {
 public:
  wxStaticBoxSizer* select_sizer = nullptr;
  combo* choice = nullptr;
  wxTextCtrl* count_text = nullptr;
  wxBitmapButton* new_button = nullptr;
  wxBitmapButton* delete_button = nullptr;
  wxBitmapButton* copy_button = nullptr;

  // Builds no widgets: resizeable_array_ctrl<T> does, before anything runs.
  array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int orientation, int id)
      : editor<std::vector<T>>(parent, x, y, w, h, orientation, title, id) {}

  std::vector<T> get_value() override { return array_core<T>::get_value(); }
  void set_value(const std::vector<T>& v) override { array_core<T>::set_value(v); }
  using editor<std::vector<T>>::select;
  using array_core<T>::on_select_next;
  using array_core<T>::on_select_previous;

  // A pick in the element choice (its EDITOR_DATA_CHANGED, and the toolkit's
  // wxEVT_COMBOBOX): selects the picked element; the event travels on.
  void on_choice_selected(wxCommandEvent& event) {
    this->set_index(choice ? choice->GetSelection() : -1);
    event.Skip();
    this->rebuild_list();
  }
  // The choice gained the focus or opens: labels may have changed meanwhile.
  void on_choice_focus(wxCommandEvent& event) {
    this->rebuild_list();
    event.Skip();
  }
  void on_select_next(wxCommandEvent&) { this->on_select_next(); }
  void on_select_previous(wxCommandEvent&) { this->on_select_previous(); }

  // How often the element choice was refilled (for tests and benchmarks).
  int entry_fills() const { return entries_.fills(); }

 protected:
  void enable_controls() override { this->Enable(); }
  void disable_controls() override { this->Disable(); }
  void show_entries(const std::vector<std::string>& labels, int count, int selection) override {
    if (choice && count_text) entries_.show(*choice, *count_text, labels, count, selection);
  }
  void show_selection(int i) override {
    if (choice) array_choice_entries::select(*choice, i);
  }
  void send(list_event e, int value) override {
    wxEventType type = EDITOR_SELECTION_CHANGED;
    switch (e) {
      case list_event::selection_changed: type = EDITOR_SELECTION_CHANGED; break;
      case list_event::item_added: type = ARRAY_ITEM_ADDED; break;
      case list_event::item_copied: type = ARRAY_ITEM_COPIED; break;
      case list_event::item_deleted: type = ARRAY_ITEM_DELETED; break;
    }
    send_editor_event(*this, type, this->GetId(), value);
  }

 private:
  array_choice_entries entries_;

  wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE_TEMPLATE1(array_ctrl, editor<std::vector<T>>, T)
  EVT_COMMAND(ID_ARRAY_CHOICE, COMBO_GOT_FOCUS, array_ctrl<T>::on_choice_focus)
  EVT_COMMAND(ID_ARRAY_CHOICE, EDITOR_DATA_CHANGED, array_ctrl<T>::on_choice_selected)
  EVT_COMMAND(wxID_ANY, ARRAY_SELECT_NEXT, array_ctrl<T>::on_select_next)
  EVT_COMMAND(wxID_ANY, ARRAY_SELECT_PREVIOUS, array_ctrl<T>::on_select_previous)
wxEND_EVENT_TABLE()

template <class T>
class resizeable_array_ctrl : public array_ctrl<T> {
 public:
  // Without `resizeable` there are no buttons and the list changes length
  // only through set_value.
  resizeable_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int orientation,
                        int id, bool resizeable)
      : array_ctrl<T>(parent, x, y, w, h, title, orientation, id) {
    this->resizeable = resizeable;
    // The box and its widgets are all children of the list itself, not of
    // the box: disabling the list's children must leave New usable.
    this->select_sizer = new wxStaticBoxSizer(new wxStaticBox(this, -1, _("Select")), wxVERTICAL);
    this->choice = new combo(this, ID_ARRAY_CHOICE, wxGetTranslation(wxString()), wxPoint(10, 10),
                             wxSize(64, 30), 0, nullptr, wxCB_READONLY);
    // A long list pops up as a plain scrolling list: GTK's menu form is slow
    // to fill and taller than the screen.
    this->choice->show_as_list();
    // GTK's drop-down arrow takes most of 64 pixels: the choice gets room
    // for a short name beside it, and as much as the row of buttons below.
    const int label_room = this->choice->GetTextExtent("000000000").x + 50;
    this->choice->SetMinSize(wxSize(std::max(64, label_room), 30));
    this->select_sizer->Add(this->choice, 0, wxEXPAND, 0);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    this->count_text = new array_count_text(this);
    row->Add(this->count_text, 0, 0, 0);
    if (resizeable) {
      this->new_button = new array_button(this, ID_ARRAY_NEW, 26, _("New"));
      this->copy_button = new array_button(this, ID_ARRAY_COPY, 42, _("Copy"));
      this->delete_button = new array_button(this, ID_ARRAY_DELETE, 58, _("Delete"));
      row->Add(this->new_button, 0, 0, 0);
      row->Add(this->copy_button, 0, 0, 0);
      row->Add(this->delete_button, 0, 0, 0);
    }
    this->select_sizer->Add(row, 0, 0, 0);
    this->sizer->Add(this->select_sizer, 0, 0, 0);
    this->sizer->Layout();
    fit_to_contents();
    disable_controls();
  }

  // GTK draws its widgets larger than the sizes the list gives them: the
  // list grows to what its sizer needs, and never below its own (w, h).
  void fit_to_contents() {
    wxSize need = this->GetMinSize();
    need.IncTo(this->sizer->GetMinSize());
    if (need != this->GetMinSize()) this->SetMinSize(need);
    wxSize size = this->GetSize();
    size.IncTo(need);
    if (size != this->GetSize()) this->SetSize(size);
    this->sizer->SetDimension(0, 0, size.x, size.y);
  }

  void on_new_button(wxCommandEvent&) { this->add_item(); }
  void on_copy_button(wxCommandEvent&) { this->copy_item(); }
  void on_delete_button(wxCommandEvent&) { this->delete_item(); }

 protected:
  void enable_controls() override {
    for (wxWindow* child : this->GetChildren()) child->Enable();
  }
  // Everything off but New, so that an element can always be added.
  void disable_controls() override {
    for (wxWindow* child : this->GetChildren()) child->Disable();
    if (this->resizeable && this->new_button) this->new_button->Enable();
  }

 private:
  wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE_TEMPLATE1(resizeable_array_ctrl, array_ctrl<T>, T)
  EVT_COMBOBOX(ID_ARRAY_CHOICE, resizeable_array_ctrl<T>::on_choice_selected)
  EVT_COMMAND(ID_ARRAY_CHOICE, EDITOR_DATA_CHANGED, resizeable_array_ctrl<T>::on_choice_selected)
  EVT_COMMAND(wxID_ANY, ARRAY_SELECT_NEXT, resizeable_array_ctrl<T>::on_select_next)
  EVT_COMMAND(wxID_ANY, ARRAY_SELECT_PREVIOUS, resizeable_array_ctrl<T>::on_select_previous)
  EVT_BUTTON(ID_ARRAY_NEW, resizeable_array_ctrl<T>::on_new_button)
  EVT_BUTTON(ID_ARRAY_COPY, resizeable_array_ctrl<T>::on_copy_button)
  EVT_BUTTON(ID_ARRAY_DELETE, resizeable_array_ctrl<T>::on_delete_button)
wxEND_EVENT_TABLE()
