// Affine transforms p -> M p + t of every record kind, of a subobject with
// everything attached to it, and of the whole model.
//
// Normals are carried by the inverse transpose of M, so that they stay
// perpendicular to the geometry under non-uniform scales and free matrices;
// for rotations, mirrors and uniform scales that is the same direction as
// M n. A (nearly) singular M has no usable inverse; its normals fall back to
// M n, which is as good as any direction on a flattened shape.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "model/hfg_file.h"
#include "model/records.h"
#include "model/text.h"

// What one whole-model or subobject transform has already done, so that a
// path matched by two names, or a subobject reached twice through a broken
// parent chain, moves only once.
struct hfg_transform_session {
  // Subobject whose transform took charge of each path (-1: none yet; -2: a
  // special point or dock moved it).
  std::vector<int> path_owner;
  // Per subobject: reached by this transform, and the translation its
  // attachments received (needed for turrets that follow their base).
  std::vector<char> shifted;
  std::vector<char> moved;
  std::vector<vector3d> geometry_shift;

  explicit hfg_transform_session(const hfg_file& model)
      : path_owner(model.paths.size(), -1),
        shifted(model.subobjects.size(), 0),
        moved(model.subobjects.size(), 0),
        geometry_shift(model.subobjects.size(), vector3d{0, 0, 0}) {}
};

namespace {

bool finite(float f) { return std::isfinite(f); }
bool finite(const vector3d& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
bool finite(const tolvar::matrix& M) {
  for (float e : M.m)
    if (!finite(e)) return false;
  return true;
}
bool usable(const tolvar::matrix& M, const vector3d& t) {
  return finite(M) && finite(t) && finite(M.determinant());
}

// Below this |det M| the inverse is not trusted and normals follow M.
constexpr float singular_limit = 1e-6f;

// How normals and the radii that depend on them follow M.
struct normal_rule {
  tolvar::matrix N;   // applied to normals
  bool by_inverse;    // N is the inverse transpose of M
  float abs_det;
  bool identity;

  explicit normal_rule(const tolvar::matrix& M)
      : N(M), by_inverse(false), abs_det(std::fabs(M.determinant())),
        identity(std::equal(M.m, M.m + 9, tolvar::matrix().m)) {
    if (abs_det > singular_limit) {
      tolvar::matrix inv_t = tolvar::invert(M).transpose();
      if (finite(inv_t)) {
        N = inv_t;
        by_inverse = true;
      }
    }
  }
  vector3d operator()(const vector3d& n) const { return safe_normalize(N * n); }
};

float cube_root_scale(float abs_det) { return std::pow(abs_det, 0.33333334f); }

// The radius of a thruster or glow point follows the change of scale across
// its normal: sqrt(|det M| |M^-T n^|). A point without a direction scales by
// the cube root of |det M| instead of losing its radius.
float glow_radius(float radius, const vector3d& n, const tolvar::matrix& M,
                  const normal_rule& rule) {
  // The shifts between model and subobject coordinates use the identity;
  // they must not wear the radius down by rounding.
  if (rule.identity) return radius;
  float a = magnitude(n);
  if (!(a > 0.00001f)) return radius * cube_root_scale(rule.abs_det);
  if (rule.by_inverse) {
    float k = magnitude(rule.N * (n / a));
    float r = radius * std::sqrt(rule.abs_det * k);
    return finite(r) ? r : 0.0f;
  }
  float d = magnitude(M * n);
  if (!(d > 0.00001f)) return 0.0f;
  float r = radius * std::sqrt(std::fabs(M.determinant() / d * a));
  return finite(r) ? r : 0.0f;
}

void glow_point(hfg_thrust_glow& g, const tolvar::matrix& M, const vector3d& t,
                const normal_rule& rule) {
  g.radius = glow_radius(g.radius, g.normal, M, rule);
  g.position = M * g.position + t;
  g.normal = rule(g.normal);
}

void hardpoint(hfg_hardpoint& h, const tolvar::matrix& M, const vector3d& t,
               const normal_rule& rule) {
  h.normal = rule(h.normal);
  h.point = M * h.point + t;
}

void pvert(hfg_pvert& v, const tolvar::matrix& M, const vector3d& t, float radius_scale) {
  v.position = M * v.position + t;
  v.radius = v.radius * radius_scale;
}

void path(hfg_path& p, const tolvar::matrix& M, const vector3d& t) {
  float k = cube_root_scale(std::fabs(M.determinant()));
  for (hfg_pvert& v : p.verts) pvert(v, M, t, k);
}

void glow_bank(hfg_glow_array& g, const tolvar::matrix& M, const vector3d& t) {
  normal_rule rule(M);
  for (hfg_thrust_glow& p : g.points) glow_point(p, M, t, rule);
}

bool valid_index(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// Where a subobject's origin lies in model coordinates (without the
// autocentre): its offset and those of all its ancestors, the root's
// included. Paths and glow banks are stored in model coordinates, so this is
// the point they must turn about to follow their subobject; leaving the
// root's offset out would swing them about the wrong point whenever the root
// is not at the origin. A parent chain that loops is followed only once.
vector3d model_origin(const hfg_file& model, int index) {
  vector3d sum{0, 0, 0};
  const int n = model.get_subobject_count();
  for (int steps = 0; steps < n && model.valid_subobject(index); ++steps) {
    sum += model.subobjects[index].offset;
    index = model.subobjects[index].parent;
  }
  return sum;
}

}  // namespace

// ---- records -------------------------------------------------------------

void hfg_hardpoint::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  hardpoint(*this, M, t, normal_rule(M));
}

void hfg_slot::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  normal_rule rule(M);
  for (hfg_hardpoint& h : points) hardpoint(h, M, t, rule);
}

