// The points a chunk panel hands the 3D view, and the small colour and size
// rules the view applies to them. No graphics library here.
#pragma once

#include <cstdint>
#include <vector>

#include "model/vector3d.h"

class hfg_file;

enum overlay_flags {
  overlay_own_radius = 0x1,     // points keep their radius (else sized from the model)
  overlay_normals = 0x2,        // a line along each point's normal
  overlay_strip = 0x4,          // each list also drawn as an open line strip
  overlay_shared_normal = 0x8,  // with overlay_normals: every point uses point 0's normal
  overlay_hidden = 0x10,        // nothing is drawn (points can still be dragged)
  overlay_closed_strip = 0x20,  // like overlay_strip, closed back to point 0
};

// Packed RGBA: byte 0 r, 1 g, 2 b, 3 a (the byte order in memory).
using packed_color = std::uint32_t;
packed_color make_color(int r, int g, int b, int a = 255);
int color_r(packed_color c);
int color_g(packed_color c);
int color_b(packed_color c);
int color_a(packed_color c);
// Every byte, alpha too, times `factor`, truncated toward zero, clamped 0..255.
packed_color scale_color(packed_color c, float factor);

struct overlay_point {
  vector3d position{0, 0, 0};
  vector3d normal{0, 0, 0};
  float radius = 0;
  int subobject = -1;  // whose absolute offset is added; -1: the auto-centre
};
static_assert(sizeof(overlay_point) == 32, "overlay_point is 32 bytes");

struct overlay_point_set {
  std::vector<std::vector<overlay_point>> lists;
  packed_color selected_item_color = 0;
  packed_color selected_list_color = 0;
  packed_color unselected_color = 0;
  int flags = overlay_hidden;
  int detail_level = -1;
};

// True when `list` and `item` name a point of `set`.
bool valid_overlay_selection(const overlay_point_set& set, int list, int item);

// The point's position plus the absolute offset of its subobject (the
// auto-centre alone for -1 or an index outside the model).
vector3d overlay_world_position(const hfg_file& model, const overlay_point& p);

// Mean of the absolute values of the six header box coordinates.
float model_mean_extent(const hfg_file& model);

// The colour the view draws point (list, item) in.
packed_color overlay_point_color(const overlay_point_set& set, int list, int item, int selected_list,
                                 int selected_item);

// The marker radius used for points without their own radius.
float default_marker_radius(const hfg_file& model);
