// The view's settings as the settings file and the live colour sets hold
// them, read at the moment the view asks. The main panels hand it to the
// view.
#pragma once

#include "view/view_owner.h"

class stored_view_settings : public view_settings {
 public:
  // "/tpaths/" through read_texture_paths() (bounded count).
  std::vector<std::string> texture_paths() override;
  // "/gr_options/" "use_vertex_buffer_objects", 0 when absent.
  long use_vertex_buffer_objects() override;
  // The live overlay colour set.
  packed_color subobject_overlay_color() override;
  packed_color texture_overlay_color() override;
  packed_color shield_overlay_color() override;
};
