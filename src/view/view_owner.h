// What the 3D view needs of the window that owns it (the workspace's main
// panel) and of the settings. The owner implements it; until the workspace
// exists, tests and tools use small fakes.
#pragma once

#include <string>
#include <vector>

#include "model/async_progress.h"
#include "view/logic/overlay.h"
#include "view/logic/view_host.h"

// Settings the view reads at the moment it needs them.
class view_settings {
 public:
  virtual ~view_settings() = default;
  // The texture search folders ("/tpaths/": "numpaths", "path%d"), as stored.
  virtual std::vector<std::string> texture_paths() = 0;
  // "/gr_options/" "use_vertex_buffer_objects" (0 when absent).
  virtual long use_vertex_buffer_objects() = 0;
  // The wireframe-overlay colours: subobject outline, texture outline, shield.
  virtual packed_color subobject_overlay_color() { return make_color(255, 255, 255); }
  virtual packed_color texture_overlay_color() { return make_color(255, 200, 200); }
  virtual packed_color shield_overlay_color() { return make_color(64, 64, 0); }
};

class view_owner {
 public:
  virtual ~view_owner() = default;
  // The host of the chunk panel being edited; may be null while panels are
  // being switched.
  virtual view_chunk_host* current_host() = 0;
  // True from the start of an open of the edited model until its end has
  // been handled: the view neither draws nor loads meanwhile.
  virtual bool open_in_progress() = 0;
  // The settings the view reads; never null.
  virtual view_settings& settings() = 0;
  // A progress channel for one texture load (progress id 6071, addressed to
  // the owner), or null for none. The view deletes it when the load ends.
  // Its notify should not yield: the view yields itself, restricted to
  // drawing and thread events, so no command reaches the model meanwhile.
  virtual AsyncProgress* make_texture_progress() { return nullptr; }
  // Called before a texture load: the owner stops asking for a progress dialog.
  virtual void clear_show_dialog() {}
};
