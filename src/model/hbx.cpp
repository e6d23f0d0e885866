// The HBX file: the program's own binary file of the whole model.
// Little-endian, no padding; a string is an int length and its bytes, a list
// an int count and its elements. Version 102 is written; 100 to 102 are read.
//
// The file is a signature, a version and then one section per kind of
// record in a fixed order. Each kind has a writer and a reader below; the
// two stage tables give the order and the progress texts.
#include <algorithm>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

#include "model/hbx_result.h"
#include "model/hfg_file.h"
#include "model/io/atomic_file.h"
#include "model/io/byte_cursor.h"
#include "model/io/byte_writer.h"
#include "model/io/shared_fields.h"

namespace {

const int hbx_version = 102;
// The signature check, one step per section, and the end.
const int hbx_stage_count = 17;

// ---- records copied as a block -------------------------------------------
// A record made only of 4-byte numbers, without padding (records.h checks
// the sizes), is stored in the file as it lies in memory, so a list of them
// is copied in one piece; a big-endian machine turns each number round.

bool little_endian() {
  const std::uint16_t one = 1;
  std::uint8_t first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}
const bool host_is_little_endian = little_endian();

void swap_words(void* data, std::size_t bytes) {
  std::uint8_t* p = static_cast<std::uint8_t*>(data);
  for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
    std::swap(p[i], p[i + 3]);
    std::swap(p[i + 1], p[i + 2]);
  }
}

template <class T>
void check_block_record() {
  static_assert(std::is_trivially_copyable<T>::value && sizeof(T) % 4 == 0,
                "a block record is made of 4-byte numbers only");
}

template <class T>
void put_block_list(byte_writer& w, const std::vector<T>& l) {
  check_block_record<T>();
  w.i32(static_cast<std::int32_t>(l.size()));
  const std::size_t bytes = l.size() * sizeof(T);
  if (host_is_little_endian) return w.raw(l.data(), bytes);
  // Swapped in a copy: the writer may already have handed its bytes on.
  std::vector<T> swapped(l);
  swap_words(swapped.data(), bytes);
  w.raw(swapped.data(), bytes);
}

// The count is checked against a whole record each, so the copy itself can
// never run short.
template <class T>
std::vector<T> get_block_list(byte_cursor& c, const char* what) {
  check_block_record<T>();
  std::vector<T> l(c.read_count(sizeof(T), what));
  c.bytes(l.data(), l.size() * sizeof(T), what);
  if (!host_is_little_endian) swap_words(l.data(), l.size() * sizeof(T));
  return l;
}

// ---- lists of other records ----------------------------------------------

template <class T, class F>
void put_list(byte_writer& w, const std::vector<T>& l, F each) {
  w.i32(static_cast<std::int32_t>(l.size()));
  for (const T& e : l) each(w, e);
}

// Every count is checked against the bytes left before anything is
// allocated (byte_cursor::read_count), so a damaged file fails cleanly.
template <class T, class F>
std::vector<T> get_list(byte_cursor& c, std::size_t min_size, const char* what, F each) {
  std::size_t n = c.read_count(min_size, what);
  std::vector<T> l;
  l.reserve(n);
  for (std::size_t i = 0; i < n; ++i) l.push_back(each(c));
  return l;
}

void put_string(byte_writer& w, const std::string& s) { w.length_string(s); }
std::string get_string(byte_cursor& c) { return c.length_string("string"); }

// HBX messages name the kind of value that ran short, not the field.
const header_field_words header_words{"vector", "index count", "index count", "float", "vector"};
const subobject_field_words subobject_words{"vector", "vector", "vector", "string",
                                            "string", "int",    "int"};
const special_field_words special_words{"string", "string", "vector", "float"};
const dock_field_words dock_words{"string", "index count", "dock point count", "vector", "vector"};

// ---- the sections, writer and reader side by side -------------------------

struct hbx_input {
  byte_cursor c;
  int version;
  std::size_t file_size;
};

void put_header(byte_writer& w, const hfg_file& m) {
  const header_data& h = m.header;
  w.f32(h.max_radius);
  write_header_fields(w, h);
  for (float f : h.moment_of_inertia.m) w.f32(f);
  put_block_list(w, h.cross_sections);
  w.vec3(m.autocentre);
}
void get_header(hbx_input& in, hfg_file& m) {
  header_data& h = m.header;
  h.max_radius = in.c.f32();
  read_header_fields(in.c, h, header_words);
  for (float& f : h.moment_of_inertia.m) f = in.c.f32();
  h.cross_sections = get_block_list<hfg_crs_sect>(in.c, "cross-section count");
  m.autocentre = in.c.vec3();
}

void put_textures(byte_writer& w, const hfg_file& m) { put_list(w, m.textures, put_string); }
void get_textures(hbx_input& in, hfg_file& m) {
  m.textures = get_list<std::string>(in.c, 4, "texture count", get_string);
}

