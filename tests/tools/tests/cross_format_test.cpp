// Every chain of two and three saves and opens across HBX, POF, COB and DAE,
// through the same dispatch the open and save workers use. Each step must
// succeed, give a sane model (finite numbers, references in range) and keep
// what both formats of the step carry: the detail-0 polygons and their area,
// subobject names, used texture names and special points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/geometry_checks.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"
#include "tools/convert_formats.h"

namespace {

// Sends several source models through chains of saves and opens and compares each reopened model
// with the one that went into that step, not with the first source. The free functions reduce a
// model to things that can be compared after a format has reordered or renamed its parts: area,
// name sets, boxes and textual links. The fixture's step() does one save, open and comparison, and
// the parameterised test nests these steps so that the output of one is the input of the next. A
// failed save or open cuts off only the chains that would build on it.
const char* format_name(model_format f) {
  switch (f) {
    case model_format::hbx: return "hbx";
    case model_format::pof: return "pof";
    case model_format::cob: return "cob";
    case model_format::dae: return "dae";
    default: return "?";
  }
}

// Collects every fault the sanity check finds, as text.
struct sanity {
  std::vector<std::string> faults;
  int untextured_by_range = 0;  // texture index outside the list, not -1

  void fault(const std::string& what) { faults.push_back(what); }
  // NaN and both infinities fail this test. The vector version below passes each component through
  // here, so a message names the bad axis.
  void f(float v, const std::string& what) {
    if (!std::isfinite(v)) fault(what + " not finite");
  }
  void v(const vector3d& p, const std::string& what) {
    f(p.x, what + ".x");
    f(p.y, what + ".y");
    f(p.z, what + ".z");
  }
};

// Gathers faults instead of asserting, so the caller chooses what they mean: step() reports each
// one as a failure, while the test requires a source to have none before any chain starts. The
// index -1 is accepted as "no parent" for subobjects, eyes and glow banks, but is a fault in the
// detail, debris, turret and dock path references.
sanity check_sane(const hfg_file& m) {
  sanity s;
  const int n = static_cast<int>(m.subobjects.size());
  auto sub_ok = [&](int i) { return i >= 0 && i < n; };
  const header_data& h = m.header;
  s.f(h.max_radius, "header radius");
  s.v(h.bbox_min, "header bbox_min");
  s.v(h.bbox_max, "header bbox_max");
  s.f(h.mass, "header mass");
  s.v(h.mass_center, "header mass centre");
  // Maps 0 to 8 onto row and column of the 3 by 3 matrix; k = 5 reads row 1, column 2.
  for (int k = 0; k < 9; ++k) s.f(h.moment_of_inertia.at(k / 3, k % 3), "moment of inertia");
  for (const auto& c : h.cross_sections) {
    s.f(c.depth, "cross section depth");
    s.f(c.radius, "cross section radius");
  }
  for (int d : h.detail_levels)
    if (!sub_ok(d)) s.fault("detail level " + std::to_string(d) + " out of range");
  for (int d : h.debris)
    if (!sub_ok(d)) s.fault("debris " + std::to_string(d) + " out of range");
  s.v(m.autocentre, "autocentre");
  // The cache must have one entry for each subobject, so code that rebuilds the subobject list has
  // to rebuild both together, as make_reversed_ship does.
  if (m.bsp_cache.size() != m.subobjects.size()) s.fault("BSP cache size differs from subobjects");
  for (int i = 0; i < n; ++i) {
    const hfg_sobj& o = m.subobjects[i];
    const std::string w = "subobject " + std::to_string(i) + " (" + o.name + ")";
    if (o.parent != -1 && (!sub_ok(o.parent) || o.parent == i))
      s.fault(w + " parent " + std::to_string(o.parent));
    s.f(o.radius, w + " radius");
    s.v(o.offset, w + " offset");
    s.v(o.geometric_center, w + " centre");
    s.v(o.bbox_min, w + " bbox_min");
    s.v(o.bbox_max, w + " bbox_max");
    for (size_t p = 0; p < o.polygons.size(); ++p) {
      const hfg_polygon& poly = o.polygons[p];
      const std::string pw = w + " polygon " + std::to_string(p);
      if (poly.verts.size() < 3) s.fault(pw + " has " + std::to_string(poly.verts.size()) + " corners");
      // An index outside the list is only counted, not reported as a fault, because the rich
      // source carries such a polygon on purpose and must still pass the check on sources. The
      // value -1 is the ordinary way to say "no texture" and is not counted.
      if (poly.texture != -1 && (poly.texture < 0 || poly.texture >= int(m.textures.size())))
        ++s.untextured_by_range;
      s.v(poly.normal, pw + " normal");
      for (const auto& c : poly.verts) {
        s.v(c.point, pw + " corner");
        s.v(c.normal, pw + " corner normal");
        s.f(c.u, pw + " u");
        s.f(c.v, pw + " v");
        s.f(c.smoothing, pw + " smoothing");
      }
    }
  }
  // Cycles in the parent chains.
  for (int i = 0; i < n; ++i) {
    // A chain without a cycle has fewer than n ancestors, so more than n steps proves that a
    // subobject came up twice. Subobjects that merely hang below a cycle are reported too. A
    // parent out of range ends the walk here, as the loop above has already reported it.
    int steps = 0;
    for (int p = m.subobjects[i].parent; p >= 0 && p < n; p = m.subobjects[p].parent)
      if (++steps > n) {
        s.fault("parent cycle through subobject " + std::to_string(i));
        break;
      }
  }
  for (const auto& e : m.eyes) {
    if (e.parent_subobject != -1 && !sub_ok(e.parent_subobject))
      s.fault("eye parent " + std::to_string(e.parent_subobject));
    s.v(e.offset, "eye offset");
    s.v(e.normal, "eye normal");
  }
  for (const auto& sp : m.specials) {
    s.v(sp.point, "special " + sp.name);
    s.f(sp.radius, "special radius " + sp.name);
  }
  for (const auto& b : m.weapon_banks)
    for (const auto& p : b.points) {
      s.v(p.point, "gun point");
      s.v(p.normal, "gun normal");
    }
  for (const auto& t : m.turrets) {
    // Both parts must be real subobjects; unlike an eye or a glow bank, a turret may not use -1.
    if (!sub_ok(t.base_subobject)) s.fault("turret base " + std::to_string(t.base_subobject));
    if (!sub_ok(t.arm_subobject)) s.fault("turret arm " + std::to_string(t.arm_subobject));
    s.v(t.normal, "turret normal");
    for (const auto& p : t.fire_points) s.v(p, "turret fire point");
  }
  for (const auto& d : m.docks) {
    for (int p : d.paths)
      if (p < 0 || p >= int(m.paths.size())) s.fault("dock path " + std::to_string(p));
    for (const auto& p : d.points) {
      s.v(p.point, "dock point");
      s.v(p.normal, "dock normal");
    }
  }
  for (const auto& t : m.thrusters)
    for (const auto& g : t.points) {
      s.v(g.position, "thruster position");
      s.v(g.normal, "thruster normal");
      s.f(g.radius, "thruster radius");
    }
  for (const auto& t : m.shield_triangles) {
    s.v(t.face_normal, "shield normal");
    for (const auto& c : t.corners) s.v(c, "shield corner");
  }
  for (const auto& in : m.insignia) {
    s.v(in.offset, "insignia offset");
    for (const auto& fc : in.faces)
      for (int k = 0; k < 3; ++k) {
        s.v(fc.point[k], "insignia corner");
        s.f(fc.u[k], "insignia u");
        s.f(fc.v[k], "insignia v");
      }
  }
  for (const auto& p : m.paths)
    for (const auto& pv : p.verts) {
      s.v(pv.position, "path vertex " + p.name);
      s.f(pv.radius, "path radius " + p.name);
    }
  for (const auto& g : m.glow_banks) {
    if (g.parent_subobject != -1 && !sub_ok(g.parent_subobject))
      s.fault("glow parent " + std::to_string(g.parent_subobject));
    for (const auto& p : g.points) {
      s.v(p.position, "glow position");
      s.v(p.normal, "glow normal");
      s.f(p.radius, "glow radius");
    }
  }
  return s;
}

double polygon_area(const hfg_polygon& p) {
  if (p.verts.size() < 3) return 0;
  double x = 0, y = 0, z = 0;
  const vector3d& a = p.verts[0].point;
  // Fans out from corner 0 and adds the cross products as signed vectors, taking the length only
  // at the end. In a flat concave polygon the triangles that turn the other way then subtract, and
  // the area stays right. A unit square gives two products of length 1, whose sum 2 is halved to
  // 1.
  for (size_t k = 1; k + 1 < p.verts.size(); ++k) {
    const vector3d& b = p.verts[k].point;
    const vector3d& c = p.verts[k + 1].point;
    double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    x += uy * vz - uz * vy;
    y += uz * vx - ux * vz;
    z += ux * vy - uy * vx;
  }
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// Polygons and area of the detail-0 root and all its descendants.
struct geometry {
  int polygons = 0;
  // step() uses this count to relax the polygon comparison for COB and DAE.
  int large_polygons = 0;  // more than 20 corners: the COB and DAE filter may split them
  double area = 0;
};

geometry detail0_geometry(const hfg_file& m) {
  geometry g;
  if (m.header.detail_levels.empty()) return g;
  const int root = m.header.detail_levels[0];
  const int n = static_cast<int>(m.subobjects.size());
  for (int i = 0; i < n; ++i) {
    bool in_tree = false;
    int steps = 0;
    // The walk starts at the subobject itself, so the root counts as part of its own tree. The
    // step limit ends it on a parent cycle, which would otherwise loop for ever.
    for (int p = i; p >= 0 && p < n && steps <= n; p = m.subobjects[p].parent, ++steps)
      if (p == root) {
        in_tree = true;
        break;
      }
    if (!in_tree) continue;
    for (const auto& poly : m.subobjects[i].polygons) {
      ++g.polygons;
      if (poly.verts.size() > 20) ++g.large_polygons;
      g.area += polygon_area(poly);
    }
  }
  return g;
}

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Looks at the subobject alone, not at its ancestors: a turret below a detail level is neither, so
// its name still takes part in the comparisons.
bool is_detail_or_debris(const hfg_file& m, int i) {
  const auto& d = m.header.detail_levels;
  const auto& b = m.header.debris;
  return std::find(d.begin(), d.end(), i) != d.end() || std::find(b.begin(), b.end(), i) != b.end();
}

// Names of the subobjects that every format keeps by name: COLLADA renames
// detail levels and debris, COB folds case.
std::multiset<std::string> kept_names(const hfg_file& m) {
  // A multiset keeps repeated names apart. The ship has two subobjects named Turret01-Base, and a
  // plain set would not notice the loss of one.
  std::multiset<std::string> out;
  for (int i = 0; i < int(m.subobjects.size()); ++i)
    if (!is_detail_or_debris(m, i)) out.insert(lower(m.subobjects[i].name));
  return out;
}

// Texture names the polygons use, without case and extension (COB and DAE
// keep the file name of a map).
std::string texture_key(std::string t) {
  // The folder is cut off before the extension, so a dot in a folder name does no harm: "a.b/Hull"
  // becomes "hull", whereas cutting at the last dot first would leave "a". "maps/Panel.dds"
  // becomes "panel".
  t = lower(t);
  auto slash = t.find_last_of("/\\");
  if (slash != std::string::npos) t = t.substr(slash + 1);
  auto dot = t.rfind('.');
  if (dot != std::string::npos) t = t.substr(0, dot);
  return t;
}

// A set makes the result independent of the order of the texture list and of entries that no
// polygon uses. Indices outside the list and empty names are left out, so a polygon without a
// valid texture neither adds a key nor reads past the end.
std::set<std::string> used_textures(const hfg_file& m) {
  std::set<std::string> out;
  for (const auto& o : m.subobjects)
    for (const auto& p : o.polygons)
      if (p.texture >= 0 && p.texture < int(m.textures.size()) && !m.textures[p.texture].empty())
        out.insert(texture_key(m.textures[p.texture]));
  return out;
}

hfg_file make_textured_cube() {
  hfg_file m;
  m.textures = {"hull01.tga", "Panel.dds"};
  hfg_sobj s;
  s.name = "detail0";
  const float c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Outward faces, counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    hfg_polygon p;
    // Alternates the two textures, so faces 0, 2 and 4 use the first and 1, 3 and 5 the second;
    // swapped or merged texture indices still leave both names in use only if both survive the
    // trip.
    p.texture = f % 2;
    p.normal = {normals[f][0], normals[f][1], normals[f][2]};
    for (int k = 0; k < 4; ++k) {
      hfg_polygon_vertex v;
      const float* q = c[faces[f][k]];
      v.point = {q[0], q[1], q[2]};
      v.normal = p.normal;
      // Corners 0 to 3 get (0,0), (1,0), (1,1) and (0,1), one full turn around the texture.
      v.u = (k == 1 || k == 2) ? 1.0f : 0.0f;
      v.v = k >= 2 ? 1.0f : 0.0f;
      v.smoothing = 0;
      p.verts.push_back(v);
    }
    s.polygons.push_back(p);
  }
  s.bbox_min = {-1, -1, -1};
  s.bbox_max = {1, 1, 1};
  // The distance from the centre to a corner (1, 1, 1), about 1.732.
  s.radius = std::sqrt(3.0f);
  m.add_subobject(&s);
  m.header.detail_levels = {0};
  m.header.max_radius = s.radius;
  m.header.bbox_min = s.bbox_min;
  m.header.bbox_max = s.bbox_max;
  hfg_special sp;
  sp.name = "$engine01";
  sp.point = {0, 0, -1.5f};
  sp.radius = 0.5f;
  m.add_special(&sp);
  return m;
}

// The rich fixture with its second detail level as a root of its own, as
// detail levels stand in a model file.
// Its polygons lie on lines; here they become regular polygons of real area,
// and detail 0 gains one concave polygon of 24 corners (beyond the COB
// filter's limit) and one whose texture index names no texture.
hfg_file make_rich_roots() {
  hfg_file m = make_rich_model();
  m.subobjects[2].parent = -1;
  for (auto& s : m.subobjects)
    for (size_t k = 0; k < s.polygons.size(); ++k) {
      auto& verts = s.polygons[k].verts;
      const size_t n = verts.size();
      for (size_t c = 0; c < n; ++c) {
        // Spreads the corners evenly over a unit circle and moves polygon k by 3k along x, so
        // neighbours of width 2 do not overlap. Corner 1 of 4 in polygon 2 lands at (6, 1), with
        // its old z kept.
        const float a = 6.2831853f * float(c) / float(n);
        verts[c].point = {std::cos(a) + 3.0f * float(k), std::sin(a), verts[c].point.z};
      }
    }
  hfg_polygon big = m.subobjects[0].polygons[0];
  // The new corners are copies of corner 0, so they have its normal and texture coordinates; only
  // their positions are replaced below.
  big.verts.resize(24, big.verts[0]);
  for (size_t c = 0; c < big.verts.size(); ++c) {
    const float a = 6.2831853f * float(c) / 24.0f;
    // Radii 2 and 1 take turns, which gives a star with 12 points. Its area is 24 triangles of 0.5
    // * 2 * 1 * sin(15 degrees), about 6.21 in all, and a split into smaller polygons must keep
    // that sum.
    const float r = c % 2 ? 1.0f : 2.0f;  // a star: concave
    big.verts[c].point = {r * std::cos(a), r * std::sin(a), -2.0f};
  }
  m.subobjects[0].polygons.push_back(big);
  hfg_polygon odd = m.subobjects[0].polygons[1];
  odd.texture = 7;
  // Moves the copy to a plane of its own, away from the polygon it was copied from.
  for (auto& v : odd.verts) v.point.z = 5.0f;
  m.subobjects[0].polygons.push_back(odd);
  return m;
}

// Holds a function and not a finished model, so the source is built while its test runs.
// make_molecule depends on this, since it opens a file and reports through a test expectation.
struct source_case {
  const char* name;
  hfg_file (*make)();
};

hfg_file make_molecule() {
  hfg_file m;
  const int r = open_model(m, std::string(HFG2_CORPUS) + "/cob/molecule.cob", model_format::cob, nullptr);
  // ASSERT_EQ cannot be used here, as it returns without a value and this function has to return a
  // model. The test itself stops on a source without subobjects.
  EXPECT_EQ(r, 0) << "molecule.cob does not open";
  return m;
}

// A box of polygons centred on c with half sizes h, texture t.
void add_box(hfg_sobj& s, vector3d c, vector3d h, int t) {
  const float k[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                           {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (int f = 0; f < 6; ++f) {
    hfg_polygon p;
    p.texture = t;
    p.normal = {normals[f][0], normals[f][1], normals[f][2]};
    for (int q = 0; q < 4; ++q) {
      hfg_polygon_vertex v;
      const float* e = k[faces[f][q]];
      // The centre is in the subobject's own coordinates, to which its offset is still added. With
      // centre z 0.5 and half size 0.5, as for the turret arm, the box runs from z 0 to 1 and so
      // starts at the pivot.
      v.point = {c.x + h.x * e[0], c.y + h.y * e[1], c.z + h.z * e[2]};
      v.normal = p.normal;
      v.u = (q == 1 || q == 2) ? 1.0f : 0.0f;
      v.v = q >= 2 ? 1.0f : 0.0f;
      v.smoothing = 0;
      p.verts.push_back(v);
    }
    s.polygons.push_back(p);
  }
}

// A ship as a user builds one: detail 0 off the origin with a turret (base
// and arm) two levels down, a second detail level with a copy of the turret, a debris piece off the
// origin, and every point list hanging on them.
hfg_file make_ship() {
  hfg_file m;
  m.textures = {"Hull01.tga", "turret.dds", "debris.png"};
  hfg_sobj hull;
  hull.name = "detail0";
  hull.offset = {0.5f, 0, 2};
  add_box(hull, {0, 0, 0}, {4, 1, 8}, 0);
  // The order of these calls fixes the indices used further down: hull 0, base 1, arm 2, second
  // detail level 3, debris 4, and the turret copies 5 and 6. Adding a subobject in between means
  // changing the parents, the header lists and the references of turret, eye and glow bank.
  m.add_subobject(&hull);
  hfg_sobj base;
  base.name = "Turret01-Base";
  base.parent = 0;
  base.offset = {0, 1.5f, 1};
  base.movement_type = 1;
  base.movement_axis = 2;
  add_box(base, {0, 0, 0}, {0.5f, 0.25f, 0.5f}, 1);
  m.add_subobject(&base);
  hfg_sobj arm;
  arm.name = "Turret01-Arms";
  arm.parent = 1;
  arm.offset = {0, 0.5f, 0};
  arm.movement_type = 1;
  arm.movement_axis = 1;
  add_box(arm, {0, 0, 0.5f}, {0.1f, 0.1f, 0.5f}, 1);
  m.add_subobject(&arm);
  hfg_sobj lod1;
  lod1.name = "detail1";
  lod1.offset = {0.5f, 0, 2};
  add_box(lod1, {0, 0, 0}, {4, 1, 8}, 0);
  m.add_subobject(&lod1);
  hfg_sobj debris;
  debris.name = "debris01";
  debris.offset = {3, 0, -1};
  add_box(debris, {0, 0, 0}, {1, 1, 1}, 2);
  m.add_subobject(&debris);
  // Detail 1 has its own copies of the turret, under the same names.
  base.parent = 3;
  m.add_subobject(&base);
  // Index 5 is the base copy just added. With parent 1 left in place, the second arm would hang on
  // the turret of detail 0.
  arm.parent = 5;
  m.add_subobject(&arm);
  m.header.detail_levels = {0, 3};
  m.header.debris = {4};
  m.header.max_radius = 10;
  // In model coordinates: the hull's offset (0.5, 0, 2) and half sizes (4, 1, 8) give x from -3.5
  // to 4.5 and z from -6 to 10.
  m.header.bbox_min = {-3.5f, -1, -6};
  m.header.bbox_max = {4.5f, 2.2f, 10};
  m.header.mass = 100;

  hfg_turret t;
  t.base_subobject = 1;
  t.arm_subobject = 2;
  t.normal = {0, 1, 0};
  t.fire_points = {{0.05f, 0, 1}, {-0.05f, 0, 1}};
  m.add_turret(t);
  hfg_special sp;
  sp.name = "$engine01";
  sp.point = {0.5f, 0, -6.5f};
  sp.radius = 2;
  m.add_special(&sp);
  hfg_thruster th;
  th.properties = "$engine_subsystem=$engine01";
  th.points = {{{0.5f, 0, -6.2f}, {0, 0, -1}, 1}};
  m.add_thruster(&th);
  hfg_path served;
  served.name = "$path01";
  // Names the special point above, which makes that point the owner of this path; kept_paths
  // relies on such a match when it predicts what DAE returns.
  served.parent = "$engine01";
  served.verts = {{{0.5f, 0, -10}, 1}, {{0.5f, 0, -20}, 1}};
  m.add_path(&served);
  hfg_path bay;
  // Has no parent, so it counts as kept in DAE by its name and by the dock below that lists it.
  bay.name = "bay01";
  bay.verts = {{{0.5f, -3, 0}, 1}, {{0.5f, -10, 0}, 1}};
  m.add_path(&bay);
  hfg_dock_point d;
  d.properties = "$name=bay01";
  // An index into the path list, where bay01 is the second entry. It does not refer to a
  // subobject, so the reversed ship leaves it alone.
  d.paths = {1};
  d.points = {{{0.5f, -1, 0}, {0, -1, 0}}, {{0.5f, -1, 1}, {0, -1, 0}}};
  m.add_dock(&d);
  hfg_slot gun;
  gun.points = {{{1, 0, 10}, {0, 0, 1}}, {{0, 0, 10}, {0, 0, 1}}};
  m.add_weapon_bank(&gun);
  hfg_eye_pos eye;
  eye.parent_subobject = 0;
  eye.offset = {0, 1.2f, 3};
  m.add_eye(&eye);
  hfg_glow_array g;
  // Hangs the glow two levels below detail 0, on the arm, so its link is checked through a whole
  // parent chain.
  g.parent_subobject = 2;
  g.on_time = 100;
  g.off_time = 50;
  g.properties = "$glow_texture=glow01";
  g.points = {{{0, 0, 1.1f}, {0, 0, 0}, 0.2f}};
  m.add_glow_bank(&g);
  return m;
}

// The ship with its subobjects in reverse order, so that every child comes
// before its parent and detail 0 is the last, and with an empty helper
// subobject under the hull.
hfg_file make_reversed_ship() {
  hfg_file ship = make_ship();
  hfg_sobj helper;
  helper.name = "helper01";
  helper.parent = 0;
  helper.offset = {0, -1, 0};
  ship.add_subobject(&helper);
  const int n = ship.get_subobject_count();
  // Mirrors an index: with the helper there are 8 subobjects, so detail 0 moves from 0 to 7, the
  // turret base from 1 to 6 and the debris from 4 to 3. A value such as -1 passes unchanged and
  // keeps its meaning of "none".
  auto map = [n](int i) { return i < 0 || i >= n ? i : n - 1 - i; };
  hfg_file m = ship;
  // The copy keeps the other lists, while subobjects and cache are emptied together and filled
  // again by add_subobject, so their sizes stay equal.
  m.subobjects.clear();
  m.bsp_cache.clear();
  for (int i = n - 1; i >= 0; --i) {
    hfg_sobj s = ship.subobjects[i];
    s.parent = map(s.parent);
    m.add_subobject(&s);
  }
  // From here on, everything that refers to a subobject by index is mapped in the same way. A new
  // kind of reference in make_ship needs its own line here, or it would point at a different
  // subobject after the reversal.
  for (int& d : m.header.detail_levels) d = map(d);
  for (int& d : m.header.debris) d = map(d);
  for (auto& t : m.turrets) {
    t.base_subobject = map(t.base_subobject);
    t.arm_subobject = map(t.arm_subobject);
  }
  for (auto& e : m.eyes) e.parent_subobject = map(e.parent_subobject);
  for (auto& g : m.glow_banks) g.parent_subobject = map(g.parent_subobject);
  return m;
}

// The test and case_name look sources up by position, and the parameter range follows the size of
// this array, so a new entry is run without further changes.
const source_case sources[] = {
    {"rich", make_rich_roots},
    {"cube", make_textured_cube},
    {"molecule", make_molecule},
    {"ship", make_ship},
    {"reversed_ship", make_reversed_ship},
};

// Supplies the first format as a test parameter and the second and third in the loops of the test.
const model_format formats[] = {model_format::hbx, model_format::pof, model_format::cob,
                                model_format::dae};

// The corners of the detail-0 tree in model coordinates, lowest and highest.
point_list detail0_box(const hfg_file& m) {
  // The start values lie beyond the range of the models, so the first corner replaces them. A tree
  // without corners returns them as they are, and two such trees compare as equal.
  vector3d lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  if (m.header.detail_levels.empty()) return {};
  const int root = m.header.detail_levels[0];
  const int n = static_cast<int>(m.subobjects.size());
  for (int i = 0; i < n; ++i) {
    vector3d off{0, 0, 0};
    bool in_tree = false;
    int steps = 0;
    // Goes on past the detail root to the top of the chain, because the offsets on the way all
    // count; that is why finding the root sets a flag and does not end the loop as in
    // detail0_geometry. For the ship's first turret arm the sum is (0.5, 2, 3).
    for (int p = i; p >= 0 && p < n && steps <= n; p = m.subobjects[p].parent, ++steps) {
      off.x += m.subobjects[p].offset.x;
      off.y += m.subobjects[p].offset.y;
      off.z += m.subobjects[p].offset.z;
      if (p == root) in_tree = true;
    }
    if (!in_tree) continue;
    for (const auto& poly : m.subobjects[i].polygons)
      for (const auto& c : poly.verts) {
        lo = {std::min(lo.x, c.point.x + off.x), std::min(lo.y, c.point.y + off.y),
              std::min(lo.z, c.point.z + off.z)};
        hi = {std::max(hi.x, c.point.x + off.x), std::max(hi.y, c.point.y + off.y),
              std::max(hi.z, c.point.z + off.z)};
      }
  }
  return {lo, hi};
}

// Subtracting the low corner from the high one removes any shift of the whole model, leaving only
// its size: the ship's x range of -3.5 to 4.5 becomes 8. An empty box is passed on unchanged.
point_list box_extent(const hfg_file& m) {
  point_list b = detail0_box(m);
  if (b.size() != 2) return b;
  return {{b[1].x - b[0].x, b[1].y - b[0].y, b[1].z - b[0].z}};
}

// Where a subobject reference points: the name of the subobject and the
// detail level (by its place in the list) or debris piece its tree hangs on.
std::string where(const hfg_file& m, int i) {
  // Gives a text that does not depend on index order. The ship's two arms become "turret01-arms in
  // detail level 0" and "turret01-arms in detail level 1", so a turret linked to the copy in the
  // wrong detail level is noticed although the names are the same.
  const int n = static_cast<int>(m.subobjects.size());
  if (i < 0 || i >= n) return "none";
  int root = i;
  // Climbs to the topmost ancestor, with a step limit in case the parents form a cycle.
  for (int steps = 0; m.subobjects[root].parent >= 0 && m.subobjects[root].parent < n && steps <= n; ++steps)
    root = m.subobjects[root].parent;
  const auto& d = m.header.detail_levels;
  const auto& b = m.header.debris;
  std::string tree = "root";
  if (std::find(d.begin(), d.end(), root) != d.end())
    tree = "detail level " + std::to_string(std::find(d.begin(), d.end(), root) - d.begin());
  else if (std::find(b.begin(), b.end(), root) != b.end())
    tree = "debris " + std::to_string(std::find(b.begin(), b.end(), root) - b.begin());
  // A detail level or debris piece may come back under another name, so a fixed word replaces it;
  // its place in the header list still tells which one it is.
  std::string name = is_detail_or_debris(m, i) ? std::string("(root)") : lower(m.subobjects[i].name);
  return name + " in " + tree;
}

// Entries stay in turret order, so turrets that trade places in the list fail the comparison as
// well.
std::vector<std::string> turret_links(const hfg_file& m) {
  std::vector<std::string> out;
  for (const auto& t : m.turrets) out.push_back(where(m, t.base_subobject) + " / " + where(m, t.arm_subobject));
  return out;
}
std::vector<std::string> attachment_links(const hfg_file& m) {
  std::vector<std::string> out;
  for (const auto& e : m.eyes) out.push_back("eye on " + where(m, e.parent_subobject));
  for (const auto& g : m.glow_banks) out.push_back("glow on " + where(m, g.parent_subobject));
  return out;
}

void expect_points(const point_list& to, const point_list& from, const std::string& what) {
  EXPECT_EQ(to.size(), from.size()) << what;
  // After a size mismatch the loop still compares the points both lists have, without reading past
  // the shorter one.
  for (size_t i = 0; i < std::min(to.size(), from.size()); ++i) {
    // The tolerance grows with the distance from the origin and never falls below 0.001. For (0.5,
    // 0, -20) it is 0.0205.
    const float tol = 1e-3f * std::max(1.0f, std::fabs(from[i].x) + std::fabs(from[i].y) + std::fabs(from[i].z));
    EXPECT_TRUE(vectors_near(to[i], from[i], tol)) << what << " #" << i;
  }
}

// COLLADA writes a path under the subobject, special point or dock it
// serves; a path that serves none is read back only when its name begins
// with "bay".
size_t kept_paths(const hfg_file& m, model_format f) {
  // The remaining formats are expected to return the whole list, so ownership matters only for
  // DAE.
  if (f != model_format::dae) return m.paths.size();
  size_t n = 0;
  for (size_t k = 0; k < m.paths.size(); ++k) {
    const hfg_path& p = m.paths[k];
    std::string name = lower(p.name);
    if (!name.empty() && name[0] == '$') name.erase(0, 1);
    // A test for the prefix, made after a leading "$" is removed, so "$Bay01" counts as well as
    // "bay01". For the ship both paths are owned, one by a special point and one by its name and
    // dock, and the result is 2.
    bool owned = name.rfind("bay", 0) == 0;
    for (const auto& d : m.docks)
      owned = owned || std::find(d.paths.begin(), d.paths.end(), int(k)) != d.paths.end();
    for (const auto& s : m.subobjects) owned = owned || lower(s.name) == lower(p.parent);
    for (const auto& s : m.specials) owned = owned || lower(s.name) == lower(p.parent);
    if (owned) ++n;
  }
  return n;
}

// Which lists a format keeps (by their number of entries).
struct carried {
  bool eyes, weapon_banks, docks, glow_banks;
};
// A false value skips the comparison for that step only. The next step starts from the model that
// COB returned, so a list lost there is not reported again by later formats.
carried carried_by(model_format f) {
  if (f == model_format::cob) return {false, false, false, false};
  return {true, true, true, true};
}

class cross_format : public ::testing::TestWithParam<std::tuple<int, model_format>> {
 protected:
  temp_dir dir;
  // Numbers the files so that steps of one test do not overwrite each other: step0.hbx, step1.pof
  // and so on.
  int step_counter = 0;

  // Saves `from` in format f, opens it again into `to` and checks the step.
  // `chain` names the formats so far; false when the step failed.
  bool step(const hfg_file& from, model_format f, hfg_file& to, const std::string& chain) {
    SCOPED_TRACE(chain);
    // The save works on a copy, so whatever it changes in its argument cannot leak into the
    // comparisons below, nor into the other chains that start from the same model.
    hfg_file copy = from;
    const std::string path = dir.file("step" + std::to_string(step_counter++) + "." + format_name(f));
    const int saved = save_model(copy, path, f);
    EXPECT_EQ(saved, 0) << "save " << chain;
    // Returns after a plain expectation because the fatal macros cannot be used in a function that
    // returns a bool. Without a file there is nothing to open or compare.
    if (saved != 0) return false;
    collecting_warning_sink warnings;
    const int opened = open_model(to, path, f, &warnings);
    EXPECT_EQ(opened, 0) << "open " << chain;
    if (opened != 0) return false;

    sanity s = check_sane(to);
    // Reports the faults one by one, so a single run shows all that the check found.
    for (const auto& fault : s.faults) ADD_FAILURE() << chain << ": " << fault;
    untextured_total += s.untextured_by_range;

    EXPECT_EQ(to.header.detail_levels.size(), from.header.detail_levels.size()) << chain;
    EXPECT_EQ(to.header.debris.size(), from.header.debris.size()) << chain;

    const geometry a = detail0_geometry(from);
    const geometry b = detail0_geometry(to);
    // COB and DAE opens run the clean-up filter, which splits the big
    // concave polygon.
    if ((f == model_format::cob || f == model_format::dae) && a.large_polygons > 0)
      EXPECT_GE(b.polygons, a.polygons) << chain;
    else
      EXPECT_EQ(b.polygons, a.polygons) << chain << ": detail-0 polygons";
    // Area is the check that still holds when a polygon has been split, since the pieces add up to
    // the whole. The tolerance is relative with a floor: the cube's area of 24 allows a difference
    // of 0.0024, and an area below 1 allows 0.0001.
    EXPECT_NEAR(b.area, a.area, 1e-4 * std::max(1.0, a.area)) << chain << ": detail-0 area";

    EXPECT_EQ(kept_names(to), kept_names(from)) << chain << ": subobject names";
    EXPECT_EQ(used_textures(to), used_textures(from)) << chain << ": used textures";
    // Only these two formats have to keep the order of textures and subobjects, so entries are
    // compared by index and header values mostly without tolerance. For COB and DAE the names,
    // links and geometry have to suffice.
    if (f == model_format::hbx || f == model_format::pof) {
      EXPECT_EQ(to.textures, from.textures) << chain;
      EXPECT_EQ(to.subobjects.size(), from.subobjects.size()) << chain;
      for (size_t i = 0; i < std::min(to.subobjects.size(), from.subobjects.size()); ++i) {
        EXPECT_EQ(to.subobjects[i].name, from.subobjects[i].name) << chain;
        EXPECT_EQ(to.subobjects[i].parent, from.subobjects[i].parent) << chain;
        EXPECT_EQ(to.subobjects[i].polygons.size(), from.subobjects[i].polygons.size()) << chain;
      }
      EXPECT_EQ(to.header.mass, from.header.mass) << chain;
      // The POF save recomputes the box and radius and adds its compile notes
      // to the info strings; the mass properties travel as they are.
      expect_points({to.header.mass_center}, {from.header.mass_center}, chain + ": centre of mass");
      for (int k = 0; k < 9; ++k)
        EXPECT_EQ(to.header.moment_of_inertia.at(k / 3, k % 3), from.header.moment_of_inertia.at(k / 3, k % 3))
            << chain;
      EXPECT_EQ(to.header.cross_sections.size(), from.header.cross_sections.size()) << chain;
      EXPECT_EQ(to.header.detail_levels, from.header.detail_levels) << chain;
      EXPECT_EQ(to.header.debris, from.header.debris) << chain;
    }

    const carried c = carried_by(f);
    // Compared for all four formats, through names and trees, as the indices themselves may
    // change.
    EXPECT_EQ(turret_links(to), turret_links(from)) << chain << ": turret subobjects";
    if (c.eyes && c.glow_banks) {
      EXPECT_EQ(attachment_links(to), attachment_links(from)) << chain << ": eye and glow parents";
    }
    if (f == model_format::cob) {
      // COB keeps no root offset: detail 0 comes back around its pivot.
      expect_points(box_extent(to), box_extent(from), chain + ": detail-0 extent");
    } else {
      expect_points(detail0_box(to), detail0_box(from), chain + ": detail-0 box in model coordinates");
    }
    expect_points(fire_points(to), fire_points(from), chain + ": turret fire points");
    // COB has no turret normal: the import points it at the mean fire point.
    if (f != model_format::cob)
      expect_points(turret_normals(to), turret_normals(from), chain + ": turret normals");
    expect_points(thruster_points(to), thruster_points(from), chain + ": thruster glows");
    expect_points(shield_points(to), shield_points(from), chain + ": shield corners");
    expect_points(insignia_points(to), insignia_points(from), chain + ": insignia");
    // If DAE is going to drop a path, the flat list of vertices would no longer line up, so
    // positions are compared only when all paths survive. The count further down is checked in
    // either case.
    if (kept_paths(from, f) == from.paths.size())
      expect_points(path_points(to), path_points(from), chain + ": path vertices");
    if (c.weapon_banks) {
      expect_points(bank_points(to), bank_points(from), chain + ": gun points");
      expect_points(bank_normals(to), bank_normals(from), chain + ": gun normals");
    }
    if (c.docks) {
      expect_points(dock_points(to), dock_points(from), chain + ": dock points");
      expect_points(dock_normals(to), dock_normals(from), chain + ": dock normals");
    }
    if (c.eyes) {
      expect_points(eye_points(to), eye_points(from), chain + ": eye points");
      expect_points(eye_normals(to), eye_normals(from), chain + ": eye normals");
    }
    if (c.glow_banks) {
      expect_points(glow_points(to), glow_points(from), chain + ": glow points");
    }
    EXPECT_EQ(to.turrets.size(), from.turrets.size()) << chain << ": turrets";
    for (size_t t = 0; t < std::min(to.turrets.size(), from.turrets.size()); ++t)
      EXPECT_EQ(to.turrets[t].fire_points.size(), from.turrets[t].fire_points.size()) << chain;
    EXPECT_EQ(to.thrusters.size(), from.thrusters.size()) << chain << ": thrusters";
    EXPECT_EQ(to.paths.size(), kept_paths(from, f)) << chain << ": paths";
    EXPECT_EQ(to.shield_triangles.size(), from.shield_triangles.size()) << chain << ": shield";
    EXPECT_EQ(to.insignia.size(), from.insignia.size()) << chain << ": insignia";
    if (c.eyes) {
      EXPECT_EQ(to.eyes.size(), from.eyes.size()) << chain << ": eyes";
    }
    if (c.weapon_banks) {
      EXPECT_EQ(to.weapon_banks.size(), from.weapon_banks.size()) << chain << ": banks";
    }
    if (c.docks) {
      EXPECT_EQ(to.docks.size(), from.docks.size()) << chain << ": docks";
    }
    if (c.glow_banks) {
      EXPECT_EQ(to.glow_banks.size(), from.glow_banks.size()) << chain << ": glows";
    }
    {
      // Keyed by lower-case name, so neither order nor case matters. Points that share a name fall
      // together and the last one wins, which makes the size check one of distinct names; it also
      // catches points that were added.
      std::map<std::string, vector3d> before, after;
      for (const auto& sp : from.specials) before[lower(sp.name)] = sp.point;
      for (const auto& sp : to.specials) after[lower(sp.name)] = sp.point;
      EXPECT_EQ(after.size(), before.size()) << chain << ": special points";
      for (const auto& [name, p] : before) {
        auto it = after.find(name);
        // A missing name has no position to compare, so the loop moves on to the next one.
        if (it == after.end()) {
          ADD_FAILURE() << chain << ": special " << name << " lost";
          continue;
        }
        const vector3d& q = it->second;
        EXPECT_NEAR(q.x, p.x, 1e-3) << chain << ": special " << name;
        EXPECT_NEAR(q.y, p.y, 1e-3) << chain << ": special " << name;
        EXPECT_NEAR(q.z, p.z, 1e-3) << chain << ": special " << name;
      }
    }
    // Mismatches above do not change this result: the chain goes on as long as the model could be
    // saved and opened, so one run shows how later formats treat it.
    return true;
  }

  // Adds up over all steps of one test case, since the nested steps run in the same fixture
  // object.
  int untextured_total = 0;
};

TEST_P(cross_format, every_chain_of_two_and_three_steps_keeps_the_model) {
  const source_case& src = sources[std::get<0>(GetParam())];
  const model_format first = std::get<1>(GetParam());
  const hfg_file source = src.make();
  ASSERT_FALSE(source.subobjects.empty());
  // A faulty source stops the test here, as its faults would otherwise show up in the steps and be
  // blamed on the formats.
  ASSERT_TRUE(check_sane(source).faults.empty());

  const std::string c1 = std::string(src.name) + " -> " + format_name(first);
  hfg_file m1;
  if (!step(source, first, m1, c1)) return;
  for (model_format second : formats) {
    const std::string c2 = c1 + " -> " + format_name(second);
    // Declared inside the loop so that each open starts with an empty model and nothing from the
    // previous format can remain in it.
    hfg_file m2;
    if (!step(m1, second, m2, c2)) continue;
    for (model_format third : formats) {
      const std::string c3 = c2 + " -> " + format_name(third);
      hfg_file m3;
      // The result is ignored because nothing builds on a third step; its failures are already
      // recorded. If no step fails to save or open, one test case makes 1 + 4 + 16 = 21 steps.
      step(m2, third, m3, c3);
    }
  }
  // Puts the number into the test report for information; it does not make the test fail.
  RecordProperty("untextured_by_range", untextured_total);
}

// Builds names such as reversed_ship_pof. GoogleTest wants them unique and made of letters, digits
// and underscores, so source names must follow that rule.
std::string case_name(const ::testing::TestParamInfo<cross_format::ParamType>& info) {
  return std::string(sources[std::get<0>(info.param)].name) + "_" + format_name(std::get<1>(info.param));
}

// Pairs the five sources with the four first formats, which gives 20 cases that can be run one at
// a time.
INSTANTIATE_TEST_SUITE_P(all, cross_format,
                         ::testing::Combine(::testing::Range(0, int(std::size(sources))), ::testing::ValuesIn(formats)),
                         case_name);

}  // namespace
