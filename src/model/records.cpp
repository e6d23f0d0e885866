/*
 * Field-by-field equality for the model records, which decides whether two states of a record
 * count as different. The comparisons nest: a subobject compares its polygons, a polygon its
 * vertices, an insignia its faces and generator, and lists of records go through one shared
 * helper. Plain float fields that take part compare exactly, without tolerance, so the smallest
 * change counts and a NaN makes a record unequal even to its own copy. A field added to a record
 * stays invisible here until its operator names it.
 */
#include "model/records.h"

#include <cstring>

namespace {

// Order counts: {a, b} and {b, a} are unequal although they hold the same records. Elements need
// only an operator==, since the loop negates that instead of calling !=.
template <class T>
bool lists_equal(const std::vector<T>& a, const std::vector<T>& b) {
  // Must come before the loop, which indexes b by the length of a. Two empty lists pass it and
  // compare equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i])) return false;
  return true;
}

}  // namespace

bool operator==(const hfg_crs_sect& a, const hfg_crs_sect& b) {
  return a.depth == b.depth && a.radius == b.radius;
}

bool operator==(const header_data& a, const header_data& b) {
  // The moment of inertia compares bit for bit: 0.0 and -0.0 differ.
  return a.max_radius == b.max_radius && a.bbox_min == b.bbox_min && a.bbox_max == b.bbox_max &&
         a.detail_levels == b.detail_levels && a.debris == b.debris && a.mass == b.mass &&
         a.mass_center == b.mass_center &&
         std::memcmp(a.moment_of_inertia.m, b.moment_of_inertia.m, sizeof a.moment_of_inertia.m) == 0 &&
         lists_equal(a.cross_sections, b.cross_sections);
}

// A smoothing value of -1 (not computed) differs from any computed one, so filling it in makes a
// vertex unequal to its earlier copy.
bool operator==(const hfg_polygon_vertex& a, const hfg_polygon_vertex& b) {
  return a.point == b.point && a.normal == b.normal && a.u == b.u && a.v == b.v &&
         a.smoothing == b.smoothing;
}

// The centre takes part although it is never saved, so two polygons that differ only there are
// unequal.
bool operator==(const hfg_polygon& a, const hfg_polygon& b) {
  return lists_equal(a.verts, b.verts) && a.texture == b.texture && a.normal == b.normal &&
         a.centre == b.centre;
}

// With the polygon list last, && stops at a difference in any cheaper field before the geometry is
// walked.
bool operator==(const hfg_sobj& a, const hfg_sobj& b) {
  // The drawing buffers are the view's business, not an edit.
  return a.parent == b.parent && a.radius == b.radius && a.offset == b.offset &&
         a.geometric_center == b.geometric_center && a.bbox_min == b.bbox_min &&
         a.bbox_max == b.bbox_max && a.name == b.name && a.properties == b.properties &&
         a.movement_type == b.movement_type && a.movement_axis == b.movement_axis &&
         lists_equal(a.polygons, b.polygons);
}

bool operator==(const hfg_hardpoint& a, const hfg_hardpoint& b) {
  return a.point == b.point && a.normal == b.normal;
}

bool operator==(const hfg_slot& a, const hfg_slot& b) {
  return a.type == b.type && lists_equal(a.points, b.points);
}

bool operator==(const hfg_turret& a, const hfg_turret& b) {
  return a.type == b.type && a.base_subobject == b.base_subobject &&
         a.arm_subobject == b.arm_subobject && a.normal == b.normal &&
         lists_equal(a.fire_points, b.fire_points);
}

// The path numbers compare in list order, so {1, 2} and {2, 1} are different dock points.
bool operator==(const hfg_dock_point& a, const hfg_dock_point& b) {
  return a.properties == b.properties && a.paths == b.paths && lists_equal(a.points, b.points);
}

bool operator==(const hfg_thrust_glow& a, const hfg_thrust_glow& b) {
  return a.position == b.position && a.normal == b.normal && a.radius == b.radius;
}

bool operator==(const hfg_thruster& a, const hfg_thruster& b) {
  return lists_equal(a.points, b.points) && a.properties == b.properties;
}

bool operator==(const hfg_glow_array& a, const hfg_glow_array& b) {
  return a.displacement_time == b.displacement_time && a.on_time == b.on_time &&
         a.off_time == b.off_time && a.parent_subobject == b.parent_subobject && a.lod == b.lod &&
         a.type == b.type && a.properties == b.properties && lists_equal(a.points, b.points);
}

bool operator==(const hfg_special& a, const hfg_special& b) {
  // The name is compared too, so that a rename alone is an undo step.
  return a.name == b.name && a.properties == b.properties && a.point == b.point &&
         a.radius == b.radius;
}

bool operator==(const hfg_eye_pos& a, const hfg_eye_pos& b) {
  return a.parent_subobject == b.parent_subobject && a.offset == b.offset && a.normal == b.normal;
}

bool operator==(const hfg_pvert& a, const hfg_pvert& b) {
  return a.position == b.position && a.radius == b.radius;
}

bool operator==(const hfg_path& a, const hfg_path& b) {
  return a.name == b.name && a.parent == b.parent && lists_equal(a.verts, b.verts);
}

// Corners are matched by position: the same triangle listed from another starting corner is
// unequal.
bool operator==(const hfg_insig_face& a, const hfg_insig_face& b) {
  for (int i = 0; i < 3; ++i)
    if (!(a.point[i] == b.point[i])) return false;
  for (int i = 0; i < 3; ++i)
    if (a.u[i] != b.u[i] || a.v[i] != b.v[i]) return false;
  return true;
}

bool operator==(const hfg_insig_generator& a, const hfg_insig_generator& b) {
  // The back-off distance and the subdivision are settings of the next
  // projection only; changing them alone is not an edit of the insignia.
  return a.position == b.position && a.projection == b.projection && a.up == b.up &&
         a.length == b.length && a.merge_threshold == b.merge_threshold;
}

// The generator is compared although it lives in memory only, so moving it is a difference even
// while the faces stay the same.
bool operator==(const hfg_insig& a, const hfg_insig& b) {
  return a.lod == b.lod && a.offset == b.offset && lists_equal(a.faces, b.faces) &&
         a.generator == b.generator;
}

// Corner order counts here too, and so does the stored normal, which is compared as it stands and
// not derived from the corners.
bool operator==(const hfg_shield_triangle& a, const hfg_shield_triangle& b) {
  return a.face_normal == b.face_normal && a.corners[0] == b.corners[0] &&
         a.corners[1] == b.corners[1] && a.corners[2] == b.corners[2];
}
