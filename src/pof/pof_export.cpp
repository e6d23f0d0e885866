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

// What the chunk converters share while the model is written as a POF file:
// the model (whose BSP cache and compile report the save refreshes), the
// file being built, the progress and where the user hears what was left out.
struct export_context {
  hfg_file& model;
  POF& pof;
  AsyncProgress& progress;
  warning_sink* warnings;

  void step(const std::string& text) const { progress.step(text); }
  void warn(const std::string& text) const {
    if (warnings) warnings->warn(text);
  }
  // The file never names a subobject, path or point it does not hold: a
  // reference an edit left dangling is written as none, or left out.
  int subobject_or_none(int i) const { return model.valid_subobject(i) ? i : -1; }
  std::vector<std::int32_t> existing_subobjects(const std::vector<int>& list) const {
    std::vector<std::int32_t> out;
    for (int i : list)
      if (model.valid_subobject(i)) out.push_back(i);
    return out;
  }
};

bool is_compile_report(const std::string& s) { return s.find("HBXSaveToPOF") != std::string::npos; }

// One step per stage below: the texture names share one, and a compile
// report that is appended gets a string step of its own, so that the count
// of steps made never runs past the total.
int export_step_count(const hfg_file& m) {
  const bool report_appended = std::none_of(m.info_strings.begin(), m.info_strings.end(), is_compile_report);
  return m.get_subobject_count() + m.get_info_string_count() + (report_appended ? 1 : 0) + m.get_eye_count() +
         m.get_special_count() + m.get_weapon_bank_count() + m.get_turret_count() + m.get_dock_count() +
         m.get_thruster_count() + m.get_shield_triangle_count() + m.get_insignia_count() + m.get_path_count() +
         m.get_glow_bank_count() + 6;
}

// Writes each entry of a model list, announcing it by its number.
template <class Entry, class Convert>
void export_list(const export_context& out, const char* step_text, const std::vector<Entry>& from, Convert convert) {
  for (int i = 0; i < static_cast<int>(from.size()); ++i) {
    out.step(numbered(step_text, i));
    convert(from[static_cast<std::size_t>(i)], i);
  }
}

// What the file takes before the subobjects: cross sections, autocentre and
// texture names.
void export_early_chunks(const export_context& out) {
  out.step("Writing Header Pt1");
  std::vector<POF_CrossSection> sections;
  for (const hfg_crs_sect& c : out.model.header.cross_sections) sections.push_back(POF_CrossSection{c.depth, c.radius});
  out.pof.set_cross_sections(sections);
  out.step("Writing Header Pt2");
  out.pof.set_autocentre(pof_translate(out.model.autocentre));
  out.step("Writing Acen");
  out.step("Writing Textures");
  for (const std::string& t : out.model.textures) out.pof.add_texture(t);
}

// Neither a fresh compile nor cached bytes hold such polygons: the file has
// no record for them, and the user hears of it.
void warn_left_out_polygons(const export_context& out, const hfg_sobj& s) {
  std::size_t too_few = 0, not_finite = 0;
  for (const hfg_polygon& p : s.polygons)
    if (p.verts.size() < 3) ++too_few;
    else if (!polygon_is_finite(p)) ++not_finite;
  if (too_few)
    out.warn(std::to_string(too_few) + " polygons with fewer than 3 corners in subobject '" + s.name +
             "' were left out");
  if (not_finite)
    out.warn(std::to_string(not_finite) + " polygons with a corner or normal that is not a finite number in "
             "subobject '" + s.name + "' were left out");
}

// Compiles (or takes from the cache) every subobject. A refusal stops the
// save before anything is written: false, with the reason given.
bool export_subobjects(const export_context& out, bool& recompiled) {
  for (int i = 0; i < out.model.get_subobject_count(); ++i) {
    const hfg_sobj& s = out.model.subobjects[static_cast<std::size_t>(i)];
    out.step("Submodel " + std::to_string(i) + ": " + s.name);
    POF_Subobject record;
    record.number = i;
    std::string why;
    if (!out.model.compile_subobject(i, record, recompiled, &why)) {
      out.warn("Subobject " + std::to_string(i) + " ('" + s.name + "') cannot be compiled: " + why + ".");
      return false;
    }
    out.pof.add_subobject(record);
    warn_left_out_polygons(out, s);
  }
  return true;
}

// The cache now holds what this file holds.
void refresh_bsp_cache(const export_context& out) {
  out.model.bsp_cache_valid = true;
  out.model.bsp_cache.resize(out.model.subobjects.size());
  for (int i = 0; i < out.pof.get_subobject_count(); ++i) {
    hfg_bsp_cache& e = out.model.bsp_cache[static_cast<std::size_t>(i)];
    out.pof.get_subobject_bsp_cache(i, e.size, e.data);
    if (e.size == 0) e.data.reset();  // the model keeps no array for no bytes
  }
}

