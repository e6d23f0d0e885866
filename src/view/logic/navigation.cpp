/*
 * Applies a mouse event to the camera, the selected overlay point or the chunk, and picks overlay
 * points with a ray. Drags work on the difference between the stored mouse position and the
 * present one, which is then stored in turn. Ctrl edits the point, alt the chunk, and shift or no
 * modifier the camera. Point edits change the overlay set in place and reach the host at the end;
 * chunk edits go to the host directly.
 */
#include "view/logic/navigation.h"

#include <cmath>

#include "model/hfg_file.h"
#include "view/logic/camera.h"

namespace {

// Compares exactly, so that even a very small drag counts as movement.
bool exactly_zero(const vector3d& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The point of the line (p, n) closest to the ray (o, d); false when the two
// are parallel, where every point is equally close and none can be taken.
bool closest_on_line(const vector3d& p, const vector3d& n, const vector3d& o, const vector3d& d,
                     vector3d* out) {
  vector3d c = cross(n, d);
  // The squared length of the cross product shrinks as the lines become parallel; for unit vectors
  // the limit is an angle of about 0.00001 radian. The negated test refuses NaN as well.
  if (!(dot(c, c) > 1e-10f)) return false;
  *out = closest_point_between_lines(p, n, o, d);
  return true;
}

bool plane_hit(const vector3d& plane_point, const vector3d& n, const vector3d& o, const vector3d& d,
               vector3d* out) {
  bool hit = false;
  *out = line_plane_intersection(plane_point, n, o, d, &hit);
  return hit && std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->z);
}

// Ctrl drag: moves the selected overlay point. True when it moved.
bool drag_point(const mouse_input& in, navigation_state& st, const hfg_file& model,
                const mouse_ray_fn& ray) {
  if (!st.overlays || !valid_overlay_selection(*st.overlays, st.selected_list, st.selected_item))
    return false;
  overlay_point& q = st.overlays->lists[st.selected_list][st.selected_item];
  const vector3d w = overlay_world_position(model, q);
  vector3d o1, d1, o0, d0;
  // Both mouse positions are cast, so the point moves by the difference between the hits and does
  // not jump to the cursor.
  if (!ray(in.x, in.y, &o1, &d1) || !ray(st.last_mouse_x, st.last_mouse_y, &o0, &d0)) return false;
  const vector3d n = movement_plane_normal(st.movement_plane);
  vector3d delta{0, 0, 0};
  if (in.left) {
    vector3d h0, h1;
    if (!plane_hit(w, n, o0, d0, &h0) || !plane_hit(w, n, o1, d1, &h1)) return false;
    // With allow_z off, a hit difference of (2, 0, -3) becomes (2, 0, 0).
    delta = mask_axes(h1 - h0, st.allow_x, st.allow_y, st.allow_z);
  } else if (in.right) {
    vector3d k0, k1;
    if (!closest_on_line(w, n, o0, d0, &k0) || !closest_on_line(w, n, o1, d1, &k1)) return false;
    // This moves along the plane's normal, and the axis switches are not applied.
    delta = k1 - k0;
  }
  if (exactly_zero(delta) || !std::isfinite(delta.x) || !std::isfinite(delta.y) ||
      !std::isfinite(delta.z))
    return false;
  q.position += delta;
  return true;
}

// Alt drag: moves or turns the whole chunk through the host.
void transform_chunk(const mouse_input& in, navigation_state& st, view_chunk_host* host,
                     const mouse_ray_fn& ray) {
  const vector3d n = movement_plane_normal(st.movement_plane);
  if (in.left) {
    vector3d o1, d1, o0, d0, h0, h1;
    if (!ray(in.x, in.y, &o1, &d1) || !ray(st.last_mouse_x, st.last_mouse_y, &o0, &d0)) return;
    const vector3d origin{0, 0, 0};
    if (!plane_hit(origin, n, o0, d0, &h0) || !plane_hit(origin, n, o1, d1, &h1)) return;
    vector3d delta = mask_axes(h1 - h0, st.allow_x, st.allow_y, st.allow_z);
    if (!exactly_zero(delta)) host->transform(tolvar::matrix(), delta);
  } else if (in.right) {
    // One degree per pixel: moving from y = 100 up to y = 90 gives 10.
    float angle = static_cast<float>(st.last_mouse_y - in.y);
    if (angle == 0.0f) return;
    tolvar::matrix F = tolvar::matrix::from_direction(n);
    // F and its inverse around the x rotation move it onto an axis taken from the plane's normal,
    // keeping the angle.
    tolvar::matrix M = tolvar::invert(F) * tolvar::matrix::rotation_x_degrees(angle) * F;
    host->transform(M, {0, 0, 0});
  }
}

}  // namespace

