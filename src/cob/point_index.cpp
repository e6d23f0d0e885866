#include "cob/point_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cells are 1/64 wide, 156 times the tolerance, so most queries look at one
// cell; scaling by 64 is exact.
const double cells_per_unit = 64.0;
const double reach = 1.0001e-4 * cells_per_unit;  // the tolerance, a little widened, in cells
const double cell_limit = 2.0e9;                   // farther cells share the outermost one

std::int32_t clamp_cell(double k) {
  if (k > cell_limit) k = cell_limit;
  if (k < -cell_limit) k = -cell_limit;
  return static_cast<std::int32_t>(k);
}

bool finite_point(const vector3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Neighbouring cells along x land in neighbouring slots, so that the
// corners of a mesh, which follow each other in space, mostly hit memory
// that was just read. Points laid out to make that hash collide would make
// long probe chains; the index then switches to a fully mixed hash.
std::size_t spatial_hash(std::int32_t x, std::int32_t y, std::int32_t z) {
  return static_cast<std::size_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(y) * 73856093u +
                                  static_cast<std::uint32_t>(z) * 19349663u);
}

std::size_t mixed_hash(std::int32_t x, std::int32_t y, std::int32_t z) {
  std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<std::uint32_t>(z) * 0x165667B19E3779F9ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<std::size_t>(h ^ (h >> 32));
}

const std::size_t long_chain = 64;

std::uint64_t mix64(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

bool same_bits(const vector3d& a, const vector3d& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every bit of the point reaches the low bits that pick the slot.
std::size_t bits_hash(const vector3d& p) {
  std::uint32_t x, y, z;
  std::memcpy(&x, &p.x, 4);
  std::memcpy(&y, &p.y, 4);
  std::memcpy(&z, &p.z, 4);
  return static_cast<std::size_t>(mix64(mix64(static_cast<std::uint64_t>(x) << 32 | y) ^ z));
}

// The cells along one axis that a point within the tolerance of c can lie in.
int axis_cells(float c, std::int32_t out[2]) {
  double s = static_cast<double>(c) * cells_per_unit;
  double k = std::floor(s);
  out[0] = clamp_cell(k);
  if (s - k < reach) {
    out[1] = clamp_cell(k - 1);
    return out[1] == out[0] ? 1 : 2;
  }
  if (k + 1 - s < reach) {
    out[1] = clamp_cell(k + 1);
    return out[1] == out[0] ? 1 : 2;
  }
  return 1;
}

}  // namespace

void point_index::reserve(std::size_t points) {
  points_.reserve(points);
  next_.reserve(points);
  // Room for every point in a cell and with bits of its own, so that filing
  // them never rebuilds either table.
  std::size_t want = 64;
  while (want < 2 * points) want *= 2;
  if (want > slots_.size()) rebuild(want);
  if (keep_bits_ && want > exact_.size()) rebuild_exact(want);
}

void point_index::grow() { rebuild(slots_.empty() ? 16 : 2 * slots_.size()); }

void point_index::rebuild(std::size_t want) {
  {
    std::vector<slot> old;
    old.swap(slots_);
    slots_.assign(want, slot{0, 0, 0, -1});
    for (const slot& s : old)
      if (s.head >= 0) slots_[find_slot(s.x, s.y, s.z)] = s;
  }
}

std::size_t point_index::find_slot(std::int32_t x, std::int32_t y, std::int32_t z, std::size_t* probes) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t i = (mixed_ ? mixed_hash(x, y, z) : spatial_hash(x, y, z)) & mask;
  std::size_t n = 0;
  while (slots_[i].head >= 0 && !(slots_[i].x == x && slots_[i].y == y && slots_[i].z == z)) {
    i = (i + 1) & mask;
    ++n;
  }
  if (probes) *probes = n;
  return i;
}

std::size_t point_index::find_exact_slot(const vector3d& p) const {
  std::size_t mask = exact_.size() - 1;
  std::size_t i = bits_hash(p) & mask;
  while (exact_[i] >= 0 && !same_bits(points_[static_cast<std::size_t>(exact_[i])], p)) i = (i + 1) & mask;
  return i;
}

