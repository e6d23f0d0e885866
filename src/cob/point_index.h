// Finds points under the model's approximate equality (every component
// within 0.0001) without scanning every point: points are filed in a grid
// of cells twice the tolerance wide, and a query looks only at the cells a
// matching point can lie in. Each query gives exactly what a scan of the
// points in insertion order would give.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/vector3d.h"

class point_index {
 public:
  // Files `p` under the next entry number (0, 1, 2, ...) and returns it.
  int add(const vector3d& p);
  int size() const { return static_cast<int>(points_.size()); }
  const vector3d& point(int entry) const { return points_[static_cast<std::size_t>(entry)]; }

  // The lowest entry whose point equals p, -1 when none.
  int find_first(const vector3d& p) const;
  // Every entry whose point equals p, in increasing order.
  void find_all(const vector3d& p, std::vector<int>& out) const;

 private:
  struct cell_key {
    std::int64_t x, y, z;
    bool operator==(const cell_key& o) const { return x == o.x && y == o.y && z == o.z; }
  };
  struct key_hash {
    std::size_t operator()(const cell_key& k) const {
      std::uint64_t h = static_cast<std::uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<std::uint64_t>(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
      h ^= static_cast<std::uint64_t>(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  // Calls f(entry) for every filed entry whose cell a point equal to p can
  // lie in; the caller tests equality.
  template <class F>
  void visit(const vector3d& p, F&& f) const;

  std::vector<vector3d> points_;
  std::unordered_map<cell_key, std::vector<int>, key_hash> cells_;
};

// The position in `list` of the first point equal to p, or the new position
// when p is appended: the distinct points of a mesh in first-use order.
class shared_point_list {
 public:
  int find_or_add(const vector3d& p);
  const std::vector<vector3d>& points() const { return points_; }
  void clear();

 private:
  point_index index_;
  std::vector<vector3d> points_;
};
