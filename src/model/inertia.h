// Helpers of the moment-of-inertia estimate (hfg_file::calc_moment_of_inertia):
// the tensor of one column stretch and the tests on the detail-0 polygons a
// vertical line is cast through.
#pragma once

#include <vector>

#include "model/records.h"
#include "model/vector3d.h"

// Tensor of one column stretch from height y0 to y0 + l (l may be negative)
// at (x, z) with cell sizes dx, dz.
tolvar::matrix box_inertia(float x, float z, float dx, float dz, float y0, float l);
// Orders ray hits by height, highest first.
bool compare_ray_hits(const vector3d& a, const vector3d& b);
// Componentwise extremes of a polygon's corner points (zero without corners).
vector3d polygon_min_corner(const hfg_polygon& p);
vector3d polygon_max_corner(const hfg_polygon& p);
bool point_in_vertex_polygon(const vector3d& point, const std::vector<hfg_polygon_vertex>& corners,
                             const vector3d& normal);
