#include "pof/pof_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "model/io/atomic_file.h"
#include "model/io/byte_cursor.h"
#include "model/io/byte_writer.h"

namespace {

// ---- reading -------------------------------------------------------------
// Each parser gets a cursor bounded to its chunk's bytes: a count or length
// that would carry it past them throws load_error, which ends the load.

std::string get_string(byte_cursor& c, const char* what = "string") { return c.length_string(what); }

std::vector<std::int32_t> get_ints(byte_cursor& c, const char* what) { return c.int_list(what); }

POF_SlotPoint get_slot_point(byte_cursor& c) {
  POF_SlotPoint p;
  p.point = c.vec3("point");
  p.normal = c.vec3("normal");
  return p;
}

POF_GlowPoint get_glow_point(byte_cursor& c) {
  POF_GlowPoint g;
  g.pos = c.vec3("glow position");
  g.normal = c.vec3("glow normal");
  g.radius = c.f32("glow radius");
  return g;
}

void read_txtr(byte_cursor& c, POF& p) {
  std::size_t n = c.read_count(4, "texture count");
  std::vector<std::string> l(n);
  for (std::string& s : l) s = get_string(c, "texture name");
  p.textures = std::move(l);
}

void read_hdr2(byte_cursor& c, POF& p) {
  POF_Header h;
  h.max_radius = c.f32("maximum radius");
  h.flags = c.i32("flags");
  h.subobject_count = c.i32("subobject count");
  h.bbox_min = c.vec3("bounding box");
  h.bbox_max = c.vec3("bounding box");
  h.detail_levels = get_ints(c, "detail level count");
  h.debris = get_ints(c, "debris count");
  h.mass = c.f32("mass");
  h.mass_center = c.vec3("centre of mass");
  for (auto& row : h.moment_of_inertia)
    for (float& f : row) f = c.f32("moment of inertia");
  // Some files store -1 for "no cross sections".
  std::int32_t cs = c.i32("cross-section count");
  if (cs != -1) {
    std::size_t n = c.count(cs, 8, "cross-section count");
    h.cross_sections.resize(n);
    for (POF_CrossSection& s : h.cross_sections) {
      s.depth = c.f32("cross-section depth");
      s.radius = c.f32("cross-section radius");
    }
  }
  std::size_t nl = c.read_count(16, "light count");
  h.lights.resize(nl);
  for (POF_Light& l : h.lights) {
    l.location = c.vec3("light location");
    l.type = c.i32("light type");
  }
  p.header = std::move(h);
}

void read_obj2(byte_cursor& c, POF& p) {
  POF_Subobject s;
  s.number = c.i32("subobject number");
  s.radius = c.f32("subobject radius");
  s.parent = c.i32("subobject parent");
  s.offset = c.vec3("subobject offset");
  s.geometric_center = c.vec3("geometric centre");
  s.bbox_min = c.vec3("subobject box");
  s.bbox_max = c.vec3("subobject box");
  s.name = get_string(c, "subobject name");
  s.properties = get_string(c, "subobject properties");
  s.movement_type = c.i32("movement type");
  s.movement_axis = c.i32("movement axis");
  c.i32("reserved");
  s.reserved = 0;
  std::size_t n = c.read_count(1, "BSP data size");
  s.bsp_data_size = static_cast<std::int32_t>(n);
  if (n) s.bsp_data = std::make_shared<std::vector<std::uint8_t>>(c.byte_vector(n, "BSP data"));
  p.subobjects.push_back(std::move(s));
}

void read_spcl(byte_cursor& c, POF& p) {
  std::size_t n = c.read_count(24, "special point count");
  std::vector<POF_Special> l(n);
  for (POF_Special& s : l) {
    s.name = get_string(c, "special point name");
    s.properties = get_string(c, "special point properties");
    s.point = c.vec3("special point");
    s.radius = c.f32("special point radius");
  }
  p.specials = std::move(l);
}

void read_slots(byte_cursor& c, std::vector<POF_Slot>& out) {
  std::size_t n = c.read_count(4, "slot count");
  std::vector<POF_Slot> l(n);
  for (POF_Slot& s : l) {
    std::size_t k = c.read_count(24, "slot point count");
    s.points.resize(k);
    for (POF_SlotPoint& q : s.points) q = get_slot_point(c);
  }
  out = std::move(l);
}

void read_banks(byte_cursor& c, std::vector<POF_Bank>& out) {
  std::size_t n = c.read_count(24, "turret count");
  std::vector<POF_Bank> l(n);
  for (POF_Bank& b : l) {
    b.parent = c.i32("turret parent");
    b.physical = c.i32("turret physical");
    b.normal = c.vec3("turret normal");
    std::size_t k = c.read_count(12, "fire point count");
    b.points.resize(k);
    for (vector3d& v : b.points) v = c.vec3("fire point");
  }
  out = std::move(l);
}

void read_dock(byte_cursor& c, POF& p) {
  std::size_t n = c.read_count(12, "dock count");
  std::vector<POF_Dock> l(n);
  for (POF_Dock& d : l) {
    d.properties = get_string(c, "dock properties");
    d.paths = get_ints(c, "dock path count");
    std::size_t k = c.read_count(24, "dock point count");
    d.points.resize(k);
    for (POF_SlotPoint& q : d.points) q = get_slot_point(c);
  }
  p.docks = std::move(l);
}

void read_fuel(byte_cursor& c, POF& p, std::int32_t version) {
  std::size_t n = c.read_count(4, "thruster count");
  std::vector<POF_Thruster> l(n);
  for (POF_Thruster& t : l) {
    std::int32_t g = c.i32("thruster glow count");
    // Files of version 2116 have no properties text here.
    if (version > 2116) t.properties = get_string(c, "thruster properties");
    std::size_t k = c.count(g, 28, "thruster glow count");
    t.glows.resize(k);
    for (POF_GlowPoint& q : t.glows) q = get_glow_point(c);
  }
  p.thrusters = std::move(l);
}

void read_shld(byte_cursor& c, POF& p) {
  POF_Shield s;
  std::size_t nv = c.read_count(12, "shield vertex count");
  s.vertices.resize(nv);
  for (vector3d& v : s.vertices) v = c.vec3("shield vertex");
  std::size_t nf = c.read_count(36, "shield face count");
  s.faces.resize(nf);
  for (POF_ShieldFace& f : s.faces) {
    f.normal = c.vec3("shield face normal");
    for (std::int32_t& i : f.vertices) i = c.i32("shield face vertex");
    for (std::int32_t& i : f.neighbors) i = c.i32("shield face neighbour");
  }
  p.shield = std::move(s);
}

void read_eye(byte_cursor& c, POF& p) {
  std::size_t n = c.read_count(28, "eye count");
  std::vector<POF_Eye> l(n);
  for (POF_Eye& e : l) {
    e.subobject = c.i32("eye subobject");
    e.offset = c.vec3("eye offset");
    e.normal = c.vec3("eye normal");
  }
  p.eyes = std::move(l);
}

void read_insg(byte_cursor& c, POF& p) {
  std::size_t n = c.read_count(24, "insignia count");
  std::vector<POF_Insignia> l(n);
  for (POF_Insignia& in : l) {
    in.detail_level = c.i32("insignia detail level");
    // The face count comes first, but the faces come after the vertices.
    std::int32_t nf = c.i32("insignia face count");
    std::size_t nv = c.read_count(12, "insignia vertex count");
    in.vertices.resize(nv);
    for (vector3d& v : in.vertices) v = c.vec3("insignia vertex");
    in.offset = c.vec3("insignia offset");
    std::size_t f = c.count(nf, 36, "insignia face count");
    in.faces.resize(f);
    for (POF_InsigniaFace& face : in.faces)
      for (auto& k : face.corners) {
        k.vertex_index = c.i32("insignia face vertex");
        k.u = c.f32("insignia face u");
        k.v = c.f32("insignia face v");
      }
  }
  p.insignia = std::move(l);
}

void read_path(byte_cursor& c, POF& p) {
  std::size_t n = c.read_count(12, "path count");
  std::vector<POF_Path> l(n);
  for (POF_Path& path : l) {
    path.name = get_string(c, "path name");
    path.parent = get_string(c, "path parent");
    std::size_t nv = c.read_count(20, "path vertex count");
    path.verts.resize(nv);
    for (POF_PathVert& v : path.verts) {
      v.pos = c.vec3("path vertex");
      v.radius = c.f32("path vertex radius");
      v.subobjects = get_ints(c, "path vertex subobject count");
    }
  }
  p.paths = std::move(l);
}

void read_glow(byte_cursor& c, POF& p) {
  std::size_t n = c.read_count(32, "glow bank count");
  std::vector<POF_GlowBank> l(n);
  for (POF_GlowBank& g : l) {
    g.displacement_time = c.i32("glow displacement time");
    g.on_time = c.i32("glow on time");
    g.off_time = c.i32("glow off time");
    g.parent_subobject = c.i32("glow parent");
    g.lod = c.i32("glow detail level");
    g.type = c.i32("glow type");
    // The point count comes before the properties text.
    std::int32_t np = c.i32("glow point count");
    g.properties = get_string(c, "glow properties");
    std::size_t k = c.count(np, 28, "glow point count");
    g.points.resize(k);
    for (POF_GlowPoint& q : g.points) q = get_glow_point(c);
  }
  p.glows = std::move(l);
}

void read_sldc(byte_cursor& c, POF& p) {
  std::size_t n = c.read_count(1, "shield tree size");
  p.sldc_size = static_cast<std::int32_t>(n);
  p.sldc_data = n ? std::make_shared<std::vector<std::uint8_t>>(c.byte_vector(n, "shield tree"))
                  : pof_bytes();
}

void read_acen(byte_cursor& c, POF& p) { p.autocentre = c.vec3("auto-centre"); }

void read_pinf(byte_cursor& c, POF& p) { p.pinf = c.byte_vector(c.remaining(), "info strings"); }

bool id_is(const std::uint8_t id[4], const char* name) {
  for (int i = 0; i < 4; ++i) {
    std::uint8_t a = id[i], b = static_cast<std::uint8_t>(name[i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<std::uint8_t>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<std::uint8_t>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string printable_id(const std::uint8_t id[4]) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    unsigned char ch = id[i];
    if (ch >= 0x20 && ch < 0x7f) {
      s += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", ch);
      s += buf;
    }
  }
  return s;
}

// Returns false for an id it does not know.
bool parse_chunk(const std::uint8_t id[4], byte_cursor& c, POF& p, std::int32_t version) {
  if (id_is(id, "TXTR")) read_txtr(c, p);
  else if (id_is(id, "HDR2")) read_hdr2(c, p);
  else if (id_is(id, "OBJ2")) read_obj2(c, p);
  else if (id_is(id, "SPCL")) read_spcl(c, p);
  else if (id_is(id, "GPNT")) read_slots(c, p.gun_slots);
  else if (id_is(id, "MPNT")) read_slots(c, p.missile_slots);
  else if (id_is(id, "TGUN")) read_banks(c, p.gun_banks);
  else if (id_is(id, "TMIS")) read_banks(c, p.missile_banks);
  else if (id_is(id, "DOCK")) read_dock(c, p);
  else if (id_is(id, "FUEL")) read_fuel(c, p, version);
  else if (id_is(id, "SHLD")) read_shld(c, p);
  else if (id_is(id, "EYE ")) read_eye(c, p);
  else if (id_is(id, "ACEN")) read_acen(c, p);
  else if (id_is(id, "INSG")) read_insg(c, p);
  else if (id_is(id, "PATH")) read_path(c, p);
  else if (id_is(id, "GLOW")) read_glow(c, p);
  else if (id_is(id, "SLDC")) read_sldc(c, p);
  else if (id_is(id, "PINF")) read_pinf(c, p);
  else return false;
  return true;
}

// ---- writing -------------------------------------------------------------

std::int32_t len32(std::size_t n) { return static_cast<std::int32_t>(n); }

void put_string(byte_writer& w, const std::string& s) { w.length_string(s); }

void put_glow_point(byte_writer& w, const POF_GlowPoint& g) {
  w.vec3(g.pos);
  w.vec3(g.normal);
  w.f32(g.radius);
}

// The bytes of a shared block that can really be written: never more than
// the block holds, whatever its size field claims.
std::size_t usable_size(std::int32_t declared, const pof_bytes& data) {
  if (declared <= 0 || !data) return 0;
  return std::min<std::size_t>(static_cast<std::size_t>(declared), data->size());
}

void chunk_head(byte_writer& w, const char* id, std::size_t length) {
  w.raw(id, 4);
  w.i32(len32(length));
}

void put_slots(byte_writer& w, const char* id, const std::vector<POF_Slot>& slots) {
  if (slots.empty()) return;
  std::size_t len = 4;
  for (const POF_Slot& s : slots) len += 4 + 24 * s.points.size();
  chunk_head(w, id, len);
  w.i32(len32(slots.size()));
  for (const POF_Slot& s : slots) {
    w.i32(len32(s.points.size()));
    for (const POF_SlotPoint& q : s.points) {
      w.vec3(q.point);
      w.vec3(q.normal);
    }
  }
}

void put_banks(byte_writer& w, const char* id, const std::vector<POF_Bank>& banks) {
  if (banks.empty()) return;
  std::size_t len = 4;
  for (const POF_Bank& b : banks) len += 24 + 12 * b.points.size();
  chunk_head(w, id, len);
  w.i32(len32(banks.size()));
  for (const POF_Bank& b : banks) {
    w.i32(b.parent);
    w.i32(b.physical);
    w.vec3(b.normal);
    w.i32(len32(b.points.size()));
    for (const vector3d& v : b.points) w.vec3(v);
  }
}

bool valid(int i, std::size_t n) { return i >= 0 && static_cast<std::size_t>(i) < n; }

}  // namespace

// 0 - x rather than -x: the same value for every x, but a zero stays +0
// instead of becoming -0, so converted data prints and compares like data
// that was never converted.
vector3d pof_translate(const vector3d& v) { return vector3d{0.0f - v.x, v.y, v.z}; }

POF::POF() { reset(); }

POF::POF(const std::vector<std::uint8_t>& file_bytes) {
  reset();
  load(file_bytes);
}

POF::~POF() = default;

void POF::reset() {
  version = pof_write_version;
  textures.clear();
  header = POF_Header();
  subobjects.clear();
  specials.clear();
  gun_slots.clear();
  missile_slots.clear();
  gun_banks.clear();
  missile_banks.clear();
  docks.clear();
  thrusters.clear();
  shield = POF_Shield();
  eyes.clear();
  autocentre = vector3d{0, 0, 0};
  insignia.clear();
  paths.clear();
  glows.clear();
  sldc_size = 0;
  sldc_data.reset();
  pinf.clear();
}

int POF::load(const std::uint8_t* data, std::size_t size, warning_sink* warnings, std::string* error) {
  if (size < 4 || std::memcmp(data, "PSPO", 4) != 0) {
    if (error) *error = "the file does not start with \"PSPO\"";
    return pof_load_bad_signature;
  }
  byte_cursor c(data, size);
  c.skip(4);
  std::int32_t file_version;
  try {
    file_version = c.i32("version");
  } catch (const load_error& e) {
    if (error) *error = e.what();
    return pof_load_damaged;
  }
  if (file_version < pof_min_version) {
    version = file_version;
    if (error) *error = "version " + std::to_string(file_version) + " is older than 2116";
    return pof_load_old_version;
  }
  if (file_version > pof_write_version && warnings)
    warnings->warn("The POF file has version " + std::to_string(file_version) +
                   ", newer than 2117; it was read as version 2117 and will be saved as such.");

  // Parse into a copy so that a damaged file leaves this object untouched.
  POF work(*this);
  work.version = file_version;
  std::set<std::string> unknown;
  std::size_t more_unknown = 0;
  try {
    while (!c.at_end()) {
      // A file cut short (a copy or download that stopped) keeps every chunk
      // before the cut; the cut one and whatever followed it are lost.
      const std::size_t at = c.offset();
      if (c.remaining() < 8) {
        if (warnings)
          warnings->warn("The POF file is cut short: the chunk head at offset " + std::to_string(at) +
                         " is incomplete; whatever followed it is lost.");
        break;
      }
      std::uint8_t id[4];
      c.bytes(id, 4, "chunk id");
      std::int32_t declared = c.i32("chunk length");
      if (declared < 0) throw load_error("negative chunk length", at + 4);
      const std::size_t length = static_cast<std::size_t>(declared);
      if (length > c.remaining()) {
        if (warnings)
          warnings->warn("The POF file is cut short: chunk \"" + printable_id(id) + "\" at offset " +
                         std::to_string(at) + " needs " + std::to_string(length) + " bytes, but only " +
                         std::to_string(c.remaining()) + " remain; it and whatever followed it are lost.");
        break;
      }
      byte_cursor body = c.sub(length, "chunk");
      if (!parse_chunk(id, body, work, file_version)) {
        // A handful of names tells the user enough; a hostile file could
        // hold millions of different ones.
        std::string name = printable_id(id);
        if (unknown.count(name) == 0) {
          if (unknown.size() < 16) unknown.insert(name);
          else ++more_unknown;
        }
      }
    }
  } catch (const load_error& e) {
    if (error) *error = e.what();
    return pof_load_damaged;
  }
  if (warnings) {
    for (const std::string& id : unknown) warnings->warn("Skipped the unknown POF chunk \"" + id + "\".");
    if (more_unknown) warnings->warn("Skipped " + std::to_string(more_unknown) + " more kinds of unknown POF chunk.");
  }
  work.version = pof_write_version;
  *this = std::move(work);
  return pof_load_ok;
}

bool POF::save(std::vector<std::uint8_t>& out) const {
  byte_writer w;
  save(w);
  out = std::move(w.bytes());
  return true;
}

bool POF::save_file(const std::string& path) const {
  std::vector<std::uint8_t> bytes;
  save(bytes);
  return write_file_atomically(path, bytes);
}

bool POF::save(byte_writer& w) const {
  w.raw("PSPO", 4);
  w.i32(version);

  if (!textures.empty()) {
    std::size_t len = 4;
    for (const std::string& t : textures) len += 4 + t.size();
    chunk_head(w, "TXTR", len);
    w.i32(len32(textures.size()));
    for (const std::string& t : textures) put_string(w, t);
  }

  {
    const POF_Header& h = header;
    std::size_t len = 104 + 4 * h.detail_levels.size() + 4 * h.debris.size() +
                      8 * h.cross_sections.size() + 16 * h.lights.size();
    chunk_head(w, "HDR2", len);
    w.f32(h.max_radius);
    w.i32(h.flags);
    w.i32(h.subobject_count);
    w.vec3(h.bbox_min);
    w.vec3(h.bbox_max);
    w.i32(len32(h.detail_levels.size()));
    for (std::int32_t d : h.detail_levels) w.i32(d);
    w.i32(len32(h.debris.size()));
    for (std::int32_t d : h.debris) w.i32(d);
    w.f32(h.mass);
    w.vec3(h.mass_center);
    for (const auto& row : h.moment_of_inertia)
      for (float f : row) w.f32(f);
    w.i32(len32(h.cross_sections.size()));
    for (const POF_CrossSection& s : h.cross_sections) {
      w.f32(s.depth);
      w.f32(s.radius);
    }
    w.i32(len32(h.lights.size()));
    for (const POF_Light& l : h.lights) {
      w.vec3(l.location);
      w.i32(l.type);
    }
  }

  for (const POF_Subobject& s : subobjects) {
    std::size_t bsp = usable_size(s.bsp_data_size, s.bsp_data);
    chunk_head(w, "OBJ2", 84 + s.name.size() + s.properties.size() + bsp);
    w.i32(s.number);
    w.f32(s.radius);
    w.i32(s.parent);
    w.vec3(s.offset);
    w.vec3(s.geometric_center);
    w.vec3(s.bbox_min);
    w.vec3(s.bbox_max);
    put_string(w, s.name);
    put_string(w, s.properties);
    w.i32(s.movement_type);
    w.i32(s.movement_axis);
    w.i32(s.reserved);
    w.i32(len32(bsp));
    if (bsp) w.raw(s.bsp_data->data(), bsp);
  }

  if (!specials.empty()) {
    std::size_t len = 4;
    for (const POF_Special& s : specials) len += 24 + s.name.size() + s.properties.size();
    chunk_head(w, "SPCL", len);
    w.i32(len32(specials.size()));
    for (const POF_Special& s : specials) {
      put_string(w, s.name);
      put_string(w, s.properties);
      w.vec3(s.point);
      w.f32(s.radius);
    }
  }

  put_slots(w, "GPNT", gun_slots);
  put_slots(w, "MPNT", missile_slots);
  put_banks(w, "TGUN", gun_banks);
  put_banks(w, "TMIS", missile_banks);

  if (!docks.empty()) {
    std::size_t len = 4;
    for (const POF_Dock& d : docks) len += 12 + d.properties.size() + 4 * d.paths.size() + 24 * d.points.size();
    chunk_head(w, "DOCK", len);
    w.i32(len32(docks.size()));
    for (const POF_Dock& d : docks) {
      put_string(w, d.properties);
      w.i32(len32(d.paths.size()));
      for (std::int32_t p : d.paths) w.i32(p);
      w.i32(len32(d.points.size()));
      for (const POF_SlotPoint& q : d.points) {
        w.vec3(q.point);
        w.vec3(q.normal);
      }
    }
  }

  if (!thrusters.empty()) {
    std::size_t len = 4;
    for (const POF_Thruster& t : thrusters) len += 8 + t.properties.size() + 28 * t.glows.size();
    chunk_head(w, "FUEL", len);
    w.i32(len32(thrusters.size()));
    for (const POF_Thruster& t : thrusters) {
      w.i32(len32(t.glows.size()));
      put_string(w, t.properties);
      for (const POF_GlowPoint& g : t.glows) put_glow_point(w, g);
    }
  }

  if (!shield.vertices.empty() || !shield.faces.empty()) {
    chunk_head(w, "SHLD", 8 + 12 * (shield.vertices.size() + 3 * shield.faces.size()));
    w.i32(len32(shield.vertices.size()));
    for (const vector3d& v : shield.vertices) w.vec3(v);
    w.i32(len32(shield.faces.size()));
    for (const POF_ShieldFace& f : shield.faces) {
      w.vec3(f.normal);
      for (std::int32_t i : f.vertices) w.i32(i);
      for (std::int32_t i : f.neighbors) w.i32(i);
    }
  }

  if (!eyes.empty()) {
    chunk_head(w, "EYE ", 4 + 28 * eyes.size());
    w.i32(len32(eyes.size()));
    for (const POF_Eye& e : eyes) {
      w.i32(e.subobject);
      w.vec3(e.offset);
      w.vec3(e.normal);
    }
  }

  // Compared in single precision: (0.0001f, 0, 0) is written.
  const float acen_threshold = 0.0001f;
  if (std::fabs(autocentre.x) >= acen_threshold || std::fabs(autocentre.y) >= acen_threshold ||
      std::fabs(autocentre.z) >= acen_threshold) {
    chunk_head(w, "ACEN", 12);
    w.vec3(autocentre);
  }

  if (!insignia.empty()) {
    std::size_t len = 4;
    for (const POF_Insignia& in : insignia) len += 24 + 12 * in.vertices.size() + 36 * in.faces.size();
    chunk_head(w, "INSG", len);
    w.i32(len32(insignia.size()));
    for (const POF_Insignia& in : insignia) {
      w.i32(in.detail_level);
      w.i32(len32(in.faces.size()));
      w.i32(len32(in.vertices.size()));
      for (const vector3d& v : in.vertices) w.vec3(v);
      w.vec3(in.offset);
      for (const POF_InsigniaFace& f : in.faces)
        for (const auto& k : f.corners) {
          w.i32(k.vertex_index);
          w.f32(k.u);
          w.f32(k.v);
        }
    }
  }

  if (!paths.empty()) {
    std::size_t len = 4;
    for (const POF_Path& p : paths) {
      len += 12 + p.name.size() + p.parent.size();
      for (const POF_PathVert& v : p.verts) len += 20 + 4 * v.subobjects.size();
    }
    chunk_head(w, "PATH", len);
    w.i32(len32(paths.size()));
    for (const POF_Path& p : paths) {
      put_string(w, p.name);
      put_string(w, p.parent);
      w.i32(len32(p.verts.size()));
      for (const POF_PathVert& v : p.verts) {
        w.vec3(v.pos);
        w.f32(v.radius);
        w.i32(len32(v.subobjects.size()));
        for (std::int32_t s : v.subobjects) w.i32(s);
      }
    }
  }

  if (!glows.empty()) {
    std::size_t len = 4;
    for (const POF_GlowBank& g : glows) len += 32 + g.properties.size() + 28 * g.points.size();
    chunk_head(w, "GLOW", len);
    w.i32(len32(glows.size()));
    for (const POF_GlowBank& g : glows) {
      w.i32(g.displacement_time);
      w.i32(g.on_time);
      w.i32(g.off_time);
      w.i32(g.parent_subobject);
      w.i32(g.lod);
      w.i32(g.type);
      w.i32(len32(g.points.size()));
      put_string(w, g.properties);
      for (const POF_GlowPoint& q : g.points) put_glow_point(w, q);
    }
  }

  std::size_t sldc = usable_size(sldc_size, sldc_data);
  if (sldc) {
    chunk_head(w, "SLDC", sldc + 4);
    w.i32(len32(sldc));
    w.raw(sldc_data->data(), sldc);
  }

  if (!pinf.empty()) {
    chunk_head(w, "PINF", pinf.size());
    w.raw(pinf.data(), pinf.size());
  }
  return true;
}

// ---- counts and lists ----------------------------------------------------

int POF::get_slot_count(int selector) const { return static_cast<int>(select_slots(selector).size()); }
int POF::get_bank_count(int selector) const { return static_cast<int>(select_banks(selector).size()); }

void POF::get_detail_levels(int& count, std::vector<std::int32_t>& out) const {
  out = header.detail_levels;
  count = static_cast<int>(out.size());
}
void POF::get_debris(int& count, std::vector<std::int32_t>& out) const {
  out = header.debris;
  count = static_cast<int>(out.size());
}
void POF::get_cross_sections(int& count, std::vector<POF_CrossSection>& out) const {
  out = header.cross_sections;
  count = static_cast<int>(out.size());
}
void POF::get_moment_of_inertia(float out[9]) const {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = header.moment_of_inertia[r][c];
}
void POF::set_moment_of_inertia(const float in[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) header.moment_of_inertia[r][c] = in[r * 3 + c];
}

// ---- indexed reads -------------------------------------------------------

int POF::get_slot_point_count(int selector, int slot) const {
  const auto& l = select_slots(selector);
  return valid(slot, l.size()) ? static_cast<int>(l[slot].points.size()) : -1;
}
int POF::get_bank_point_count(int selector, int bank) const {
  const auto& l = select_banks(selector);
  return valid(bank, l.size()) ? static_cast<int>(l[bank].points.size()) : -1;
}
int POF::get_dock_path_count(int dock) const {
  return valid(dock, docks.size()) ? static_cast<int>(docks[dock].paths.size()) : -1;
}
int POF::get_dock_point_count(int dock) const {
  return valid(dock, docks.size()) ? static_cast<int>(docks[dock].points.size()) : -1;
}
int POF::get_thruster_glow_count(int t) const {
  return valid(t, thrusters.size()) ? static_cast<int>(thrusters[t].glows.size()) : -1;
}
int POF::get_insignia_vertex_count(int i) const {
  return valid(i, insignia.size()) ? static_cast<int>(insignia[i].vertices.size()) : -1;
}
int POF::get_insignia_face_count(int i) const {
  return valid(i, insignia.size()) ? static_cast<int>(insignia[i].faces.size()) : -1;
}
int POF::get_path_vertex_count(int p) const {
  return valid(p, paths.size()) ? static_cast<int>(paths[p].verts.size()) : -1;
}
int POF::get_glow_point_count(int b) const {
  return valid(b, glows.size()) ? static_cast<int>(glows[b].points.size()) : -1;
}
int POF::get_subobject_bsp_size(int i) const {
  return valid(i, subobjects.size()) ? static_cast<int>(usable_size(subobjects[i].bsp_data_size, subobjects[i].bsp_data)) : -1;
}

#define POF_SUBOBJECT_GETTER(name, type, field)        \
  bool POF::name(int i, type& out) const {             \
    if (!valid(i, subobjects.size())) return false;    \
    out = subobjects[i].field;                         \
    return true;                                       \
  }
POF_SUBOBJECT_GETTER(get_subobject_radius, float, radius)
POF_SUBOBJECT_GETTER(get_subobject_parent, int, parent)
POF_SUBOBJECT_GETTER(get_subobject_offset, vector3d, offset)
POF_SUBOBJECT_GETTER(get_subobject_geometric_center, vector3d, geometric_center)
POF_SUBOBJECT_GETTER(get_subobject_bbox_min, vector3d, bbox_min)
POF_SUBOBJECT_GETTER(get_subobject_bbox_max, vector3d, bbox_max)
POF_SUBOBJECT_GETTER(get_subobject_name, std::string, name)
POF_SUBOBJECT_GETTER(get_subobject_properties, std::string, properties)
POF_SUBOBJECT_GETTER(get_subobject_movement_type, int, movement_type)
POF_SUBOBJECT_GETTER(get_subobject_movement_axis, int, movement_axis)
#undef POF_SUBOBJECT_GETTER

bool POF::get_special(int i, std::string& name, std::string& properties, vector3d& point,
                      float& radius) const {
  if (!valid(i, specials.size())) return false;
  const POF_Special& s = specials[i];
  name = s.name;
  properties = s.properties;
  point = s.point;
  radius = s.radius;
  return true;
}
bool POF::get_dock_properties(int dock, std::string& out) const {
  if (!valid(dock, docks.size())) return false;
  out = docks[dock].properties;
  return true;
}
bool POF::get_thruster_properties(int t, std::string& out) const {
  if (!valid(t, thrusters.size())) return false;
  out = thrusters[t].properties;
  return true;
}
bool POF::get_shield_vertex(int i, vector3d& out) const {
  if (!valid(i, shield.vertices.size())) return false;
  out = shield.vertices[i];
  return true;
}
bool POF::get_shield_face(int i, vector3d& normal, int vertices[3], int neighbors[3]) const {
  if (!valid(i, shield.faces.size())) return false;
  const POF_ShieldFace& f = shield.faces[i];
  normal = f.normal;
  for (int k = 0; k < 3; ++k) {
    vertices[k] = f.vertices[k];
    neighbors[k] = f.neighbors[k];
  }
  return true;
}
bool POF::get_eye(int i, int& subobject, vector3d& offset, vector3d& normal) const {
  if (!valid(i, eyes.size())) return false;
  subobject = eyes[i].subobject;
  offset = eyes[i].offset;
  normal = eyes[i].normal;
  return true;
}
bool POF::get_insignia(int i, int& detail_level, vector3d& offset) const {
  if (!valid(i, insignia.size())) return false;
  detail_level = insignia[i].detail_level;
  offset = insignia[i].offset;
  return true;
}
bool POF::get_path(int i, std::string& name, std::string& parent) const {
  if (!valid(i, paths.size())) return false;
  name = paths[i].name;
  parent = paths[i].parent;
  return true;
}
bool POF::get_glow_bank(int i, int& displacement_time, int& on_time, int& off_time,
                        int& parent_subobject, int& lod, int& type, std::string& properties) const {
  if (!valid(i, glows.size())) return false;
  const POF_GlowBank& g = glows[i];
  displacement_time = g.displacement_time;
  on_time = g.on_time;
  off_time = g.off_time;
  parent_subobject = g.parent_subobject;
  lod = g.lod;
  type = g.type;
  properties = g.properties;
  return true;
}

bool POF::get_slot_point(int selector, int slot, int k, vector3d& point, vector3d& normal) const {
  const auto& l = select_slots(selector);
  if (!valid(slot, l.size()) || !valid(k, l[slot].points.size())) return false;
  point = l[slot].points[k].point;
  normal = l[slot].points[k].normal;
  return true;
}
bool POF::get_bank(int selector, int bank, int& parent, int& physical, vector3d& normal) const {
  const auto& l = select_banks(selector);
  if (!valid(bank, l.size())) return false;
  parent = l[bank].parent;
  physical = l[bank].physical;
  normal = l[bank].normal;
  return true;
}
bool POF::get_bank_point(int selector, int bank, int k, vector3d& out) const {
  const auto& l = select_banks(selector);
  if (!valid(bank, l.size()) || !valid(k, l[bank].points.size())) return false;
  out = l[bank].points[k];
  return true;
}
bool POF::get_dock_path(int dock, int k, int& out) const {
  if (!valid(dock, docks.size()) || !valid(k, docks[dock].paths.size())) return false;
  out = docks[dock].paths[k];
  return true;
}
bool POF::get_dock_point(int dock, int k, vector3d& point, vector3d& normal) const {
  if (!valid(dock, docks.size()) || !valid(k, docks[dock].points.size())) return false;
  point = docks[dock].points[k].point;
  normal = docks[dock].points[k].normal;
  return true;
}
bool POF::get_thruster_glow(int t, int k, float& radius, vector3d& pos, vector3d& normal) const {
  if (!valid(t, thrusters.size()) || !valid(k, thrusters[t].glows.size())) return false;
  const POF_GlowPoint& g = thrusters[t].glows[k];
  radius = g.radius;
  pos = g.pos;
  normal = g.normal;
  return true;
}
bool POF::get_insignia_vertex(int i, int k, vector3d& out) const {
  if (!valid(i, insignia.size()) || !valid(k, insignia[i].vertices.size())) return false;
  out = insignia[i].vertices[k];
  return true;
}
bool POF::get_insignia_face(int i, int k, int vertices[3], vector3d& u, vector3d& v) const {
  if (!valid(i, insignia.size()) || !valid(k, insignia[i].faces.size())) return false;
  const POF_InsigniaFace& f = insignia[i].faces[k];
  for (int c = 0; c < 3; ++c) {
    vertices[c] = f.corners[c].vertex_index;
    vector3d_component(u, c) = f.corners[c].u;
    vector3d_component(v, c) = f.corners[c].v;
  }
  return true;
}
bool POF::get_path_vertex(int p, int k, vector3d& pos, float& radius) const {
  if (!valid(p, paths.size()) || !valid(k, paths[p].verts.size())) return false;
  pos = paths[p].verts[k].pos;
  radius = paths[p].verts[k].radius;
  return true;
}
bool POF::get_glow_point(int b, int k, float& radius, vector3d& pos, vector3d& normal) const {
  if (!valid(b, glows.size()) || !valid(k, glows[b].points.size())) return false;
  const POF_GlowPoint& g = glows[b].points[k];
  radius = g.radius;
  pos = g.pos;
  normal = g.normal;
  return true;
}
std::string POF::get_texture(int i) const {
  if (!valid(i, textures.size())) return "Error: Invalid Index";
  return textures[i];
}

// ---- BSP data and whole values -------------------------------------------

bool POF::get_subobject_bsp_data(int i, int& size, const std::uint8_t*& data) const {
  if (!valid(i, subobjects.size())) return false;
  const POF_Subobject& s = subobjects[i];
  std::size_t n = usable_size(s.bsp_data_size, s.bsp_data);
  size = static_cast<int>(n);
  data = n ? s.bsp_data->data() : nullptr;
  return true;
}

bool POF::get_subobject_bsp_cache(int i, int& size, pof_bytes& data) const {
  if (!valid(i, subobjects.size())) return false;
  const POF_Subobject& s = subobjects[i];
  std::size_t n = usable_size(s.bsp_data_size, s.bsp_data);
  size = static_cast<int>(n);
  data = std::make_shared<std::vector<std::uint8_t>>();
  if (n) data->assign(s.bsp_data->begin(), s.bsp_data->begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

void POF::set_sldc(const pof_bytes& bytes, int size) {
  // A size without bytes would make the saver claim data it does not have.
  if (!bytes || size <= 0 || bytes->empty()) {
    sldc_size = 0;
    sldc_data.reset();
    return;
  }
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), bytes->size());
  sldc_size = static_cast<std::int32_t>(n);
  sldc_data = std::make_shared<std::vector<std::uint8_t>>(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(n));
}

void POF::set_pinf(const char* bytes, std::size_t length) {
  pinf.assign(bytes, bytes + length);
  pinf.push_back(0);
}

std::vector<std::string> POF::get_pinf_strings() const {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < pinf.size() && pinf[pos] != 0) {
    std::size_t end = pos;
    while (end < pinf.size() && pinf[end] != 0) ++end;
    out.emplace_back(reinterpret_cast<const char*>(pinf.data()) + pos, end - pos);
    pos = end + 1;
  }
  return out;
}

int POF::find_insignia_vertex(int i, const vector3d& point) const {
  if (!valid(i, insignia.size())) return -1;
  const auto& l = insignia[i].vertices;
  for (std::size_t k = 0; k < l.size(); ++k)
    if (l[k] == point) return static_cast<int>(k);
  return -1;
}

// ---- adders --------------------------------------------------------------

int POF::add_texture(const std::string& name) {
  textures.push_back(name);
  return 0;
}
int POF::add_empty_subobject() {
  subobjects.emplace_back();
  return static_cast<int>(subobjects.size()) - 1;
}
int POF::add_subobject(const POF_Subobject& s) {
  subobjects.push_back(s);
  return static_cast<int>(subobjects.size()) - 1;
}
void POF::add_special(const std::string& name, const std::string& properties, const vector3d& point,
                      float radius) {
  POF_Special s;
  s.name = name;
  s.properties = properties;
  s.point = point;
  s.radius = radius;
  specials.push_back(std::move(s));
}
void POF::add_slot(int selector) { select_slots(selector).emplace_back(); }
bool POF::add_slot_point(int selector, int slot, const vector3d& point, const vector3d& normal) {
  auto& l = select_slots(selector);
  if (!valid(slot, l.size())) return false;
  l[slot].points.push_back(POF_SlotPoint{point, normal});
  return true;
}
void POF::add_bank(int selector, int parent, int physical, const vector3d& normal) {
  POF_Bank b;
  b.parent = parent;
  b.physical = physical;
  b.normal = normal;
  select_banks(selector).push_back(std::move(b));
}
bool POF::add_bank_point(int selector, int bank, const vector3d& point) {
  auto& l = select_banks(selector);
  if (!valid(bank, l.size())) return false;
  l[bank].points.push_back(point);
  return true;
}
void POF::add_dock(const std::string& properties) {
  POF_Dock d;
  d.properties = properties;
  docks.push_back(std::move(d));
}
bool POF::add_dock_path(int dock, int path) {
  if (!valid(dock, docks.size())) return false;
  docks[dock].paths.push_back(path);
  return true;
}
bool POF::add_dock_point(int dock, const vector3d& point, const vector3d& normal) {
  if (!valid(dock, docks.size())) return false;
  docks[dock].points.push_back(POF_SlotPoint{point, normal});
  return true;
}
void POF::add_thruster(const std::string& properties) {
  POF_Thruster t;
  t.properties = properties;
  thrusters.push_back(std::move(t));
}
bool POF::add_thruster_glow(int t, float radius, const vector3d& pos, const vector3d& normal) {
  if (!valid(t, thrusters.size())) return false;
  thrusters[t].glows.push_back(POF_GlowPoint{pos, normal, radius});
  return true;
}
void POF::add_shield_vertex(const vector3d& point) { shield.vertices.push_back(point); }
void POF::add_shield_face(const vector3d& normal, const int vertices[3], const int neighbors[3]) {
  POF_ShieldFace f;
  f.normal = normal;
  for (int k = 0; k < 3; ++k) {
    f.vertices[k] = vertices[k];
    f.neighbors[k] = neighbors[k];
  }
  shield.faces.push_back(f);
}
void POF::add_eye(int subobject, const vector3d& offset, const vector3d& normal) {
  eyes.push_back(POF_Eye{subobject, offset, normal});
}
void POF::add_insignia(int detail_level, const vector3d& offset) {
  POF_Insignia in;
  in.detail_level = detail_level;
  in.offset = offset;
  insignia.push_back(std::move(in));
}
bool POF::add_insignia_vertex(int i, const vector3d& point) {
  if (!valid(i, insignia.size())) return false;
  insignia[i].vertices.push_back(point);
  return true;
}
bool POF::add_insignia_face(int i, const int vertices[3], const vector3d& u, const vector3d& v) {
  if (!valid(i, insignia.size())) return false;
  POF_InsigniaFace f;
  for (int c = 0; c < 3; ++c) {
    f.corners[c].vertex_index = vertices[c];
    f.corners[c].u = vector3d_component(u, c);
    f.corners[c].v = vector3d_component(v, c);
  }
  insignia[i].faces.push_back(f);
  return true;
}
void POF::add_path(const std::string& name, const std::string& parent) {
  POF_Path p;
  p.name = name;
  p.parent = parent;
  paths.push_back(std::move(p));
}
bool POF::add_path_vertex(int p, const vector3d& pos, float radius) {
  if (!valid(p, paths.size())) return false;
  POF_PathVert v;
  v.pos = pos;
  v.radius = radius;
  paths[p].verts.push_back(std::move(v));
  return true;
}
void POF::add_glow_bank(int displacement_time, int on_time, int off_time, int parent_subobject,
                        int lod, int type, const std::string& properties) {
  POF_GlowBank g;
  g.displacement_time = displacement_time;
  g.on_time = on_time;
  g.off_time = off_time;
  g.parent_subobject = parent_subobject;
  g.lod = lod;
  g.type = type;
  g.properties = properties;
  glows.push_back(std::move(g));
}
bool POF::add_glow_point(int b, float radius, const vector3d& pos, const vector3d& normal) {
  if (!valid(b, glows.size())) return false;
  glows[b].points.push_back(POF_GlowPoint{pos, normal, radius});
  return true;
}
