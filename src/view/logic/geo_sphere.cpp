/*
 * Builds a unit sphere by repeated splitting of an icosahedron, keeping the levels one after
 * another in a single triangle list. build records where each level will start and calls
 * subdivide, which reads one level and appends the next; the levels share one vertex list. The two
 * level queries then give a level's range in the triangle list.
 */
#include "view/logic/geo_sphere.h"

#include <cstddef>

namespace {
const float kA = 0.5257311f;
const float kB = 0.8506508f;
const vector3d kSeedVertices[12] = {{0, kA, kB},  {0, -kA, kB},  {0, kA, -kB},  {0, -kA, -kB},
                                    {kA, kB, 0},  {-kA, kB, 0},  {kA, -kB, 0},  {-kA, -kB, 0},
                                    {kB, 0, kA},  {kB, 0, -kA},  {-kB, 0, kA},  {-kB, 0, -kA}};
const int kSeedTriangles[20][3] = {{0, 1, 10}, {0, 10, 5}, {0, 5, 4},  {0, 4, 8},  {0, 8, 1},
                                   {1, 8, 6},  {1, 6, 7},  {1, 7, 10}, {11, 10, 7}, {11, 7, 3},
                                   {11, 3, 2}, {11, 2, 5}, {11, 5, 10}, {7, 6, 3},  {5, 2, 4},
                                   {9, 4, 2},  {9, 2, 3},  {9, 3, 6},  {9, 6, 8},  {9, 8, 4}};

// Level 0 has 20 triangles, level 1 has 80 and level 8 has 1,310,720.
long long triangles_of_level(int n) { return 20LL << (2 * n); }
}  // namespace

void geo_sphere::build(int levels) {
  if (levels < 0) levels = 0;
  // Each level multiplies the triangles by four; beyond 8 levels the lists
  // reach tens of millions of entries, which no marker needs.
  if (levels > 8) levels = 8;
  vertices.assign(kSeedVertices, kSeedVertices + 12);
  triangles.clear();
  for (const auto& t : kSeedTriangles) triangles.push_back({{t[0], t[1], t[2]}});
  level_start.assign(levels + 1, 0);
  for (int n = 0; n < levels; ++n) {
    // Must be stored before subdivide appends: level 1 starts at 20 and level 2 at 20 + 80 = 100.
    level_start[n + 1] = static_cast<int>(triangles.size());
    subdivide(n);
  }
}

int geo_sphere::add_vertex(const vector3d& v) {
  // An edge's midpoint is computed once from each of its two triangles; the search makes them
  // share one vertex, so level 1 has 12 + 30 = 42.
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (vertices[i] == v) return static_cast<int>(i);
  vertices.push_back(v);
  return static_cast<int>(vertices.size()) - 1;
}

void geo_sphere::subdivide(int n) {
  if (n < 0 || n >= level_count()) return;
  const long long first = level_start[n];
  const long long count = triangles_of_level(n);
  if (static_cast<long long>(triangles.size()) < first + count) return;
  for (long long k = first; k < first + count; ++k) {
    const geo_sphere_triangle t = triangles[k];  // the list grows below
    // Copies, because add_vertex may reallocate the vertex list.
    const vector3d A = vertices[t.v[0]], B = vertices[t.v[1]], C = vertices[t.v[2]];
    int ab = add_vertex(normalize(A + B));
    int bc = add_vertex(normalize(B + C));
    int ca = add_vertex(normalize(C + A));
    // The three corner triangles and the middle one keep the winding of A, B, C.
    triangles.push_back({{t.v[0], ab, ca}});
    triangles.push_back({{t.v[1], bc, ab}});
    triangles.push_back({{t.v[2], ca, bc}});
    triangles.push_back({{ab, bc, ca}});
  }
}

int geo_sphere::level_first(int n) const {
  if (n < 0 || n >= level_count()) return 0;
  return level_start[n];
}

int geo_sphere::level_triangle_count(int n) const {
  if (n < 0 || n >= level_count()) return 0;
  long long avail = static_cast<long long>(triangles.size()) - level_start[n];
  long long want = triangles_of_level(n);
  return static_cast<int>(want < avail ? want : avail);
}
