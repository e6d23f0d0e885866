/*
 * Turns a model into plain text in a fixed order, so that two models can be compared line by line.
 * dump_model walks the header and then each list; a list starts with its count, and its records
 * follow with deeper indentation. The small helpers decide how floats, vectors, integer lists and
 * strings look, so a change in one of them alters every section that uses it. Polygons and
 * insignia faces appear only in summary and the BSP cache not at all, so equal dumps do not prove
 * equal models.
 */
#include "tools/model_dump.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "model/hfg_file.h"

namespace {

// Six significant digits: 12.5 stays 12.5, 1234567 becomes 1.23457e+06, and floats that differ
// only beyond the sixth digit look alike. Negative zero prints as -0. The decimal sign follows the
// current C locale.
std::string f(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(v));
  return buf;
}
std::string v3(const vector3d& v) { return "(" + f(v.x) + ", " + f(v.y) + ", " + f(v.z) + ")"; }
// An empty list gives [], the values 0 and 2 give [0, 2].
std::string ints(const std::vector<int>& l) {
  std::string s = "[";
  for (size_t i = 0; i < l.size(); ++i) s += (i ? ", " : "") + std::to_string(l[i]);
  return s + "]";
}
// Keeps a string on one line and its ends visible, even when it is empty or ends in blanks.
std::string quoted(const std::string& s) {
  std::string r = "\"";
  // Unsigned, so bytes from 0x80 up, as in UTF-8 text, are not negative and do not fall under the
  // c < 0x20 test.
  for (unsigned char c : s) {
    // Line ends are tested before the general control case, which would print them as \x0a and
    // \x0d; a tab does take that path and becomes \x09.
    if (c == '\n') r += "\\n";
    else if (c == '\r') r += "\\r";
    else if (c == '"' || c == '\\') { r += '\\'; r += static_cast<char>(c); }
    else if (c < 0x20) { char b[8]; std::snprintf(b, sizeof b, "\\x%02x", c); r += b; }
    else r += static_cast<char>(c);
  }
  return r + "\"";
}

}  // namespace

