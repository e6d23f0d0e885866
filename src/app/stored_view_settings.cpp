/*
 * Looks up each answer when asked and keeps none in the class, so nothing here needs refreshing
 * when a setting or colour changes.
 */
#include "app/stored_view_settings.h"

#include "app/core/color_sets.h"
#include "app/core/settings.h"

namespace {

packed_color packed(const color_rgba& c) { return make_color(c.r, c.g, c.b, c.a); }

}  // namespace

std::vector<std::string> stored_view_settings::texture_paths() { return read_texture_paths(); }

long stored_view_settings::use_vertex_buffer_objects() {
  settings_access s;
  return s.read_long("/gr_options/", "use_vertex_buffer_objects", 0);
}

// The three overlays use slots of one set, COLOR_OVERLAY: unselected for subobjects, selected_list
// for textures and selected_item for shields.
packed_color stored_view_settings::subobject_overlay_color() {
  return packed(editor_colors[COLOR_OVERLAY].unselected);
}

packed_color stored_view_settings::texture_overlay_color() {
  return packed(editor_colors[COLOR_OVERLAY].selected_list);
}

packed_color stored_view_settings::shield_overlay_color() {
  return packed(editor_colors[COLOR_OVERLAY].selected_item);
}
