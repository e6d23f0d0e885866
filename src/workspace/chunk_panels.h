// The chunk panels: one editor_ctrl<T> per kind of model data the chunk tree
// reaches, each shown inside its host (workspace/chunk_hosts.h). A panel
// edits a working copy; the main panel writes it into the model with
// save_to_model after every committed edit and reads it with load_from_model.
//
//   auto* host = new header_host(area, &model, CHUNK_HEADER);
//   auto* paths = new path_host(area, &model, CHUNK_PATH);
//   auto* sobj = new subobject_host(area, &model, CHUNK_SOBJ, subobject_index);
//   host->get_overlay_points();   // what the 3D view draws for this chunk
//
// Buttons that act beyond the chunk ("Recalculate", subobject Copy and
// Delete, "Reload Textures", "Open Externaly") are left to the main panel:
// their clicks rise to it with the ids of editor_ids.h (ID_RECALC_MOI ...).
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editors/editor_ctrl.h"
#include "editors/editor_ids.h"
#include "editors/primitive_ctrl.h"
#include "model/hfg_file.h"
#include "workspace/logic/chunk_overlays.h"

// The lists and record editors the panels nest (editors/value_array_ctrls.h,
// editors/index_array_ctrls.h and the workspace's record lists).
class multi_string_array_ctrl;
class string_array_ctrl;
class model_array_ctrl;
class cross_section_array_ctrl;
class sobj_ctrl;
class eye_point_array_ctrl;
class spcl_point_array_ctrl;
class path_array_ctrl;
class turret_array_ctrl;
class glow_bank_array_ctrl;
class thruster_bank_array_ctrl;
class dock_pnt_array_ctrl;
class insignia_array_ctrl;
class weapon_point_type_ctrl;

// The answers of a panel without points: nothing selected, nothing drawn,
// nothing taken back, nothing transformed. Panels override what they have.
template <class T>
class chunk_panel : public editor_ctrl<T> {
 public:
  chunk_panel(wxWindow* parent, const wxString& title) : editor_ctrl<T>(parent, title, wxVERTICAL) {}

  void select_path(index_path) override {}
  index_path get_selection_path() override { return {}; }
  overlay_point_set get_overlay_points() override { return default_overlay_set(); }
  void set_overlay_points(const overlay_point_set&) override {}
  void get_overlay_selection(int& list, int& item) override {
    list = -1;
    item = -1;
  }
  void set_overlay_selection(const int&, const int&) override {}
  wxSizer* int_query(wxWindow*) override { return nullptr; }
  void transform(const tolvar::matrix&, const vector3d&) override {}

 protected:
  // Appends a data control (stretched across the panel) or a button.
  template <class W>
  W* add_control(W* w, int flags = wxEXPAND) {
    this->sizer->Add(w, 0, flags, 0);
    grow_to_fit();
    return w;
  }
  // Lays the controls out at no less than the size they ask for. The host
  // fits the panel's minimum size to where its controls lie, and GTK's
  // widgets are taller than the panel's first 30 by 30.
  void grow_to_fit() {
    const wxSize need = this->sizer->CalcMin();
    const wxSize now = this->GetSize();
    const wxSize size(std::max(now.x, need.x), std::max(now.y, need.y));
    this->SetSize(size);
    this->sizer->SetDimension(0, 0, size.x, size.y);
  }
};

// A panel whose value is its main list's: get_value reads the list (with
// the item editor's unsaved edits), set_value shows a whole list.
template <class R, class L>
class list_chunk_panel : public chunk_panel<std::vector<R>> {
 public:
  list_chunk_panel(wxWindow* parent, const wxString& title) : chunk_panel<std::vector<R>>(parent, title) {}

  std::vector<R> get_value() override;
  void set_value(const std::vector<R>& v) override;

  L* list = nullptr;  // the main list

 protected:
  // The record the item editor shows, or -1.
  int shown_record() const;
  // Whether path[0] names a record of the list.
  bool in_range(const index_path& path) const;
};

// A list panel whose records have points (a path's vertices, a turret's
// fire points, ...): tree paths and view selections are [record, point],
// -1 where nothing is shown.
template <class R, class L>
class points_chunk_panel : public list_chunk_panel<R, L> {
 public:
  points_chunk_panel(wxWindow* parent, const wxString& title) : list_chunk_panel<R, L>(parent, title) {}

  // The list's select with the whole path, when path[0] names a record.
  void select_path(index_path path) override;
  index_path get_selection_path() override;
  void get_overlay_selection(int& list, int& item) override;
  // The record, then the point in it.
  void set_overlay_selection(const int& list, const int& item) override;
};

