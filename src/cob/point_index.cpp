#include "cob/point_index.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells are twice the equality tolerance wide, so a point equal to p lies in
// at most two cells along each axis.
const double cell_width = 2e-4;
const double reach = 1.0001e-4;
const double cell_limit = 1.15e18;

std::int64_t cell_of(double c) {
  double k = std::floor(c / cell_width);
  if (k > cell_limit) k = cell_limit;
  if (k < -cell_limit) k = -cell_limit;
  return static_cast<std::int64_t>(k);
}

bool finite_point(const vector3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

int point_index::add(const vector3d& p) {
  int entry = static_cast<int>(points_.size());
  points_.push_back(p);
  // A point with a component that is not finite equals no point, itself
  // included, so it is never filed.
  if (finite_point(p)) cells_[{cell_of(p.x), cell_of(p.y), cell_of(p.z)}].push_back(entry);
  return entry;
}

template <class F>
void point_index::visit(const vector3d& p, F&& f) const {
  if (!finite_point(p) || cells_.empty()) return;
  std::int64_t x0 = cell_of(p.x - reach), x1 = cell_of(p.x + reach);
  std::int64_t y0 = cell_of(p.y - reach), y1 = cell_of(p.y + reach);
  std::int64_t z0 = cell_of(p.z - reach), z1 = cell_of(p.z + reach);
  for (std::int64_t x = x0; x <= x1; ++x)
    for (std::int64_t y = y0; y <= y1; ++y)
      for (std::int64_t z = z0; z <= z1; ++z) {
        auto it = cells_.find({x, y, z});
        if (it == cells_.end()) continue;
        for (int e : it->second) f(e);
      }
}

int point_index::find_first(const vector3d& p) const {
  int best = -1;
  visit(p, [&](int e) {
    if ((best < 0 || e < best) && points_[static_cast<std::size_t>(e)] == p) best = e;
  });
  return best;
}

void point_index::find_all(const vector3d& p, std::vector<int>& out) const {
  out.clear();
  visit(p, [&](int e) {
    if (points_[static_cast<std::size_t>(e)] == p) out.push_back(e);
  });
  std::sort(out.begin(), out.end());
}

int shared_point_list::find_or_add(const vector3d& p) {
  int i = index_.find_first(p);
  if (i >= 0) return i;
  points_.push_back(p);
  return index_.add(p);
}

void shared_point_list::clear() {
  index_ = point_index();
  points_.clear();
}
