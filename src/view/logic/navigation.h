// Mouse navigation, point dragging and picking of the 3D view as plain
// logic: the canvas turns toolkit mouse events into mouse_input and hands in
// a ray function built from the last frame's matrices, so every branch can
// be exercised without a window.
#pragma once

#include <functional>

#include "model/vector3d.h"
#include "view/logic/overlay.h"
#include "view/logic/view_host.h"

class hfg_file;

struct mouse_input {
  enum kind_t { motion, button_down, button_up, wheel, leave, enter, double_click, other };
  kind_t kind = other;
  int x = 0, y = 0;
  bool left = false, middle = false, right = false;  // button states
  // For button_down / button_up / double_click: which button (0 left, 1 middle, 2 right).
  int button = 0;
  bool ctrl = false, shift = false, alt = false;
  int wheel_rotation = 0, wheel_delta = 0;
};

// The window point (x, y) as a ray in the frame of the overlay points.
using mouse_ray_fn = std::function<bool(int x, int y, vector3d* origin, vector3d* direction)>;

struct navigation_state {
  vector3d translation{0, 0, 0};
  vector3d rotation{0, 0, 0};
  int last_mouse_x = 0, last_mouse_y = 0;
  overlay_point_set* overlays = nullptr;
  int selected_list = -1, selected_item = -1;
  int movement_plane = 0;
  bool allow_x = true, allow_y = true, allow_z = true;
};

struct mouse_result {
  bool render = false;  // the view should draw a frame
  bool skip = true;     // pass the event on to later handlers
};

// One mouse event. `host` may be null (a panel switch in progress): the
// camera still moves, chunk and point edits are dropped.
mouse_result handle_mouse(const mouse_input& in, navigation_state& st, const hfg_file& model,
                          view_chunk_host* host, const mouse_ray_fn& ray);

// The point of `set` the ray picks: among points whose pick radius (the
// radius, or ln(radius) + 1 for strip sets) exceeds their distance from the
// ray, the nearest; the first in list order on ties. Points behind the ray
// origin never qualify: they are not on screen. False when none qualifies.
bool pick_overlay_point(const overlay_point_set& set, const hfg_file& model, const vector3d& origin,
                        const vector3d& direction, int* list, int* item);
