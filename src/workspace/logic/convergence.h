// Re-aiming weapon points at a target, as the Convergence Calculator does.
#pragma once

#include <vector>

#include "model/records.h"
#include "model/vector3d.h"

// Bits of the calculator's result: which axes of the target count, and
// whether only the current point is re-aimed.
enum convergence_flag : int {
  converge_x = 1,
  converge_y = 2,
  converge_z = 4,
  converge_this_point_only = 8,
};

// The normal of a point at `point` aimed at `target`: the goal takes the
// target's coordinate on every axis whose bit is set in `flags` and the
// point's own on the others; the result is the unit vector from the point to
// that goal. When the goal is (nearly) the point itself (no axis set, or the
// target lies on the point) there is no direction and `normal` is kept.
vector3d converged_normal(const vector3d& point, const vector3d& normal, const vector3d& target,
                          int flags);

// Re-aims `points` in place: only element `current` when `flags` holds
// converge_this_point_only (nothing when `current` names no element), else
// every element in order. Points never move.
void converge_points(std::vector<hfg_hardpoint>& points, int current, const vector3d& target,
                     int flags);
