// The panels without nested records: auto-centre, shields, comments and
// textures.
#include "workspace/chunk_panels.h"
#include "workspace/chunk_hosts.h"

#include <wx/intl.h>

#include "editors/logic/editor_services.h"
#include "editors/value_array_ctrls.h"
#include "workspace/list_chunk_panel_impl.h"
#include "workspace/logic/chunk_texts.h"

// Explicit instantiation emits the template members in this file, so other files can link to them
// without seeing the bodies. Comments and textures are both lists of strings but use different
// list controls, hence two list panels.
template class list_chunk_panel<std::string, multi_string_array_ctrl>;
template class list_chunk_panel<std::string, string_array_ctrl>;
template class model_editor_ctrl<vector3d, ACEN_ctrl>;
template class model_editor_ctrl<std::vector<hfg_shield_triangle>, SHLD_ctrl>;
template class model_editor_ctrl<std::vector<std::string>, PINF_ctrl>;
template class model_editor_ctrl<std::vector<std::string>, TXTR_ctrl>;

// ---- auto-centre -----------------------------------------------------------

ACEN_ctrl::ACEN_ctrl(wxWindow* parent) : chunk_panel<vector3d>(parent, _("Auto-Center")) {
  point_ctrl = add_control(new vector_ctrl(this, 0, 0, 60, 40, _("Point")));
}

void ACEN_ctrl::set_value(const vector3d& v) {
  current = v;
  point_ctrl->set_value(v);
}

overlay_point_set ACEN_ctrl::get_overlay_points() { return auto_centre_overlay(get_value()); }

// Starts from the panel's present point and replaces it only when write_back_auto_centre returns
// true.
void ACEN_ctrl::set_overlay_points(const overlay_point_set& points) {
  vector3d p = get_value();
  if (write_back_auto_centre(points, p)) set_value(p);
}

// The matrix is applied before the offset: scaling by 2 with offset (1, 0, 0) takes (3, 0, 0) to
// (7, 0, 0).
void ACEN_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) {
  set_value(M * get_value() + offset);
}

// ---- shields ---------------------------------------------------------------

SHLD_ctrl::SHLD_ctrl(wxWindow* parent) : chunk_panel<std::vector<hfg_shield_triangle>>(parent, _("Shields")) {
  info_ctrl = add_control(new string_disp(this, 0, 0, 60, 80, _("Shield Info")));
  set_value({});
}

// The triangles live in current alone; the control shows just a text made from their number. The
// constructor passes an empty list so that this text is there before the first load.
void SHLD_ctrl::set_value(const std::vector<hfg_shield_triangle>& v) {
  current = v;
  info_ctrl->set_value(shield_info_text(v.size()));
}

// Works on a copy and hands it to set_value, so current is replaced in one step.
void SHLD_ctrl::transform(const tolvar::matrix& M, const vector3d& offset) {
  std::vector<hfg_shield_triangle> v = get_value();
  for (hfg_shield_triangle& t : v) t.transform(M, offset);
  set_value(v);
}

// ---- comments and textures -------------------------------------------------

PINF_ctrl::PINF_ctrl(wxWindow* parent) : list_chunk_panel(parent, _("PINF")) {
  list = add_control(new multi_string_array_ctrl(this, 0, 0, 120, 575, _("Model Comments"), wxString(),
                                                 wxVERTICAL, wxEXPAND, -1));
}

TXTR_ctrl::TXTR_ctrl(wxWindow* parent) : list_chunk_panel(parent, _("Textures")) {
  list = add_control(new string_array_ctrl(this, 0, 0, 90, 90, wxString(), _("texture"), wxHORIZONTAL, 0, -1));
  list->label_fn = get_texture_name;
  // Both buttons are served by main_panel. Its reload writes the panel back first, so edited names
  // are the ones searched for; opening externally uses the first entry of the selection path.
  reload_button = add_control(new wxButton(this, ID_RELOAD_TEXTURES, _("Reload Textures")), 0);
  open_button = add_control(new wxButton(this, ID_OPEN_EXTERNALLY, _("Open Externaly")), 0);
}

// The range check comes first because path[0] must not be read from an empty path.
void TXTR_ctrl::select_path(index_path path) {
  if (in_range(path)) list->set_index(path[0]);
}