void hfg_eye_pos::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  offset = M * offset + t;
  normal = normal_rule(M)(normal);
}

void hfg_turret::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  normal = normal_rule(M)(normal);
  for (vector3d& p : fire_points) p = M * p + t;
}

void hfg_thrust_glow::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  glow_point(*this, M, t, normal_rule(M));
}

void hfg_thruster::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  normal_rule rule(M);
  for (hfg_thrust_glow& g : points) glow_point(g, M, t, rule);
}

void hfg_glow_array::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  glow_bank(*this, M, t);
}

void hfg_pvert::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  pvert(*this, M, t, cube_root_scale(std::fabs(M.determinant())));
}

void hfg_path::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  path(*this, M, t);
}

void hfg_shield_triangle::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  face_normal = normal_rule(M)(face_normal);
  for (vector3d& c : corners) c = M * c + t;
  if (M.determinant() < 0) std::swap(corners[0], corners[2]);
}

void hfg_insig_face::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  for (vector3d& p : point) p = M * p + t;
  if (M.determinant() < 0) {
    std::swap(point[0], point[2]);
    std::swap(u[0], u[2]);
    std::swap(v[0], v[2]);
  }
}

void hfg_insig_generator::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  // The projection and up vectors are directions in space, not surface
  // normals: they follow M itself.
  position = M * position + t;
  projection = safe_normalize(M * projection);
  up = safe_normalize(M * up);
}

void hfg_insig::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  offset = M * offset + t;
  for (hfg_insig_face& f : faces) f.transform(M, vector3d{0, 0, 0});
  generator.transform(M, t);
}

void hfg_special::transform(hfg_file& model, const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  point = M * point + t;
  radius = radius * cube_root_scale(std::fabs(M.determinant()));
  for (hfg_path& p : model.paths)
    if (path_attached(p.parent, name)) path(p, M, t);
}

void hfg_dock_point::transform(hfg_file& model, const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  normal_rule rule(M);
  for (hfg_hardpoint& h : points) hardpoint(h, M, t, rule);
  std::vector<char> done(model.paths.size(), 0);
  for (int i : paths) {
    if (!valid_index(i, model.paths.size()) || done[i]) continue;
    done[i] = 1;
    path(model.paths[i], M, t);
  }
}

// ---- subobjects ----------------------------------------------------------

void hfg_sobj::transform(hfg_file& model, int index, const tolvar::matrix& M, const vector3d& t,
                         bool rotate_offset, bool translate_geometry) {
  if (!model.valid_subobject(index) || !usable(M, t)) return;
  hfg_transform_session session(model);
  if (parent == -1) translate_geometry = true;
  shift_attachments_to_local(model, index, &session);
  transform_recursive(model, index, M, t, rotate_offset, translate_geometry, &session);
}

void hfg_sobj::shift_attachments_to_local(hfg_file& model, int index,
                                          hfg_transform_session* session) {
  if (!model.valid_subobject(index)) return;
  hfg_transform_session local(model);
  if (!session) session = &local;
  if (session->shifted[index]) return;  // a parent chain that loops back
  session->shifted[index] = 1;

  const vector3d d = -1.0f * model_origin(model, index);
  const tolvar::matrix I;
  for (int i = 0; i < model.get_subobject_count(); ++i)
    if (model.subobjects[i].parent == index && i != index)
      model.subobjects[i].shift_attachments_to_local(model, i, session);
  for (size_t p = 0; p < model.paths.size(); ++p) {
    if (session->path_owner[p] != -1 || !path_attached(model.paths[p].parent, name)) continue;
    session->path_owner[p] = index;
    path(model.paths[p], I, d);
  }
  for (hfg_glow_array& g : model.glow_banks)
    if (g.parent_subobject == index) glow_bank(g, I, d);
}

