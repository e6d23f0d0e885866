// Small models for the record editors' and their rules' tests.
#pragma once

#include <vector>

#include "model/hfg_file.h"
#include "support/model_fixtures.h"

namespace record_fixtures {

// A 2 x 2 quad in the plane x = -1, facing +x (towards the default
// insignia projector at the origin looking along -x).
inline hfg_polygon facing_quad() {
  return polygon_of({{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}}, {1, 0, 0});
}

// `count` subobjects "s0", "s1", ...; detail level 0 is subobject
// `detail0`, which holds the facing quad and sits at `offset`.
inline hfg_file quad_model(int count = 1, int detail0 = 0, vector3d offset = {0, 0, 0}) {
  hfg_file m;
  for (int i = 0; i < count; ++i) {
    hfg_sobj s;
    s.name = "s" + std::to_string(i);
    m.add_subobject(&s);
  }
  m.subobjects[static_cast<size_t>(detail0)].offset = offset;
  m.subobjects[static_cast<size_t>(detail0)].polygons = {facing_quad()};
  m.header.detail_levels = {detail0};
  return m;
}

}  // namespace record_fixtures
