// A geodesic unit sphere: an icosahedron whose triangles are split into four
// per level, the new corners pushed out to unit length. Used as the marker of
// every overlay point. Pure geometry; drawing lives with the view.
#pragma once

#include <vector>

#include "model/vector3d.h"

struct geo_sphere_triangle {
  int v[3];
};

class geo_sphere {
 public:
  geo_sphere() = default;
  explicit geo_sphere(int levels) { build(levels); }

  // Seeds the icosahedron, then subdivides levels 0 .. levels-1. Afterwards
  // level_start has levels+1 entries. Negative levels are treated as 0.
  void build(int levels);
  // Index of the first stored vertex approximately equal to v, else appends.
  int add_vertex(const vector3d& v);
  // Adds level n+1 from level n; does nothing unless level n is complete.
  void subdivide(int n);

  int level_count() const { return static_cast<int>(level_start.size()); }
  // Triangles of level n: [first, first+count).
  int level_first(int n) const;
  int level_triangle_count(int n) const;

  std::vector<vector3d> vertices;
  std::vector<geo_sphere_triangle> triangles;
  std::vector<int> level_start;
};