void hfg_sobj::transform_recursive(hfg_file& model, int index, const tolvar::matrix& M,
                                   const vector3d& t, bool rotate_offset, bool translate_geometry,
                                   hfg_transform_session* session) {
  if (!model.valid_subobject(index) || !usable(M, t)) return;
  hfg_transform_session local(model);
  if (!session) session = &local;
  if (session->moved[index]) return;
  session->moved[index] = 1;

  vector3d s = t;
  if (rotate_offset) offset = M * offset;
  if (!translate_geometry) {
    offset = offset + t;
    s = vector3d{0, 0, 0};
  }
  session->geometry_shift[index] = s;

  const normal_rule rule(M);
  const bool flip = M.determinant() < 0;
  for (hfg_polygon& p : polygons) {
    p.normal = rule(p.normal);
    p.centre = M * p.centre + s;
    for (hfg_polygon_vertex& v : p.verts) {
      v.point = M * v.point + s;
      v.normal = rule(v.normal);
    }
    if (flip) std::reverse(p.verts.begin(), p.verts.end());
  }

  // Store before the children run: their accumulated offsets read ours.
  if (&model.subobjects[index] != this) model.set_subobject(index, *this);

  for (int i = 0; i < model.get_subobject_count(); ++i)
    if (model.subobjects[i].parent == index && i != index)
      model.subobjects[i].transform_recursive(model, i, M, s, true, false, session);

  for (hfg_turret& tu : model.turrets)
    if (tu.arm_subobject == index) tu.transform(M, s);
  for (hfg_eye_pos& e : model.eyes)
    if (e.parent_subobject == index) e.transform(M, s);

  const vector3d A = model_origin(model, index);
  for (size_t p = 0; p < model.paths.size(); ++p) {
    int& owner = session->path_owner[p];
    // Without a preceding shift (a direct call) the matching paths are
    // taken here.
    if (owner == -1 && path_attached(model.paths[p].parent, name)) owner = index;
    if (owner == index) path(model.paths[p], M, s + A);
  }
  for (hfg_glow_array& g : model.glow_banks)
    if (g.parent_subobject == index) glow_bank(g, M, s + A);

  model.mark_subobject_changed(index);
}

// ---- the whole model -----------------------------------------------------

void hfg_file::transform(const tolvar::matrix& M, const vector3d& t) {
  if (!usable(M, t)) return;
  hfg_transform_session session(*this);

  for (int i = 0; i < get_subobject_count(); ++i) {
    if (subobjects[i].parent != -1) continue;
    subobjects[i].shift_attachments_to_local(*this, i, &session);
    subobjects[i].transform_recursive(*this, i, M, t, true, true, &session);
  }

  // What hangs on no subobject the roots reached moves with the model
  // directly. Turrets follow their arm, else their base, else the model.
  auto reached = [&](int i) { return valid_index(i, subobjects.size()) && session.moved[i]; };
  for (hfg_turret& tu : turrets) {
    if (reached(tu.arm_subobject)) continue;
    if (reached(tu.base_subobject))
      tu.transform(M, session.geometry_shift[tu.base_subobject]);
    else
      tu.transform(M, t);
  }
  for (hfg_eye_pos& e : eyes)
    if (!reached(e.parent_subobject)) e.transform(M, t);
  for (hfg_glow_array& g : glow_banks)
    if (!reached(g.parent_subobject)) glow_bank(g, M, t);

  // Every path not yet taken by a subobject moves exactly once: with its
  // special point, with a dock that lists it, or on its own.
  for (hfg_special& sp : specials) {
    sp.point = M * sp.point + t;
    sp.radius = sp.radius * cube_root_scale(std::fabs(M.determinant()));
    for (size_t p = 0; p < paths.size(); ++p) {
      if (session.path_owner[p] != -1 || !path_attached(paths[p].parent, sp.name)) continue;
      session.path_owner[p] = -2;
      path(paths[p], M, t);
    }
  }
  for (hfg_slot& b : weapon_banks) b.transform(M, t);
  {
    normal_rule rule(M);
    for (hfg_dock_point& d : docks) {
      for (hfg_hardpoint& h : d.points) hardpoint(h, M, t, rule);
      for (int p : d.paths) {
        if (!valid_index(p, paths.size()) || session.path_owner[p] != -1) continue;
        session.path_owner[p] = -2;
        path(paths[p], M, t);
      }
    }
  }
  for (hfg_thruster& th : thrusters) th.transform(M, t);
  for (hfg_shield_triangle& s : shield_triangles) s.transform(M, t);
  for (hfg_insig& in : insignia) in.transform(M, t);
  for (size_t p = 0; p < paths.size(); ++p)
    if (session.path_owner[p] == -1) path(paths[p], M, t);

  header.mass_center = M * header.mass_center + t;
  header.mass = header.mass * std::fabs(M.determinant());
}
