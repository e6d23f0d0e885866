// The host of each chunk panel: the scrolled window the main panel shows in
// its editing area and drives through model_editor_ctrl_base (the 3D view
// through view_chunk_host). Constructor (parent, model, chunk type), and for
// the subobject host the subobject index:
//
//   model_editor_ctrl_base* host = new path_host(area, &model, CHUNK_PATH);
//   model_editor_ctrl_base* sobj = new subobject_host(area, &model, CHUNK_SOBJ, 3);
#pragma once

#include "editors/model_editor_ctrl.h"
#include "workspace/chunk_panels.h"

using header_host = model_editor_ctrl<header_data, header_ctrl>;
using subobject_host = model_editor_ctrl<hfg_sobj, SOBJ_ctrl>;
using auto_centre_host = model_editor_ctrl<vector3d, ACEN_ctrl>;
using shield_host = model_editor_ctrl<std::vector<hfg_shield_triangle>, SHLD_ctrl>;
using comment_host = model_editor_ctrl<std::vector<std::string>, PINF_ctrl>;
using texture_host = model_editor_ctrl<std::vector<std::string>, TXTR_ctrl>;
using eye_host = model_editor_ctrl<std::vector<hfg_eye_pos>, EYE_ctrl>;
using special_host = model_editor_ctrl<std::vector<hfg_special>, SPCL_ctrl>;
using path_host = model_editor_ctrl<std::vector<hfg_path>, PATH_ctrl>;
using turret_host = model_editor_ctrl<std::vector<hfg_turret>, TGUN_ctrl>;
using glow_host = model_editor_ctrl<std::vector<hfg_glow_array>, GLOW_ctrl>;
using thruster_host = model_editor_ctrl<std::vector<hfg_thruster>, FUEL_ctrl>;
using dock_host = model_editor_ctrl<std::vector<hfg_dock_point>, DOCK_ctrl>;
using insignia_host = model_editor_ctrl<std::vector<hfg_insig>, INSG_ctrl>;
using gun_host = model_editor_ctrl<std::vector<hfg_slot>, WPNT_ctrl<0>>;
using missile_host = model_editor_ctrl<std::vector<hfg_slot>, WPNT_ctrl<1>>;

// Compiled once, beside their panels.
extern template class model_editor_ctrl<header_data, header_ctrl>;
extern template class model_editor_ctrl<hfg_sobj, SOBJ_ctrl>;
extern template class model_editor_ctrl<vector3d, ACEN_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_shield_triangle>, SHLD_ctrl>;
extern template class model_editor_ctrl<std::vector<std::string>, PINF_ctrl>;
extern template class model_editor_ctrl<std::vector<std::string>, TXTR_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_eye_pos>, EYE_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_special>, SPCL_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_path>, PATH_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_turret>, TGUN_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_glow_array>, GLOW_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_thruster>, FUEL_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_dock_point>, DOCK_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_insig>, INSG_ctrl>;
extern template class model_editor_ctrl<std::vector<hfg_slot>, WPNT_ctrl<0>>;
extern template class model_editor_ctrl<std::vector<hfg_slot>, WPNT_ctrl<1>>;
