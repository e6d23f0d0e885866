// Comparing floats and vectors within a tolerance, and gathering a model's
// points and normals into lists to compare.
//
// The checks return an AssertionResult, so that through EXPECT_TRUE a failure
// names the expression, both values and the components that are off:
//   EXPECT_TRUE(vectors_near(eye.normal, {0, 0, 1}, 1e-6f)) << "eye normal";
// The `within` tests answer the same question without building a message,
// for searches that try many pairs before one matches.
//
// Differences are taken in double, as EXPECT_NEAR takes them, so a check
// written with a float tolerance keeps exactly that bound.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/hfg_file.h"

using point_list = std::vector<vector3d>;

// ---- tolerances ----------------------------------------------------------

// Absolute: |a - b| <= tolerance.
inline bool within(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// Every component within the absolute tolerance.
inline bool within(const vector3d& a, const vector3d& b, double tolerance) {
  return within(a.x, b.x, tolerance) && within(a.y, b.y, tolerance) && within(a.z, b.z, tolerance);
}

// Relative to the larger magnitude, and absolute below 1, so that values near
// zero are not held to a bound that shrinks to nothing.
inline double relative_bound(double a, double b, double share) {
  return share * std::max({1.0, std::fabs(a), std::fabs(b)});
}

inline bool within_relative(double a, double b, double share) { return within(a, b, relative_bound(a, b, share)); }

inline bool within_relative(const vector3d& a, const vector3d& b, double share) {
  return within_relative(a.x, b.x, share) && within_relative(a.y, b.y, share) && within_relative(a.z, b.z, share);
}

// ---- checks with messages ------------------------------------------------

namespace geometry_checks_detail {

// Enough digits that two different floats never print alike.
inline std::ostream& put(std::ostream& out, double v) {
  out.precision(std::numeric_limits<float>::max_digits10);
  return out << v;
}

inline std::string text(const vector3d& v) {
  std::ostringstream out;
  out << "(";
  put(out, v.x) << ", ";
  put(out, v.y) << ", ";
  put(out, v.z) << ")";
  return out.str();
}

// `bound(a, e)` is the difference allowed between two components a and e;
// `tolerance` and `kind` only describe it in the message.
template <typename Bound>
::testing::AssertionResult compare(const vector3d& actual, const vector3d& expected, Bound bound, double tolerance,
                                   const char* kind) {
  const double a[3] = {actual.x, actual.y, actual.z};
  const double e[3] = {expected.x, expected.y, expected.z};
  std::ostringstream off;
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    if (within(a[i], e[i], bound(a[i], e[i]))) continue;
    off << (ok ? "" : ", ") << "xyz"[i] << (ok ? " is off by " : " by ");
    put(off, std::fabs(a[i] - e[i]));
    ok = false;
  }
  if (ok) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << text(actual) << " is not within ";
  put(out, tolerance) << kind << " of " << text(expected) << ": " << off.str();
  return ::testing::AssertionFailure() << out.str();
}

}  // namespace geometry_checks_detail

// Every component of `actual` within `tolerance` of `expected`'s.
inline ::testing::AssertionResult vectors_near(const vector3d& actual, const vector3d& expected, double tolerance) {
  return geometry_checks_detail::compare(
      actual, expected, [tolerance](double, double) { return tolerance; }, tolerance, "");
}

// Every component within `share` of the larger of the two magnitudes (and of
// 1), as within_relative.
inline ::testing::AssertionResult vectors_near_relative(const vector3d& actual, const vector3d& expected,
                                                        double share) {
  return geometry_checks_detail::compare(
      actual, expected, [share](double a, double e) { return relative_bound(a, e, share); }, share, " relative");
}

inline ::testing::AssertionResult floats_near_relative(double actual, double expected, double share) {
  if (within_relative(actual, expected, share)) return ::testing::AssertionSuccess();
  std::ostringstream out;
  geometry_checks_detail::put(out, actual) << " is not within ";
  geometry_checks_detail::put(out, share) << " relative of ";
  geometry_checks_detail::put(out, expected) << ": off by ";
  geometry_checks_detail::put(out, std::fabs(actual - expected));
  return ::testing::AssertionFailure() << out.str();
}

// ---- points and normals, each kind in the order of its list -------------

inline void append_points(point_list& out, std::initializer_list<point_list> lists) {
  for (const point_list& l : lists) out.insert(out.end(), l.begin(), l.end());
}

