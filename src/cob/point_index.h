// Finds points under the model's approximate equality (every component
// within 0.0001) without scanning every point: points are filed in a grid
// of cells much wider than the tolerance, and a query looks at a
// neighbouring cell only when it lies within the tolerance of that cell's
// border. Each query gives exactly what a scan of the points in insertion
// order would give.
//
// Beside the grid, a flat open-addressing table keyed on the exact bits of
// the points answers "which entry has exactly these bits" with one probe.
// Bits are not the equality: +0 and -0, or two points within the
// tolerance, are different bits, so callers fall back to the grid when the
// bits are not filed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/vector3d.h"

class point_index {
 public:
  // Whether the bit table is kept: an index left without it files points
  // faster, for callers that never ask find_exact (it then answers -1).
  enum class bits_table { kept, left_out };
  explicit point_index(bits_table bits = bits_table::kept) : keep_bits_(bits == bits_table::kept) {}

  // Files `p` under the next entry number (0, 1, 2, ...) and returns it.
  int add(const vector3d& p);
  int size() const { return static_cast<int>(points_.size()); }
  const vector3d& point(int entry) const { return points_[static_cast<std::size_t>(entry)]; }
  // The points of all entries, by entry; the index is left without them
  // and is only fit to be cleared.
  std::vector<vector3d> take_points() { return std::move(points_); }
  // Makes room for `points` entries in the lists and the tables.
  void reserve(std::size_t points);

  // The lowest entry whose point equals p, -1 when none.
  int find_first(const vector3d& p) const;
  // Every entry whose point equals p, in increasing order.
  void find_all(const vector3d& p, std::vector<int>& out) const;
  // The first entry whose point has exactly p's bits, -1 when none (always
  // for a point that is not finite).
  int find_exact(const vector3d& p) const;
  // Starts loading the memory a lookup of p reads first; a hint that
  // changes nothing, for callers that know their next points early.
  void prefetch(const vector3d& p) const;
  // Files p like add, and gives the earlier entries equal to it (increasing).
  int add_finding_equal(const vector3d& p, std::vector<int>& earlier);

 private:
  struct slot {
    std::int32_t x, y, z;
    std::int32_t head;  // newest entry of the cell, -1 for an empty slot
  };
  // Calls f(entry) for every filed entry whose cell a point equal to p can
  // lie in; the caller tests equality.
  template <class F>
  void visit(const vector3d& p, F&& f) const;
  std::size_t find_slot(std::int32_t x, std::int32_t y, std::int32_t z, std::size_t* probes = nullptr) const;
  void grow();
  void rebuild(std::size_t slot_count);
  void rebuild_exact(std::size_t slot_count);
  std::size_t find_exact_slot(const vector3d& p) const;
  void file_exact(int entry);

  std::vector<vector3d> points_;
  std::vector<std::int32_t> next_;  // the older entry of the same cell, -1 at the end
  std::vector<slot> slots_;         // open addressing, a power of two long
  std::size_t used_ = 0;
  bool mixed_ = false;  // the slot hash in use (see point_index.cpp)
  bool keep_bits_ = true;
  std::vector<std::int32_t> exact_;  // entries by their bits, -1 for an empty slot; a power of two long
  std::size_t exact_used_ = 0;
};

// The distinct points of a mesh in first-use order: the position of the
// first point equal to p, or the new position when p is appended.
class shared_point_list {
 public:
  int find_or_add(const vector3d& p);
  const std::vector<vector3d>& points() const { return index_points_; }
  void clear();

 private:
  point_index index_;
  std::vector<vector3d> index_points_;
};