// Compiled once, where the list classes are complete.
extern template class list_chunk_panel<std::string, multi_string_array_ctrl>;
extern template class list_chunk_panel<std::string, string_array_ctrl>;
extern template class list_chunk_panel<hfg_eye_pos, eye_point_array_ctrl>;
extern template class list_chunk_panel<hfg_special, spcl_point_array_ctrl>;
extern template class list_chunk_panel<hfg_path, path_array_ctrl>;
extern template class list_chunk_panel<hfg_turret, turret_array_ctrl>;
extern template class list_chunk_panel<hfg_glow_array, glow_bank_array_ctrl>;
extern template class list_chunk_panel<hfg_thruster, thruster_bank_array_ctrl>;
extern template class list_chunk_panel<hfg_dock_point, dock_pnt_array_ctrl>;
extern template class list_chunk_panel<hfg_insig, insignia_array_ctrl>;
extern template class points_chunk_panel<hfg_path, path_array_ctrl>;
extern template class points_chunk_panel<hfg_turret, turret_array_ctrl>;
extern template class points_chunk_panel<hfg_glow_array, glow_bank_array_ctrl>;
extern template class points_chunk_panel<hfg_thruster, thruster_bank_array_ctrl>;
extern template class points_chunk_panel<hfg_dock_point, dock_pnt_array_ctrl>;

class header_ctrl : public chunk_panel<header_data> {
 public:
  explicit header_ctrl(wxWindow* parent);

  header_data get_value() override;
  void set_value(const header_data& h) override;
  void load_from_model(hfg_file* model) override;
  void save_to_model(hfg_file* model) override;
  // The whole model (the model of editor_services), then reloads from it.
  void transform(const tolvar::matrix& M, const vector3d& offset) override;

  vector_disp* bbox_min_ctrl;
  vector_disp* bbox_max_ctrl;
  vector_ctrl* mass_center_ctrl;
  float_disp* max_radius_ctrl;
  float_ctrl* mass_ctrl;
  model_array_ctrl* lod_ctrl;
  model_array_ctrl* debris_ctrl;
  cross_section_array_ctrl* cross_section_ctrl;
  matrix_ctrl* moi_ctrl;
  wxButton* recalculate_button;
  string_disp* info_ctrl;
};

class SOBJ_ctrl : public chunk_panel<hfg_sobj> {
 public:
  SOBJ_ctrl(wxWindow* parent, int index);

  hfg_sobj get_value() override;
  void set_value(const hfg_sobj& r) override;
  void load_from_model(hfg_file* model) override;
  // Into the subobject last loaded (select_path alone moves nothing).
  void save_to_model(hfg_file* model) override;
  void select_path(index_path path) override;
  index_path get_selection_path() override { return {index}; }
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void get_overlay_selection(int& list, int& item) override {
    list = 0;
    item = 0;
  }
  void transform(const tolvar::matrix& M, const vector3d& offset) override;
  void on_bsp_debug_checkbox(wxCommandEvent& event);

  int index;         // the subobject the tree selected
  int loaded_index;  // the subobject shown, -1 before the first load
  wxBitmapButton* copy_button;
  wxBitmapButton* delete_button;
  sobj_ctrl* sobj;
  wxCheckBox* bsp_debug_check;
  string_disp* info_ctrl;

 private:
  wxDECLARE_EVENT_TABLE();
};

class ACEN_ctrl : public chunk_panel<vector3d> {
 public:
  explicit ACEN_ctrl(wxWindow* parent);

  vector3d get_value() override { return point_ctrl->get_value(); }
  void set_value(const vector3d& v) override;
  void load_from_model(hfg_file* model) override { set_value(model->get_autocentre()); }
  void save_to_model(hfg_file* model) override { model->set_autocentre(get_value()); }
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void get_overlay_selection(int& list, int& item) override {
    list = 0;
    item = 0;
  }
  void transform(const tolvar::matrix& M, const vector3d& offset) override;

  vector_ctrl* point_ctrl;
};

class SHLD_ctrl : public chunk_panel<std::vector<hfg_shield_triangle>> {
 public:
  explicit SHLD_ctrl(wxWindow* parent);

  std::vector<hfg_shield_triangle> get_value() override { return current; }
  void set_value(const std::vector<hfg_shield_triangle>& v) override;
  void load_from_model(hfg_file* model) override { set_value(model->get_shield_triangle_list()); }
  void save_to_model(hfg_file* model) override { model->set_shield_triangle_list(get_value()); }
  void transform(const tolvar::matrix& M, const vector3d& offset) override;

  string_disp* info_ctrl;
};

class PINF_ctrl : public list_chunk_panel<std::string, multi_string_array_ctrl> {
 public:
  explicit PINF_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_info_string_list()); }
  void save_to_model(hfg_file* model) override { model->set_info_string_list(get_value()); }
};

class TXTR_ctrl : public list_chunk_panel<std::string, string_array_ctrl> {
 public:
  explicit TXTR_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_texture_list()); }
  void save_to_model(hfg_file* model) override { model->set_texture_list(get_value()); }
  void select_path(index_path path) override;
  index_path get_selection_path() override { return {shown_record()}; }
  // (-1, the shown texture): the view outlines its faces, no point lit.
  void get_overlay_selection(int& list, int& item) override {
    list = -1;
    item = shown_record();
  }

  wxButton* reload_button;
  wxButton* open_button;
};

