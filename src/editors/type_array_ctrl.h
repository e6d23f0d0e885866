// type_array_ctrl<T, C>: a list of T whose current element is shown and
// edited in an item editor C, an editor<T> built as
// C(list, x, y, w, h, item_caption, C's own arguments...). Every list of the
// program is a subclass that fixes the arguments:
//
//   class glow_point_array_ctrl : public type_array_ctrl<hfg_thrust_glow, glow_point_ctrl> {
//    public:
//     glow_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int)
//         : type_array_ctrl(parent, x, y, w, h, title, wxGetTranslation(wxString()), wxVERTICAL,
//                           wxEXPAND, ID_ITEM_ARRAY, true,
//                           wxVERTICAL) {}  // forwarded to glow_point_ctrl after its caption
//   };
//
// The item editor sits after the "Select" box in the list's sizer
// (proportion 1, item_flags, border 0), at least 90x20 with an empty caption,
// else 90x40. The list is at least (w, h) and grows to what its widgets
// need. A derived list may resize the item editor after construction (then
// call fit_to_contents()), or override add_item (call the base first) to
// show a new element its own way. The
// item editor's value reaches the list whenever the selection moves and on
// get_value; see editors/array_ctrl.h for the events.
#pragma once

#include <utility>

#include "editors/array_ctrl.h"

template <class T, class C>
class type_array_ctrl : public resizeable_array_ctrl<T> {
 public:
  C* item_editor = nullptr;

  template <class... ItemArgs>
  type_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                  const wxString& item_caption, int orientation, int item_flags, int id, bool resizeable,
                  ItemArgs&&... item_args)
      : resizeable_array_ctrl<T>(parent, x, y, w, h, title, orientation, id, resizeable) {
    const int item_height = item_caption == wxGetTranslation(wxString()) ? 20 : 40;
    item_editor = new C(this, 0, 30, 90, item_height, item_caption, std::forward<ItemArgs>(item_args)...);
    this->sizer->Add(item_editor, 1, item_flags, 0);
    this->sizer->Layout();
    this->fit_to_contents();
  }

  // Index path: [element, rest handed to the item editor...]. Any path is
  // accepted; an element index outside the list keeps the current element.
  void select(index_path path) override { array_core<T>::select(std::move(path)); }

 protected:
  T get_item() override {
    this->data[this->current] = item_editor->get_value();
    return this->data[this->current];
  }
  void set_item(const T& v) override {
    this->data[this->current] = v;
    item_editor->set_value(this->data[this->current]);
  }
  void select_in_item(std::vector<int> path) override { item_editor->select(std::move(path)); }
};
