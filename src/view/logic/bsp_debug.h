// The walk behind the BSP debug drawing: the boxes of a subobject's compiled
// BSP tree, split nodes in red and leaves in green, in model space.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/vector3d.h"

class bsp_debug_sink {
 public:
  virtual ~bsp_debug_sink() = default;
  virtual void set_color(float r, float g, float b) = 0;
  // The box between two opposite corners.
  virtual void box(const vector3d& c1, const vector3d& c2) = 0;
};

// Walks the `size` BSP bytes at `data` from record position `start` and
// reports every SORTNORM box (red) and BOUNDBOX box (green), x negated to
// model space. The walk never reads outside the bytes, follows links only
// forward and visits each record once, so broken or hostile bytes end it
// early instead of overrunning or looping. Returns the number of boxes.
int bsp_debug_walk(const std::uint8_t* data, std::size_t size, std::size_t start, bsp_debug_sink& sink);
