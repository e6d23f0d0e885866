// hfg_file::HBXSaveToPOF: the model as a POF file. Builds a POF object chunk
// by chunk (model space to POF space), compiles the subobjects, builds the
// shield collision tree, leaves a compile report among the info strings,
// refreshes the BSP cache and writes the file through a temporary file.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/grid_cell.h"
#include "model/hfg_file.h"
#include "model/pof_result.h"
#include "model/program_texts.h"
#include "pof/bsp_builder.h"
#include "pof/bsp_compile.h"
#include "pof/pof_export.h"
#include "pof/pof_file.h"
#include "pof/shield_tree.h"

namespace {

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string numbered(const char* text, int i) { return std::string(text) + std::to_string(i); }

bool finite(const vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The bytes an info string is written as: its text up to any NUL it holds,
// since a NUL inside would end the string (and one at the start every later
// string) when the file is read back.
std::string info_bytes(const std::string& s) { return s.substr(0, s.find('\0')); }

// Finds, for each shield triangle, the triangles it shares an edge with.
// Candidates come from a grid of the corners, so each triangle is compared
// only with triangles that have a corner near one of its own; the result is
// that of scanning all triangles in order.
class shield_neighbours {
 public:
  explicit shield_neighbours(const std::vector<hfg_shield_triangle>& tris) : tris_(tris) {
    for (std::size_t t = 0; t < tris.size(); ++t)
      for (const vector3d& c : tris[t].corners) {
        cell k;
        if (cell_of(c, k))
          grid_[k].push_back(static_cast<int>(t));
        else
          far_.push_back(static_cast<int>(t));
      }
  }

  void find(int i, int out[3]) const {
    out[0] = out[1] = out[2] = -1;
    std::vector<int> candidates = far_;
    for (const vector3d& c : tris_[static_cast<std::size_t>(i)].corners) {
      cell k;
      if (!cell_of(c, k)) continue;
      for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy)
          for (std::int64_t dz = -1; dz <= 1; ++dz) {
            auto it = grid_.find(cell{k.x + dx, k.y + dy, k.z + dz});
            if (it != grid_.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
          }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    int found = 0;
    for (int j : candidates) {
      if (j == i) continue;
      if (shield_tris_share_edge(tris_[static_cast<std::size_t>(i)], tris_[static_cast<std::size_t>(j)])) {
        out[found++] = j;
        if (found == 3) break;
      }
    }
  }

 private:
  using cell = grid_cell;
  using cell_hash = grid_cell_hash;
  static bool cell_of(const vector3d& p, cell& out) {
    const double w = 0.00025, limit = 1e15;
    double x = std::floor(p.x / w), y = std::floor(p.y / w), z = std::floor(p.z / w);
    if (!(std::fabs(x) < limit && std::fabs(y) < limit && std::fabs(z) < limit)) return false;
    out = cell{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), static_cast<std::int64_t>(z)};
    return true;
  }

  const std::vector<hfg_shield_triangle>& tris_;
  std::unordered_map<cell, std::vector<int>, cell_hash> grid_;
  std::vector<int> far_;
};

}  // namespace

bool shield_tris_share_edge(const hfg_shield_triangle& a, const hfg_shield_triangle& b) {
  int shared = 0;
  for (const vector3d& c : a.corners)
    if (c == b.corners[0] || c == b.corners[1] || c == b.corners[2]) ++shared;
  return shared == 2;
}

std::string bsp_compile_report(std::int64_t compile_ms) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "HBXSaveToPOF: Compiled on %s with %s\nmax BSP depth was %u\nmost polys in a single node was "
                "%u\nTotal Compile time was %" PRId64 "ms, tree generation time was %" PRId64 "ms",
                version_string.c_str(), bsp_compiler_version.c_str(), static_cast<unsigned>(bsp_max_depth),
                static_cast<unsigned>(bsp_max_polys_per_node), compile_ms, bsp_tree_gen_ms);
  return buf;
}