// The compile report replaces an earlier one only when something was
// compiled; the cached bytes' report still describes them otherwise.
void place_compile_report(hfg_file& model, bool recompiled, std::int64_t compile_ms) {
  auto earlier = std::find_if(model.info_strings.begin(), model.info_strings.end(), is_compile_report);
  if (earlier == model.info_strings.end()) model.add_info_string(bsp_compile_report(compile_ms));
  else if (recompiled) *earlier = bsp_compile_report(compile_ms);
}

void export_info_strings(const export_context& out) {
  std::string pinf;
  export_list(out, "Writing String ", out.model.info_strings, [&pinf](const std::string& s, int) {
    // An empty string would be a lone NUL, which ends the list on reading.
    std::string text = info_bytes(s);
    if (text.empty()) return;
    pinf += text;
    pinf += '\0';
  });
  out.pof.set_pinf(pinf.data(), pinf.size());
}

void export_eyes(const export_context& out) {
  export_list(out, "Writing Eye ", out.model.eyes, [&out](const hfg_eye_pos& e, int) {
    out.pof.add_eye(out.subobject_or_none(e.parent_subobject), pof_translate(e.offset), pof_translate(e.normal));
  });
}

void export_specials(const export_context& out) {
  export_list(out, "Writing Special ", out.model.specials, [&out](const hfg_special& s, int) {
    out.pof.add_special(s.name, s.properties, pof_translate(s.point), s.radius);
  });
}

// Type 0 banks go to the gun list, every other type to the missile list.
int selector_of(int type) { return type == 0 ? 0 : 1; }

void export_weapon_banks(const export_context& out) {
  export_list(out, "Writing Weapon ", out.model.weapon_banks, [&out](const hfg_slot& bank, int) {
    const int selector = selector_of(bank.type);
    out.pof.add_slot(selector);
    const int slot = out.pof.get_slot_count(selector) - 1;
    for (const hfg_hardpoint& p : bank.points)
      out.pof.add_slot_point(selector, slot, pof_translate(p.point), pof_translate(p.normal));
  });
}

void export_turrets(const export_context& out) {
  export_list(out, "Writing Turret ", out.model.turrets, [&out](const hfg_turret& t, int) {
    const int selector = selector_of(t.type);
    out.pof.add_bank(selector, out.subobject_or_none(t.base_subobject), out.subobject_or_none(t.arm_subobject),
                     pof_translate(t.normal));
    const int bank = out.pof.get_bank_count(selector) - 1;
    for (const vector3d& p : t.fire_points) out.pof.add_bank_point(selector, bank, pof_translate(p));
  });
}

void export_docks(const export_context& out) {
  export_list(out, "Writing Docking ", out.model.docks, [&out](const hfg_dock_point& d, int i) {
    out.pof.add_dock(d.properties);
    for (const hfg_hardpoint& p : d.points) out.pof.add_dock_point(i, pof_translate(p.point), pof_translate(p.normal));
    for (int path : d.paths)
      if (path >= 0 && path < out.model.get_path_count()) out.pof.add_dock_path(i, path);
  });
}

void export_thrusters(const export_context& out) {
  export_list(out, "Writing Thruster ", out.model.thrusters, [&out](const hfg_thruster& t, int i) {
    out.pof.add_thruster(t.properties);
    for (const hfg_thrust_glow& g : t.points)
      out.pof.add_thruster_glow(i, g.radius, pof_translate(g.position), pof_translate(g.normal));
  });
}

// A corner that is no number equals no vertex: such a face is left out.
std::vector<hfg_shield_triangle> finite_shield_triangles(const export_context& out) {
  const std::vector<hfg_shield_triangle>& all = out.model.shield_triangles;
  std::vector<hfg_shield_triangle> tris;
  for (const hfg_shield_triangle& t : all)
    if (finite(t.face_normal) && finite(t.corners[0]) && finite(t.corners[1]) && finite(t.corners[2]))
      tris.push_back(t);
  if (tris.size() != all.size())
    out.warn(std::to_string(all.size() - tris.size()) +
             " shield triangles with a corner that is not a finite number were left out");
  return tris;
}

