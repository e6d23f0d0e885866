// Ready-made lists of plain values: points (vector_array_ctrl), one-line
// texts (string_array_ctrl) and several-line texts (multi_string_array_ctrl).
// Each takes (parent, x, y, w, h, title, item_caption, orientation,
// item_flags, id), is resizeable, and shows a new element blank whatever the
// item editor showed before.
//
//   auto* points = new vector_array_ctrl(panel, 0, 100, 90, 110, _("Points"),
//                                        wxGetTranslation(wxString()), wxVERTICAL, wxEXPAND,
//                                        ID_ITEM_ARRAY);
//   points->set_value(turret.fire_points);
#pragma once

#include <string>

#include "editors/primitive_ctrl.h"
#include "editors/type_array_ctrl.h"
#include "model/vector3d.h"

class vector_array_ctrl : public type_array_ctrl<vector3d, vector_ctrl> {
 public:
  vector_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                    const wxString& item_caption, int orientation, int item_flags, int id);
  void add_item() override;
};

// The item editor takes the list's width and its height less the "Select" box.
class string_array_ctrl : public type_array_ctrl<std::string, string_ctrl> {
 public:
  string_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                    const wxString& item_caption, int orientation, int item_flags, int id);
  void add_item() override;
};

// The item editor is 200 wide and the list's height less the "Select" box.
class multi_string_array_ctrl : public type_array_ctrl<std::string, multi_string_ctrl> {
 public:
  multi_string_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                          const wxString& item_caption, int orientation, int item_flags, int id);
  void add_item() override;
};