void put_polygon(byte_writer& w, const hfg_polygon& p) {
  put_block_list(w, p.verts);
  w.i32(p.texture);
  w.vec3(p.normal);
}
hfg_polygon get_polygon(byte_cursor& c) {
  hfg_polygon p;
  p.verts = get_block_list<hfg_polygon_vertex>(c, "corner count");
  p.texture = c.i32();
  p.normal = c.vec3();
  return p;
}

void put_subobject(byte_writer& w, const hfg_sobj& s) {
  w.i32(s.parent);
  w.f32(s.radius);
  write_subobject_fields(w, s);
  put_list(w, s.polygons, put_polygon);
}
hfg_sobj get_subobject(byte_cursor& c) {
  hfg_sobj s;
  s.parent = c.i32();
  s.radius = c.f32();
  read_subobject_fields(c, s, subobject_words);
  s.polygons = get_list<hfg_polygon>(c, 20, "polygon count", get_polygon);
  return s;
}

void put_subobjects(byte_writer& w, const hfg_file& m) { put_list(w, m.subobjects, put_subobject); }
void get_subobjects(hbx_input& in, hfg_file& m) {
  // A subobject takes at least 76 bytes: 56 of numbers, two string
  // lengths, the movement type and axis and the polygon count.
  m.subobjects = get_list<hfg_sobj>(in.c, 76, "subobject count", get_subobject);
}

void put_info_strings(byte_writer& w, const hfg_file& m) { put_list(w, m.info_strings, put_string); }
void get_info_strings(hbx_input& in, hfg_file& m) {
  m.info_strings = get_list<std::string>(in.c, 4, "info string count", get_string);
}

void put_eyes(byte_writer& w, const hfg_file& m) { put_block_list(w, m.eyes); }
void get_eyes(hbx_input& in, hfg_file& m) { m.eyes = get_block_list<hfg_eye_pos>(in.c, "eye count"); }

void put_specials(byte_writer& w, const hfg_file& m) {
  put_list(w, m.specials, write_special_fields<hfg_special>);
}
void get_specials(hbx_input& in, hfg_file& m) {
  m.specials = get_list<hfg_special>(in.c, special_min_size, "special count", [](byte_cursor& c) {
    hfg_special s;
    read_special_fields(c, s, special_words);
    return s;
  });
}

void put_weapons(byte_writer& w, const hfg_file& m) {
  put_list(w, m.weapon_banks, [](byte_writer& w, const hfg_slot& s) {
    w.i32(s.type);
    put_block_list(w, s.points);
  });
}
void get_weapons(hbx_input& in, hfg_file& m) {
  m.weapon_banks = get_list<hfg_slot>(in.c, 8, "weapon bank count", [](byte_cursor& c) {
    hfg_slot s;
    s.type = c.i32();
    s.points = get_block_list<hfg_hardpoint>(c, "weapon point count");
    return s;
  });
}

void put_turrets(byte_writer& w, const hfg_file& m) {
  put_list(w, m.turrets, [](byte_writer& w, const hfg_turret& t) {
    w.i32(t.type);
    w.i32(t.base_subobject);
    w.i32(t.arm_subobject);
    w.vec3(t.normal);
    put_block_list(w, t.fire_points);
  });
}
void get_turrets(hbx_input& in, hfg_file& m) {
  m.turrets = get_list<hfg_turret>(in.c, 28, "turret count", [](byte_cursor& c) {
    hfg_turret t;
    t.type = c.i32();
    t.base_subobject = c.i32();
    t.arm_subobject = c.i32();
    t.normal = c.vec3();
    t.fire_points = get_block_list<vector3d>(c, "fire point count");
    return t;
  });
}

void put_docks(byte_writer& w, const hfg_file& m) {
  put_list(w, m.docks, write_dock_fields<hfg_dock_point>);
}
void get_docks(hbx_input& in, hfg_file& m) {
  m.docks = get_list<hfg_dock_point>(in.c, dock_min_size, "dock count", [](byte_cursor& c) {
    hfg_dock_point d;
    read_dock_fields(c, d, dock_words);
    return d;
  });
}

void put_thrusters(byte_writer& w, const hfg_file& m) {
  put_list(w, m.thrusters, [](byte_writer& w, const hfg_thruster& t) {
    put_block_list(w, t.points);
    put_string(w, t.properties);
  });
}
void get_thrusters(hbx_input& in, hfg_file& m) {
  m.thrusters = get_list<hfg_thruster>(in.c, 8, "thruster count", [](byte_cursor& c) {
    hfg_thruster t;
    t.points = get_block_list<hfg_thrust_glow>(c, "thruster point count");
    t.properties = get_string(c);
    return t;
  });
}

