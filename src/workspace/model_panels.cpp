// The header and subobject panels.
#include "workspace/chunk_panels.h"
#include "workspace/chunk_hosts.h"

#include <wx/bitmap.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "editors/array_ctrl.h"
#include "editors/editor_events.h"
#include "editors/editor_ids.h"
#include "editors/logic/editor_services.h"
#include "workspace/logic/chunk_texts.h"
#include "workspace/record_editors.h"
#include "workspace/record_lists.h"
#include "workspace/sobj_ctrl.h"
#include "editors/index_array_ctrls.h"

// ---- header ----------------------------------------------------------------

header_ctrl::header_ctrl(wxWindow* parent) : chunk_panel<header_data>(parent, _("Header")) {
  bbox_min_ctrl = add_control(new vector_disp(this, 0, 0, 60, 40, _("Bounding Box Min")));
  bbox_max_ctrl = add_control(new vector_disp(this, 0, 30, 60, 40, _("Bounding Box Max")));
  mass_center_ctrl = add_control(new vector_ctrl(this, 0, 60, 60, 40, _("Center of Mass")));
  // Max radius and mass share one row, so they go into a horizontal sizer of their own instead of
  // through add_control. The proportions 2 and 1 divide the width: 300 pixels become 200 and 100,
  // as long as both minimum sizes fit.
  max_radius_ctrl = new float_disp(this, 0, 90, 30, 40, _("Max Radius"));
  mass_ctrl = new float_ctrl(this, 30, 90, 30, 40, _("Mass"));
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(max_radius_ctrl, 2, 0, 0);
  row->Add(mass_ctrl, 1, 0, 0);
  sizer->Add(row, 0, wxEXPAND, 0);
  grow_to_fit();
  lod_ctrl = add_control(new model_array_ctrl(this, 0, 120, 90, 90, _("LOD"), _("Model#"), wxHORIZONTAL, 0, -1));
  debris_ctrl =
      add_control(new model_array_ctrl(this, 0, 210, 90, 90, _("Debris"), _("Model#"), wxHORIZONTAL, 0, -1));
  cross_section_ctrl = add_control(
      new cross_section_array_ctrl(this, 0, 300, 90, 100, wxString(), _("Cross Sections"), wxHORIZONTAL));
  moi_ctrl = add_control(new matrix_ctrl(this, 0, 400, 90, 90, _("Moment of Inertia")));
  // This panel has no handler for the button. main_panel::on_recalc_moi does the work: it writes
  // the panel back, stores the new matrix in the model and then reloads the panel.
  recalculate_button = add_control(new wxButton(this, ID_RECALC_MOI, _("Recalculate")), 0);
  info_ctrl = add_control(new string_disp(this, 0, 0, 60, 160, _("Model Info")));
  fit_min_size_to_children(*this);
}

// Lays the controls' values over current, the record of the last set_value, so header members
// without a control here keep the value they were loaded with. Starting from an empty record would
// lose them on the next save.
header_data header_ctrl::get_value() {
  // The shown-only fields are read back too: they are saved as shown.
  current.bbox_min = bbox_min_ctrl->get_value();
  current.bbox_max = bbox_max_ctrl->get_value();
  current.mass_center = mass_center_ctrl->get_value();
  current.max_radius = max_radius_ctrl->get_value();
  current.mass = mass_ctrl->get_value();
  current.detail_levels = lod_ctrl->get_value();
  current.debris = debris_ctrl->get_value();
  current.cross_sections = cross_section_ctrl->get_value();
  current.moment_of_inertia = moi_ctrl->get_value();
  return current;
}

void header_ctrl::set_value(const header_data& h) {
  current = h;
  bbox_min_ctrl->set_value(h.bbox_min);
  bbox_max_ctrl->set_value(h.bbox_max);
  mass_center_ctrl->set_value(h.mass_center);
  max_radius_ctrl->set_value(h.max_radius);
  mass_ctrl->set_value(h.mass);
  lod_ctrl->set_value(h.detail_levels);
  debris_ctrl->set_value(h.debris);
  cross_section_ctrl->set_value(h.cross_sections);
  moi_ctrl->set_value(h.moment_of_inertia);
}

// The info text comes from the model's header and not from the fields, so it keeps describing the
// last load while the user types.
void header_ctrl::load_from_model(hfg_file* model) {
  set_value(model->get_header());
  info_ctrl->set_value(header_info_text(model->get_header()));
}

// Replaces the whole header, including members the panel does not show. After other code has
// changed the model's header, the panel must be loaded again first, or this save puts the old
// values back.
void header_ctrl::save_to_model(hfg_file* model) { model->set_header(get_value()); }

