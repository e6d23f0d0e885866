// The record lists: one list control per record kind a chunk panel or record
// editor lists, each a type_array_ctrl<T, C> over its record editor
// (workspace/record_editors.h) with the window id, orientation and item
// caption fixed. Point lists carry ID_ITEM_ARRAY (Home / End step through
// them), a panel's main list and the insignia's face and corner lists
// ID_LIST_ARRAY (Page Up / Page Down). New appends a default record.
//
//   auto* list = new path_array_ctrl(panel, 0, 0, 60, 300, "Path", wxString(), wxHORIZONTAL);
//   list->set_value(model.paths);            // element 0 shown, no event
//   model.paths = list->get_value();         // with the item editor's edits
//   int shown = list->current_or_none();     // -1 when nothing is shown
//
// Arguments marked "unused" are accepted for the callers' sake and not read.
#pragma once

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/string.h>

#include <vector>

#include "editors/editor_ids.h"
#include "editors/type_array_ctrl.h"
#include "model/records.h"
#include "workspace/record_editors.h"

// The translation of the empty text: an item caption that gives the item
// editor no frame of its own.
inline wxString no_item_caption() { return wxGetTranslation(wxString()); }

// The window id of the weapon point list's "Convergence" button.
constexpr int ID_CONVERGE = 6074;

class point_array_ctrl : public type_array_ctrl<hfg_pvert, path_vert_ctrl> {
 public:
  point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& unused_text,
                   const wxString& title, int unused = 0);
};

class hard_point_array_ctrl : public type_array_ctrl<hfg_hardpoint, hard_point_ctrl> {
 public:
  hard_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int unused = 0);
};

class glow_point_array_ctrl : public type_array_ctrl<hfg_thrust_glow, glow_point_ctrl> {
 public:
  glow_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int unused = 0);
};

class spcl_point_array_ctrl : public type_array_ctrl<hfg_special, spcl_point_ctrl> {
 public:
  spcl_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& unused_text,
                        const wxString& title, int unused = 0);
};

class eye_point_array_ctrl : public type_array_ctrl<hfg_eye_pos, eye_point_ctrl> {
 public:
  eye_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int unused = 0);
};

// The corners of one face: as many as its owner sets, no New, Copy or
// Delete; an empty list leaves every control disabled.
class insignia_vert_array_ctrl : public type_array_ctrl<hfg_insig_face_vert, insignia_vert_ctrl> {
 public:
  insignia_vert_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                           const wxString& item_caption);
};

class cross_section_array_ctrl : public type_array_ctrl<hfg_crs_sect, cross_section_editor> {
 public:
  cross_section_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& unused_text,
                           const wxString& title, int unused = 0);
};

class insignia_face_array_ctrl : public type_array_ctrl<hfg_insig_face, insignia_face_ctrl> {
 public:
  insignia_face_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                           const wxString& item_caption);
};

class dock_pnt_array_ctrl : public type_array_ctrl<hfg_dock_point, dock_pnt_ctrl> {
 public:
  dock_pnt_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                      const wxString& item_caption);
};

class insignia_array_ctrl : public type_array_ctrl<hfg_insig, insignia_ctrl> {
 public:
  insignia_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                      const wxString& item_caption);
};

class turret_array_ctrl : public type_array_ctrl<hfg_turret, turret_ctrl> {
 public:
  turret_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& unused_text,
                    const wxString& title, int unused = 0);
};

class glow_bank_array_ctrl : public type_array_ctrl<hfg_glow_array, glow_bank_point_ctrl> {
 public:
  glow_bank_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title, int unused = 0);
};

class thruster_bank_array_ctrl : public type_array_ctrl<hfg_thruster, thruster_bank_point_ctrl> {
 public:
  thruster_bank_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                           int unused = 0);
};

// Names every path the user adds (New, or Copy): "$Path01" first, later
// ones counted on from the path before (see workspace/logic/path_naming.h).
class path_array_ctrl : public type_array_ctrl<hfg_path, path_ctrl> {
 public:
  path_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& unused_text,
                  const wxString& title, int unused = 0);

  // ARRAY_ITEM_ADDED from this list (any other id, such as a vertex added in
  // the item editor, is left alone): names element n (the event's int) when
  // it exists. The event always goes on up.
  void name_new_path(wxCommandEvent& event);

 private:
  wxDECLARE_EVENT_TABLE();
};

// One weapon bank's points with a "Convergence" button that re-aims their
// normals at a target chosen in the Convergence Calculator.
class weapon_hard_point_array_ctrl : public hard_point_array_ctrl {
 public:
  weapon_hard_point_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                               int unused = 0);

  // Runs the calculator modally. Only its OK changes anything: the normals
  // (of every point, or only the shown one) are re-aimed, shown, and one
  // EDITOR_DATA_CHANGED with this list's id is sent. Cancel, the close box
  // and Esc change and send nothing.
  void on_converge(wxCommandEvent& event);
  // Re-aims element `index` (when it exists) at `target` on the axes `flags`
  // names (workspace/logic/convergence.h); the point does not move.
  void converge_point(int index, const vector3d& target, int flags);

  wxButton* converge_button = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};

// The banks of one weapon type, each a list of points.
class weapon_point_type_ctrl
    : public type_array_ctrl<std::vector<hfg_hardpoint>, weapon_hard_point_array_ctrl> {
 public:
  weapon_point_type_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& unused_text,
                         const wxString& title, int unused = 0);
};
