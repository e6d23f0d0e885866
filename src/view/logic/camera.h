// Camera arithmetic of the 3D view: presets, projections and the small
// per-event steps of mouse navigation. Pure functions; no graphics library.
#pragma once

#include "model/vector3d.h"

// The normal of the movement plane: 1 (XY) -> z, 2 (YZ) -> x, anything else (XZ) -> y.
vector3d movement_plane_normal(int movement_plane);

// v with every component whose axis is not allowed replaced by 0.
vector3d mask_axes(const vector3d& v, bool allow_x, bool allow_y, bool allow_z);

// Camera start values for a model of maximum radius r: translation
// (0, 0, -1.5 r), rotation (-33, 66, 0). A radius that gives no usable
// distance (0 or not finite) puts the camera at distance 1 instead, so that
// zooming and the orthographic scale keep working.
vector3d reset_translation(float max_radius);
vector3d reset_rotation();

// The orthographic scale for camera distance z: (ln(|z| + 1) + z) / 1.25,
// kept at least kMinOrthoScale in magnitude (a zero scale would give an
// empty view volume and a GL error on every frame).
const float kMinOrthoScale = 1e-4f;
float ortho_scale(float z);

struct ortho_box {
  double left, right, bottom, top, near_plane, far_plane;
};
// The glOrtho arguments for translation t and aspect a (width / height).
ortho_box ortho_bounds(const vector3d& t, float aspect);

// Whole wheel notches in a wheel event, truncated toward zero; 0 when the
// event names no notch size.
int wheel_notches(int rotation, int delta);

// Zoom: the new camera distance after n notches (z - z n / 50).
float zoom_distance(float z, int notches);

// The factor by which the wheel scales a chunk or a point radius: 1.15 n
// forward, 1 / (1.15 (-n)) backward. Events worth less than one notch give
// no factor (false): scaling by 0 or by infinity would destroy the data.
bool wheel_scale_factor(int notches, float* factor);
