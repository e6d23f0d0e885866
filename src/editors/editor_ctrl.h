// The base of every chunk panel (header, subobject, textures, paths, ...):
// an editor<T> that also holds the working copy of its value, its undo
// history and the operations through which the workspace and the 3D view
// drive it. A chunk panel lives in a model_editor_ctrl<T, C> host.
//
//   class ACEN_ctrl : public editor_ctrl<vector3d> {
//    public:
//     explicit ACEN_ctrl(wxWindow* parent) : editor_ctrl(parent, _("Auto-Centre"), wxVERTICAL) {...}
//     vector3d get_value() override;  void set_value(const vector3d&) override;
//     void load_from_model(hfg_file* m) override { set_value(m->get_autocentre()); }
//     ... the other nine operations ...
//   };
#pragma once

#include <wx/sizer.h>
#include <wx/window.h>

#include <vector>

#include "editors/editor.h"
#include "editors/logic/undo_history.h"
#include "model/vector3d.h"
#include "view/logic/overlay.h"

class hfg_file;

template <class T>
class editor_ctrl : public editor<T> {
 public:
  editor_ctrl(wxWindow* parent, const wxString& title, int orientation)
      : editor<T>(parent, 0, 0, 30, 30, orientation, title, -1) {}

  // What push records and what undo and redo write before the panel shows it.
  T current{};
  undo_history<T> history;

  // Reads this chunk from the model and shows it with set_value.
  virtual void load_from_model(hfg_file* model) = 0;
  // Writes get_value() into the model.
  virtual void save_to_model(hfg_file* model) = 0;
  // Selects the element a tree item names (an index path; -1 stops it).
  virtual void select_path(index_path path) = 0;
  // The index path of the element now selected.
  virtual index_path get_selection_path() = 0;
  // The points of this chunk the 3D view draws.
  virtual overlay_point_set get_overlay_points() = 0;
  // Points moved in the 3D view go back into the shown value.
  virtual void set_overlay_points(const overlay_point_set& points) = 0;
  // The list and item the view highlights; -1, -1 for none.
  virtual void get_overlay_selection(int& list, int& item) = 0;
  // Selects the list and item picked in the view.
  virtual void set_overlay_selection(const int& list, const int& item) = 0;
  // Extra transform options for the transform dialog (built with `parent`
  // as their window), or null for none.
  virtual wxSizer* int_query(wxWindow* parent) = 0;
  // p' = M p + offset on the chunk's positions; shows the result.
  virtual void transform(const tolvar::matrix& M, const vector3d& offset) = 0;

  // current = get_value(); recorded in the history unless unchanged.
  void push_undo_state() {
    current = this->get_value();
    history.push(current);
  }
};
