// Pickers that choose one of a few labelled values with a column of radio
// buttons: primitive_radio_button_ctrl<int> (choices: list_choice) and
// primitive_radio_button_ctrl<vector3d> (choices: vector3d_choice); and
// vector3d_radio_button_ctrl, whose last button stands for the vector typed
// into its `custom` field (its callers label that choice "Custom:").
//
//   auto* axis = new vector3d_radio_button_ctrl(this, {{"X", x}, {"Y", y}, {"Z", z}, {"Custom:", {}}},
//                                               0, 0, 90, 120, _("Axis"), wxVERTICAL);
//   axis->set_value(v);   // the matching button, or "Custom:" showing v
//   v = axis->get_value();
//
// Clicking a button sends no editor event (the toolkit's wxEVT_RADIOBOX
// rises to the parents); the owner reads the value when it needs it. A value
// no button holds shows as no button selected and is given back by get_value
// until a button is clicked, so showing a record never changes it. The radio
// box has one hidden button more than there are choices for that.
#pragma once

#include <wx/radiobox.h>
#include <wx/string.h>
#include <wx/window.h>

#include <type_traits>
#include <vector>

#include "editors/editor.h"
#include "editors/list_choice.h"
#include "model/vector3d.h"

class vector_ctrl;

template <class T>
using radio_choice = typename std::conditional<std::is_same<T, int>::value, list_choice, vector3d_choice>::type;

// Instantiated for int and vector3d.
template <class T>
class primitive_radio_button_ctrl : public editor<T> {
 public:
  // One button per choice (labels decoded from the model's text), one
  // column; button 0 selected. n is unused.
  primitive_radio_button_ctrl(wxWindow* parent, const std::vector<radio_choice<T>>& choices, int x, int y,
                              int w, int h, const wxString& title, int orientation, int n = 0);

  wxRadioBox* radio = nullptr;
  std::vector<T> values;  // values[i] belongs to button i

  // The kept unmatched value; else the selected button's value; else
  // values[0]; else T's zero.
  T get_value() override;
  // Selects the first button holding v (vectors within 0.0001); with none,
  // no button shows selected and v is kept.
  void set_value(const T& v) override;

  // The hidden button after the last choice that stands for no selection.
  int none_button() const { return static_cast<int>(values.size()); }

 protected:
  // The selected choice's button, or -1.
  int selected_button() const;
  void forget_kept() { has_kept = false; }

 private:
  // A click forgets the kept value and goes on to the parents.
  void on_radio_clicked(wxCommandEvent& event);
  bool has_kept = false;
  T kept{};

  wxDECLARE_EVENT_TABLE();
};

class vector3d_radio_button_ctrl : public primitive_radio_button_ctrl<vector3d> {
 public:
  // The last choice is the custom one; `custom` (60 x 20) starts disabled.
  vector3d_radio_button_ctrl(wxWindow* parent, const std::vector<vector3d_choice>& choices, int x, int y,
                             int w, int h, const wxString& title, int orientation, int n = 0);

  vector_ctrl* custom = nullptr;

  // The custom field's vector while the last button is selected, else as
  // the base.
  vector3d get_value() override;
  // A button other than the last holding v (within 0.0001) is selected and
  // `custom` disabled; else v is shown in `custom`, the last button
  // selected and `custom` enabled.
  void set_value(const vector3d& v) override;

  // `custom` enabled exactly while the last button is selected. Consumed.
  void on_radio(wxCommandEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};
