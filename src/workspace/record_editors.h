// The record editors: one panel per model record kind, showing the record in
// a column of field controls and reading it back. They are the item editors
// of the record lists (workspace/record_lists.h), and several hold lists of
// their own (a path its vertices, a glow bank its glow points), so lists and
// editors nest. An editor never writes the model: its fields commit
// themselves (EDITOR_DATA_CHANGED up the window chain) and the chunk panel
// reads it back.
//
//   auto* e = new turret_ctrl(parent, 0, 0, 90, 40, wxString(), wxVERTICAL);
//   e->set_value(model.turrets[0]);          // shows it, tells nobody
//   model.turrets[0] = e->get_value();       // a fresh record from the fields
//   e->select({2});                          // fire point 2 becomes current
//
// Every constructor is (parent, x, y, w, h, caption, orientation); a
// non-empty caption frames the editor in a labelled box. get_value starts
// from a default record, so a field without a control takes its default;
// turret_ctrl keeps the last shown type. The model (for the transforms of
// the special-point and dock editors, "Project" and the "Parent"
// suggestions) comes only from editor_services; without one they do nothing.
#pragma once

#include <wx/button.h>
#include <wx/string.h>

#include <string>

#include "editors/editor.h"
#include "editors/list_picker.h"
#include "editors/primitive_ctrl.h"
#include "editors/suggest_ctrl.h"
#include "model/records.h"
#include "model/vector3d.h"

class point_array_ctrl;
class hard_point_array_ctrl;
class glow_point_array_ctrl;
class insignia_vert_array_ctrl;
class insignia_face_array_ctrl;
class path_idx_array_ctrl;
class vector_array_ctrl;

using suggest_string_ctrl = suggest_ctrl<std::string, string_ctrl>;

// The window id of the insignia editor's "Project" button.
constexpr int ID_PROJECT_INSIGNIA = 6075;

class path_vert_ctrl : public editor<hfg_pvert> {
 public:
  path_vert_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  hfg_pvert get_value() override;
  void set_value(const hfg_pvert& v) override;

  float_ctrl* radius = nullptr;
  vector_ctrl* position = nullptr;
};

class hard_point_ctrl : public editor<hfg_hardpoint> {
 public:
  hard_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  hfg_hardpoint get_value() override;
  void set_value(const hfg_hardpoint& v) override;

  vector_ctrl* point = nullptr;
  normal_ctrl* normal = nullptr;
};

class glow_point_ctrl : public editor<hfg_thrust_glow> {
 public:
  glow_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  hfg_thrust_glow get_value() override;
  void set_value(const hfg_thrust_glow& v) override;

  float_ctrl* radius = nullptr;
  vector_ctrl* position = nullptr;
  normal_ctrl* normal = nullptr;
};

class eye_point_ctrl : public editor<hfg_eye_pos> {
 public:
  eye_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  hfg_eye_pos get_value() override;
  void set_value(const hfg_eye_pos& v) override;

  model_list_ctrl* parent_subobject = nullptr;
  vector_ctrl* offset = nullptr;
  normal_ctrl* normal = nullptr;
};

class cross_section_editor : public editor<hfg_crs_sect> {
 public:
  cross_section_editor(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                       int orientation);
  hfg_crs_sect get_value() override;
  void set_value(const hfg_crs_sect& v) override;

  float_ctrl* radius = nullptr;
  float_ctrl* depth = nullptr;
};

class insignia_vert_ctrl : public editor<hfg_insig_face_vert> {
 public:
  insignia_vert_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                     int orientation);
  hfg_insig_face_vert get_value() override;
  void set_value(const hfg_insig_face_vert& v) override;

  vector_ctrl* position = nullptr;
  float_ctrl* u = nullptr;
  float_ctrl* v = nullptr;
};

class insignia_generator_ctrl : public editor<hfg_insig_generator> {
 public:
  insignia_generator_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                          int orientation);
  hfg_insig_generator get_value() override;
  void set_value(const hfg_insig_generator& v) override;

  vector_ctrl* position = nullptr;
  vector_ctrl* projection = nullptr;
  vector_ctrl* up = nullptr;
  float_ctrl* length = nullptr;
  float_ctrl* back_off = nullptr;
  int_ctrl* subdivision = nullptr;
  float_ctrl* merge_threshold = nullptr;
};

