// Moment-of-inertia estimate: vertical lines through a regular grid over the
// detail-0 geometry; every stretch of a line inside the hull counts as a thin
// box-shaped column whose tensor is added to a sum, which is scaled by the
// mass and inverted.
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/hfg_file.h"
#include "model/inertia.h"

namespace {

bool finite(const tolvar::matrix& M) {
  for (float e : M.m)
    if (!std::isfinite(e)) return false;
  return true;
}

// The polygons of detail level 0 with their corner extremes, computed once
// for every line of a grid pass.
class vertical_ray_caster {
 public:
  explicit vertical_ray_caster(const hfg_file& model) {
    if (model.header.detail_levels.empty()) return;
    int root = model.header.detail_levels[0];
    if (!model.valid_subobject(root)) return;
    polygons_ = &model.subobjects[root].polygons;
    lo_.reserve(polygons_->size());
    hi_.reserve(polygons_->size());
    for (const hfg_polygon& p : *polygons_) {
      lo_.push_back(polygon_min_corner(p));
      hi_.push_back(polygon_max_corner(p));
    }
  }

  bool has_geometry() const { return polygons_ != nullptr; }

  // Box of every corner of the detail-0 polygons; false when there is none.
  bool bounds(vector3d& lo, vector3d& hi) const {
    bool any = false;
    if (!polygons_) return false;
    for (size_t i = 0; i < polygons_->size(); ++i) {
      if ((*polygons_)[i].verts.empty()) continue;
      if (!any) {
        lo = lo_[i];
        hi = hi_[i];
        any = true;
      } else {
        expand_bounding_box(hi, lo, lo_[i]);
        expand_bounding_box(hi, lo, hi_[i]);
      }
    }
    return any;
  }

  bool cast(std::vector<vector3d>& hits, float x, float z) const {
    hits.clear();
    if (!polygons_) return false;
    const vector3d origin{x, 0, z}, up{0, 1, 0};
    for (size_t i = 0; i < polygons_->size(); ++i) {
      const hfg_polygon& p = (*polygons_)[i];
      if (p.verts.empty()) continue;
      if (!(lo_[i].x <= x && x <= hi_[i].x && lo_[i].z <= z && z <= hi_[i].z)) continue;
      bool hit = false;
      vector3d h = line_plane_intersection(p.verts[0].point, p.normal, origin, up, &hit);
      // A non-finite height (a broken normal) would also break the sort.
      if (!hit || !std::isfinite(h.y)) continue;
      if (point_in_vertex_polygon(h, p.verts, p.normal)) hits.push_back(h);
    }
    // An odd count means the line grazed an edge or a corner and the
    // entry/exit pairing is lost.
    if (hits.size() % 2 != 0) hits.clear();
    if (hits.empty()) return false;
    std::sort(hits.begin(), hits.end(), compare_ray_hits);
    return true;
  }

  tolvar::matrix column(float x, float z, float dx, float dz, std::vector<vector3d>& hits,
                        bool* any) const {
    tolvar::matrix sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!cast(hits, x, z)) return sum;
    if (any) *any = true;
    for (size_t k = 0; k + 1 < hits.size(); k += 2) {
      float y0 = hits[k].y;
      float l = hits[k + 1].y - y0;
      sum = sum + box_inertia(x, z, dx, dz, y0, l);
    }
    return sum;
  }

 private:
  const std::vector<hfg_polygon>* polygons_ = nullptr;
  std::vector<vector3d> lo_, hi_;
};

}  // namespace

vector3d polygon_min_corner(const hfg_polygon& p) {
  if (p.verts.empty()) return {0, 0, 0};
  vector3d r = p.verts[0].point;
  for (const hfg_polygon_vertex& v : p.verts) {
    r.x = std::min(r.x, v.point.x);
    r.y = std::min(r.y, v.point.y);
    r.z = std::min(r.z, v.point.z);
  }
  return r;
}

vector3d polygon_max_corner(const hfg_polygon& p) {
  if (p.verts.empty()) return {0, 0, 0};
  vector3d r = p.verts[0].point;
  for (const hfg_polygon_vertex& v : p.verts) {
    r.x = std::max(r.x, v.point.x);
    r.y = std::max(r.y, v.point.y);
    r.z = std::max(r.z, v.point.z);
  }
  return r;
}

