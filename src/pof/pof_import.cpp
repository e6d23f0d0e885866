// Opening a POF file into the model: every chunk converted from POF space,
// the polygons read back from each subobject's BSP data, the BSP data taken
// over as the model's cache when this program's compiler wrote it, and every
// cross-reference checked before anything else in the program follows it.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "model/hfg_file.h"
#include "model/io/byte_cursor.h"
#include "model/pof_result.h"
#include "model/program_texts.h"
#include "pof/bsp_walk.h"
#include "pof/pof_file.h"

namespace {

std::string formatted(const char* format, int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, i);
  return buf;
}

int movement_type_from_pof(std::int32_t t) { return t == 1 ? 1 : 0; }

int movement_axis_from_pof(std::int32_t a) {
  switch (a) {
    case 0: return 1;  // X
    case 1: return 3;  // Z
    case 2: return 2;  // Y
    default: return 0;
  }
}

hfg_hardpoint hardpoint_from_pof(const POF_SlotPoint& p) {
  hfg_hardpoint h;
  h.point = pof_translate(p.point);
  h.normal = pof_translate(p.normal);
  return h;
}

hfg_thrust_glow glow_from_pof(const POF_GlowPoint& g) {
  hfg_thrust_glow t;
  t.position = pof_translate(g.pos);
  t.normal = pof_translate(g.normal);
  t.radius = g.radius;
  return t;
}

// Subobject references in the file are subobject numbers. When the numbers
// stored in the OBJ2 chunks are a permutation of 0..n-1 (chunks merely out
// of order) they are matched by number; otherwise the number is taken as the
// chunk's index, which is what every file with ordered chunks means.
class subobject_numbers {
 public:
  explicit subobject_numbers(const POF& pof) {
    std::size_t n = pof.subobjects.size();
    std::vector<int> index(n, -1);
    bool permutation = true, identity = true;
    for (std::size_t i = 0; i < n && permutation; ++i) {
      std::int32_t num = pof.subobjects[i].number;
      if (num < 0 || static_cast<std::size_t>(num) >= n || index[static_cast<std::size_t>(num)] != -1) {
        permutation = false;
        break;
      }
      index[static_cast<std::size_t>(num)] = static_cast<int>(i);
      if (static_cast<std::size_t>(num) != i) identity = false;
    }
    if (permutation && !identity) index_ = std::move(index);
  }
  int operator()(std::int32_t number) const {
    if (!index_.empty() && number >= 0 && static_cast<std::size_t>(number) < index_.size())
      return index_[static_cast<std::size_t>(number)];
    return number;
  }

 private:
  std::vector<int> index_;
};

// The whole file in one buffer of its exact size, left uninitialised until
// read: large models are tens of megabytes, and growing or zero-filling a
// buffer first would touch them several times over.
struct file_buffer {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
  std::vector<std::uint8_t> fallback;

  bool read(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    long n = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
    if (n > (1L << 31)) {  // larger than any model this program can hold
      std::fclose(f);
      return false;
    }
    if (n < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
      std::fclose(f);
      // Not a plain file: read it as a stream.
      if (!read_whole_file(path, fallback)) return false;
      size = fallback.size();
      return true;
    }
    size = static_cast<std::size_t>(n);
    data.reset(new std::uint8_t[size ? size : 1]);
    std::size_t got = size ? std::fread(data.get(), 1, size, f) : 0;
    bool ok = got == size && !std::ferror(f);
    std::fclose(f);
    return ok;
  }
  const std::uint8_t* bytes() const { return data ? data.get() : fallback.data(); }
};

}  // namespace

int hfg_file::load_pof(const std::string& path, AsyncProgress* progress, warning_sink* warnings) {
  file_buffer file;
  if (!file.read(path)) {
    reset();
    if (progress) {
      progress->set_message("Opening and Reading POF");
      progress->notify();
    }
    return pof_open_cannot_open;
  }
  return load_pof_bytes(file.bytes(), file.size, progress, warnings);
}

