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

hfg_pvert path_vertex_from_pof(const POF_PathVert& p) {
  hfg_pvert v;
  v.position = pof_translate(p.pos);
  v.radius = p.radius;
  return v;
}

hfg_crs_sect cross_section_from_pof(const POF_CrossSection& c) {
  hfg_crs_sect s;
  s.depth = c.depth;
  s.radius = c.radius;
  return s;
}

// Each element of `from` converted, in order.
template <class T, class Convert>
auto converted(const std::vector<T>& from, Convert convert) {
  std::vector<decltype(convert(from.front()))> out;
  out.reserve(from.size());
  for (const T& x : from) out.push_back(convert(x));
  return out;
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


// What the chunk converters share while one file is read into the model:
// the file, the model being filled, where repairs are reported and how
// subobject numbers map to subobjects.
struct import_context {
  const POF& pof;
  hfg_file& model;
  capped_warning_sink& repairs;
  AsyncProgress* progress;
  subobject_numbers numbers;

  void step(const std::string& text) const {
    if (progress) progress->step(text);
  }
  // A reference to a subobject, matched by number; -1 (none) is kept.
  // Whether it names a subobject is checked with every other reference once
  // the model is complete (check_references).
  int subobject_ref(std::int32_t stored) const { return stored == -1 ? -1 : numbers(stored); }
  std::vector<int> subobject_list(const std::vector<std::int32_t>& stored) const {
    return converted(stored, [this](std::int32_t s) { return numbers(s); });
  }
};

// One step per record the converters below announce, and four for the
// stages that have one step each.
int import_step_count(const POF& pof) {
  return pof.get_slot_count(0) + pof.get_slot_count(1) + pof.get_bank_count(0) + pof.get_bank_count(1) +
         pof.get_special_count() + pof.get_dock_count() + pof.get_thruster_count() + pof.get_insignia_count() +
         pof.get_path_count() + pof.get_subobject_count() + pof.get_glow_bank_count() + 4;
}

// Fills the model's list from the file's, one entry per record, announcing
// each by its number in `step_text`.
template <class Record, class Entry, class Convert>
void import_list(const import_context& in, const char* step_text, const std::vector<Record>& from,
                 std::vector<Entry>& to, Convert convert) {
  to.resize(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) {
    in.step(formatted(step_text, static_cast<int>(i)));
    convert(from[i], to[i], i);
  }
}

// Guns and missiles are two lists in the file and one in the model: the
// guns first, then the missiles, each entry typed by the list it came from.
template <class Record, class Entry, class Convert>
void import_guns_then_missiles(const import_context& in, const char* gun_step, const char* missile_step,
                               const std::vector<Record>& guns, const std::vector<Record>& missiles,
                               std::vector<Entry>& to, Convert convert) {
  to.resize(guns.size() + missiles.size());
  for (int sel = 0; sel < 2; ++sel) {
    const std::vector<Record>& from = sel ? missiles : guns;
    for (std::size_t i = 0; i < from.size(); ++i) {
      in.step(formatted(sel ? missile_step : gun_step, static_cast<int>(i)));
      Entry& e = to[(sel ? guns.size() : 0) + i];
      e.type = sel;
      convert(from[i], e);
    }
  }
}

void import_header(const import_context& in) {
  in.step("Getting Header");
  const POF_Header& from = in.pof.header;
  header_data& h = in.model.header;
  h.max_radius = from.max_radius;
  h.mass = from.mass;
  h.bbox_min = from.bbox_min;  // the header box stays in POF orientation
  h.bbox_max = from.bbox_max;
  h.mass_center = pof_translate(from.mass_center);
  float moi[9];
  in.pof.get_moment_of_inertia(moi);
  for (int k = 0; k < 9; ++k) h.moment_of_inertia.m[k] = moi[k];
  h.detail_levels = in.subobject_list(from.detail_levels);
  h.debris = in.subobject_list(from.debris);
  h.cross_sections = converted(from.cross_sections, cross_section_from_pof);
}

void import_textures(const import_context& in) {
  in.model.textures.resize(static_cast<std::size_t>(in.pof.get_texture_count()));
  for (int i = 0; i < in.pof.get_texture_count(); ++i)
    in.model.textures[static_cast<std::size_t>(i)] = in.pof.get_texture(i);
}

// The BSP data can serve as the model's cache only when this program's
// compiler wrote it, which its compile report among the strings says.
void import_info_strings(const import_context& in) {
  in.model.info_strings = in.pof.get_pinf_strings();
  for (const std::string& s : in.model.info_strings)
    if (s.find(bsp_compiler_version) != std::string::npos) {
      in.model.bsp_cache_valid = true;
      break;
    }
}

void import_eyes(const import_context& in) {
  in.model.eyes = converted(in.pof.eyes, [&in](const POF_Eye& from) {
    hfg_eye_pos e;
    e.parent_subobject = in.subobject_ref(from.subobject);
    e.offset = pof_translate(from.offset);
    e.normal = pof_translate(from.normal);
    return e;
  });
}

void import_specials(const import_context& in) {
  import_list(in, "Getting Special %d", in.pof.specials, in.model.specials,
              [](const POF_Special& s, hfg_special& out, std::size_t) {
                out.name = s.name;
                out.properties = s.properties;
                out.point = pof_translate(s.point);
                out.radius = s.radius;
              });
}

void import_weapon_banks(const import_context& in) {
  import_guns_then_missiles(in, "Getting Gun Point %d", "Getting Missile Point %d", in.pof.select_slots(0),
                            in.pof.select_slots(1), in.model.weapon_banks, [](const POF_Slot& s, hfg_slot& bank) {
                              bank.points = converted(s.points, hardpoint_from_pof);
                            });
}

void import_turrets(const import_context& in) {
  import_guns_then_missiles(in, "Getting Gun Turret %d", "Getting Missile Turret %d", in.pof.select_banks(0),
                            in.pof.select_banks(1), in.model.turrets, [&in](const POF_Bank& b, hfg_turret& t) {
                              t.base_subobject = in.subobject_ref(b.parent);
                              t.arm_subobject = in.subobject_ref(b.physical);
                              t.normal = pof_translate(b.normal);
                              t.fire_points = converted(b.points, pof_translate);
                            });
}

void import_docks(const import_context& in) {
  import_list(in, "Getting Docking Point %d", in.pof.docks, in.model.docks,
              [](const POF_Dock& d, hfg_dock_point& out, std::size_t) {
                out.properties = d.properties;
                out.points = converted(d.points, hardpoint_from_pof);
                out.paths.assign(d.paths.begin(), d.paths.end());
              });
}

void import_thrusters(const import_context& in) {
  import_list(in, "Getting Thruster %d", in.pof.thrusters, in.model.thrusters,
              [](const POF_Thruster& t, hfg_thruster& out, std::size_t) {
                out.properties = t.properties;
                out.points = converted(t.glows, glow_from_pof);
              });
}

// A corner naming a vertex the shield does not hold is placed at the origin
// and counted in one repair for them all.
void import_shield(const import_context& in) {
  in.step("Getting Shields");
  const std::vector<POF_ShieldFace>& faces = in.pof.shield.faces;
  std::vector<hfg_shield_triangle>& tris = in.model.shield_triangles;
  tris.resize(faces.size());
  int bad_corners = 0;
  for (std::size_t i = 0; i < faces.size(); ++i) {
    tris[i].face_normal = pof_translate(faces[i].normal);
    for (int k = 0; k < 3; ++k) {
      vector3d v{0, 0, 0};
      if (in.pof.get_shield_vertex(faces[i].vertices[k], v)) tris[i].corners[k] = pof_translate(v);
      else ++bad_corners;
    }
  }
  if (bad_corners)
    in.repairs.warn(std::to_string(bad_corners) +
                    " shield triangle corners named missing vertices; they were placed at the origin.");
}

// A corner naming a vertex the insignia does not hold is left at the origin
// and counted in `bad_corners`.
hfg_insig_face insignia_face_from_pof(const POF& pof, int insignia, const POF_InsigniaFace& from, int& bad_corners) {
  hfg_insig_face face;
  for (int c = 0; c < 3; ++c) {
    const auto& corner = from.corners[c];
    vector3d v{0, 0, 0};
    if (pof.get_insignia_vertex(insignia, corner.vertex_index, v))
      face.point[c] = pof_translate(v);
    else
      ++bad_corners;
    face.u[c] = corner.u;
    face.v[c] = corner.v;
  }
  return face;
}

// Corners naming missing vertices are repaired as the shield's are.
void import_insignia(const import_context& in) {
  int bad_corners = 0;
  import_list(in, "Getting Insignia %d", in.pof.insignia, in.model.insignia,
              [&](const POF_Insignia& from, hfg_insig& out, std::size_t i) {
                out.lod = from.detail_level;
                out.offset = pof_translate(from.offset);
                out.faces = converted(from.faces, [&](const POF_InsigniaFace& f) {
                  return insignia_face_from_pof(in.pof, static_cast<int>(i), f, bad_corners);
                });
              });
  if (bad_corners)
    in.repairs.warn(std::to_string(bad_corners) +
                    " insignia corners named missing vertices; they were placed at the origin.");
}

void import_paths(const import_context& in) {
  import_list(in, "Getting Path %d", in.pof.paths, in.model.paths, [](const POF_Path& p, hfg_path& out, std::size_t) {
    out.name = p.name;
    out.parent = p.parent;
    out.verts = converted(p.verts, path_vertex_from_pof);
  });
}

void import_glow_banks(const import_context& in) {
  import_list(in, "Getting Glow Array %d", in.pof.glows, in.model.glow_banks,
              [&in](const POF_GlowBank& g, hfg_glow_array& a, std::size_t) {
                a.displacement_time = g.displacement_time;
                a.on_time = g.on_time;
                a.off_time = g.off_time;
                a.parent_subobject = in.subobject_ref(g.parent_subobject);
                a.lod = g.lod;
                a.type = g.type;
                a.properties = g.properties;
                a.points = converted(g.points, glow_from_pof);
              });
}

void import_subobject_fields(const import_context& in, const POF_Subobject& s, hfg_sobj& o) {
  // Out-of-range parents and cycles are repaired with every other reference.
  o.parent = in.subobject_ref(s.parent);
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
}

bool walk_was_clean(const bsp_walk_result& w) {
  return !(w.damaged || w.bad_references || w.too_few_corners || w.repeated_links || w.unknown_records);
}

// One repair for each kind of fault the walk of a subobject's BSP data met.
void report_walk_repairs(const import_context& in, int i, const std::string& name, const bsp_walk_result& w,
                         std::size_t polygons_read) {
  const std::string who = "Subobject " + std::to_string(i) + " (\"" + name + "\")";
  if (w.damaged)
    in.repairs.warn(who + ": " + w.problem + "; " + std::to_string(polygons_read) + " polygons were read before it.");
  static const struct {
    int bsp_walk_result::*count;
    const char* text;
  } counted[] = {
      {&bsp_walk_result::bad_references, " polygons named points or normals that do not exist and were skipped."},
      {&bsp_walk_result::too_few_corners, " polygons with fewer than three corners were skipped."},
      {&bsp_walk_result::repeated_links, " links to BSP records already read were followed only once."},
      {&bsp_walk_result::unknown_records, " BSP records of an unknown kind were skipped."},
  };
  for (const auto& c : counted)
    if (w.*c.count) in.repairs.warn(who + ": " + std::to_string(w.*c.count) + c.text);
}

// The polygons are read back from the subobject's BSP data; the data itself
// becomes the subobject's cache entry when the cache is valid.
void import_subobject(const import_context& in, const POF_Subobject& s, hfg_sobj& o, int i) {
  import_subobject_fields(in, s, o);
  int size = 0;
  const std::uint8_t* data = nullptr;
  in.pof.get_subobject_bsp_data(i, size, data);
  // Room for as many polygons as the bytes could hold (the smallest
  // polygon record is 56 bytes): bounded by the data itself, however many
  // nearly empty subobjects a file holds, and no regrowth for real ones.
  o.polygons.reserve(static_cast<std::size_t>(size) / 56);
  bsp_walk_result w = bsp_read_polygons(data, static_cast<std::size_t>(size), o.polygons);
  o.polygons.shrink_to_fit();
  report_walk_repairs(in, i, s.name, w, o.polygons.size());
  if (!in.model.bsp_cache_valid) return;
  hfg_bsp_cache& e = in.model.bsp_cache[static_cast<std::size_t>(i)];
  // The POF object dies with the load, so the cache can keep its bytes
  // rather than a copy of them.
  e.size = size;
  e.data = size ? s.bsp_data : nullptr;
  // Bytes that could not be read cleanly are compiled afresh on the next
  // save rather than copied into it.
  e.changed = !walk_was_clean(w);
}

void import_subobjects(const import_context& in) {
  if (in.model.bsp_cache_valid) in.model.bsp_cache.assign(in.pof.subobjects.size(), hfg_bsp_cache());
  import_list(in, "Getting Object %d", in.pof.subobjects, in.model.subobjects,
              [&in](const POF_Subobject& s, hfg_sobj& o, std::size_t i) {
                import_subobject(in, s, o, static_cast<int>(i));
              });
}

void announce_open(AsyncProgress* progress) {
  if (progress) {
    progress->set_message("Opening and Reading POF");
    progress->notify();
  }
}

// The open's result for a file the POF reader refused. The result message
// names the failure; the warning says where.
int open_refusal(int load_result, const POF& pof, const std::string& detail, warning_sink* warnings) {
  if (load_result == pof_load_bad_signature) return pof_open_not_pof;
  if (load_result == pof_load_old_version) {
    if (warnings)
      warnings->warn("The file has POF version " + std::to_string(pof.version) + "; versions from " +
                     std::to_string(pof_min_version) + " on can be opened.");
    return pof_open_old_version;
  }
  if (warnings) warnings->warn("The POF file is damaged: " + detail + ".");
  return pof_open_damaged;
}

}  // namespace

