// Smoothing values: each polygon is classified from the normals it already
// has as flat (every corner normal is the face normal), averaged (every
// corner normal is the mean of the face normals meeting there) or neither.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/grid_cell.h"
#include "model/hfg_file.h"

namespace {

constexpr float flat_value = 0.0f;
constexpr float averaged_value = -1.0f;
constexpr float other_value = 32.0f;

// Corner points of one subobject bucketed on a grid a little coarser than
// the 0.0001 equality, so that two equal points always lie in the same or in
// neighbouring cells. The buckets only narrow the search; equality itself
// is decided by the vector comparison, so the result is that of comparing
// every corner with every other.
class corner_index {
 public:
  struct entry {
    int polygon;
    int corner;
  };

  explicit corner_index(const std::vector<hfg_polygon>& polygons) : polygons_(polygons) {
    for (size_t p = 0; p < polygons.size(); ++p)
      for (size_t c = 0; c < polygons[p].verts.size(); ++c) {
        cell k;
        if (!cell_of(polygons[p].verts[c].point, k)) continue;
        cells_[k].push_back({static_cast<int>(p), static_cast<int>(c)});
      }
  }

  // Every (polygon, corner) other than polygon `self` whose point equals
  // `point`, ordered by polygon, then corner.
  void matches(const vector3d& point, int self, std::vector<entry>& out) const {
    out.clear();
    cell k;
    if (!cell_of(point, k)) return;
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        for (int l = -1; l <= 1; ++l) {
          auto it = cells_.find(cell{k.x + i, k.y + j, k.z + l});
          if (it == cells_.end()) continue;
          for (const entry& e : it->second)
            if (e.polygon != self && polygons_[e.polygon].verts[e.corner].point == point)
              out.push_back(e);
        }
    std::sort(out.begin(), out.end(), [](const entry& a, const entry& b) {
      return a.polygon != b.polygon ? a.polygon < b.polygon : a.corner < b.corner;
    });
  }

 private:
  using cell = grid_cell;
  using cell_hash = grid_cell_hash;

  // 1/4096 is more than twice the equality limit, so points that compare
  // equal are never more than one cell apart. Points that are not finite
  // equal nothing and are left out.
  static bool cell_of(const vector3d& p, cell& k) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    k = cell{quantise(p.x), quantise(p.y), quantise(p.z)};
    return true;
  }
  static std::int64_t quantise(float f) {
    double q = std::floor(static_cast<double>(f) * 4096.0);
    const double limit = 4.0e18;  // far points share a bucket; still correct
    if (q > limit) q = limit;
    if (q < -limit) q = -limit;
    return static_cast<std::int64_t>(q);
  }

  const std::vector<hfg_polygon>& polygons_;
  std::unordered_map<cell, std::vector<entry>, cell_hash> cells_;
};

bool flat(const hfg_polygon& p) {
  for (const hfg_polygon_vertex& v : p.verts)
    if (v.normal != p.normal) return false;
  return true;
}

float classify(const std::vector<hfg_polygon>& polygons, int index, const corner_index& corners) {
  const hfg_polygon& p = polygons[index];
  if (flat(p)) return flat_value;
  // Every sharing list is gathered before any corner is tested.
  std::vector<std::vector<corner_index::entry>> shared(p.verts.size());
  for (size_t c = 0; c < p.verts.size(); ++c) corners.matches(p.verts[c].point, index, shared[c]);
  for (size_t c = 0; c < p.verts.size(); ++c) {
    vector3d sum = p.normal;
    for (const corner_index::entry& e : shared[c]) sum += polygons[e.polygon].normal;
    vector3d mean = sum / static_cast<float>(shared[c].size() + 1);
    if (p.verts[c].normal != mean) return other_value;
  }
  return averaged_value;
}

}  // namespace

void hfg_file::compute_smoothing(int& processed) {
  if (smoothing_computed) return;
  processed = 0;
  for (int s = 0; s < get_subobject_count(); ++s) {
    std::vector<hfg_polygon>& polygons = subobjects[s].polygons;
    const corner_index corners(polygons);
    std::vector<float> values(polygons.size());
    for (size_t p = 0; p < polygons.size(); ++p)
      values[p] = classify(polygons, static_cast<int>(p), corners);
    bool changed = false;
    for (size_t p = 0; p < polygons.size(); ++p)
      for (hfg_polygon_vertex& v : polygons[p].verts)
        if (v.smoothing != values[p]) {
          v.smoothing = values[p];
          changed = true;
        }
    // The corners are part of the polygons the view and the compiler work
    // from; mark only what really changed.
    if (changed) mark_subobject_changed(s);
    ++processed;
  }
  smoothing_computed = true;
}