// A face as its three corners (point, u, v each), in corner order.
class insignia_face_ctrl : public editor<hfg_insig_face> {
 public:
  insignia_face_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                     int orientation);
  hfg_insig_face get_value() override;
  void set_value(const hfg_insig_face& v) override;

  insignia_vert_array_ctrl* corners = nullptr;
};

class path_ctrl : public editor<hfg_path> {
 public:
  // The "Parent" suggestions are the model's subsystem names as they are now.
  path_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  hfg_path get_value() override;
  void set_value(const hfg_path& v) override;
  // [vertex]: that vertex becomes current when it exists.
  void select(index_path path) override;
  // The shown path through p -> M p + t (every vertex).
  void transform(const tolvar::matrix& M, const vector3d& t);

  string_ctrl* name = nullptr;
  suggest_string_ctrl* parent_name = nullptr;
  point_array_ctrl* verts = nullptr;
};

class thruster_bank_point_ctrl : public editor<hfg_thruster> {
 public:
  thruster_bank_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                           int orientation);
  hfg_thruster get_value() override;
  void set_value(const hfg_thruster& v) override;
  // [glow point]
  void select(index_path path) override;

  suggest_string_ctrl* properties = nullptr;
  glow_point_array_ctrl* points = nullptr;
};

class glow_bank_point_ctrl : public editor<hfg_glow_array> {
 public:
  glow_bank_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption,
                       int orientation);
  hfg_glow_array get_value() override;
  void set_value(const hfg_glow_array& v) override;
  // [glow point]
  void select(index_path path) override;

  int_ctrl* displacement_time = nullptr;
  int_ctrl* on_time = nullptr;
  int_ctrl* off_time = nullptr;
  model_list_ctrl* parent_subobject = nullptr;
  int_ctrl* lod = nullptr;
  int_ctrl* type = nullptr;
  suggest_string_ctrl* properties = nullptr;
  glow_point_array_ctrl* points = nullptr;
};

class turret_ctrl : public editor<hfg_turret> {
 public:
  turret_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  // The fields, and the type of the turret last shown (no control shows it).
  hfg_turret get_value() override;
  void set_value(const hfg_turret& v) override;
  // [fire point]
  void select(index_path path) override;

  model_list_ctrl* base = nullptr;
  model_list_ctrl* arm = nullptr;
  normal_ctrl* normal = nullptr;
  vector_array_ctrl* fire_points = nullptr;
  int type = 0;
};

class dock_pnt_ctrl : public editor<hfg_dock_point> {
 public:
  dock_pnt_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  hfg_dock_point get_value() override;
  void set_value(const hfg_dock_point& v) override;
  // [point]
  void select(index_path path) override;
  // The shown dock's points, and at once in the model the paths it lists.
  // Nothing without a model.
  void transform(const tolvar::matrix& M, const vector3d& t);

  suggest_string_ctrl* properties = nullptr;
  path_idx_array_ctrl* paths = nullptr;
  hard_point_array_ctrl* points = nullptr;
};

class insignia_ctrl : public editor<hfg_insig> {
 public:
  insignia_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  // Also switches "Projection" and "Project": off while the insignia has
  // faces, on while it has none.
  hfg_insig get_value() override;
  void set_value(const hfg_insig& v) override;
  // The whole path goes to the face list: [face, ...].
  void select(index_path path) override;
  // "Project": the faces generated from the detail level's subobject with the
  // "Projection" settings are shown, both controls switched off, and
  // EDITOR_DATA_CHANGED (id 0) sent. Nothing happens (no change, no event)
  // without a model, when "LOD" names no detail level or its subobject does
  // not exist, or when the settings cannot project.
  void on_generate(wxCommandEvent& event);

  int_ctrl* lod = nullptr;
  vector_ctrl* offset = nullptr;
  insignia_face_array_ctrl* faces = nullptr;
  insignia_generator_ctrl* projection = nullptr;
  wxButton* project = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};

// Name | spacer | Radius in one row, then "Properties" and "Position".
class spcl_point_ctrl : public editor<hfg_special> {
 public:
  spcl_point_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);
  hfg_special get_value() override;
  void set_value(const hfg_special& v) override;
  // The shown point and radius, and at once in the model the paths attached
  // to it by name. Nothing without a model.
  void transform(const tolvar::matrix& M, const vector3d& t);

  suggest_string_ctrl* name = nullptr;
  float_ctrl* radius = nullptr;
  multi_string_ctrl* properties = nullptr;
  vector_ctrl* position = nullptr;
};