int point_index::find_exact(const vector3d& p) const {
  if (exact_used_ == 0) return -1;
  return exact_[find_exact_slot(p)];
}

void point_index::rebuild_exact(std::size_t slot_count) {
  std::vector<std::int32_t> old;
  old.swap(exact_);
  exact_.assign(slot_count, -1);
  for (std::int32_t e : old)
    if (e >= 0) exact_[find_exact_slot(points_[static_cast<std::size_t>(e)])] = e;
}

void point_index::file_exact(int entry) {
  if (2 * (exact_used_ + 1) > exact_.size()) rebuild_exact(exact_.empty() ? 64 : 2 * exact_.size());
  std::size_t at = find_exact_slot(points_[static_cast<std::size_t>(entry)]);
  if (exact_[at] >= 0) return;  // the first entry with these bits stays
  exact_[at] = entry;
  ++exact_used_;
}

void point_index::prefetch(const vector3d& p) const {
  if (slots_.empty() || !finite_point(p)) return;
  std::int32_t x = clamp_cell(std::floor(static_cast<double>(p.x) * cells_per_unit));
  std::int32_t y = clamp_cell(std::floor(static_cast<double>(p.y) * cells_per_unit));
  std::int32_t z = clamp_cell(std::floor(static_cast<double>(p.z) * cells_per_unit));
  std::size_t i = (mixed_ ? mixed_hash(x, y, z) : spatial_hash(x, y, z)) & (slots_.size() - 1);
  __builtin_prefetch(&slots_[i]);
}

int point_index::add_finding_equal(const vector3d& p, std::vector<int>& earlier) {
  find_all(p, earlier);
  return add(p);
}

int point_index::add(const vector3d& p) {
  int entry = static_cast<int>(points_.size());
  points_.push_back(p);
  next_.push_back(-1);
  // A point with a component that is not finite equals no point, itself
  // included, so it is never filed.
  if (!finite_point(p)) return entry;
  if (keep_bits_) file_exact(entry);
  if (2 * (used_ + 1) > slots_.size()) grow();
  std::int32_t x = clamp_cell(std::floor(static_cast<double>(p.x) * cells_per_unit));
  std::int32_t y = clamp_cell(std::floor(static_cast<double>(p.y) * cells_per_unit));
  std::int32_t z = clamp_cell(std::floor(static_cast<double>(p.z) * cells_per_unit));
  std::size_t probes = 0;
  std::size_t at = find_slot(x, y, z, &probes);
  if (probes > long_chain && !mixed_) {
    mixed_ = true;
    rebuild(slots_.size());
    at = find_slot(x, y, z);
  }
  slot& s = slots_[at];
  if (s.head < 0) {
    s = slot{x, y, z, entry};
    ++used_;
  } else {
    next_.back() = s.head;
    s.head = entry;
  }
  return entry;
}

template <class F>
void point_index::visit(const vector3d& p, F&& f) const {
  if (used_ == 0 || !finite_point(p)) return;
  std::int32_t xs[2], ys[2], zs[2];
  int nx = axis_cells(p.x, xs), ny = axis_cells(p.y, ys), nz = axis_cells(p.z, zs);
  for (int a = 0; a < nx; ++a)
    for (int b = 0; b < ny; ++b)
      for (int c = 0; c < nz; ++c) {
        const slot& s = slots_[find_slot(xs[a], ys[b], zs[c])];
        for (std::int32_t e = s.head; e >= 0; e = next_[static_cast<std::size_t>(e)]) f(e);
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
  // The list's points are pairwise unequal (a point is added only when no
  // earlier one equals it), so no entry before one with exactly p's bits
  // can equal p: an exact hit is the first equal entry.
  int i = index_.find_exact(p);
  if (i >= 0) return i;
  i = index_.find_first(p);
  if (i >= 0) return i;
  index_points_.push_back(p);
  return index_.add(p);
}

void shared_point_list::clear() {
  index_ = point_index();
  index_points_.clear();
}
