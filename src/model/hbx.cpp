// The HBX file: the program's own binary file of the whole model.
// Little-endian, no padding; a string is an int length and its bytes, a list
// an int count and its elements. Version 102 is written; 100 to 102 are read.
#include <cstring>

#include "model/hbx_result.h"
#include "model/hfg_file.h"
#include "model/io/atomic_file.h"
#include "model/io/byte_cursor.h"
#include "model/io/byte_writer.h"

namespace {

const int hbx_version = 102;

// ---- writing -------------------------------------------------------------

void put_string(byte_writer& w, const std::string& s) { w.length_string(s); }
void put_ints(byte_writer& w, const std::vector<int>& l) { w.int_list(l); }
void put_vertex(byte_writer& w, const hfg_polygon_vertex& v) {
  w.vec3(v.point);
  w.vec3(v.normal);
  w.f32(v.u);
  w.f32(v.v);
  w.f32(v.smoothing);
}
void put_hardpoint(byte_writer& w, const hfg_hardpoint& p) {
  w.vec3(p.point);
  w.vec3(p.normal);
}
void put_glow(byte_writer& w, const hfg_thrust_glow& g) {
  w.vec3(g.position);
  w.vec3(g.normal);
  w.f32(g.radius);
}
template <class T, class F>
void put_list(byte_writer& w, const std::vector<T>& l, F each) {
  w.i32(static_cast<std::int32_t>(l.size()));
  for (const T& e : l) each(w, e);
}

// A polygon's corners are stored as the record lays them out in memory (36
// bytes, no padding), so on a little-endian machine the list is copied in
// one piece.
bool little_endian() {
  const std::uint16_t one = 1;
  std::uint8_t first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}
const bool host_is_little_endian = little_endian();

void put_vertices(byte_writer& w, const std::vector<hfg_polygon_vertex>& l) {
  if (!host_is_little_endian) return put_list(w, l, put_vertex);
  w.i32(static_cast<std::int32_t>(l.size()));
  w.raw(l.data(), l.size() * sizeof(hfg_polygon_vertex));
}

void put_header(byte_writer& w, const hfg_file& m) {
  const header_data& h = m.header;
  w.f32(h.max_radius);
  w.vec3(h.bbox_min);
  w.vec3(h.bbox_max);
  put_ints(w, h.detail_levels);
  put_ints(w, h.debris);
  w.f32(h.mass);
  w.vec3(h.mass_center);
  for (float f : h.moment_of_inertia.m) w.f32(f);
  put_list(w, h.cross_sections, [](byte_writer& w, const hfg_crs_sect& c) {
    w.f32(c.depth);
    w.f32(c.radius);
  });
  w.vec3(m.autocentre);
}

void put_subobject(byte_writer& w, const hfg_sobj& s) {
  w.i32(s.parent);
  w.f32(s.radius);
  w.vec3(s.offset);
  w.vec3(s.geometric_center);
  w.vec3(s.bbox_min);
  w.vec3(s.bbox_max);
  put_string(w, s.name);
  put_string(w, s.properties);
  w.i32(s.movement_type);
  w.i32(s.movement_axis);
  put_list(w, s.polygons, [](byte_writer& w, const hfg_polygon& p) {
    put_vertices(w, p.verts);
    w.i32(p.texture);
    w.vec3(p.normal);
  });
}

// ---- reading -------------------------------------------------------------
// Every count and length is checked against the bytes left before anything
// is allocated (byte_cursor::read_count), so a damaged file fails cleanly.

std::string get_string(byte_cursor& c) { return c.length_string("string"); }
std::vector<int> get_ints(byte_cursor& c) { return c.int_list("index count"); }
hfg_polygon_vertex get_vertex(byte_cursor& c) {
  hfg_polygon_vertex v;
  v.point = c.vec3();
  v.normal = c.vec3();
  v.u = c.f32();
  v.v = c.f32();
  v.smoothing = c.f32();
  return v;
}
hfg_hardpoint get_hardpoint(byte_cursor& c) {
  hfg_hardpoint p;
  p.point = c.vec3();
  p.normal = c.vec3();
  return p;
}
hfg_thrust_glow get_glow(byte_cursor& c) {
  hfg_thrust_glow g;
  g.position = c.vec3();
  g.normal = c.vec3();
  g.radius = c.f32();
  return g;
}
template <class T, class F>
std::vector<T> get_list(byte_cursor& c, std::size_t min_size, F each, const char* what) {
  std::size_t n = c.read_count(min_size, what);
  std::vector<T> l;
  l.reserve(n);
  for (std::size_t i = 0; i < n; ++i) l.push_back(each(c));
  return l;
}
std::vector<hfg_polygon_vertex> get_vertices(byte_cursor& c) {
  if (!host_is_little_endian) return get_list<hfg_polygon_vertex>(c, 36, get_vertex, "corner count");
  std::size_t n = c.read_count(sizeof(hfg_polygon_vertex), "corner count");
  std::vector<hfg_polygon_vertex> l(n);
  c.bytes(l.data(), n * sizeof(hfg_polygon_vertex), "corners");
  return l;
}

void read_header(byte_cursor& c, hfg_file& m) {
  header_data& h = m.header;
  h.max_radius = c.f32();
  h.bbox_min = c.vec3();
  h.bbox_max = c.vec3();
  h.detail_levels = get_ints(c);
  h.debris = get_ints(c);
  h.mass = c.f32();
  h.mass_center = c.vec3();
  for (float& f : h.moment_of_inertia.m) f = c.f32();
  h.cross_sections = get_list<hfg_crs_sect>(
      c, 8,
      [](byte_cursor& c) {
        hfg_crs_sect s;
        s.depth = c.f32();
        s.radius = c.f32();
        return s;
      },
      "cross-section count");
  m.autocentre = c.vec3();
}

hfg_sobj read_subobject(byte_cursor& c) {
  hfg_sobj s;
  s.parent = c.i32();
  s.radius = c.f32();
  s.offset = c.vec3();
  s.geometric_center = c.vec3();
  s.bbox_min = c.vec3();
  s.bbox_max = c.vec3();
  s.name = get_string(c);
  s.properties = get_string(c);
  s.movement_type = c.i32();
  s.movement_axis = c.i32();
  s.polygons = get_list<hfg_polygon>(
      c, 20,
      [](byte_cursor& c) {
        hfg_polygon p;
        p.verts = get_vertices(c);
        p.texture = c.i32();
        p.normal = c.vec3();
        return p;
      },
      "polygon count");
  return s;
}

struct step_reporter {
  AsyncProgress* p;
  void operator()(const char* text) const {
    if (p) p->step(text);
  }
};

}  // namespace