bool point_in_vertex_polygon(const vector3d& point, const std::vector<hfg_polygon_vertex>& corners,
                             const vector3d& normal) {
  std::vector<vector3d> pts;
  pts.reserve(corners.size());
  for (const hfg_polygon_vertex& v : corners) pts.push_back(v.point);
  return point_in_polygon(point, std::move(pts), normal);
}

bool compare_ray_hits(const vector3d& a, const vector3d& b) { return a.y > b.y; }

tolvar::matrix box_inertia(float x, float z, float dx, float dz, float y0, float l) {
  const double k = 4.0 / 3.0;
  const double X = x, Z = z, DX = dx, DZ = dz, Y = y0, L = l;
  const double yy = 3 * Y * L + L * L + 3 * Y * Y;
  const float m00 = static_cast<float>(k * (DZ * DZ + yy + 12 * Z * Z));
  const float m11 = static_cast<float>(k * (DZ * DZ + DX * DX + 12 * X * X + 12 * Z * Z));
  const float m22 = static_cast<float>(k * (12 * X * X + DX * DX + yy));
  const float m01 = static_cast<float>(-4 * X * (L + 2 * Y));
  const float m02 = static_cast<float>(-16 * X * Z);
  const float m12 = static_cast<float>(-4 * Z * (L + 2 * Y));
  return tolvar::matrix(m00, m01, m02, m01, m11, m12, m02, m12, m22);
}

bool hfg_file::cast_vertical_ray(std::vector<vector3d>& hits, float x, float z) const {
  return vertical_ray_caster(*this).cast(hits, x, z);
}

tolvar::matrix hfg_file::column_inertia(float x, float z, float dx, float dz) const {
  std::vector<vector3d> hits;
  return vertical_ray_caster(*this).column(x, z, dx, dz, hits, nullptr);
}

int hfg_file::inertia_grid_count(float extent) {
  float f = 10.0f + std::log(10.0f + std::fabs(extent));
  if (!std::isfinite(f)) return 10;
  return static_cast<int>(f);
}

tolvar::matrix hfg_file::calc_moment_of_inertia(int nx, int nz, bool* ok) const {
  if (ok) *ok = false;
  const tolvar::matrix unchanged = header.moment_of_inertia;
  if (nx <= 0 || nz <= 0) return unchanged;
  if (!(header.mass != 0) || !std::isfinite(header.mass)) return unchanged;

  vertical_ray_caster caster(*this);
  // The grid spans the geometry it samples, in the polygons' own space (the
  // header's box is kept in POF orientation and may not even be current).
  vector3d lo, hi;
  if (!caster.bounds(lo, hi)) return unchanged;
  const float dx = (hi.x - lo.x) / nx;
  const float dz = (hi.z - lo.z) / nz;
  if (!std::isfinite(dx) || !std::isfinite(dz)) return unchanged;

  tolvar::matrix S(0, 0, 0, 0, 0, 0, 0, 0, 0);
  std::vector<vector3d> hits;
  bool any = false;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      float x = lo.x + i * dx + dx / 2;
      float z = lo.z + j * dz + dz / 2;
      S = S + caster.column(x, z, dx, dz, hits, &any);
    }
  if (!any) return unchanged;
  S = S * header.mass;
  if (!finite(S)) return unchanged;

  // A sum too close to singular to invert meaningfully is refused rather
  // than stored as huge or non-finite values.
  double scale = 0;
  for (float e : S.m) scale = std::max(scale, std::fabs(static_cast<double>(e)));
  double a[9];
  for (int k = 0; k < 9; ++k) a[k] = S.m[k];
  const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                     a[2] * (a[3] * a[7] - a[4] * a[6]);
  if (!(scale > 0) || !(std::fabs(det) > 1e-9 * scale * scale * scale)) return unchanged;
  tolvar::matrix R = tolvar::invert(S);
  if (!finite(R)) return unchanged;

  // Model space is POF space with x negated; the header keeps the tensor in
  // POF orientation, where the elements coupling x with y or z change sign.
  for (int k : {1, 3, 2, 6}) R.m[k] = -R.m[k];
  // The header compares the tensor bit for bit: every zero is stored as +0.
  for (float& e : R.m)
    if (e == 0) e = 0.0f;
  if (ok) *ok = true;
  return R;
}
