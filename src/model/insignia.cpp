// The insignia generator: projects a square window along the generator's
// direction onto a subobject's polygons, keeps what the projector sees, and
// lays textured triangles just in front of it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <set>
#include <vector>

#include "model/hfg_file.h"
#include "model/insignia.h"
#include "model/records.h"

namespace {

using polygon2 = std::vector<vector3d>;

bool finite(const vector3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double cross2(const vector3d& o, const vector3d& a, const vector3d& b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Solves z = a x + b y + c through three corners; false when they are
// (nearly) collinear across the window.
bool plane_through(const vector3d& c0, const vector3d& c1, const vector3d& c2, double& a, double& b,
                   double& c) {
  const double x1 = double(c1.x) - c0.x, y1 = double(c1.y) - c0.y, z1 = double(c1.z) - c0.z;
  const double x2 = double(c2.x) - c0.x, y2 = double(c2.y) - c0.y, z2 = double(c2.z) - c0.z;
  const double det = x1 * y2 - x2 * y1;
  const double size = std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
  if (!(size > 0) || !(std::fabs(det) > 1e-9 * size * size)) return false;
  a = (z1 * y2 - z2 * y1) / det;
  b = (x1 * z2 - x2 * z1) / det;
  c = c0.z - a * c0.x - b * c0.y;
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

// True when the polygon turns one way only (collinear corners allowed).
bool convex(const polygon2& p) {
  const size_t n = p.size();
  if (n < 3) return false;
  int sign = 0;
  for (size_t i = 0; i < n; ++i) {
    double c = cross2(p[i], p[(i + 1) % n], p[(i + 2) % n]);
    if (std::fabs(c) < 1e-12) continue;
    int s = c > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    else if (s != sign) return false;
  }
  return sign != 0;
}

vector3d first_normal(const polygon2& p) {
  if (p.size() < 3) return {0, 0, 0};
  return normalize(cross(p[1] - p[0], p[2] - p[0]));
}

}  // namespace

bool polygon_outside_square(const polygon2& q) {
  // A comparison with an undefined coordinate fails, so such a corner counts
  // as beyond every side.
  bool right = true, left = true, top = true, bottom = true, behind = true;
  for (const vector3d& c : q) {
    if (c.x <= 1) right = false;
    if (c.x >= -1) left = false;
    if (c.y <= 1) top = false;
    if (c.y >= -1) bottom = false;
    if (c.z >= 0) behind = false;
  }
  return right || left || top || bottom || behind;
}

bool point_in_polygon_2d(const vector3d& point, const polygon2& q) {
  bool inside = false;
  const size_t n = q.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const vector3d& a = q[j];
    const vector3d& b = q[i];
    if ((a.y > point.y) != (b.y > point.y) &&
        point.x < (point.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

float polygon_plane_distance(const vector3d& point, const polygon2& q) {
  if (q.size() < 3) return FLT_MAX;
  double a, b, c;
  // The first three corners normally span the plane; when they are collinear
  // across the window, the corner farthest from the first and then the one
  // farthest from that line are taken.
  if (!plane_through(q[0], q[1], q[2], a, b, c)) {
    size_t i1 = 0, i2 = 0;
    double best = 0;
    for (size_t i = 1; i < q.size(); ++i) {
      double dx = double(q[i].x) - q[0].x, dy = double(q[i].y) - q[0].y;
      if (dx * dx + dy * dy > best) best = dx * dx + dy * dy, i1 = i;
    }
    best = 0;
    for (size_t i = 1; i < q.size(); ++i) {
      double area = std::fabs(cross2(q[0], q[i1], q[i]));
      if (area > best) best = area, i2 = i;
    }
    if (i1 == 0 || i2 == 0 || !plane_through(q[0], q[i1], q[i2], a, b, c)) return FLT_MAX;
  }
  double z = a * point.x + b * point.y + c;
  if (!std::isfinite(z) || z > FLT_MAX) return FLT_MAX;
  return static_cast<float>(z);
}

vector3d segment_plane_point(float a, float b, float c, const vector3d& s, const vector3d& e) {
  float t = (a * s.x + b * s.y + c) / (a * (s.x - e.x) + b * (s.y - e.y));
  return s + t * (e - s);
}

polygon2 clip_polygon_plane(const polygon2& q, float a, float b, float c) {
  polygon2 out;
  const size_t n = q.size();
  if (n == 0) return out;
  auto inside = [&](const vector3d& p) { return a * p.x + b * p.y + c >= 0; };
  for (size_t i = 0; i < n; ++i) {
    const vector3d& s = q[(i + n - 1) % n];
    const vector3d& e = q[i];
    bool si = inside(s), ei = inside(e);
    if (ei) {
      if (!si) out.push_back(segment_plane_point(a, b, c, s, e));
      out.push_back(e);
    } else if (si) {
      out.push_back(segment_plane_point(a, b, c, s, e));
    }
  }
  return out;
}

polygon2 clip_polygon_square(const polygon2& q) {
  polygon2 r = clip_polygon_plane(q, 1, 0, 1);
  r = clip_polygon_plane(r, -1, 0, 1);
  r = clip_polygon_plane(r, 0, 1, 1);
  r = clip_polygon_plane(r, 0, -1, 1);
  return r;
}

bool hfg_insig::generate(const std::vector<hfg_polygon>& polygons, float merge_threshold) {
  const hfg_insig_generator& g = generator;
  const vector3d zero{0, 0, 0};
  if (g.up == zero || g.projection == zero || !(g.length > 0) || !(g.subdivision > 0))
    return false;
  if (!finite(g.position) || !finite(g.projection) || !finite(g.up) || !std::isfinite(g.length) ||
      !std::isfinite(g.back_off))
    return false;

  // The frame: f along the projection, w the up vector made perpendicular to
  // it, r completing it. An up vector (nearly) parallel to the projection
  // leaves no frame.
  const vector3d f = normalize(g.projection);
  const vector3d w_raw = g.up - dot(g.up, f) * f;
  if (!(magnitude(w_raw) >= 0.0001f)) return false;
  const vector3d w = normalize(w_raw);
  const vector3d r = cross(f, w);
  const float k = 2.0f / g.length;
  if (!std::isfinite(k)) return false;
  const tolvar::matrix T(w.x * k, w.y * k, w.z * k, r.x * k, r.y * k, r.z * k, f.x * k, f.y * k,
                         f.z * k);
  const tolvar::matrix Ti = tolvar::invert(T);
  for (float e : Ti.m)
    if (!std::isfinite(e)) return false;

  const size_t S = static_cast<size_t>(std::min(g.subdivision, max_insignia_subdivision));
  std::vector<float> depth;
  std::vector<int> owner;
  try {
    depth.assign(S * S, FLT_MAX);
    owner.assign(S * S, -1);
  } catch (const std::bad_alloc&) {
    return false;
  }

  // Projection: the polygons that face the projector and reach the window.
  std::vector<polygon2> projected;
  for (const hfg_polygon& p : polygons) {
    if (dot(p.normal, f) >= 0) continue;  // an undefined normal passes
    polygon2 q;
    q.reserve(p.verts.size());
    bool ok = true;
    for (const hfg_polygon_vertex& v : p.verts) {
      vector3d c = T * (v.point - g.position);
      ok = ok && finite(c);
      q.push_back(c);
    }
    if (!ok || q.size() < 3 || polygon_outside_square(q)) continue;
    projected.push_back(std::move(q));
  }

  // Visibility on the sample grid: the nearest polygon owns each sample; on
  // equal depth the earlier one keeps it. Samples outside a polygon's extent
  // cannot pass the crossing test, so only those inside it are tried.
  const float step = 2.0f / static_cast<float>(S);
  for (size_t i = 0; i < projected.size(); ++i) {
    const polygon2& q = projected[i];
    float lx = q[0].x, hx = q[0].x, ly = q[0].y, hy = q[0].y;
    for (const vector3d& c : q) {
      lx = std::min(lx, c.x), hx = std::max(hx, c.x);
      ly = std::min(ly, c.y), hy = std::max(hy, c.y);
    }
    auto first = [&](float lo) {
      double j = std::floor((static_cast<double>(lo) + 1.0) / step) - 1;
      return static_cast<size_t>(std::max(0.0, std::min(j, static_cast<double>(S))));
    };
    auto last = [&](float hi) {
      double j = std::ceil((static_cast<double>(hi) + 1.0) / step) + 1;
      return static_cast<size_t>(std::max(0.0, std::min(j, static_cast<double>(S))));
    };
    const size_t j0 = first(lx), j1 = last(hx), k0 = first(ly), k1 = last(hy);
    for (size_t j = j0; j < j1; ++j)
      for (size_t kk = k0; kk < k1; ++kk) {
        vector3d sample{2.0f * j / S - 1.0f, 2.0f * kk / S - 1.0f, 0};
        if (!point_in_polygon_2d(sample, q)) continue;
        float z = polygon_plane_distance(sample, q);
        if (z < depth[j * S + kk]) {
          depth[j * S + kk] = z;
          owner[j * S + kk] = static_cast<int>(i);
        }
      }
  }
  std::set<int> visible;
  for (int o : owner)
    if (o != -1) visible.insert(o);

  // Merge visible neighbours that lie in one plane and share an edge running
  // opposite ways, as long as the result stays convex (the faces are fanned
  // later, which only covers a convex outline). Each merge restarts the scan.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto pi = visible.begin(); pi != visible.end() && !merged; ++pi) {
      polygon2& P = projected[*pi];
      const vector3d nP = first_normal(P);
      for (auto qi = std::next(pi); qi != visible.end() && !merged; ++qi) {
        const polygon2& Q = projected[*qi];
        if (!(dot(nP, first_normal(Q)) > merge_threshold)) continue;
        const size_t np = P.size(), nq = Q.size();
        for (size_t e = 0; e < np && !merged; ++e)
          for (size_t o = 0; o < nq && !merged; ++o) {
            if (!(P[(e + 1) % np] == Q[o] && P[e] == Q[(o + 1) % nq])) continue;
            polygon2 m(P.begin(), P.begin() + e + 1);
            for (size_t c = 2; c < nq; ++c) m.push_back(Q[(o + c) % nq]);
            m.insert(m.end(), P.begin() + e + 1, P.end());
            if (!convex(m)) continue;
            P = std::move(m);
            visible.erase(qi);
            merged = true;
          }
        if (merged) break;
      }
    }
  }

  // Faces: clip to the window, fan around the last corner, map back.
  std::vector<hfg_insig_face> out;
  vector3d lo{0, 0, 0}, hi{0, 0, 0};
  for (int v : visible) {
    const polygon2 c = clip_polygon_square(projected[v]);
    const size_t m = c.size();
    if (m < 3) continue;
    for (size_t t = 0; t + 2 < m; ++t) {
      hfg_insig_face face;
      const vector3d* corner[3] = {&c[t], &c[t + 1], &c[m - 1]};
      bool ok = true;
      for (int i = 0; i < 3; ++i) {
        face.point[i] = Ti * *corner[i] + g.position;
        face.u[i] = (corner[i]->y + 1) / 2;
        face.v[i] = (1 - corner[i]->x) / 2;
        ok = ok && finite(face.point[i]) && std::isfinite(face.u[i]) && std::isfinite(face.v[i]);
      }
      if (!ok) continue;
      for (const vector3d& p : face.point) {
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), lo.z = std::min(lo.z, p.z);
        hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y), hi.z = std::max(hi.z, p.z);
      }
      out.push_back(face);
    }
  }

  // The faces are stored relative to the offset, which floats back_off in
  // front of the surface towards the projector. Earlier faces are replaced,
  // not kept: they were relative to another offset.
  const vector3d K = lo + (hi - lo) / 2;
  for (hfg_insig_face& face : out)
    for (vector3d& p : face.point) p = p - K;
  faces = std::move(out);
  offset = K - f * g.back_off;
  return true;
}
