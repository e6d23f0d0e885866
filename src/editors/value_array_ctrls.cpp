/*
 * Builds the three lists and blanks each element they add. The text lists also size their item
 * editor, which exists only once the base constructor has run. In add_item the base goes first,
 * then set_item writes the blank value to both the data and the item editor.
 */
#include "editors/value_array_ctrls.h"

namespace {

// The item editor at (w, h), and never smaller in later layouts; the list
// grows to hold it.
template <class List>
void resize_item_editor(List& list, int w, int h) {
  // The minimum comes before fit_to_contents, which sizes the list by what its widgets need.
  list.item_editor->SetMinSize(wxSize(w, h));
  list.fit_to_contents();
  list.item_editor->SetSize(w, h);
}

}  // namespace

vector_array_ctrl::vector_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                     const wxString& item_caption, int orientation, int item_flags, int id)
    : type_array_ctrl(parent, x, y, w, h, title, item_caption, orientation, item_flags, id, true) {}

void vector_array_ctrl::add_item() {
  type_array_ctrl::add_item();
  // set_item indexes the data with the current element, so it must not run when there is none.
  if (current_or_none() >= 0) set_item(make_vector(0, 0, 0));
}

string_array_ctrl::string_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                                     const wxString& item_caption, int orientation, int item_flags, int id)
    : type_array_ctrl(parent, x, y, w, h, title, item_caption, orientation, item_flags, id, true) {
  // With h = 120 the editor gets 80.
  resize_item_editor(*this, w, h - 40);
}

void string_array_ctrl::add_item() {
  type_array_ctrl::add_item();
  if (current_or_none() >= 0) set_item(std::string());
}

multi_string_array_ctrl::multi_string_array_ctrl(wxWindow* parent, int x, int y, int w, int h,
                                                 const wxString& title, const wxString& item_caption,
                                                 int orientation, int item_flags, int id)
    : type_array_ctrl(parent, x, y, w, h, title, item_caption, orientation, item_flags, id, true) {
  resize_item_editor(*this, 200, h - 50);
}

void multi_string_array_ctrl::add_item() {
  type_array_ctrl::add_item();
  if (current_or_none() >= 0) set_item(std::string());
}
