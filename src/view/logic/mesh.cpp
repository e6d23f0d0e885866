/*
 * Turns polygons into triangle and edge lists ready for buffers. Both ways of building first count
 * what they will emit and reserve it, then append through append_polygon. build_mesh serves a
 * single selection given by a predicate, while build_all_texture_meshes sorts the polygons into
 * one slot per texture plus a last slot for bad indices.
 */
#include "view/logic/mesh.h"

namespace {

// Callers must pass at least 3 corners, as the first two are read at once. A quad gives triangles
// 0-1-2 and 0-2-3 and edges 0-1, 1-2, 2-3, 3-0.
void append_polygon(texture_mesh& m, const hfg_polygon& p) {
  const size_t n = p.verts.size();
  auto corner = [&](size_t k) {
    const hfg_polygon_vertex& v = p.verts[k];
    return vbo_vertex{v.point, v.normal, v.u, v.v};
  };
  m.lines.push_back(p.verts[0].point);
  m.lines.push_back(p.verts[1].point);
  for (size_t k = 1; k + 1 < n; ++k) {
    m.triangles.push_back(corner(0));
    m.triangles.push_back(corner(k));
    m.triangles.push_back(corner(k + 1));
    m.lines.push_back(p.verts[k].point);
    m.lines.push_back(p.verts[k + 1].point);
  }
  m.lines.push_back(p.verts[n - 1].point);
  m.lines.push_back(p.verts[0].point);
}

template <class Pred>
texture_mesh build_mesh(const hfg_sobj& sobj, Pred wanted) {
  texture_mesh m;
  size_t tri = 0, lines = 0;
  for (const hfg_polygon& p : sobj.polygons) {
    if (!wanted(p.texture) || p.verts.size() < 3) continue;
    // A quad counts 3 * 2 = 6 corners and 2 * 4 = 8 line points, exactly what append_polygon adds.
    tri += 3 * (p.verts.size() - 2);
    lines += 2 * p.verts.size();
  }
  m.triangles.reserve(tri);
  m.lines.reserve(lines);
  for (const hfg_polygon& p : sobj.polygons)
    if (wanted(p.texture) && p.verts.size() >= 3) append_polygon(m, p);
  return m;
}
}  // namespace

texture_mesh build_texture_mesh(const hfg_sobj& sobj, int texture_index) {
  return build_mesh(sobj, [texture_index](int t) { return t == texture_index; });
}

texture_mesh build_untextured_mesh(const hfg_sobj& sobj, int texture_count) {
  return build_mesh(sobj, [texture_count](int t) { return t < 0 || t >= texture_count; });
}

std::vector<texture_mesh> build_all_texture_meshes(const hfg_sobj& sobj, int texture_count) {
  // A negative count would become a huge size in the cast below.
  if (texture_count < 0) texture_count = 0;
  const size_t other = static_cast<size_t>(texture_count);
  std::vector<texture_mesh> out(other + 1);
  auto slot = [&](int t) { return t >= 0 && t < texture_count ? static_cast<size_t>(t) : other; };
  std::vector<size_t> tri(other + 1, 0), lines(other + 1, 0);
  for (const hfg_polygon& p : sobj.polygons) {
    if (p.verts.size() < 3) continue;
    tri[slot(p.texture)] += 3 * (p.verts.size() - 2);
    lines[slot(p.texture)] += 2 * p.verts.size();
  }
  for (size_t i = 0; i <= other; ++i) {
    out[i].triangles.reserve(tri[i]);
    out[i].lines.reserve(lines[i]);
  }
  for (const hfg_polygon& p : sobj.polygons)
    if (p.verts.size() >= 3) append_polygon(out[slot(p.texture)], p);
  return out;
}
