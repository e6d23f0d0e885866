// The auto-grid as line segments: a fine grid around the grid point, a
// medium grid over the model's box and a coarse grid around the origin, in
// the movement plane. Pure; the view draws the segments.
#pragma once

#include <vector>

#include "model/vector3d.h"

// base ** exponent by repeated squaring; a negative exponent gives the reciprocal.
float int_power(float base, int exponent);

// Spacing of the fine grid for a box of mean extent `size`:
// 10 ** (trunc(log10 |size|) - 2). False when size is 0 or not finite.
bool grid_spacing(float size, float* spacing);

struct grid_segment {
  vector3d a, b;
  float width;  // line width: 1.1 fine, 2.1 medium, 3.1 coarse
};

// The most medium lines drawn per axis; a box far larger than its spacing
// (or a huge auto-centre) would otherwise ask for millions of lines.
const int kMaxMediumLines = 1000;

// The grid for the box corners A <= B (per axis) and grid point p. Empty
// when any input is not finite or the box has no size.
std::vector<grid_segment> grid_lines(const vector3d& A, const vector3d& B, const vector3d& p,
                                     int movement_plane);
