/*
 * Turns weapon normals towards a target: converged_normal works out one direction from the flagged
 * axes, and converge_points applies it to the current point or to the whole list.
 */
#include "workspace/logic/convergence.h"

vector3d converged_normal(const vector3d& point, const vector3d& normal, const vector3d& target,
                          int flags) {
  // Unflagged axes cancel out in the subtraction: point (1,2,3), target (5,9,8) and converge_z
  // alone give goal (1,2,8) and normal (0,0,1).
  vector3d goal = point;
  if (flags & converge_x) goal.x = target.x;
  if (flags & converge_y) goal.y = target.y;
  if (flags & converge_z) goal.z = target.z;
  const vector3d direction = safe_normalize(goal - point);
  if (is_null_vector(direction)) return normal;
  return direction;
}

void converge_points(std::vector<hfg_hardpoint>& points, int current, const vector3d& target,
                     int flags) {
  if (flags & converge_this_point_only) {
    if (current < 0 || current >= static_cast<int>(points.size())) return;
    hfg_hardpoint& p = points[static_cast<size_t>(current)];
    p.normal = converged_normal(p.point, p.normal, target, flags);
    return;
  }
  for (hfg_hardpoint& p : points) p.normal = converged_normal(p.point, p.normal, target, flags);
}
