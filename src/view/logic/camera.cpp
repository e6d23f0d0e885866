/*
 * Computes camera presets, projection bounds and wheel steps from plain numbers, keeping no state.
 * The orthographic box is built on ortho_scale, and both wheel functions take a count such as
 * wheel_notches returns.
 */
#include "view/logic/camera.h"

#include <cmath>

vector3d movement_plane_normal(int movement_plane) {
  switch (movement_plane) {
    case 1: return {0, 0, 1};
    case 2: return {1, 0, 0};
    default: return {0, 1, 0};
  }
}

vector3d mask_axes(const vector3d& v, bool allow_x, bool allow_y, bool allow_z) {
  return {allow_x ? v.x : 0.0f, allow_y ? v.y : 0.0f, allow_z ? v.z : 0.0f};
}

vector3d reset_translation(float max_radius) {
  float z = -1.5f * max_radius;
  if (!std::isfinite(z) || z == 0.0f) z = -1.0f;
  return {0, 0, z};
}

vector3d reset_rotation() { return {-33, 66, 0}; }

// For z = -15 this gives (2.77 - 15) / 1.25, about -9.78. At z = 0 the sum is 0 and the negative
// minimum is returned.
float ortho_scale(float z) {
  float s = static_cast<float>((std::log(std::fabs(static_cast<double>(z)) + 1.0) + z) / 1.25);
  if (!std::isfinite(s)) return -kMinOrthoScale;
  if (std::fabs(s) < kMinOrthoScale) return s > 0 ? kMinOrthoScale : -kMinOrthoScale;
  return s;
}

ortho_box ortho_bounds(const vector3d& t, float aspect) {
  double s = ortho_scale(t.z);
  ortho_box b;
  // With a negative s, adding the aspect gives the smaller value: s = -9.78, aspect 1 and t.x = 0
  // give left -9.78 and right 9.78.
  b.left = s * (t.x / 1000.0 + aspect);
  b.right = s * (t.x / 1000.0 - aspect);
  b.bottom = s * (t.y / 1000.0 + 1.0);
  b.top = s * (t.y / 1000.0 - 1.0);
  b.near_plane = -500;
  b.far_plane = 50000;
  return b;
}

int wheel_notches(int rotation, int delta) {
  if (delta == 0) return 0;
  return rotation / delta;
}

float zoom_distance(float z, int notches) { return z - z * static_cast<float>(notches) / 50.0f; }

bool wheel_scale_factor(int notches, float* factor) {
  if (notches == 0) return false;
  *factor = notches > 0 ? 1.15f * static_cast<float>(notches) : 1.0f / (1.15f * static_cast<float>(-notches));
  return true;
}