// Shield: distinct corners in order of first appearance, faces naming
// them, neighbours by shared edges (-1 where fewer than three exist), then
// the collision tree over them.
void export_shield(const export_context& out) {
  const std::vector<hfg_shield_triangle> tris = finite_shield_triangles(out);
  bsp_point_set corners;
  for (const hfg_shield_triangle& t : tris)
    for (const vector3d& c : t.corners) corners.add_vertex(pof_translate(c), vector3d{0, 0, 0});
  const shield_neighbours neighbours(tris);
  export_list(out, "Writing Shield Tri ", tris, [&](const hfg_shield_triangle& t, int i) {
    int vertices[3], near[3];
    for (int k = 0; k < 3; ++k) vertices[k] = corners.find(pof_translate(t.corners[k]));
    neighbours.find(i, near);
    out.pof.add_shield_face(pof_translate(t.face_normal), vertices, near);
  });
  out.step("Writing Shield Points");
  for (const vector3d& p : corners.points()) out.pof.add_shield_vertex(p);
  out.step("Writing Shield Collision Tree");
  build_shield_collision_tree(out.pof);
}

// The index of the insignia's vertex at p, added when it holds none yet.
int insignia_vertex(POF& pof, int insignia, const vector3d& p) {
  int index = pof.find_insignia_vertex(insignia, p);
  if (index < 0) {
    pof.add_insignia_vertex(insignia, p);
    index = pof.find_insignia_vertex(insignia, p);
  }
  return index;
}

void export_insignia(const export_context& out) {
  export_list(out, "Writing Insignia ", out.model.insignia, [&out](const hfg_insig& g, int i) {
    out.pof.add_insignia(g.lod, pof_translate(g.offset));
    for (const hfg_insig_face& f : g.faces) {
      if (!finite(f.point[0]) || !finite(f.point[1]) || !finite(f.point[2])) continue;  // equals no vertex
      int index[3];
      for (int k = 0; k < 3; ++k) index[k] = insignia_vertex(out.pof, i, pof_translate(f.point[k]));
      out.pof.add_insignia_face(i, index, vector3d{f.u[0], f.u[1], f.u[2]}, vector3d{f.v[0], f.v[1], f.v[2]});
    }
  });
}

void export_paths(const export_context& out) {
  export_list(out, "Writing Path ", out.model.paths, [&out](const hfg_path& p, int i) {
    out.pof.add_path(p.name, p.parent);
    for (const hfg_pvert& v : p.verts) out.pof.add_path_vertex(i, pof_translate(v.position), v.radius);
  });
}

void export_glow_banks(const export_context& out) {
  export_list(out, "Writing Glow ", out.model.glow_banks, [&out](const hfg_glow_array& g, int i) {
    out.pof.add_glow_bank(g.displacement_time, g.on_time, g.off_time, out.subobject_or_none(g.parent_subobject),
                          g.lod, g.type, g.properties);
    for (const hfg_thrust_glow& p : g.points)
      out.pof.add_glow_point(i, p.radius, pof_translate(p.position), pof_translate(p.normal));
  });
}

// The union of the subobject boxes and the shield, in POF space.
void file_bounds(const POF& pof, vector3d& max, vector3d& min) {
  max = min = vector3d{0, 0, 0};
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
}

// The header comes last: its box and radius span what the other chunks
// hold. The model's header box becomes the file's.
void export_header(const export_context& out) {
  header_data& h = out.model.header;
  POF_Header& to = out.pof.header;
  vector3d max, min;
  file_bounds(out.pof, max, min);
  to.bbox_min = h.bbox_min = min;
  to.bbox_max = h.bbox_max = max;
  to.max_radius = box_radius(max, min, pof_translate(h.mass_center));
  out.pof.set_detail_levels(out.existing_subobjects(h.detail_levels));
  out.pof.set_debris(out.existing_subobjects(h.debris));
  to.mass = h.mass;
  to.mass_center = pof_translate(h.mass_center);
  out.pof.set_moment_of_inertia(h.moment_of_inertia.m);
  to.subobject_count = out.model.get_subobject_count();
}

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
  const export_context out{*this, pof, pr, warnings};
  pr.set_total(export_step_count(*this));
  export_early_chunks(out);

  std::int64_t compile_start = now_ms();
  bool recompiled = false;
  if (!export_subobjects(out, recompiled)) return pof_save_compile_error;
  std::int64_t compile_ms = now_ms() - compile_start;
  refresh_bsp_cache(out);
  place_compile_report(*this, recompiled, compile_ms);

  export_info_strings(out);
  export_eyes(out);
  export_specials(out);
  export_weapon_banks(out);
  export_turrets(out);
  export_docks(out);
  export_thrusters(out);
  export_shield(out);
  export_insignia(out);
  export_paths(out);
  export_glow_banks(out);
  export_header(out);

  return pof.save_file(path) ? pof_save_ok : pof_save_failed;
}
