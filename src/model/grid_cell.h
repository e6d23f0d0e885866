// One cell of a uniform grid over space, and a hash for it, for the point
// lookups (equal points, shared edges) that would otherwise compare every
// pair of points.
#pragma once

#include <cstddef>
#include <cstdint>

struct grid_cell {
  std::int64_t x, y, z;
  bool operator==(const grid_cell& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct grid_cell_hash {
  std::size_t operator()(const grid_cell& c) const {
    // splitmix64's finaliser over the three numbers: neighbouring cells must
    // not share buckets.
    std::uint64_t h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint64_t>(c.y) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= static_cast<std::uint64_t>(c.z) + 0x8CB92BA72F3D8DD7ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return static_cast<std::size_t>(h);
  }
};