mouse_result handle_mouse(const mouse_input& in, navigation_state& st, const hfg_file& model,
                          view_chunk_host* host, const mouse_ray_fn& ray) {
  mouse_result res;
  // Every release (and leaving the view) closes an edit step, whether or not
  // anything was dragged.
  if ((in.kind == mouse_input::leave || in.kind == mouse_input::button_up) && host)
    host->push_undo_state();
  // The code below reads subobjects[0]. The undo step above comes first, so it is closed even for
  // an empty model.
  if (model.get_subobject_count() == 0) return res;

  if (in.kind == mouse_input::button_down && (in.button == 0 || in.button == 2)) {
    st.last_mouse_x = in.x;
    st.last_mouse_y = in.y;
  }

  bool changed = false;
  if (in.kind == mouse_input::motion && (in.left || in.middle || in.right)) {
    const int dx = st.last_mouse_x - in.x;
    const int dy = st.last_mouse_y - in.y;
    if (in.ctrl) {
      if (host) changed = drag_point(in, st, model, ray);
    } else if (in.alt) {
      if (host) transform_chunk(in, st, host, ray);
    } else if (in.shift) {
      const float r0 = model.subobjects[0].radius;
      if (in.left) {
        // Differences are old minus new: 5 pixels to the right is dx = -5, which with r0 = 20
        // moves x by +1.
        st.translation.x -= r0 * dx / 100.0f;
        st.translation.y += r0 * dy / 100.0f;
      } else {
        st.translation.z -= r0 * dy / 100.0f;
      }
    } else {
      if (in.left) {
        st.rotation.y -= static_cast<float>(dx);
        st.rotation.x -= static_cast<float>(dy);
      } else {
        st.rotation.z -= static_cast<float>(dy);
      }
    }
    // Stored even when an edit was refused, so the next event measures just its own step.
    st.last_mouse_x = in.x;
    st.last_mouse_y = in.y;
    res.render = true;
  } else if (in.kind == mouse_input::wheel) {
    const int n = wheel_notches(in.wheel_rotation, in.wheel_delta);
    float f = 1;
    if (!in.ctrl && in.alt) {
      if (host && wheel_scale_factor(n, &f) && f != 1.0f) {
        tolvar::matrix M(f, 0, 0, 0, f, 0, 0, 0, f);
        host->transform(M, {0, 0, 0});
      }
    } else if (!in.ctrl) {
      st.translation.z = zoom_distance(st.translation.z, n);
    } else if (host && st.overlays && (st.overlays->flags & overlay_own_radius) &&
               valid_overlay_selection(*st.overlays, st.selected_list, st.selected_item) &&
               wheel_scale_factor(n, &f)) {
      overlay_point& q = st.overlays->lists[st.selected_list][st.selected_item];
      // A zero radius would stay zero under any factor; the negated test also replaces NaN.
      if (!(q.radius >= 0.000001f)) q.radius = default_marker_radius(model);
      q.radius *= f;
      changed = true;
    }
    res.render = true;
    res.skip = false;
  }

  if (changed && host && st.overlays) {
    // The set is read back, so the view holds what the host returns; earlier references into it
    // may no longer be valid.
    host->set_overlay_points(*st.overlays);
    *st.overlays = host->get_overlay_points();
  }
  return res;
}

bool pick_overlay_point(const overlay_point_set& set, const hfg_file& model, const vector3d& origin,
                        const vector3d& direction, int* list, int* item) {
  bool found = false;
  float best = 0;
  const bool strip = (set.flags & (overlay_strip | overlay_closed_strip)) != 0;
  for (size_t i = 0; i < set.lists.size(); ++i) {
    for (size_t j = 0; j < set.lists[i].size(); ++j) {
      const overlay_point& p = set.lists[i][j];
      const vector3d w = overlay_world_position(model, p);
      vector3d dir = direction;
      const float d = point_ray_distance(w, origin, dir);
      // Behind the eye (also a point exactly on the ray behind it, whose
      // distance is -0), or no usable direction.
      if (!(d >= 0) || !(dot(dir, w - origin) >= 0)) continue;
      // For a strip, radius 1 gives ln 1 + 1 = 1 and radius 10 about 3.3; below about 0.37 the
      // result is negative and cannot exceed a distance.
      const float t = strip ? std::log(p.radius) + 1.0f : p.radius;
      if (!(t > d)) continue;
      if (!found || d < best) {
        found = true;
        best = d;
        *list = static_cast<int>(i);
        *item = static_cast<int>(j);
      }
    }
  }
  return found;
}
