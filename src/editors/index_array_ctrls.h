// Ready-made lists of indices into the open model: subobjects
// (model_array_ctrl, e.g. the detail levels) and paths (path_idx_array_ctrl,
// e.g. a dock's paths). Each element is picked from the model's current
// names; a new element is 0. Consumers check every index against the model:
// a list may hold indices the model no longer has.
//
//   auto* lods = new model_array_ctrl(panel, 0, 120, 90, 90, _("LOD"), _("Model#"), wxHORIZONTAL,
//                                     0, -1);
//   lods->set_value(model.header.detail_levels);
#pragma once

#include "editors/list_picker.h"
#include "editors/type_array_ctrl.h"

class model_array_ctrl : public type_array_ctrl<int, model_list_ctrl> {
 public:
  model_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                   const wxString& item_caption, int orientation, int item_flags, int id)
      : type_array_ctrl(parent, x, y, w, h, title, item_caption, orientation, item_flags, id, true,
                        wxHORIZONTAL, 0) {}
};

class path_idx_array_ctrl : public type_array_ctrl<int, path_list_ctrl> {
 public:
  path_idx_array_ctrl(wxWindow* parent, int x, int y, int w, int h, const wxString& title,
                      const wxString& item_caption, int orientation, int item_flags, int id)
      : type_array_ctrl(parent, x, y, w, h, title, item_caption, orientation, item_flags, id, true,
                        wxHORIZONTAL, 0) {}
};
