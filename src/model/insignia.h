// Helpers of the insignia generator (hfg_insig::generate), on
// polygons projected into the window frame (x, y across the window, which
// spans -1..1; z the depth).
#pragma once

#include <vector>

#include "model/vector3d.h"

bool polygon_outside_square(const std::vector<vector3d>& projected);
bool point_in_polygon_2d(const vector3d& point, const std::vector<vector3d>& projected);
// Depth at (point.x, point.y) of the projected polygon's plane; the largest
// float when the polygon has no three corners spanning a plane.
float polygon_plane_distance(const vector3d& point, const std::vector<vector3d>& projected);
// Keeps the part with a x + b y + c >= 0.
std::vector<vector3d> clip_polygon_plane(const std::vector<vector3d>& projected, float a, float b,
                                         float c);
vector3d segment_plane_point(float a, float b, float c, const vector3d& s, const vector3d& e);
std::vector<vector3d> clip_polygon_square(const std::vector<vector3d>& projected);
// Subdivisions above this are treated as this many (the sample grid is S x S).
constexpr int max_insignia_subdivision = 4096;