std::string dump_model(const hfg_file& m) {
  std::ostringstream o;
  const header_data& h = m.header;
  o << "header.max_radius " << f(h.max_radius) << "\n";
  o << "header.bbox " << v3(h.bbox_min) << " " << v3(h.bbox_max) << "\n";
  o << "header.mass " << f(h.mass) << "\n";
  o << "header.mass_center " << v3(h.mass_center) << "\n";
  o << "header.moment_of_inertia";
  for (float e : h.moment_of_inertia.m) o << " " << f(e);
  o << "\n";
  o << "header.detail_levels " << ints(h.detail_levels) << "\n";
  o << "header.debris " << ints(h.debris) << "\n";
  o << "header.cross_sections " << h.cross_sections.size() << "\n";
  for (const hfg_crs_sect& c : h.cross_sections) o << "  depth " << f(c.depth) << " radius " << f(c.radius) << "\n";
  o << "autocentre " << v3(m.autocentre) << "\n";

  o << "textures " << m.textures.size() << "\n";
  // The index is printed because polygons name their texture by number.
  for (size_t i = 0; i < m.textures.size(); ++i) o << "  " << i << " " << quoted(m.textures[i]) << "\n";

  o << "subobjects " << m.subobjects.size() << "\n";
  for (size_t i = 0; i < m.subobjects.size(); ++i) {
    const hfg_sobj& s = m.subobjects[i];
    size_t corners = 0;
    // A set drops repeats and sorts, so the order of the polygons does not matter. One polygon of
    // 3 corners on texture 0 and one of 4 on -1 end as corners 7 textures [-1, 0].
    std::set<int> tex;
    for (const hfg_polygon& p : s.polygons) {
      corners += p.verts.size();
      tex.insert(p.texture);
    }
    o << "  " << i << " name " << quoted(s.name) << " parent " << s.parent << "\n";
    o << "    offset " << v3(s.offset) << " centre " << v3(s.geometric_center) << " radius " << f(s.radius) << "\n";
    o << "    bbox " << v3(s.bbox_min) << " " << v3(s.bbox_max) << "\n";
    o << "    movement " << s.movement_type << " axis " << s.movement_axis << "\n";
    o << "    properties " << quoted(s.properties) << "\n";
    o << "    polygons " << s.polygons.size() << " corners " << corners << " textures " << ints(std::vector<int>(tex.begin(), tex.end())) << "\n";
  }

  o << "info_strings " << m.info_strings.size() << "\n";
  for (const std::string& s : m.info_strings) o << "  " << quoted(s) << "\n";
  o << "eyes " << m.eyes.size() << "\n";
  for (const hfg_eye_pos& e : m.eyes) o << "  parent " << e.parent_subobject << " offset " << v3(e.offset) << " normal " << v3(e.normal) << "\n";
  o << "specials " << m.specials.size() << "\n";
  for (const hfg_special& s : m.specials)
    o << "  " << quoted(s.name) << " " << quoted(s.properties) << " point " << v3(s.point) << " radius " << f(s.radius) << "\n";
  o << "weapon_banks " << m.weapon_banks.size() << "\n";
  for (const hfg_slot& b : m.weapon_banks) {
    o << "  type " << b.type << " points " << b.points.size() << "\n";
    for (const hfg_hardpoint& p : b.points) o << "    " << v3(p.point) << " " << v3(p.normal) << "\n";
  }
  o << "turrets " << m.turrets.size() << "\n";
  for (const hfg_turret& t : m.turrets) {
    // base and arm are printed as raw indices, without checking that such subobjects exist.
    o << "  type " << t.type << " base " << t.base_subobject << " arm " << t.arm_subobject << " normal " << v3(t.normal) << " fire_points " << t.fire_points.size() << "\n";
    for (const vector3d& p : t.fire_points) o << "    " << v3(p) << "\n";
  }
  o << "docks " << m.docks.size() << "\n";
  for (const hfg_dock_point& d : m.docks) {
    o << "  " << quoted(d.properties) << " paths " << ints(d.paths) << " points " << d.points.size() << "\n";
    for (const hfg_hardpoint& p : d.points) o << "    " << v3(p.point) << " " << v3(p.normal) << "\n";
  }
  o << "thrusters " << m.thrusters.size() << "\n";
  for (const hfg_thruster& t : m.thrusters) {
    o << "  " << quoted(t.properties) << " points " << t.points.size() << "\n";
    for (const hfg_thrust_glow& g : t.points) o << "    " << v3(g.position) << " " << v3(g.normal) << " " << f(g.radius) << "\n";
  }
  o << "glow_banks " << m.glow_banks.size() << "\n";
  for (const hfg_glow_array& g : m.glow_banks) {
    o << "  disp " << g.displacement_time << " on " << g.on_time << " off " << g.off_time << " parent " << g.parent_subobject
      << " lod " << g.lod << " type " << g.type << " " << quoted(g.properties) << " points " << g.points.size() << "\n";
    for (const hfg_thrust_glow& p : g.points) o << "    " << v3(p.position) << " " << v3(p.normal) << " " << f(p.radius) << "\n";
  }
  o << "paths " << m.paths.size() << "\n";
  for (const hfg_path& p : m.paths) {
    // A path names its parent by text, hence the quotes; subobjects and glow banks give a number.
    o << "  " << quoted(p.name) << " parent " << quoted(p.parent) << " verts " << p.verts.size() << "\n";
    for (const hfg_pvert& v : p.verts) o << "    " << v3(v.position) << " " << f(v.radius) << "\n";
  }
  o << "shield_triangles " << m.shield_triangles.size() << "\n";
  for (const hfg_shield_triangle& t : m.shield_triangles)
    o << "  " << v3(t.face_normal) << " " << v3(t.corners[0]) << " " << v3(t.corners[1]) << " " << v3(t.corners[2]) << "\n";
  o << "insignia " << m.insignia.size() << "\n";
  for (const hfg_insig& in : m.insignia) o << "  lod " << in.lod << " offset " << v3(in.offset) << " faces " << in.faces.size() << "\n";
  return o.str();
}
