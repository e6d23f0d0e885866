// Drawing of the edited model inside the view's frame: subobjects in
// immediate mode or from per-texture vertex buffers, shields, insignia, the
// BSP debug boxes, and the lifetime of the vertex buffers. Every function
// needs the view's GL context current, on the GUI thread.
#pragma once

#include <functional>
#include <utility>

#include "model/buffer_observer.h"
#include "model/records.h"
#include "view/logic/overlay.h"

class hfg_file;
class texture_list;

// The wireframe-overlay colours used for outlines and shields.
struct overlay_colors {
  packed_color subobjects = make_color(255, 255, 255);
  packed_color textures = make_color(255, 200, 200);
  packed_color shields = make_color(64, 64, 0);
};
void set_overlay_colors(const overlay_colors& c);
overlay_colors get_overlay_colors();

// What the driver offers; valid once GLEW has been initialised.
bool gl_have_vertex_buffers();
bool gl_have_multitexture();

// Draws the detail level of the model's active subobject (the debris pieces
// when it is debris). Leaves a translation by minus the auto-centre in place.
void render_model(hfg_file& model, const texture_list* textures, bool use_vbo, bool highlight);
// One subobject's own polygons, outlines and BSP boxes in its own frame.
void render_subobject_polygons(hfg_file& model, int index, const texture_list* textures);
void render_subobject_vbo(hfg_file& model, int index, const texture_list* textures);
void render_shields(const hfg_file& model);
void render_insignia(const hfg_file& model, int detail_level, const overlay_point_set& overlays,
                     unsigned emblem_texture);

// Buffers of one subobject for one texture index (solid fan triangles and
// edge lines); none is created for an index without triangles.
void make_vertex_buffer(hfg_sobj& sobj, int texture_index);
// Deletes every buffer the subobject holds and zeroes the names.
void destroy_vertex_buffers(hfg_sobj& sobj);
// Releases, resizes to the model's texture count and rebuilds; returns that count.
int rebuild_subobject_buffers(hfg_file& model, int index);

// The buffer observer of the model one canvas draws: rebuilds and releases
// a subobject's buffers in that canvas's own context, which `activate` makes
// current (false when there is none). Off the GUI thread or without a
// context it does nothing: loaders on worker threads mark subobjects
// changed, and the end of an open rebuilds every buffer anyway.
class context_buffers final : public buffer_observer {
 public:
  explicit context_buffers(std::function<bool()> activate) : activate_(std::move(activate)) {}
  void release_buffers(hfg_file& model, int subobject) override;
  void rebuild_buffers(hfg_file& model, int subobject) override;

 private:
  std::function<bool()> activate_;
};
