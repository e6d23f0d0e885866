// A string field with a button (id ID_SUGGEST) that offers common texts in a
// pop-up menu; "" in the list is a separator. mode 1 appends the pick to the
// text, any other mode replaces it. A pick only changes the text (no
// wxEVT_TEXT), gives the field the focus and puts the caret at the end; the
// text is committed when the field loses the focus, like typed text.
//
//   auto* props = new suggest_ctrl<std::string, multi_string_ctrl>(
//       panel, 0, 0, 200, 120, _("Properties"), {"$special=subsystem\n", "", "$fov=...\n"}, 1);
//
// The menu goes through choose_from_popup_menu (editors/popup_menu.h).
#pragma once

#include <wx/bmpbuttn.h>

#include <string>
#include <utility>
#include <vector>

#include "editors/editor_ids.h"
#include "editors/popup_menu.h"
#include "editors/primitive_ctrl.h"

// The 16 x 16 picture of the suggestion button.
wxBitmap suggest_button_bitmap();

// The menu of `suggestions`: item i for entry i, a separator for "".
void fill_suggestion_menu(wxMenu& menu, const std::vector<std::string>& suggestions);

template <class T, class C>
class suggest_ctrl : public C {
 public:
  suggest_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
               std::vector<std::string> suggestions, int mode)
      : C(parent, x, y, w, h, title), suggestions(std::move(suggestions)), mode(mode) {
    // The toolkit's own size: GTK pads a button, and at 16 x 16 no picture is left.
    button = new wxBitmapButton(this, ID_SUGGEST, suggest_button_bitmap(), wxDefaultPosition, wxDefaultSize,
                                wxBU_AUTODRAW);
    this->sizer->Add(button, 0, 0, 0);
    this->sizer->Layout();
    button->SetToolTip(_("Suggest\nProvide Common Options"));
  }

  void on_suggest_button(wxCommandEvent&) {
    wxMenu menu;
    fill_suggestion_menu(menu, suggestions);
    on_suggestion_chosen(choose_from_popup_menu(*this, menu));
  }

  // Takes suggestion `id`; ids that name no suggestion (wxID_NONE when the
  // menu closed without a pick) are ignored.
  void on_suggestion_chosen(int id) {
    if (id < 0 || static_cast<size_t>(id) >= suggestions.size()) return;
    const wxString pick = model_text_to_wx(suggestions[static_cast<size_t>(id)]);
    auto* field = this->widget;
    const wxString text = mode == 1 ? field->GetValue() + pick : pick;
    field->ChangeValue(text);
    field->SetFocus();
    field->SetInsertionPointEnd();
  }

  wxBitmapButton* button = nullptr;
  std::vector<std::string> suggestions;
  int mode = 0;

 private:
  wxDECLARE_EVENT_TABLE();
};

wxBEGIN_EVENT_TABLE_TEMPLATE2(suggest_ctrl, T2, T1, T2)
  EVT_BUTTON(ID_SUGGEST, suggest_ctrl::on_suggest_button)
wxEND_EVENT_TABLE()
