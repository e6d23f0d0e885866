// Small builders and byte readers shared by the BSP compiler tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "model/records.h"
#include "model/vector3d.h"
#include "pof/bsp_records.h"

namespace bsp_test {

inline vector3d v3(float x, float y, float z) { return vector3d{x, y, z}; }

inline hfg_polygon polygon(std::initializer_list<vector3d> points, vector3d normal = vector3d{0, 0, 1},
                           int texture = -1) {
  hfg_polygon p;
  p.texture = texture;
  p.normal = normal;
  float u = 0;
  for (const vector3d& q : points) {
    hfg_polygon_vertex v;
    v.point = q;
    v.normal = normal;
    v.u = u;
    v.v = 1 - u;
    u += 0.25f;
    p.verts.push_back(v);
  }
  return p;
}

// The same polygon mirrored in x: model space from POF space and back.
inline hfg_polygon mirrored(hfg_polygon p) {
  p.normal.x = -p.normal.x;
  for (hfg_polygon_vertex& v : p.verts) {
    v.point.x = -v.point.x;
    v.normal.x = -v.normal.x;
  }
  return p;
}

// Polygons ready for the tree builder: their centres filled.
inline std::vector<hfg_polygon> with_centres(std::vector<hfg_polygon> polys) {
  for (hfg_polygon& p : polys) p.centre = polygon_center(p);
  return polys;
}

inline std::int32_t i32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(b.at(at + i)) << (8 * i);
  return static_cast<std::int32_t>(u);
}
inline float f32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  std::uint32_t u = static_cast<std::uint32_t>(i32_at(b, at));
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
inline vector3d vec_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return v3(f32_at(b, at), f32_at(b, at + 4), f32_at(b, at + 8));
}

// Three triangles sharing an edge at x = 1.5 plus one far out:
// centres x = 1, 1.1, 1.2 and 4, box 0..5 x 0..1 x 0..1 (POF space).
inline std::vector<hfg_polygon> four_triangles() {
  return {polygon({v3(0, 0, 0), v3(1.5f, 1, 0), v3(1.5f, 0, 1)}),
          polygon({v3(0.3f, 0, 0), v3(1.5f, 1, 0), v3(1.5f, 0, 1)}),
          polygon({v3(0.6f, 0, 0), v3(1.5f, 1, 0), v3(1.5f, 0, 1)}),
          polygon({v3(5, 0, 0), v3(3.5f, 1, 0), v3(3.5f, 0, 1)})};
}

}  // namespace bsp_test