// The model transforms itself and the panel then shows the result. Values typed but not yet saved
// take no part and are overwritten by the reload, so a save has to come first.
void header_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) {
  hfg_file* model = current_model();
  if (!model) return;
  model->transform(M, offset);
  load_from_model(model);
}

// ---- subobject -------------------------------------------------------------

wxBEGIN_EVENT_TABLE(SOBJ_ctrl, chunk_panel<hfg_sobj>)
  EVT_CHECKBOX(ID_BSP_DEBUG, SOBJ_ctrl::on_bsp_debug_checkbox)
wxEND_EVENT_TABLE()

SOBJ_ctrl::SOBJ_ctrl(wxWindow* parent, int index)
    : chunk_panel<hfg_sobj>(parent, _("Subobject")), index(index), loaded_index(-1) {
  // index is the subobject to show next, loaded_index the one whose values the fields hold. The
  // latter stays -1 until the first successful load.
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  // The list controls' Copy and Delete pictures, with this panel's ids.
  copy_button = new array_button(this, ID_ARRAY_COPY, 42, _("Copy"));
  copy_button->SetId(ID_COPY_SUBOBJECT);
  delete_button = new array_button(this, ID_ARRAY_DELETE, 58, _("Delete"));
  delete_button->SetId(ID_DELETE_SUBOBJECT);
  row->Add(copy_button, 0, 0, 0);
  row->Add(delete_button, 0, 0, 0);
  sizer->Add(row, 0, 0, 0);
  grow_to_fit();
  sobj = add_control(new sobj_ctrl(this, 0, 0, 60, 440, wxString(), wxVERTICAL));
  bsp_debug_check = new wxCheckBox(this, ID_BSP_DEBUG, _("Draw BSP Debug Info"), wxPoint(0, 415), wxSize(140, 15));
  // Never narrower than its label as GTK draws it.
  const wxSize best = bsp_debug_check->GetBestSize();
  // A best size of 172 by 12 gives a minimum of 172 by 15: each dimension takes the larger of its
  // two values.
  bsp_debug_check->SetMinSize(wxSize(std::max(140, best.x), std::max(15, best.y)));
  add_control(bsp_debug_check, 0);
  bsp_debug_check->Disable();
  info_ctrl = add_control(new string_disp(this, 0, 0, 60, 160, _("Subobject Info")));
}

hfg_sobj SOBJ_ctrl::get_value() { return sobj->get_value(); }

void SOBJ_ctrl::set_value(const hfg_sobj& r) {
  current = r;
  sobj->set_value(r);
}

// An index the model does not have leaves the fields and loaded_index as they were, so both still
// describe the same subobject.
void SOBJ_ctrl::load_from_model(hfg_file* model) {
  if (!model->valid_subobject(index)) return;
  loaded_index = index;
  set_value(model->get_subobject(index));
  bsp_debug_check->Enable(model->bsp_cache_valid);
  bsp_debug_check->SetValue(model->draw_bsp_debug);
  info_ctrl->set_value(subobject_info_text(*model, index, current));
}

// Saves under loaded_index, not index. If select_path has moved from 2 to 5 and no load has
// followed, the fields still belong to subobject 2 and must go back there.
void SOBJ_ctrl::save_to_model(hfg_file* model) {
  if (model->valid_subobject(loaded_index)) model->set_subobject(loaded_index, get_value());
}

// Changes only the target; the fields follow at the next load_from_model, which also checks the
// upper bound.
void SOBJ_ctrl::select_path(index_path path) {
  if (!path.empty() && path[0] >= 0) index = path[0];
}

overlay_point_set SOBJ_ctrl::get_overlay_points() { return subobject_overlay(get_value().offset); }

// The offset is kept both in the record and in its control, so both are set before the event goes
// out and a listener that reads the panel gets the moved point. When write_back_subobject returns
// false, nothing changes and no event is sent.
void SOBJ_ctrl::set_overlay_points(const overlay_point_set& points) {
  vector3d offset = sobj->record.offset;
  if (!write_back_subobject(points, offset)) return;
  sobj->record.offset = offset;
  sobj->offset_ctrl->set_value(offset);
  send_editor_event(*this, EDITOR_POINT_MOVED, GetId());
}

void SOBJ_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) {
  if (loaded_index < 0) return;
  sobj->transform(M, offset, loaded_index);
}

// Only reports the new state as 1 or 0. The model's draw_bsp_debug flag is not set here;
// load_from_model copies it back into the box.
void SOBJ_ctrl::on_bsp_debug_checkbox(wxCommandEvent&) {
  send_editor_event(*this, DRAW_BSP_DEBUG_CHANGED, GetId(), bsp_debug_check->GetValue() ? 1 : 0);
}

template class model_editor_ctrl<header_data, header_ctrl>;
template class model_editor_ctrl<hfg_sobj, SOBJ_ctrl>;