void put_shields(byte_writer& w, const hfg_file& m) { put_block_list(w, m.shield_triangles); }
void get_shields(hbx_input& in, hfg_file& m) {
  m.shield_triangles = get_block_list<hfg_shield_triangle>(in.c, "shield triangle count");
}

void put_insignia(byte_writer& w, const hfg_file& m) {
  put_list(w, m.insignia, [](byte_writer& w, const hfg_insig& in) {
    w.i32(in.lod);
    w.vec3(in.offset);
    put_block_list(w, in.faces);
  });
}
void get_insignia(hbx_input& in, hfg_file& m) {
  m.insignia = get_list<hfg_insig>(in.c, 20, "insignia count", [](byte_cursor& c) {
    hfg_insig i;
    i.lod = c.i32();
    i.offset = c.vec3();
    i.faces = get_block_list<hfg_insig_face>(c, "insignia face count");
    return i;
  });
}

void put_paths(byte_writer& w, const hfg_file& m) {
  put_list(w, m.paths, [](byte_writer& w, const hfg_path& p) {
    put_string(w, p.name);
    put_string(w, p.parent);
    put_block_list(w, p.verts);
  });
}
void get_paths(hbx_input& in, hfg_file& m) {
  m.paths = get_list<hfg_path>(in.c, 12, "path count", [](byte_cursor& c) {
    hfg_path p;
    p.name = get_string(c);
    p.parent = get_string(c);
    p.verts = get_block_list<hfg_pvert>(c, "path vertex count");
    return p;
  });
}

void put_glows(byte_writer& w, const hfg_file& m) {
  put_list(w, m.glow_banks, [](byte_writer& w, const hfg_glow_array& g) {
    for (int v : {g.displacement_time, g.on_time, g.off_time, g.parent_subobject, g.lod, g.type}) w.i32(v);
    put_string(w, g.properties);
    put_block_list(w, g.points);
  });
}
void get_glows(hbx_input& in, hfg_file& m) {
  m.glow_banks = get_list<hfg_glow_array>(in.c, 32, "glow bank count", [](byte_cursor& c) {
    hfg_glow_array g;
    for (int* v : {&g.displacement_time, &g.on_time, &g.off_time, &g.parent_subobject, &g.lod, &g.type})
      *v = c.i32();
    g.properties = get_string(c);
    g.points = get_block_list<hfg_thrust_glow>(c, "glow point count");
    return g;
  });
}

// Only the size and the first 4 bytes of each block are kept; a block
// shorter than 4 bytes is padded with zeros rather than over-read.
void put_bsp_cache_entry(byte_writer& w, const hfg_bsp_cache& e) {
  w.i32(e.size);
  if (e.size != 0) {
    std::uint8_t first[4] = {0, 0, 0, 0};
    if (e.data) std::memcpy(first, e.data->data(), std::min<std::size_t>(4, e.data->size()));
    w.raw(first, 4);
  }
  w.u8(e.changed ? 1 : 0);
}
void put_bsp_cache(byte_writer& w, const hfg_file& m) {
  put_list(w, m.bsp_cache, put_bsp_cache_entry);
  w.u8(m.bsp_cache_valid ? 1 : 0);
  w.u8(m.smoothing_computed ? 1 : 0);
}

// The file keeps only the first 4 bytes of each block, so a size cannot be
// checked against the bytes left. BSP data is a few times the size of the
// polygons it was compiled from, which the same file holds, so the blocks
// together are bounded by the file's own size: a big model reads back,
// while a small damaged file cannot ask for much.
struct bsp_cache_budget {
  std::size_t total = 0;
  std::size_t limit;
  hfg_bsp_cache operator()(byte_cursor& c) {
    hfg_bsp_cache e;
    e.size = c.i32("cache size");
    if (e.size != 0) {
      if (e.size < 0) throw load_error("bad BSP cache size", c.offset());
      total += static_cast<std::size_t>(e.size);
      if (total > limit) throw load_error("BSP cache too large", c.offset());
      e.data = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(e.size), 0);
      std::uint8_t first[4];
      c.bytes(first, 4, "cache bytes");
      std::memcpy(e.data->data(), first, std::min<std::size_t>(4, e.data->size()));
    }
    e.changed = c.u8("cache flag") != 0;
    return e;
  }
};
void get_bsp_cache(hbx_input& in, hfg_file& m) {
  if (in.version == 102) {
    bsp_cache_budget budget{0, (std::size_t(16) << 20) + 16 * in.file_size};
    m.bsp_cache = get_list<hfg_bsp_cache>(in.c, 5, "cache entry count", std::ref(budget));
    in.c.u8("cache-valid flag");  // never trusted: the entries hold only 4 bytes
    m.smoothing_computed = in.c.u8("smoothing flag") != 0;
  }
  m.bsp_cache_valid = false;
}

