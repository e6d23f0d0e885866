// What the 3D view needs of the host of the chunk panel being edited. The
// editor framework's chunk-panel host implements it; tests use a fake.
#pragma once

#include "model/vector3d.h"
#include "view/logic/overlay.h"

class view_chunk_host {
 public:
  virtual ~view_chunk_host() = default;
  // The panel's overlay points, by value.
  virtual overlay_point_set get_overlay_points() = 0;
  // The panel writes the positions and radii of `points` back into its value.
  virtual void set_overlay_points(const overlay_point_set& points) = 0;
  // Records the panel's current value in its undo history.
  virtual void push_undo_state() = 0;
  // p' = M p + offset on the chunk's data, then the model and view follow.
  virtual void transform(const tolvar::matrix& M, const vector3d& offset) = 0;
};