int hfg_file::HBXSaveToPOF(const std::string& path, AsyncProgress* progress, warning_sink* warnings) {
  basic_progress no_progress;
  AsyncProgress& pr = progress ? *progress : no_progress;

  bsp_reset_statistics();
  POF pof;

  // One step per stage below: the texture names share one, and a compile
  // report that is appended gets a string step of its own, so that the
  // count of steps made never runs past the total.
  bool report_appended = true;
  for (const std::string& s : info_strings)
    if (s.find("HBXSaveToPOF") != std::string::npos) report_appended = false;
  pr.set_total(get_subobject_count() + get_info_string_count() + (report_appended ? 1 : 0) + get_eye_count() +
               get_special_count() + get_weapon_bank_count() + get_turret_count() + get_dock_count() +
               get_thruster_count() + get_shield_triangle_count() + get_insignia_count() + get_path_count() +
               get_glow_bank_count() + 6);

  pr.step("Writing Header Pt1");
  std::vector<POF_CrossSection> sections;
  for (const hfg_crs_sect& c : header.cross_sections) sections.push_back(POF_CrossSection{c.depth, c.radius});
  pof.set_cross_sections(sections);
  pr.step("Writing Header Pt2");
  pof.set_autocentre(pof_translate(autocentre));
  pr.step("Writing Acen");
  pr.step("Writing Textures");
  for (const std::string& t : textures) pof.add_texture(t);

  // The file never names a subobject, path or point it does not hold: a
  // reference an edit left dangling is written as none, or left out.
  auto subobject_or_none = [this](int i) { return valid_subobject(i) ? i : -1; };
  auto existing_subobjects = [this](const std::vector<int>& list) {
    std::vector<int> out;
    for (int i : list)
      if (valid_subobject(i)) out.push_back(i);
    return out;
  };

  // Subobjects. A refusal stops the save before anything is written.
  std::int64_t compile_start = now_ms();
  bool recompiled = false;
  for (int i = 0; i < get_subobject_count(); ++i) {
    pr.step("Submodel " + std::to_string(i) + ": " + subobjects[static_cast<std::size_t>(i)].name);
    const hfg_sobj& s = subobjects[static_cast<std::size_t>(i)];
    POF_Subobject record;
    record.number = i;
    std::string why;
    if (!compile_subobject(i, record, recompiled, &why)) {
      if (warnings)
        warnings->warn("Subobject " + std::to_string(i) + " ('" + s.name + "') cannot be compiled: " + why + ".");
      return pof_save_compile_error;
    }
    pof.add_subobject(record);
    // Neither a fresh compile nor cached bytes hold such polygons: the file
    // has no record for them, and the user hears of it.
    std::size_t too_few = 0, not_finite = 0;
    for (const hfg_polygon& p : s.polygons)
      if (p.verts.size() < 3) ++too_few;
      else if (!polygon_is_finite(p)) ++not_finite;
    if (too_few && warnings)
      warnings->warn(std::to_string(too_few) + " polygons with fewer than 3 corners in subobject '" + s.name +
                     "' were left out");
    if (not_finite && warnings)
      warnings->warn(std::to_string(not_finite) + " polygons with a corner or normal that is not a finite number in "
                     "subobject '" + s.name + "' were left out");
  }
  std::int64_t compile_ms = now_ms() - compile_start;

  // The cache now holds what this file holds.
  bsp_cache_valid = true;
  bsp_cache.resize(subobjects.size());
  for (int i = 0; i < pof.get_subobject_count(); ++i) {
    hfg_bsp_cache& e = bsp_cache[static_cast<std::size_t>(i)];
    pof.get_subobject_bsp_cache(i, e.size, e.data);
    if (e.size == 0) e.data.reset();  // the model keeps no array for no bytes
  }

  // The compile report replaces an earlier one only when something was
  // compiled; the cached bytes' report still describes them otherwise.
  std::string report = bsp_compile_report(compile_ms);
  bool placed = false;
  for (std::string& s : info_strings)
    if (s.find("HBXSaveToPOF") != std::string::npos) {
      if (recompiled) s = report;
      placed = true;
      break;
    }
  if (!placed) add_info_string(report);

  std::string pinf;
  for (int i = 0; i < get_info_string_count(); ++i) {
    pr.step(numbered("Writing String ", i));
    // An empty string would be a lone NUL, which ends the list on reading.
    std::string text = info_bytes(info_strings[static_cast<std::size_t>(i)]);
    if (text.empty()) continue;
    pinf += text;
    pinf += '\0';
  }
  pof.set_pinf(pinf.data(), pinf.size());

  for (int i = 0; i < get_eye_count(); ++i) {
    pr.step(numbered("Writing Eye ", i));
    const hfg_eye_pos& e = eyes[static_cast<std::size_t>(i)];
    pof.add_eye(subobject_or_none(e.parent_subobject), pof_translate(e.offset), pof_translate(e.normal));
  }
  for (int i = 0; i < get_special_count(); ++i) {
    pr.step(numbered("Writing Special ", i));
    const hfg_special& s = specials[static_cast<std::size_t>(i)];
    pof.add_special(s.name, s.properties, pof_translate(s.point), s.radius);
  }
  for (int i = 0; i < get_weapon_bank_count(); ++i) {
    pr.step(numbered("Writing Weapon ", i));
    const hfg_slot& bank = weapon_banks[static_cast<std::size_t>(i)];
    int selector = bank.type == 0 ? 0 : 1;
    pof.add_slot(selector);
    int slot = pof.get_slot_count(selector) - 1;
    for (const hfg_hardpoint& p : bank.points)
      pof.add_slot_point(selector, slot, pof_translate(p.point), pof_translate(p.normal));
  }
  for (int i = 0; i < get_turret_count(); ++i) {
    pr.step(numbered("Writing Turret ", i));
    const hfg_turret& t = turrets[static_cast<std::size_t>(i)];
    int selector = t.type == 0 ? 0 : 1;
    pof.add_bank(selector, subobject_or_none(t.base_subobject), subobject_or_none(t.arm_subobject),
                 pof_translate(t.normal));
    int bank = pof.get_bank_count(selector) - 1;
    for (const vector3d& p : t.fire_points) pof.add_bank_point(selector, bank, pof_translate(p));
  }
  for (int i = 0; i < get_dock_count(); ++i) {
    pr.step(numbered("Writing Docking ", i));
    const hfg_dock_point& d = docks[static_cast<std::size_t>(i)];
    pof.add_dock(d.properties);
    for (const hfg_hardpoint& p : d.points) pof.add_dock_point(i, pof_translate(p.point), pof_translate(p.normal));
    for (int path : d.paths)
      if (path >= 0 && path < get_path_count()) pof.add_dock_path(i, path);
  }
  for (int i = 0; i < get_thruster_count(); ++i) {
    pr.step(numbered("Writing Thruster ", i));
    const hfg_thruster& t = thrusters[static_cast<std::size_t>(i)];
    pof.add_thruster(t.properties);
    for (const hfg_thrust_glow& g : t.points)
      pof.add_thruster_glow(i, g.radius, pof_translate(g.position), pof_translate(g.normal));
  }

  // Shield: distinct corners in order of first appearance, faces naming
  // them, neighbours by shared edges (-1 where fewer than three exist).
  {
    // A corner that is no number equals no vertex: such a face is left out.
    std::vector<hfg_shield_triangle> tris;
    for (const hfg_shield_triangle& t : shield_triangles)
      if (finite(t.face_normal) && finite(t.corners[0]) && finite(t.corners[1]) && finite(t.corners[2]))
        tris.push_back(t);
    if (tris.size() != shield_triangles.size() && warnings)
      warnings->warn(std::to_string(shield_triangles.size() - tris.size()) +
                     " shield triangles with a corner that is not a finite number were left out");
    bsp_point_set corners;
    for (const hfg_shield_triangle& t : tris)
      for (const vector3d& c : t.corners) corners.add_vertex(pof_translate(c), vector3d{0, 0, 0});
    shield_neighbours neighbours(tris);
    for (int i = 0; i < static_cast<int>(tris.size()); ++i) {
      pr.step(numbered("Writing Shield Tri ", i));
      const hfg_shield_triangle& t = tris[static_cast<std::size_t>(i)];
      int vertices[3], near[3];
      for (int k = 0; k < 3; ++k) vertices[k] = corners.find(pof_translate(t.corners[k]));
      neighbours.find(i, near);
      pof.add_shield_face(pof_translate(t.face_normal), vertices, near);
    }
    pr.step("Writing Shield Points");
    for (const vector3d& p : corners.points()) pof.add_shield_vertex(p);
    pr.step("Writing Shield Collision Tree");
    build_shield_collision_tree(pof);
  }

  for (int i = 0; i < get_insignia_count(); ++i) {
    pr.step(numbered("Writing Insignia ", i));
    const hfg_insig& g = insignia[static_cast<std::size_t>(i)];
    pof.add_insignia(g.lod, pof_translate(g.offset));
    for (const hfg_insig_face& f : g.faces) {
      if (!finite(f.point[0]) || !finite(f.point[1]) || !finite(f.point[2])) continue;  // equals no vertex
      int index[3];
      for (int k = 0; k < 3; ++k) {
        vector3d p = pof_translate(f.point[k]);
        index[k] = pof.find_insignia_vertex(i, p);
        if (index[k] < 0) {
          pof.add_insignia_vertex(i, p);
          index[k] = pof.find_insignia_vertex(i, p);
        }
      }
      pof.add_insignia_face(i, index, vector3d{f.u[0], f.u[1], f.u[2]}, vector3d{f.v[0], f.v[1], f.v[2]});
    }
  }
  for (int i = 0; i < get_path_count(); ++i) {
    pr.step(numbered("Writing Path ", i));
    const hfg_path& p = paths[static_cast<std::size_t>(i)];
    pof.add_path(p.name, p.parent);
    for (const hfg_pvert& v : p.verts) pof.add_path_vertex(i, pof_translate(v.position), v.radius);
  }
  for (int i = 0; i < get_glow_bank_count(); ++i) {
    pr.step(numbered("Writing Glow ", i));
    const hfg_glow_array& g = glow_banks[static_cast<std::size_t>(i)];
    pof.add_glow_bank(g.displacement_time, g.on_time, g.off_time, subobject_or_none(g.parent_subobject), g.lod,
                      g.type, g.properties);
    for (const hfg_thrust_glow& p : g.points)
      pof.add_glow_point(i, p.radius, pof_translate(p.position), pof_translate(p.normal));
  }

  // Header: the union of the subobject boxes and the shield, in POF space.
  vector3d max{0, 0, 0}, min{0, 0, 0};
  pof.get_subobject_bbox_max(0, max);
  pof.get_subobject_bbox_min(0, min);
  for (int i = 1; i < pof.get_subobject_count(); ++i) {
    vector3d smax, smin;
    pof.get_subobject_bbox_max(i, smax);
    pof.get_subobject_bbox_min(i, smin);
    expand_bounding_box(max, min, smax);
    expand_bounding_box(max, min, smin);
  }
  for (int i = 0; i < pof.get_shield_vertex_count(); ++i) {
    vector3d p;
    pof.get_shield_vertex(i, p);
    expand_bounding_box(max, min, p);
  }
  pof.header.bbox_min = min;
  pof.header.bbox_max = max;
  header.bbox_min = min;
  header.bbox_max = max;
  pof.header.max_radius = box_radius(max, min, pof_translate(header.mass_center));
  pof.set_detail_levels(existing_subobjects(header.detail_levels));
  pof.set_debris(existing_subobjects(header.debris));
  pof.header.mass = header.mass;
  pof.header.mass_center = pof_translate(header.mass_center);
  pof.set_moment_of_inertia(header.moment_of_inertia.m);
  pof.header.subobject_count = get_subobject_count();

  return pof.save_file(path) ? pof_save_ok : pof_save_failed;
}
