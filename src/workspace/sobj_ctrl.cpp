/*
 * Builds a column of controls for one subobject and moves its data both ways between them and
 * `record`. set_value takes the whole subobject into `record` before it fills the controls, and
 * get_value writes the controls back over `record`, so call set_value first. transform goes
 * through both: read the panel, transform against the current model, show the result.
 */
#include "workspace/sobj_ctrl.h"

#include <wx/intl.h>

#include "editors/logic/editor_services.h"
#include "model/hfg_file.h"

const std::vector<std::string>& sobj_ctrl::property_suggestions() {
  // Built on the first call and then shared, so the reference returned stays valid.
  static const std::vector<std::string> keys = {
      "$special=subsystem\n", "$special=no_rotate\n", "$name=x\n", "$lod0_name=x\n", "",
      "$fov=180\n", "",
      "$rotate=x\n", "$dumb_rotate:x\n", "$pbank=0\n", "",
      "$detail_box:1\n", "$box_min: x,x,x\n", "$box_max: x,x,x\n", "",
      "$triggered:\n", "",
      "$stepped\n", "$steps=4\n", "$t_paused=2\n", "$t_transit=6\n", "$fraction_accel=x\n", "",
      "$gun_rotation:\n", "",
      "$uvec:0,1,0\n", "$fvec:0,0,1\n", "",
      "$no_collisions\n", "$nocollide_this_only\n", "$collide_invisible\n",
  };
  return keys;
}

sobj_ctrl::sobj_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation)
    : editor<hfg_sobj>(parent, x, y, w, h, orientation, caption, -1) {
  name_ctrl = new string_ctrl(this, 0, 0, 60, 40, _("Name"));
  sizer->Add(name_ctrl, 0, wxEXPAND, 0);
  sizer->Layout();
  // The axis labels are fixed texts of the game's format, not translated.
  axis_ctrl = new primitive_radio_button_ctrl<int>(
      this, {{"None", 0}, {"X Axis", 1}, {"Y Axis", 2}, {"Z Axis", 3}}, 0, 0, 60, 160, _("Rotation Axis"),
      wxHORIZONTAL, 0);
  sizer->Add(axis_ctrl, 0, wxEXPAND, 0);
  sizer->Layout();
  offset_ctrl = new vector_ctrl(this, 0, 0, 60, 40, _("Offset"));
  sizer->Add(offset_ctrl, 0, wxEXPAND, 0);
  sizer->Layout();
  // The one control with proportion 1: it takes the spare height.
  properties_ctrl = new suggest_ctrl<std::string, multi_string_ctrl>(this, 0, 0, 60, 40, _("Properties"),
                                                                     property_suggestions(), 1);
  sizer->Add(properties_ctrl, 1, wxEXPAND, 0);
  sizer->Layout();
}

hfg_sobj sobj_ctrl::get_value() {
  record.name = name_ctrl->get_value();
  record.movement_axis = axis_ctrl->get_value();
  record.movement_type = record.movement_axis != 0 ? 1 : 0;
  record.offset = offset_ctrl->get_value();
  record.properties = properties_ctrl->get_value();
  return record;
}

void sobj_ctrl::set_value(const hfg_sobj& v) {
  record = v;
  name_ctrl->set_value(v.name);
  axis_ctrl->set_value(v.movement_axis);
  // Must follow the line above, to override it. Axis 2 with type 0 shows None, and get_value then
  // returns axis 0.
  if (v.movement_type == 0) axis_ctrl->set_value(0);
  offset_ctrl->set_value(v.offset);
  properties_ctrl->set_value(v.properties);
}

void sobj_ctrl::transform(const tolvar::matrix& M, const vector3d& t, int index) {
  hfg_file* model = current_model();
  if (!model) return;
  // Starts from the controls, so edits typed since the last set_value are transformed too.
  hfg_sobj r = get_value();
  r.transform(*model, index, M, t, false, false);
  set_value(r);
}