int hfg_file::save_hbx(const std::string& path, AsyncProgress* progress) {
  step_reporter step{progress};
  if (progress) progress->set_total(17);
  // A file that cannot be created fails before any stage is announced.
  atomic_file_writer file(path);
  if (!file.is_open()) return hbx_save_cannot_write;
  // The bytes go on to the file a chunk at a time as they are encoded.
  byte_writer w(&file);

  step("Writing Filesig");
  w.raw("HBX1", 4);
  w.i32(hbx_version);
  step("Writing Header");
  put_header(w, *this);
  step("Writing Textures");
  put_list(w, textures, put_string);
  step("Writing Subobjects");
  put_list(w, subobjects, put_subobject);
  step("Writing Info Strings");
  put_list(w, info_strings, put_string);
  step("Writing Eyes");
  put_list(w, eyes, [](byte_writer& w, const hfg_eye_pos& e) {
    w.i32(e.parent_subobject);
    w.vec3(e.offset);
    w.vec3(e.normal);
  });
  step("Writing Special");
  put_list(w, specials, [](byte_writer& w, const hfg_special& s) {
    put_string(w, s.name);
    put_string(w, s.properties);
    w.vec3(s.point);
    w.f32(s.radius);
  });
  step("Writing Weapons");
  put_list(w, weapon_banks, [](byte_writer& w, const hfg_slot& s) {
    w.i32(s.type);
    put_list(w, s.points, put_hardpoint);
  });
  step("Writing Turrets");
  put_list(w, turrets, [](byte_writer& w, const hfg_turret& t) {
    w.i32(t.type);
    w.i32(t.base_subobject);
    w.i32(t.arm_subobject);
    w.vec3(t.normal);
    put_list(w, t.fire_points, [](byte_writer& w, const vector3d& v) { w.vec3(v); });
  });
  step("Writing Docking");
  put_list(w, docks, [](byte_writer& w, const hfg_dock_point& d) {
    put_string(w, d.properties);
    put_ints(w, d.paths);
    put_list(w, d.points, put_hardpoint);
  });
  step("Writing Thrusters");
  put_list(w, thrusters, [](byte_writer& w, const hfg_thruster& t) {
    put_list(w, t.points, put_glow);
    put_string(w, t.properties);
  });
  step("Writing Shields");
  put_list(w, shield_triangles, [](byte_writer& w, const hfg_shield_triangle& t) {
    w.vec3(t.face_normal);
    for (const vector3d& c : t.corners) w.vec3(c);
  });
  step("Writing Insignia");
  put_list(w, insignia, [](byte_writer& w, const hfg_insig& in) {
    w.i32(in.lod);
    w.vec3(in.offset);
    put_list(w, in.faces, [](byte_writer& w, const hfg_insig_face& f) {
      for (const vector3d& p : f.point) w.vec3(p);
      for (float u : f.u) w.f32(u);
      for (float v : f.v) w.f32(v);
    });
  });
  step("Writing Paths");
  put_list(w, paths, [](byte_writer& w, const hfg_path& p) {
    put_string(w, p.name);
    put_string(w, p.parent);
    put_list(w, p.verts, [](byte_writer& w, const hfg_pvert& v) {
      w.vec3(v.position);
      w.f32(v.radius);
    });
  });
  step("Writing Glows");
  put_list(w, glow_banks, [](byte_writer& w, const hfg_glow_array& g) {
    w.i32(g.displacement_time);
    w.i32(g.on_time);
    w.i32(g.off_time);
    w.i32(g.parent_subobject);
    w.i32(g.lod);
    w.i32(g.type);
    put_string(w, g.properties);
    put_list(w, g.points, put_glow);
  });
  step("Writing BSP Cache");
  // Only the size and the first 4 bytes of each block are kept; a block
  // shorter than 4 bytes is padded with zeros rather than over-read.
  put_list(w, bsp_cache, [](byte_writer& w, const hfg_bsp_cache& e) {
    w.i32(e.size);
    if (e.size != 0) {
      std::uint8_t first[4] = {0, 0, 0, 0};
      if (e.data) std::memcpy(first, e.data->data(), std::min<std::size_t>(4, e.data->size()));
      w.raw(first, 4);
    }
    w.u8(e.changed ? 1 : 0);
  });
  w.u8(bsp_cache_valid ? 1 : 0);
  w.u8(smoothing_computed ? 1 : 0);

  write_failure why = write_failure::none;
  if (!w.flush() || !file.commit(&why))
    return why == write_failure::open ? hbx_save_cannot_write : hbx_save_write_failed;
  if (progress) {
    progress->increment();
    progress->notify();
  }
  return hbx_save_ok;
}

