// The subobject editor: the fields of a subobject a user sets by hand (name,
// rotation axis, offset, properties). It keeps the whole record it was last
// shown, so the fields it does not show (parent, radius, bounds, polygons
// ...) come back unchanged from get_value.
//
//   auto* e = new sobj_ctrl(panel, 0, 0, 60, 440, wxString(), wxVERTICAL);
//   e->set_value(model.subobjects[3]);
//   model.set_subobject(3, e->get_value());
//   e->transform(M, t, 3);   // the subobject and what hangs on it, in the model
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

#include "editors/editor.h"
#include "editors/primitive_ctrl.h"
#include "editors/radio_picker.h"
#include "editors/suggest_ctrl.h"
#include "model/records.h"
#include "model/vector3d.h"

class sobj_ctrl : public editor<hfg_sobj> {
 public:
  sobj_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& caption, int orientation);

  // `record` with the shown fields put in; movement_type 1 exactly when an
  // axis is chosen.
  hfg_sobj get_value() override;
  // A subobject that does not move shows "None", whatever its axis.
  void set_value(const hfg_sobj& v) override;
  // The shown subobject (model index `index`) and, in the model, its
  // children and everything attached to them, through p -> M p + t; the
  // result is shown. Nothing without a model.
  void transform(const tolvar::matrix& M, const vector3d& t, int index);

  // The property keys the "Properties" button offers ("" separates groups).
  static const std::vector<std::string>& property_suggestions();

  hfg_sobj record;
  string_ctrl* name_ctrl = nullptr;
  primitive_radio_button_ctrl<int>* axis_ctrl = nullptr;
  suggest_ctrl<std::string, multi_string_ctrl>* properties_ctrl = nullptr;
  vector_ctrl* offset_ctrl = nullptr;
};