// One vector field of every record of a list.
template <class Record>
point_list gather(const std::vector<Record>& records, vector3d Record::*field) {
  point_list out;
  for (const Record& r : records) out.push_back(r.*field);
  return out;
}

// One vector field of every item of every record of a list.
template <class Record, class Item>
point_list gather(const std::vector<Record>& records, std::vector<Item> Record::*items, vector3d Item::*field) {
  point_list out;
  for (const Record& r : records)
    for (const Item& i : r.*items) out.push_back(i.*field);
  return out;
}

inline point_list corner_points(const hfg_polygon& p) { return gather(p.verts, &hfg_polygon_vertex::point); }

// Each polygon's face normal, then its corners' normals.
inline point_list polygon_normals(const hfg_sobj& s) {
  point_list out;
  for (const hfg_polygon& p : s.polygons) {
    out.push_back(p.normal);
    append_points(out, {gather(p.verts, &hfg_polygon_vertex::normal)});
  }
  return out;
}

// As stored: relative to the subobject that carries the turret.
inline point_list fire_points(const hfg_file& m) {
  point_list out;
  for (const hfg_turret& t : m.turrets) out.insert(out.end(), t.fire_points.begin(), t.fire_points.end());
  return out;
}

inline point_list turret_normals(const hfg_file& m) { return gather(m.turrets, &hfg_turret::normal); }

// As stored: relative to the eye's subobject.
inline point_list eye_points(const hfg_file& m) { return gather(m.eyes, &hfg_eye_pos::offset); }
inline point_list eye_normals(const hfg_file& m) { return gather(m.eyes, &hfg_eye_pos::normal); }

inline point_list bank_points(const hfg_file& m) {
  return gather(m.weapon_banks, &hfg_slot::points, &hfg_hardpoint::point);
}
inline point_list bank_normals(const hfg_file& m) {
  return gather(m.weapon_banks, &hfg_slot::points, &hfg_hardpoint::normal);
}

inline point_list dock_points(const hfg_file& m) {
  return gather(m.docks, &hfg_dock_point::points, &hfg_hardpoint::point);
}
inline point_list dock_normals(const hfg_file& m) {
  return gather(m.docks, &hfg_dock_point::points, &hfg_hardpoint::normal);
}

inline point_list thruster_points(const hfg_file& m) {
  return gather(m.thrusters, &hfg_thruster::points, &hfg_thrust_glow::position);
}
inline point_list thruster_normals(const hfg_file& m) {
  return gather(m.thrusters, &hfg_thruster::points, &hfg_thrust_glow::normal);
}

inline point_list glow_points(const hfg_file& m) {
  return gather(m.glow_banks, &hfg_glow_array::points, &hfg_thrust_glow::position);
}
inline point_list glow_normals(const hfg_file& m) {
  return gather(m.glow_banks, &hfg_glow_array::points, &hfg_thrust_glow::normal);
}

inline point_list special_points(const hfg_file& m) { return gather(m.specials, &hfg_special::point); }

inline point_list path_points(const hfg_file& m) { return gather(m.paths, &hfg_path::verts, &hfg_pvert::position); }

inline point_list shield_points(const hfg_file& m) {
  point_list out;
  for (const hfg_shield_triangle& s : m.shield_triangles) out.insert(out.end(), s.corners, s.corners + 3);
  return out;
}
inline point_list shield_normals(const hfg_file& m) {
  return gather(m.shield_triangles, &hfg_shield_triangle::face_normal);
}

// Each insignia's offset, then its face corners as stored (relative to it).
inline point_list insignia_points(const hfg_file& m) {
  point_list out;
  for (const hfg_insig& in : m.insignia) {
    out.push_back(in.offset);
    for (const hfg_insig_face& f : in.faces) out.insert(out.end(), f.point, f.point + 3);
  }
  return out;
}

// Every direction the model holds: the polygons' normals subobject by
// subobject, then those of turrets, eyes, weapon banks, docks, thrusters,
// glow banks and shield faces.
inline point_list model_normals(const hfg_file& m) {
  point_list out;
  for (const hfg_sobj& s : m.subobjects) append_points(out, {polygon_normals(s)});
  append_points(out, {turret_normals(m), eye_normals(m), bank_normals(m), dock_normals(m), thruster_normals(m),
                      glow_normals(m), shield_normals(m)});
  return out;
}
