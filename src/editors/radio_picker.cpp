/*
 * Implements a radio picker over fixed choices and a vector version whose last button enables a
 * field for free entry. The selected button's index picks from values; in the base picker, a value
 * that matches no choice is kept aside and returned until a button is clicked or a matching value
 * is set. The vector picker stores a value that way only when it has no choices, and otherwise
 * shows an unmatched one in its field.
 */
#include "editors/radio_picker.h"

#include <wx/arrstr.h>

#include "editors/primitive_ctrl.h"
#include "editors/widgets.h"

wxBEGIN_EVENT_TABLE_TEMPLATE1(primitive_radio_button_ctrl, editor<T>, T)
  EVT_RADIOBOX(wxID_ANY, primitive_radio_button_ctrl<T>::on_radio_clicked)
wxEND_EVENT_TABLE()

template <class T>
primitive_radio_button_ctrl<T>::primitive_radio_button_ctrl(wxWindow* parent,
                                                            const std::vector<radio_choice<T>>& choices,
                                                            int x, int y, int w, int h, const wxString& title,
                                                            int orientation, int n)
    : editor<T>(parent, x, y, w, h, orientation, title, -1) {
  (void)n;
  wxArrayString labels;
  for (const radio_choice<T>& c : choices) {
    values.push_back(c.value);
    labels.Add(model_text_to_wx(c.label));
  }
  // One more button, never shown: selecting it shows no button selected,
  // which a radio group cannot do otherwise. It also spares wx's assertion
  // on the selection of a radio box without buttons.
  labels.Add(wxEmptyString);
  radio = new wxRadioBox(this, -1, wxEmptyString, wxDefaultPosition, wxDefaultSize, labels, 1,
                         wxRA_SPECIFY_COLS | wxNO_BORDER);
  radio->Show(none_button(), false);
  this->sizer->Add(radio, 1, wxEXPAND, 1);
  this->sizer->Layout();
  radio->SetSelection(values.empty() ? none_button() : 0);
}

template <class T>
int primitive_radio_button_ctrl<T>::selected_button() const {
  const int sel = radio->GetSelection();
  // The hidden button's index equals values.size(), so it counts as no selection: with three
  // choices, 0 to 2 pass and 3 gives -1.
  return sel >= 0 && sel < static_cast<int>(values.size()) ? sel : -1;
}

template <class T>
T primitive_radio_button_ctrl<T>::get_value() {
  // Tested first because no visible button is selected while a value is kept, and the fallback
  // below would return the first choice instead.
  if (has_kept) return kept;
  const int sel = selected_button();
  if (sel >= 0) return values[sel];
  if (!values.empty()) return values[0];
  return T{};
}

template <class T>
void primitive_radio_button_ctrl<T>::set_value(const T& v) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] == v) {
      radio->SetSelection(static_cast<int>(i));
      has_kept = false;
      return;
    }
  }
  // Shown as no selection, so that clicking any button is a change the
  // toolkit reports.
  radio->SetSelection(none_button());
  kept = v;
  has_kept = true;
}

template <class T>
void primitive_radio_button_ctrl<T>::on_radio_clicked(wxCommandEvent& event) {
  has_kept = false;
  event.Skip();
}

// The member bodies are defined in this source file, so each type used elsewhere needs an
// instantiation here to link.
template class primitive_radio_button_ctrl<int>;
template class primitive_radio_button_ctrl<vector3d>;

wxBEGIN_EVENT_TABLE(vector3d_radio_button_ctrl, primitive_radio_button_ctrl<vector3d>)
  EVT_RADIOBOX(wxID_ANY, vector3d_radio_button_ctrl::on_radio)
wxEND_EVENT_TABLE()

vector3d_radio_button_ctrl::vector3d_radio_button_ctrl(wxWindow* parent, const std::vector<vector3d_choice>& choices,
                                                       int x, int y, int w, int h, const wxString& title,
                                                       int orientation, int n)
    : primitive_radio_button_ctrl<vector3d>(parent, choices, x, y, w, h, title, orientation, n) {
  custom = new vector_ctrl(this, 0, 0, 60, 20, wxEmptyString);
  sizer->Add(custom, 0, wxEXPAND, 0);
  sizer->Layout();
  custom->Disable();
}

vector3d vector3d_radio_button_ctrl::get_value() {
  const int sel = selected_button();
  // The last button takes its value from the field, not from values: with four choices that is
  // button 3.
  if (sel >= 0 && sel + 1 == static_cast<int>(values.size())) return custom->get_value();
  return primitive_radio_button_ctrl<vector3d>::get_value();
}

void vector3d_radio_button_ctrl::set_value(const vector3d& v) {
  const int buttons = static_cast<int>(values.size());
  if (buttons == 0) {
    // Nothing to select: keep v so that it is given back.
    custom->set_value(v);
    primitive_radio_button_ctrl<vector3d>::set_value(v);
    return;
  }
  forget_kept();
  // The last choice is left out, since its button stands for the field: with three choices, only 0
  // and 1 are compared.
  for (int i = 0; i + 1 < buttons; ++i) {
    if (values[i] == v) {
      radio->SetSelection(i);
      custom->Disable();
      return;
    }
  }
  custom->set_value(v);
  radio->SetSelection(buttons - 1);
  custom->Enable();
}

void vector3d_radio_button_ctrl::on_radio(wxCommandEvent& event) {
  // This class's event table is searched before the base's and the event is not skipped, so
  // on_radio_clicked does not run and the kept value is dropped here.
  forget_kept();
  // GetInt is the clicked index: with three choices, only 2 enables the field.
  custom->Enable(event.GetInt() + 1 == static_cast<int>(values.size()));
}