int hfg_file::load_pof(const std::string& path, AsyncProgress* progress, warning_sink* warnings) {
  file_buffer file;
  if (!file.read(path)) {
    reset();
    announce_open(progress);
    return pof_open_cannot_open;
  }
  return load_pof_bytes(file.bytes(), file.size, progress, warnings);
}

int hfg_file::load_pof_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress,
                             warning_sink* warnings) {
  reset();
  announce_open(progress);
  POF pof;
  std::string detail;
  int r = pof.load(data, size, warnings, &detail);
  if (r != pof_load_ok) return open_refusal(r, pof, detail, warnings);

  capped_warning_sink repairs(warnings, 40, "repairs");
  const import_context in{pof, *this, repairs, progress, subobject_numbers(pof)};
  if (progress) progress->set_total(import_step_count(pof));
  import_header(in);
  in.step("Getting ACEN, TXTR, PINF, EYE");
  autocentre = pof_translate(pof.get_autocentre());
  import_textures(in);
  import_info_strings(in);
  import_eyes(in);
  import_specials(in);
  import_weapon_banks(in);
  import_turrets(in);
  import_docks(in);
  import_thrusters(in);
  import_shield(in);
  import_insignia(in);
  import_paths(in);
  import_glow_banks(in);
  import_subobjects(in);
  repairs.finish();
  check_references(warnings);

  if (progress) {
    progress->increment();
    progress->notify();
  }
  return pof_open_ok;
}
