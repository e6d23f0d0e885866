// Reading one subobject's BSP data back into model polygons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"

// What the walk met besides good records. The polygons read before a
// problem are kept.
struct bsp_walk_result {
  bool damaged = false;           // the walk was cut short; see `problem`
  std::string problem;            // what and where, for the user
  int bad_references = 0;         // polygons naming a point or normal that does not exist
  int too_few_corners = 0;        // polygons with fewer than three corners
  int repeated_links = 0;         // links to a record already read (read once only)
  int unknown_records = 0;        // record ids this program does not know
};

// Deepest SORTNORM nesting followed; the compiler's own limit is 500.
constexpr int bsp_walk_max_depth = 1024;

// Appends the polygons of the block (converted to model space) to `out`:
// FLATPOLY and TMAPPOLY records in walk order, SORTNORM links followed front,
// back, then the three lists. Each record is read at most once and nothing
// outside [data, data + size) is touched; a record head or body that does
// not fit, a size below 8, a link that points backwards or outside the block,
// or nesting beyond bsp_walk_max_depth ends the walk.
bsp_walk_result bsp_read_polygons(const std::uint8_t* data, std::size_t size,
                                  std::vector<hfg_polygon>& out);