// ---- the order of the sections -------------------------------------------

struct hbx_section {
  const char* writing;
  const char* reading;
  void (*put)(byte_writer&, const hfg_file&);
  void (*get)(hbx_input&, hfg_file&);
};

const hbx_section hbx_sections[] = {
    {"Writing Header", "Reading Header", put_header, get_header},
    {"Writing Textures", "Reading Textures", put_textures, get_textures},
    {"Writing Subobjects", "Reading Subobjects", put_subobjects, get_subobjects},
    {"Writing Info Strings", "Reading Info Strings", put_info_strings, get_info_strings},
    {"Writing Eyes", "Reading Eyes", put_eyes, get_eyes},
    {"Writing Special", "Reading Specials", put_specials, get_specials},
    {"Writing Weapons", "Reading Weapons", put_weapons, get_weapons},
    {"Writing Turrets", "Reading Turrets", put_turrets, get_turrets},
    {"Writing Docking", "Reading Docking", put_docks, get_docks},
    {"Writing Thrusters", "Reading Thrusters", put_thrusters, get_thrusters},
    {"Writing Shields", "Reading Shields", put_shields, get_shields},
    {"Writing Insignia", "Reading Insignia", put_insignia, get_insignia},
    {"Writing Paths", "Reading Paths", put_paths, get_paths},
    {"Writing Glows", "Reading Glows", put_glows, get_glows},
    {"Writing BSP Cache", "Reading BSP Cache", put_bsp_cache, get_bsp_cache},
};

struct step_reporter {
  AsyncProgress* p;
  void operator()(const char* text) const {
    if (p) p->step(text);
  }
};

// `into` takes everything `read` holds but its own drawing choices. The
// polygons move rather than copy: they are nearly all of the bytes.
void take_loaded(hfg_file& into, hfg_file& read) {
  bool wf = into.wireframe, so = into.solid, vb = into.use_vertex_buffers, dbg = into.draw_bsp_debug;
  std::vector<hfg_sobj> read_subobjects;
  read_subobjects.swap(read.subobjects);
  into = read;
  into.subobjects.swap(read_subobjects);
  into.wireframe = wf;
  into.solid = so;
  into.use_vertex_buffers = vb;
  into.draw_bsp_debug = dbg;
  into.active_subobject = 0;
  into.highlighted_texture = -1;
  into.highlight_active = false;
}

void finish(AsyncProgress* progress) {
  if (progress) {
    progress->increment();
    progress->notify();
  }
}

}  // namespace

int hfg_file::save_hbx(const std::string& path, AsyncProgress* progress) {
  step_reporter step{progress};
  if (progress) progress->set_total(hbx_stage_count);
  // A file that cannot be created fails before any stage is announced.
  atomic_file_writer file(path);
  if (!file.is_open()) return hbx_save_cannot_write;
  // The bytes go on to the file a chunk at a time as they are encoded.
  byte_writer w(&file);

  step("Writing Filesig");
  w.raw("HBX1", 4);
  w.i32(hbx_version);
  for (const hbx_section& s : hbx_sections) {
    step(s.writing);
    s.put(w, *this);
  }

  write_failure why = write_failure::none;
  if (!w.flush() || !file.commit(&why))
    return why == write_failure::open ? hbx_save_cannot_write : hbx_save_write_failed;
  finish(progress);
  return hbx_save_ok;
}

int hfg_file::load_hbx(const std::string& path, AsyncProgress* progress, warning_sink* warnings) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    reset();
    if (progress) progress->set_total(hbx_stage_count);
    return hbx_load_cannot_open;
  }
  return load_hbx_bytes(bytes.data(), bytes.size(), progress, warnings);
}

int hfg_file::load_hbx_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress,
                             warning_sink* warnings) {
  step_reporter step{progress};
  reset();
  if (progress) progress->set_total(hbx_stage_count);
  hbx_input in{byte_cursor(data, size), 0, size};
  // Read into a scratch model so that nothing partial is kept on failure;
  // the drawing choices of this model stay as they are.
  hfg_file m;
  try {
    step("Checking Filesig");
    if (in.c.remaining() < 4 || std::memcmp(in.c.current(), "HBX1", 4) != 0) return hbx_load_bad_signature;
    in.c.skip(4);
    in.version = in.c.i32("version");
    if (in.version < 100 || in.version > 102) return hbx_load_bad_version;
    for (const hbx_section& s : hbx_sections) {
      step(s.reading);
      s.get(in, m);
    }
  } catch (const load_error& e) {
    // The result message says the file is damaged; this says what and where.
    if (warnings) warnings->warn(std::string("The HBX file is damaged: ") + e.what() + ".");
    return hbx_load_damaged;
  }
  take_loaded(*this, m);
  check_references(warnings);
  finish(progress);
  return hbx_load_ok;
}