int hfg_file::load_hbx(const std::string& path, AsyncProgress* progress, warning_sink* warnings) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    reset();
    if (progress) progress->set_total(17);
    return hbx_load_cannot_open;
  }
  return load_hbx_bytes(bytes.data(), bytes.size(), progress, warnings);
}

int hfg_file::load_hbx_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress,
                             warning_sink* warnings) {
  step_reporter step{progress};
  reset();
  if (progress) progress->set_total(17);
  byte_cursor c(data, size);
  // Read into a scratch model so that nothing partial is kept on failure;
  // the drawing choices of this model stay as they are.
  hfg_file m;
  try {
    step("Checking Filesig");
    if (c.remaining() < 4 || std::memcmp(c.current(), "HBX1", 4) != 0) return hbx_load_bad_signature;
    c.skip(4);
    int version = c.i32("version");
    if (version < 100 || version > 102) return hbx_load_bad_version;

    step("Reading Header");
    read_header(c, m);
    step("Reading Textures");
    m.textures = get_list<std::string>(c, 4, get_string, "texture count");
    step("Reading Subobjects");
    // A subobject takes at least 76 bytes: 56 of numbers, two string
    // lengths, the movement type and axis and the polygon count.
    m.subobjects = get_list<hfg_sobj>(c, 76, read_subobject, "subobject count");
    step("Reading Info Strings");
    m.info_strings = get_list<std::string>(c, 4, get_string, "info string count");
    step("Reading Eyes");
    m.eyes = get_list<hfg_eye_pos>(
        c, 28,
        [](byte_cursor& c) {
          hfg_eye_pos e;
          e.parent_subobject = c.i32();
          e.offset = c.vec3();
          e.normal = c.vec3();
          return e;
        },
        "eye count");
    step("Reading Specials");
    m.specials = get_list<hfg_special>(
        c, 24,
        [](byte_cursor& c) {
          hfg_special s;
          s.name = get_string(c);
          s.properties = get_string(c);
          s.point = c.vec3();
          s.radius = c.f32();
          return s;
        },
        "special count");
    step("Reading Weapons");
    m.weapon_banks = get_list<hfg_slot>(
        c, 8,
        [](byte_cursor& c) {
          hfg_slot s;
          s.type = c.i32();
          s.points = get_list<hfg_hardpoint>(c, 24, get_hardpoint, "weapon point count");
          return s;
        },
        "weapon bank count");
    step("Reading Turrets");
    m.turrets = get_list<hfg_turret>(
        c, 28,
        [](byte_cursor& c) {
          hfg_turret t;
          t.type = c.i32();
          t.base_subobject = c.i32();
          t.arm_subobject = c.i32();
          t.normal = c.vec3();
          t.fire_points = get_list<vector3d>(
              c, 12, [](byte_cursor& c) { return c.vec3(); }, "fire point count");
          return t;
        },
        "turret count");
    step("Reading Docking");
    m.docks = get_list<hfg_dock_point>(
        c, 12,
        [](byte_cursor& c) {
          hfg_dock_point d;
          d.properties = get_string(c);
          d.paths = get_ints(c);
          d.points = get_list<hfg_hardpoint>(c, 24, get_hardpoint, "dock point count");
          return d;
        },
        "dock count");
    step("Reading Thrusters");
    m.thrusters = get_list<hfg_thruster>(
        c, 8,
        [](byte_cursor& c) {
          hfg_thruster t;
          t.points = get_list<hfg_thrust_glow>(c, 28, get_glow, "thruster point count");
          t.properties = get_string(c);
          return t;
        },
        "thruster count");
    step("Reading Shields");
    m.shield_triangles = get_list<hfg_shield_triangle>(
        c, 48,
        [](byte_cursor& c) {
          hfg_shield_triangle t;
          t.face_normal = c.vec3();
          for (vector3d& v : t.corners) v = c.vec3();
          return t;
        },
        "shield triangle count");
    step("Reading Insignia");
    m.insignia = get_list<hfg_insig>(
        c, 20,
        [](byte_cursor& c) {
          hfg_insig in;
          in.lod = c.i32();
          in.offset = c.vec3();
          in.faces = get_list<hfg_insig_face>(
              c, 60,
              [](byte_cursor& c) {
                hfg_insig_face f;
                for (vector3d& p : f.point) p = c.vec3();
                for (float& u : f.u) u = c.f32();
                for (float& v : f.v) v = c.f32();
                return f;
              },
              "insignia face count");
          return in;
        },
        "insignia count");
    step("Reading Paths");
    m.paths = get_list<hfg_path>(
        c, 12,
        [](byte_cursor& c) {
          hfg_path p;
          p.name = get_string(c);
          p.parent = get_string(c);
          p.verts = get_list<hfg_pvert>(
              c, 16,
              [](byte_cursor& c) {
                hfg_pvert v;
                v.position = c.vec3();
                v.radius = c.f32();
                return v;
              },
              "path vertex count");
          return p;
        },
        "path count");
    step("Reading Glows");
    m.glow_banks = get_list<hfg_glow_array>(
        c, 32,
        [](byte_cursor& c) {
          hfg_glow_array g;
          g.displacement_time = c.i32();
          g.on_time = c.i32();
          g.off_time = c.i32();
          g.parent_subobject = c.i32();
          g.lod = c.i32();
          g.type = c.i32();
          g.properties = get_string(c);
          g.points = get_list<hfg_thrust_glow>(c, 28, get_glow, "glow point count");
          return g;
        },
        "glow bank count");
    step("Reading BSP Cache");
    if (version == 102) {
      std::size_t cache_total = 0;
      // The file keeps only the first 4 bytes of each block, so a size cannot
      // be checked against the bytes left. BSP data is a few times the size
      // of the polygons it was compiled from, which the same file holds, so
      // the blocks together are bounded by the file's own size: a big model
      // reads back, while a small damaged file cannot ask for much.
      const std::size_t cache_limit = (std::size_t(16) << 20) + 16 * size;
      m.bsp_cache = get_list<hfg_bsp_cache>(
          c, 5,
          [&cache_total, cache_limit](byte_cursor& c) {
            hfg_bsp_cache e;
            e.size = c.i32("cache size");
            if (e.size != 0) {
              if (e.size < 0) throw load_error("bad BSP cache size", c.offset());
              cache_total += static_cast<std::size_t>(e.size);
              if (cache_total > cache_limit) throw load_error("BSP cache too large", c.offset());
              e.data = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(e.size), 0);
              std::uint8_t first[4];
              c.bytes(first, 4, "cache bytes");
              std::memcpy(e.data->data(), first, std::min<std::size_t>(4, e.data->size()));
            }
            e.changed = c.u8("cache flag") != 0;
            return e;
          },
          "cache entry count");
      c.u8("cache-valid flag");  // never trusted: the entries hold only 4 bytes
      m.smoothing_computed = c.u8("smoothing flag") != 0;
    }
    m.bsp_cache_valid = false;
  } catch (const load_error& e) {
    // The result message says the file is damaged; this says what and where.
    if (warnings) warnings->warn(std::string("The HBX file is damaged: ") + e.what() + ".");
    return hbx_load_damaged;
  }

  // Keep the drawing choices of this model, take everything else.
  bool wf = wireframe, so = solid, vb = use_vertex_buffers, dbg = draw_bsp_debug;
  // The polygons move rather than copy: they are nearly all of the bytes.
  std::vector<hfg_sobj> read_subobjects;
  read_subobjects.swap(m.subobjects);
  *this = m;
  subobjects.swap(read_subobjects);
  wireframe = wf;
  solid = so;
  use_vertex_buffers = vb;
  draw_bsp_debug = dbg;
  active_subobject = 0;
  highlighted_texture = -1;
  highlight_active = false;
  check_references(warnings);

  if (progress) {
    progress->increment();
    progress->notify();
  }
  return hbx_load_ok;
}