int hfg_file::load_pof_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress,
                             warning_sink* warnings) {
  reset();
  if (progress) {
    progress->set_message("Opening and Reading POF");
    progress->notify();
  }
  POF pof;
  std::string detail;
  int r = pof.load(data, size, warnings, &detail);
  if (r != pof_load_ok) {
    // The result message names the failure; the details say where.
    if (r == pof_load_bad_signature) return pof_open_not_pof;
    if (r == pof_load_old_version) {
      if (warnings)
        warnings->warn("The file has POF version " + std::to_string(pof.version) +
                       "; versions from " + std::to_string(pof_min_version) + " on can be opened.");
      return pof_open_old_version;
    }
    if (warnings) warnings->warn("The POF file is damaged: " + detail + ".");
    return pof_open_damaged;
  }

  capped_warning_sink repairs(warnings, 40, "repairs");
  auto step = [progress](const std::string& text) {
    if (progress) progress->step(text);
  };
  const int gun_slots = pof.get_slot_count(0), missile_slots = pof.get_slot_count(1);
  const int gun_banks = pof.get_bank_count(0), missile_banks = pof.get_bank_count(1);
  const int nsub = pof.get_subobject_count();
  if (progress)
    progress->set_total(gun_slots + missile_slots + gun_banks + missile_banks + pof.get_special_count() +
                        pof.get_dock_count() + pof.get_thruster_count() + pof.get_insignia_count() +
                        pof.get_path_count() + nsub + pof.get_glow_bank_count() + 4);

  const subobject_numbers number_to_index(pof);
  // A reference to a subobject, matched by number; -1 (none) is kept.
  // Whether it names a subobject is checked with every other reference once
  // the model is complete (check_references).
  auto subobject_ref = [&](std::int32_t stored) { return stored == -1 ? -1 : number_to_index(stored); };
  auto subobject_list = [&](const std::vector<std::int32_t>& stored) {
    std::vector<int> out;
    for (std::int32_t s : stored) out.push_back(number_to_index(s));
    return out;
  };

  step("Getting Header");
  header.max_radius = pof.header.max_radius;
  header.mass = pof.header.mass;
  header.bbox_min = pof.header.bbox_min;  // the header box stays in POF orientation
  header.bbox_max = pof.header.bbox_max;
  header.mass_center = pof_translate(pof.header.mass_center);
  {
    float moi[9];
    pof.get_moment_of_inertia(moi);
    for (int k = 0; k < 9; ++k) header.moment_of_inertia.m[k] = moi[k];
  }
  header.detail_levels = subobject_list(pof.header.detail_levels);
  header.debris = subobject_list(pof.header.debris);
  header.cross_sections.resize(pof.header.cross_sections.size());
  for (std::size_t i = 0; i < pof.header.cross_sections.size(); ++i) {
    header.cross_sections[i].depth = pof.header.cross_sections[i].depth;
    header.cross_sections[i].radius = pof.header.cross_sections[i].radius;
  }

  step("Getting ACEN, TXTR, PINF, EYE");
  autocentre = pof_translate(pof.get_autocentre());
  textures.resize(static_cast<std::size_t>(pof.get_texture_count()));
  for (int i = 0; i < pof.get_texture_count(); ++i) textures[static_cast<std::size_t>(i)] = pof.get_texture(i);
  info_strings = pof.get_pinf_strings();
  for (const std::string& s : info_strings)
    if (s.find(bsp_compiler_version) != std::string::npos) {
      bsp_cache_valid = true;
      break;
    }
  eyes.resize(pof.eyes.size());
  for (std::size_t i = 0; i < pof.eyes.size(); ++i) {
    eyes[i].parent_subobject = subobject_ref(pof.eyes[i].subobject);
    eyes[i].offset = pof_translate(pof.eyes[i].offset);
    eyes[i].normal = pof_translate(pof.eyes[i].normal);
  }

  specials.resize(pof.specials.size());
  for (std::size_t i = 0; i < pof.specials.size(); ++i) {
    step(formatted("Getting Special %d", static_cast<int>(i)));
    const POF_Special& s = pof.specials[i];
    specials[i].name = s.name;
    specials[i].properties = s.properties;
    specials[i].point = pof_translate(s.point);
    specials[i].radius = s.radius;
  }

  weapon_banks.resize(static_cast<std::size_t>(gun_slots + missile_slots));
  for (int sel = 0; sel < 2; ++sel) {
    const std::vector<POF_Slot>& slots = pof.select_slots(sel);
    for (std::size_t i = 0; i < slots.size(); ++i) {
      step(formatted(sel ? "Getting Missile Point %d" : "Getting Gun Point %d", static_cast<int>(i)));
      hfg_slot& bank = weapon_banks[(sel ? static_cast<std::size_t>(gun_slots) : 0) + i];
      bank.type = sel;
      bank.points.resize(slots[i].points.size());
      for (std::size_t k = 0; k < slots[i].points.size(); ++k) bank.points[k] = hardpoint_from_pof(slots[i].points[k]);
    }
  }

  turrets.resize(static_cast<std::size_t>(gun_banks + missile_banks));
  for (int sel = 0; sel < 2; ++sel) {
    const std::vector<POF_Bank>& banks = pof.select_banks(sel);
    for (std::size_t i = 0; i < banks.size(); ++i) {
      step(formatted(sel ? "Getting Missile Turret %d" : "Getting Gun Turret %d", static_cast<int>(i)));
      std::size_t at = (sel ? static_cast<std::size_t>(gun_banks) : 0) + i;
      hfg_turret& t = turrets[at];
      t.type = sel;
      t.base_subobject = subobject_ref(banks[i].parent);
      t.arm_subobject = subobject_ref(banks[i].physical);
      t.normal = pof_translate(banks[i].normal);
      t.fire_points.resize(banks[i].points.size());
      for (std::size_t k = 0; k < banks[i].points.size(); ++k) t.fire_points[k] = pof_translate(banks[i].points[k]);
    }
  }

  docks.resize(pof.docks.size());
  for (std::size_t i = 0; i < pof.docks.size(); ++i) {
    step(formatted("Getting Docking Point %d", static_cast<int>(i)));
    const POF_Dock& d = pof.docks[i];
    docks[i].properties = d.properties;
    docks[i].points.resize(d.points.size());
    for (std::size_t k = 0; k < d.points.size(); ++k) docks[i].points[k] = hardpoint_from_pof(d.points[k]);
    docks[i].paths.assign(d.paths.begin(), d.paths.end());
  }

  thrusters.resize(pof.thrusters.size());
  for (std::size_t i = 0; i < pof.thrusters.size(); ++i) {
    step(formatted("Getting Thruster %d", static_cast<int>(i)));
    const POF_Thruster& t = pof.thrusters[i];
    thrusters[i].properties = t.properties;
    thrusters[i].points.resize(t.glows.size());
    for (std::size_t k = 0; k < t.glows.size(); ++k) thrusters[i].points[k] = glow_from_pof(t.glows[k]);
  }

  step("Getting Shields");
  shield_triangles.resize(pof.shield.faces.size());
  int bad_shield_corners = 0;
  for (std::size_t i = 0; i < pof.shield.faces.size(); ++i) {
    const POF_ShieldFace& f = pof.shield.faces[i];
    shield_triangles[i].face_normal = pof_translate(f.normal);
    for (int k = 0; k < 3; ++k) {
      vector3d v{0, 0, 0};
      if (pof.get_shield_vertex(f.vertices[k], v)) shield_triangles[i].corners[k] = pof_translate(v);
      else ++bad_shield_corners;
    }
  }
  if (bad_shield_corners)
    repairs.warn(std::to_string(bad_shield_corners) + " shield triangle corners named missing vertices; they were placed at the origin.");

  insignia.resize(pof.insignia.size());
  int bad_insignia_corners = 0;
  for (std::size_t i = 0; i < pof.insignia.size(); ++i) {
    step(formatted("Getting Insignia %d", static_cast<int>(i)));
    const POF_Insignia& in = pof.insignia[i];
    insignia[i].lod = in.detail_level;
    insignia[i].offset = pof_translate(in.offset);
    insignia[i].faces.resize(in.faces.size());
    for (std::size_t k = 0; k < in.faces.size(); ++k)
      for (int c = 0; c < 3; ++c) {
        const auto& corner = in.faces[k].corners[c];
        vector3d v{0, 0, 0};
        if (pof.get_insignia_vertex(static_cast<int>(i), corner.vertex_index, v))
          insignia[i].faces[k].point[c] = pof_translate(v);
        else
          ++bad_insignia_corners;
        insignia[i].faces[k].u[c] = corner.u;
        insignia[i].faces[k].v[c] = corner.v;
      }
  }
  if (bad_insignia_corners)
    repairs.warn(std::to_string(bad_insignia_corners) + " insignia corners named missing vertices; they were placed at the origin.");

  paths.resize(pof.paths.size());
  for (std::size_t i = 0; i < pof.paths.size(); ++i) {
    step(formatted("Getting Path %d", static_cast<int>(i)));
    const POF_Path& p = pof.paths[i];
    paths[i].name = p.name;
    paths[i].parent = p.parent;
    paths[i].verts.resize(p.verts.size());
    for (std::size_t k = 0; k < p.verts.size(); ++k) {
      paths[i].verts[k].position = pof_translate(p.verts[k].pos);
      paths[i].verts[k].radius = p.verts[k].radius;
    }
  }

  glow_banks.resize(pof.glows.size());
  for (std::size_t i = 0; i < pof.glows.size(); ++i) {
    step(formatted("Getting Glow Array %d", static_cast<int>(i)));
    const POF_GlowBank& g = pof.glows[i];
    hfg_glow_array& a = glow_banks[i];
    a.displacement_time = g.displacement_time;
    a.on_time = g.on_time;
    a.off_time = g.off_time;
    a.parent_subobject = subobject_ref(g.parent_subobject);
    a.lod = g.lod;
    a.type = g.type;
    a.properties = g.properties;
    a.points.resize(g.points.size());
    for (std::size_t k = 0; k < g.points.size(); ++k) a.points[k] = glow_from_pof(g.points[k]);
  }

  subobjects.resize(static_cast<std::size_t>(nsub));
  if (bsp_cache_valid) bsp_cache.assign(static_cast<std::size_t>(nsub), hfg_bsp_cache());
  for (int i = 0; i < nsub; ++i) {
    step(formatted("Getting Object %d", i));
    const POF_Subobject& s = pof.subobjects[static_cast<std::size_t>(i)];
    hfg_sobj& o = subobjects[static_cast<std::size_t>(i)];
    // Out-of-range parents and cycles are repaired below, once all are known.
    o.parent = s.parent == -1 ? -1 : number_to_index(s.parent);
    o.radius = s.radius;
    o.offset = pof_translate(s.offset);
    o.geometric_center = pof_translate(s.geometric_center);
    // Negating x swaps which corner holds the smaller x.
    o.bbox_min = vector3d{0.0f - s.bbox_max.x, s.bbox_min.y, s.bbox_min.z};
    o.bbox_max = vector3d{0.0f - s.bbox_min.x, s.bbox_max.y, s.bbox_max.z};
    o.name = s.name;
    o.properties = s.properties;
    o.movement_type = movement_type_from_pof(s.movement_type);
    o.movement_axis = movement_axis_from_pof(s.movement_axis);

    int size = 0;
    const std::uint8_t* data = nullptr;
    pof.get_subobject_bsp_data(i, size, data);
    // Room for as many polygons as the bytes could hold (the smallest
    // polygon record is 56 bytes): bounded by the data itself, however many
    // nearly empty subobjects a file holds, and no regrowth for real ones.
    o.polygons.reserve(static_cast<std::size_t>(size) / 56);
    bsp_walk_result w = bsp_read_polygons(data, static_cast<std::size_t>(size), o.polygons);
    o.polygons.shrink_to_fit();
    const std::string who = "Subobject " + std::to_string(i) + " (\"" + s.name + "\")";
    if (w.damaged)
      repairs.warn(who + ": " + w.problem + "; " + std::to_string(o.polygons.size()) + " polygons were read before it.");
    if (w.bad_references)
      repairs.warn(who + ": " + std::to_string(w.bad_references) + " polygons named points or normals that do not exist and were skipped.");
    if (w.too_few_corners)
      repairs.warn(who + ": " + std::to_string(w.too_few_corners) + " polygons with fewer than three corners were skipped.");
    if (w.repeated_links)
      repairs.warn(who + ": " + std::to_string(w.repeated_links) + " links to BSP records already read were followed only once.");
    if (w.unknown_records)
      repairs.warn(who + ": " + std::to_string(w.unknown_records) + " BSP records of an unknown kind were skipped.");

    if (bsp_cache_valid) {
      hfg_bsp_cache& e = bsp_cache[static_cast<std::size_t>(i)];
      // The POF object dies with this call, so the cache can keep its bytes
      // rather than a copy of them.
      e.size = size;
      e.data = size ? s.bsp_data : nullptr;
      // Bytes that could not be read cleanly are compiled afresh on the next
      // save rather than copied into it.
      e.changed = w.damaged || w.bad_references || w.too_few_corners || w.repeated_links || w.unknown_records;
    }
  }
  repairs.finish();
  check_references(warnings);

  if (progress) {
    progress->increment();
    progress->notify();
  }
  return pof_open_ok;
}