class EYE_ctrl : public list_chunk_panel<hfg_eye_pos, eye_point_array_ctrl> {
 public:
  explicit EYE_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_eye_list()); }
  void save_to_model(hfg_file* model) override { model->set_eye_list(get_value()); }
  void select_path(index_path path) override;
  index_path get_selection_path() override { return {shown_record()}; }
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void get_overlay_selection(int& list, int& item) override {
    list = 0;
    item = shown_record();
  }
  void set_overlay_selection(const int& list, const int& item) override;
  void transform(const tolvar::matrix& M, const vector3d& offset) override;
};

class SPCL_ctrl : public list_chunk_panel<hfg_special, spcl_point_array_ctrl> {
 public:
  explicit SPCL_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_special_list()); }
  void save_to_model(hfg_file* model) override { model->set_special_list(get_value()); }
  void select_path(index_path path) override;
  index_path get_selection_path() override { return {shown_record()}; }
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void get_overlay_selection(int& list, int& item) override {
    list = 0;
    item = shown_record();
  }
  void set_overlay_selection(const int& list, const int& item) override;
  void transform(const tolvar::matrix& M, const vector3d& offset) override;
};

class PATH_ctrl : public points_chunk_panel<hfg_path, path_array_ctrl> {
 public:
  explicit PATH_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_path_list()); }
  // Also drops the dock path indices that name no path any more.
  void save_to_model(hfg_file* model) override;
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void transform(const tolvar::matrix& M, const vector3d& offset) override;

  // Auto-Gen: a path for every turret, subsystem and dock that has none
  // (the model of editor_services); one commit, one undo state.
  void make_missing_paths(wxCommandEvent& event);
  hfg_path make_turret_path(int i);
  hfg_path make_subsystem_path(int i);
  hfg_path make_dock_path(int i);

  wxButton* auto_gen_button;

 private:
  wxDECLARE_EVENT_TABLE();
};

class TGUN_ctrl : public points_chunk_panel<hfg_turret, turret_array_ctrl> {
 public:
  explicit TGUN_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_turret_list()); }
  void save_to_model(hfg_file* model) override { model->set_turret_list(get_value()); }
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void transform(const tolvar::matrix& M, const vector3d& offset) override;
};

class GLOW_ctrl : public points_chunk_panel<hfg_glow_array, glow_bank_array_ctrl> {
 public:
  explicit GLOW_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_glow_bank_list()); }
  void save_to_model(hfg_file* model) override { model->set_glow_bank_list(get_value()); }
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void transform(const tolvar::matrix& M, const vector3d& offset) override;
};

class FUEL_ctrl : public points_chunk_panel<hfg_thruster, thruster_bank_array_ctrl> {
 public:
  explicit FUEL_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_thruster_list()); }
  void save_to_model(hfg_file* model) override { model->set_thruster_list(get_value()); }
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void transform(const tolvar::matrix& M, const vector3d& offset) override;
};

class DOCK_ctrl : public points_chunk_panel<hfg_dock_point, dock_pnt_array_ctrl> {
 public:
  explicit DOCK_ctrl(wxWindow* parent);
  void load_from_model(hfg_file* model) override { set_value(model->get_dock_list()); }
  void save_to_model(hfg_file* model) override { model->set_dock_list(get_value()); }
  // The list's select with the whole path, whatever path[0] is.
  void select_path(index_path path) override;
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void transform(const tolvar::matrix& M, const vector3d& offset) override;
};

class INSG_ctrl : public list_chunk_panel<hfg_insig, insignia_array_ctrl> {
 public:
  explicit INSG_ctrl(wxWindow* parent);
  // The host keeps `current`; the panel only shows the list.
  void set_value(const std::vector<hfg_insig>& v) override;
  void load_from_model(hfg_file* model) override { set_value(model->get_insignia_list()); }
  void save_to_model(hfg_file* model) override { model->set_insignia_list(get_value()); }
  void select_path(index_path path) override;
  index_path get_selection_path() override;
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  // Left as they are while no insignia is shown.
  void get_overlay_selection(int& list, int& item) override;
  void transform(const tolvar::matrix& M, const vector3d& offset) override;
};

// The gun banks (N = 0) or the missile banks (N = 1) of the model's weapon
// bank list; saving keeps the banks of every other type behind them.
template <int N>
class WPNT_ctrl : public chunk_panel<std::vector<hfg_slot>> {
 public:
  explicit WPNT_ctrl(wxWindow* parent);

  std::vector<hfg_slot> get_value() override;
  void set_value(const std::vector<hfg_slot>& v) override;
  void load_from_model(hfg_file* model) override { set_value(model->get_weapon_bank_list()); }
  void save_to_model(hfg_file* model) override;
  void select_path(index_path path) override;
  index_path get_selection_path() override;
  overlay_point_set get_overlay_points() override;
  void set_overlay_points(const overlay_point_set& points) override;
  void get_overlay_selection(int& list, int& item) override;
  void set_overlay_selection(const int& list, const int& item) override;
  // Every point of the selected bank.
  void transform(const tolvar::matrix& M, const vector3d& offset) override;

  weapon_point_type_ctrl* bank_list;
};

extern template class WPNT_ctrl<0>;
extern template class WPNT_ctrl<1>;
