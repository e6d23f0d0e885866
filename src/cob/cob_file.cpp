/*
 * Reads and writes a COB scene: a 32-byte file header, then chunks, each with a 20-byte chunk
 * header and its data. load_bytes tests the file header, gives each chunk its own cursor and sorts
 * it by type into the lists; a load_error from a reader becomes cob_load_damaged. write() puts the
 * lists out type by type with fresh sizes. Readers, writer and size formulas each spell out the
 * field order, so a change of layout must be made in all of them.
 */
#include "cob/cob_file.h"

#include <cstring>
#include <limits>

#include "model/io/byte_cursor.h"
#include "model/io/byte_writer.h"

const float cob_identity_position[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

namespace {

const char cob_signature[] = "Caligari ";
const char cob_version[] = "V00.01";

char ascii_fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool bytes_iequal(const std::uint8_t* data, const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (ascii_fold(static_cast<char>(data[i])) != ascii_fold(text[i])) return false;
  return true;
}

// A string is an int16 length followed by that many bytes; the text stops
// at the first zero byte among them.
std::string read_cob_string(byte_cursor& c) {
  std::int16_t n = c.i16("string length");
  // Checked before the cast, which would turn -1 into a huge length.
  if (n < 0) throw load_error("negative string length", c.offset());
  return c.fixed_string(static_cast<std::size_t>(n), "string");
}

cob_chunk_header read_chunk_header(byte_cursor& c) {
  cob_chunk_header h;
  c.bytes(h.type, 4, "chunk type");
  h.major_version = c.i16("chunk version");
  h.minor_version = c.i16("chunk version");
  h.id = c.i32("chunk id");
  h.parent_id = c.i32("chunk parent id");
  h.size = c.i32("chunk size");
  return h;
}

// Lights and polymodels start with these fields too. They take 100 bytes plus the name: 2 for
// dupecount, 2 for the string length and 48 each for axes and position.
void read_group_fields(byte_cursor& c, cob_group& g) {
  g.dupecount = c.i16("dupecount");
  g.name = read_cob_string(c);
  for (float& f : g.axes) f = c.f32("axes");
  for (float& f : g.position) f = c.f32("position");
}

cob_group read_cob_group(const cob_chunk_header& h, byte_cursor& c) {
  cob_group g;
  g.header = h;
  read_group_fields(c, g);
  return g;
}

cob_light read_cob_light(const cob_chunk_header& h, byte_cursor& c) {
  cob_light l;
  l.header = h;
  read_group_fields(c, l);
  l.light_type = c.i16("light type");
  l.option_flag = c.i16("light option flag");
  // The option flag decides which of these fields the file holds, so write() and data_size() must
  // make the same tests.
  if (l.has_option1()) l.option1 = c.i16("light option");
  if (l.has_option2()) l.option2 = c.i16("light option");
  if (l.has_option3()) l.option3 = c.i16("light option");
  for (float& f : l.colour) f = c.f32("light colour");
  l.param1 = c.f32("light parameter");
  l.param2 = c.f32("light parameter");
  l.trailer = c.i16("light trailer");
  return l;
}

// False when the material carries no texture map ("t:"); such materials are
// not kept. A chunk that ends before its map tag is one of those.
bool read_cob_material(const cob_chunk_header& h, byte_cursor& c, cob_material& m) {
  m = cob_material();
  m.header = h;
  m.number = c.i16("material number");
  m.shader = static_cast<char>(c.u8("material shader"));
  m.facet = static_cast<char>(c.u8("material facet"));
  m.facet_angle = c.u8("material facet angle");
  m.red = c.f32("material colour");
  m.green = c.f32("material colour");
  m.blue = c.f32("material colour");
  m.alpha = c.f32("material colour");
  m.ambient = c.f32("material ambient");
  m.specular = c.f32("material specular");
  m.exponent = c.f32("material exponent");
  m.refraction = c.f32("material refraction");
  if (c.remaining() < 2) return false;
  c.bytes(m.map_tag, 2, "material map tag");
  if (ascii_fold(m.map_tag[0]) != 't' || m.map_tag[1] != ':') return false;
  m.map_flags = c.u8("material map flags");
  m.texture = read_cob_string(c);
  m.u_offset = c.f32("material uv offset");
  m.v_offset = c.f32("material uv offset");
  m.u_repeat = c.f32("material uv repeat");
  m.v_repeat = c.f32("material uv repeat");
  return true;
}

void read_face(byte_cursor& c, cob_face& f) {
  f.flags = c.u8("face flags");
  std::size_t n = c.count(c.u16("corner count"), 8, "corner count");
  // A hole has no material field in the file; reading one would take the first two bytes of its
  // corners.
  f.material = f.is_hole() ? -1 : c.i16("face material");
  f.corners.resize(n);
  for (cob_corner& k : f.corners) {
    k.vertex = c.i32("corner vertex");
    k.uv = c.i32("corner uv");
  }
}

// Reads past a face as read_face does, refusing it where read_face would.
void check_face(byte_cursor& c) {
  cob_face f;
  f.flags = c.u8("face flags");
  const bool hole = f.is_hole();
  std::size_t n = c.count(c.u16("corner count"), 8, "corner count");
  if (!hole) c.i16("face material");
  // One skip does when all corners are there. Otherwise the loop below reads field by field, so
  // the error comes from the same read as in read_face.
  if (8 * n <= c.remaining()) {
    c.skip(8 * n);
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    c.i32("corner vertex");
    c.i32("corner uv");
  }
}

cob_polymodel read_cob_polymodel(const cob_chunk_header& h, byte_cursor& c, cob_faces faces) {
  cob_polymodel p;
  p.header = h;
  read_group_fields(c, p);
  std::size_t nv = c.read_count(12, "vertex count");
  p.vertices.resize(nv);
  for (vector3d& v : p.vertices) v = c.vec3("vertex");
  std::size_t nuv = c.read_count(8, "uv count");
  p.uvs.resize(nuv);
  for (cob_uv& uv : p.uvs) {
    uv.u = c.f32("uv");
    uv.v = c.f32("uv");
  }
  // Three bytes is the smallest face: flags and a corner count of 0, for a hole, which has no
  // material.
  std::size_t nf = c.read_count(3, "face count");
  if (faces == cob_faces::left_in_file) {
    p.face_count = nf;
    // Only a pointer into the loaded bytes is kept, so that buffer must outlive any reading of
    // these faces. The faces list stays empty.
    p.face_bytes = c.current();
    p.face_bytes_offset = c.offset();
    const std::size_t start = c.position();
    // Walks the faces once to find where they end and to refuse damaged ones now, before
    // cob_face_reader decodes them.
    for (std::size_t i = 0; i < nf; ++i) check_face(c);
    p.face_bytes_size = c.position() - start;
    return p;
  }
  p.faces.resize(nf);
  for (cob_face& f : p.faces) read_face(c, f);
  return p;
}

bool write_string(byte_writer& w, const std::string& s) {
  // The length field is an int16, so 32767 bytes is the longest string; nothing is written for a
  // longer one.
  if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) return false;
  w.i16(static_cast<std::int16_t>(s.size()));
  w.raw(s);
  return true;
}

void write_chunk_header(byte_writer& w, const cob_chunk_header& h) {
  w.raw(h.type, 4);
  w.i16(h.major_version);
  w.i16(h.minor_version);
  w.i32(h.id);
  w.i32(h.parent_id);
  w.i32(h.size);
}

bool write_group_fields(byte_writer& w, const cob_group& g) {
  w.i16(g.dupecount);
  if (!write_string(w, g.name)) return false;
  for (float f : g.axes) w.f32(f);
  for (float f : g.position) w.f32(f);
  return true;
}

void set_type(cob_chunk_header& h, const char* type, std::int16_t major, std::int16_t minor) {
  std::memcpy(h.type, type, 4);
  h.major_version = major;
  h.minor_version = minor;
}

// Centre in model axes, stored as (z, x, y).
void set_centre(cob_group& g, const vector3d& centre) {
  // The first three floats are the centre and the other nine the unit axes. A centre of (1, 2, 3)
  // is stored as 3, 1, 2.
  const float axes[12] = {centre.z, centre.x, centre.y, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::memcpy(g.axes, axes, sizeof axes);
}

}  // namespace

bool cob_type_is(const char type[4], const char* name) {
  for (int i = 0; i < 4; ++i)
    if (ascii_fold(type[i]) != ascii_fold(name[i])) return false;
  return true;
}

std::int32_t cob_light::data_size() const {
  // The 126 is the 100 of the group fields plus 26: light type and option flag 4, colour 12, two
  // parameters 8 and trailer 2.
  std::int32_t n = 126 + static_cast<std::int32_t>(name.size());
  if (has_option1()) n += 2;
  if (has_option2()) n += 2;
  if (has_option3()) n += 2;
  return n;
}

std::int32_t cob_polymodel::data_size() const {
  std::int64_t n = 100 + static_cast<std::int64_t>(name.size()) + 12 * static_cast<std::int64_t>(vertices.size()) +
                   8 * static_cast<std::int64_t>(uvs.size());
  for (const cob_face& f : faces) n += 5 + 8 * static_cast<std::int64_t>(f.corners.size());
  return n > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                       : static_cast<std::int32_t>(n);
}

std::int64_t cob_polymodel::written_size() const {
  // The 112 is the 100 of the group fields plus three int32 counts. A face takes 3 bytes for flags
  // and corner count, 2 for the material unless it is a hole, and 8 per corner, so a triangle
  // takes 29.
  std::int64_t n = 112 + static_cast<std::int64_t>(name.size()) + 12 * static_cast<std::int64_t>(vertices.size()) +
                   8 * static_cast<std::int64_t>(uvs.size());
  for (const cob_face& f : faces) n += 3 + 8 * static_cast<std::int64_t>(f.corners.size()) + (f.is_hole() ? 0 : 2);
  return n;
}

// Fills in the marks load_bytes tests: signature at 0, version at 9, B at 15 and LH at 16. Loading
// overwrites them with the file's own bytes, which write() then puts out.
cob_file::cob_file() {
  std::memset(header, 0, sizeof header);
  std::memcpy(header, cob_signature, 9);
  std::memcpy(header + 9, cob_version, 6);
  header[15] = 'B';
  header[16] = 'L';
  header[17] = 'H';
  header[31] = '\n';
}

cob_load_result cob_file::load(const std::string& path, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    if (error) *error = "cannot open " + path;
    return cob_load_cannot_open;
  }
  return load_bytes(bytes, error);
}

cob_load_result cob_file::load_bytes(const std::vector<std::uint8_t>& bytes, std::string* error) {
  return load_bytes(bytes.data(), bytes.size(), error);
}

cob_face_reader::cob_face_reader(const cob_polymodel& pm) : pm_(pm) {}

// Faces in memory are returned in place. Faces left in the file are decoded one at a time into
// face_, so what the pointer shows changes at the next call; position_ remembers where the next
// face starts. Returns null after the last face.
const cob_face* cob_face_reader::next() {
  if (!pm_.face_bytes) return index_ < pm_.faces.size() ? &pm_.faces[index_++] : nullptr;
  if (index_ == pm_.face_count) return nullptr;
  ++index_;
  byte_cursor c(pm_.face_bytes, pm_.face_bytes_size, pm_.face_bytes_offset);
  c.seek(position_);
  read_face(c, face_);  // checked when the file was read, so it cannot fail
  position_ = c.position();
  return &face_;
}

cob_load_result cob_file::load_bytes(const std::uint8_t* bytes, std::size_t n, std::string* error, cob_faces faces) {
  // Copied before the tests, so even a refused file changes header. A file under 32 bytes replaces
  // only as many bytes as it has.
  if (n) std::memcpy(header, bytes, n < 32 ? n : 32);
  // A file too short for a header part fails that part's test.
  auto refuse = [error](cob_load_result r, const char* why) {
    if (error) *error = why;
    return r;
  };
  if (n < 9 || !bytes_iequal(bytes, cob_signature, 9))
    return refuse(cob_load_bad_signature, "no \"Caligari \" signature at offset 0");
  if (n < 15 || !bytes_iequal(bytes + 9, cob_version, 6))
    return refuse(cob_load_bad_version, "version is not V00.01 at offset 9");
  if (n < 16 || bytes[15] != 'B') return refuse(cob_load_not_binary, "not marked binary at offset 15");
  if (n < 18 || !bytes_iequal(bytes + 16, "LH", 2))
    return refuse(cob_load_bad_byte_order, "byte order is not LH at offset 16");
  byte_cursor file(bytes, n);
  try {
    file.skip(32, "file header");
    // An END chunk stops the loop, but a file that ends after a whole chunk is accepted too.
    while (!file.at_end()) {
      cob_chunk_header h = read_chunk_header(file);
      if (cob_type_is(h.type, "END ")) break;
      if (h.size < 0) throw load_error("negative chunk size", file.offset() - 4);
      // Taking the sub-cursor moves file past the whole chunk, so types not listed below and bytes
      // left over after the known fields are skipped.
      byte_cursor data = file.sub(static_cast<std::size_t>(h.size), "chunk data");
      if (cob_type_is(h.type, "Grou")) {
        // Chunks are appended to what the lists already hold, so replacing a scene takes a clear()
        // first.
        groups.push_back(read_cob_group(h, data));
      } else if (cob_type_is(h.type, "Lght")) {
        lights.push_back(read_cob_light(h, data));
      } else if (cob_type_is(h.type, "Mat1")) {
        cob_material m;
        if (read_cob_material(h, data, m)) materials.push_back(std::move(m));
      } else if (cob_type_is(h.type, "PolH")) {
        polymodels.push_back(read_cob_polymodel(h, data, faces));
      }
    }
  } catch (const load_error& e) {
    // Chunks read before the damage stay in the lists, so a caller that wants no partial scene
    // must clear them.
    if (error) *error = e.what();
    return cob_load_damaged;
  }
  return cob_load_ok;
}

// Returns an empty vector when a string, a corner count or a polymodel's size does not fit its
// field. Chunks come out grouped by type, so a loaded file's order across types is not kept.
std::vector<std::uint8_t> cob_file::write() {
  byte_writer w;
  w.raw(header, 32);
  for (cob_group& g : groups) {
    // The name may have changed since the chunk was made, so its size is worked out again; the
    // other types below do the same.
    g.header.size = 100 + static_cast<std::int32_t>(g.name.size());
    write_chunk_header(w, g.header);
    if (!write_group_fields(w, g)) return {};
  }
  for (cob_light& l : lights) {
    l.header.size = l.data_size();
    write_chunk_header(w, l.header);
    if (!write_group_fields(w, l)) return {};
    w.i16(l.light_type);
    w.i16(l.option_flag);
    if (l.has_option1()) w.i16(l.option1);
    if (l.has_option2()) w.i16(l.option2);
    if (l.has_option3()) w.i16(l.option3);
    for (float f : l.colour) w.f32(f);
    w.f32(l.param1);
    w.f32(l.param2);
    w.i16(l.trailer);
  }
  for (cob_polymodel& p : polymodels) {
    std::int64_t size = p.written_size();
    if (size > std::numeric_limits<std::int32_t>::max()) return {};
    if (p.vertices.size() > 0x7FFFFFFFu || p.uvs.size() > 0x7FFFFFFFu || p.faces.size() > 0x7FFFFFFFu) return {};
    p.header.size = static_cast<std::int32_t>(size);
    write_chunk_header(w, p.header);
    if (!write_group_fields(w, p)) return {};
    w.i32(static_cast<std::int32_t>(p.vertices.size()));
    for (const vector3d& v : p.vertices) w.vec3(v);
    w.i32(static_cast<std::int32_t>(p.uvs.size()));
    for (const cob_uv& uv : p.uvs) {
      w.f32(uv.u);
      w.f32(uv.v);
    }
    // Only faces held in memory are written; those loaded as left_in_file are not among them.
    w.i32(static_cast<std::int32_t>(p.faces.size()));
    for (const cob_face& f : p.faces) {
      if (f.corners.size() > 0xFFFFu) return {};
      w.u8(f.flags);
      w.u16(static_cast<std::uint16_t>(f.corners.size()));
      if (!f.is_hole()) w.i16(f.material);
      for (const cob_corner& k : f.corners) {
        w.i32(k.vertex);
        w.i32(k.uv);
      }
    }
  }
  for (cob_material& m : materials) {
    // The 58 is 37 bytes up to the map tag, 2 for the tag, 1 for the map flags, 2 for the string
    // length and 16 for the offsets and repeats.
    m.header.size = 58 + static_cast<std::int32_t>(m.texture.size());
    write_chunk_header(w, m.header);
    w.i16(m.number);
    w.u8(static_cast<std::uint8_t>(m.shader));
    w.u8(static_cast<std::uint8_t>(m.facet));
    w.u8(m.facet_angle);
    for (float f : {m.red, m.green, m.blue, m.alpha, m.ambient, m.specular, m.exponent, m.refraction}) w.f32(f);
    w.raw(m.map_tag, 2);
    w.u8(m.map_flags);
    if (!write_string(w, m.texture)) return {};
    for (float f : {m.u_offset, m.v_offset, m.u_repeat, m.v_repeat}) w.f32(f);
  }
  cob_chunk_header end;
  set_type(end, "END ", 1, 0);
  write_chunk_header(w, end);
  return std::move(w.bytes());
}

// The file header is kept, so a later write() still puts out the one last loaded.
void cob_file::clear() {
  lights.clear();
  materials.clear();
  polymodels.clear();
  groups.clear();
}

bool cob_file::remove_group(std::size_t index) {
  if (index >= groups.size()) return false;
  // Later groups move down by one, so indexes held outside go stale. Chunks that name the removed
  // group as parent are left as they are.
  groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool cob_file::remove_material(std::size_t index) {
  if (index >= materials.size()) return false;
  materials.erase(materials.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

int cob_file::find_group(std::int32_t id) const {
  for (std::size_t i = 0; i < groups.size(); ++i)
    if (groups[i].header.id == id) return static_cast<int>(i);
  return -1;
}

// Numbers can repeat from one polymodel to the next, as in an exported scene, so the parent id is
// needed to tell materials apart.
int cob_file::find_material(std::int32_t parent_id, std::int32_t number) const {
  for (std::size_t i = 0; i < materials.size(); ++i)
    if (materials[i].header.parent_id == parent_id && materials[i].number == number) return static_cast<int>(i);
  return -1;
}

// The centre is in model axes and must already be divided by the scale; set_centre only reorders
// it.
cob_group make_cob_group(const std::string& name, const vector3d& centre, const float position[12],
                         std::int32_t parent_id, std::int32_t id) {
  cob_group g;
  set_type(g.header, "Grou", 0, 1);
  g.header.id = id;
  g.header.parent_id = parent_id;
  g.header.size = 100 + static_cast<std::int32_t>(name.size());
  g.name = name;
  set_centre(g, centre);
  std::memcpy(g.position, position, sizeof g.position);
  return g;
}

cob_polymodel make_cob_polymodel(const std::string& name, std::int32_t parent_id, std::int32_t id,
                                 const vector3d& centre, const float position[12]) {
  cob_polymodel p;
  set_type(p.header, "PolH", 0, 4);
  p.header.id = id;
  p.header.parent_id = parent_id;
  // Not known until vertices and faces are added; write() fills it in.
  p.header.size = 0;
  p.name = name;
  set_centre(p, centre);
  std::memcpy(p.position, position, sizeof p.position);
  return p;
}

cob_light make_cob_light(const std::string& name, std::int32_t parent_id, std::int32_t id,
                         const vector3d& centre, const float position[12]) {
  cob_light l;
  set_type(l.header, "Lght", 0, 4);
  l.header.id = id;
  l.header.parent_id = parent_id;
  l.header.size = 178;
  l.name = name;
  set_centre(l, centre);
  std::memcpy(l.position, position, sizeof l.position);
  // Elements 3, 7 and 11 are the matrix's translation, so the light sits at its centre whatever
  // translation was passed in.
  l.position[3] = l.axes[0];
  l.position[7] = l.axes[1];
  l.position[11] = l.axes[2];
  l.light_type = 2;
  l.option_flag = 0;
  l.colour[0] = l.colour[1] = l.colour[2] = 0.01f;
  l.param1 = 360.0f;
  l.param2 = 0;
  l.trailer = 0;
  return l;
}

cob_material make_cob_material(const std::string& texture, std::int32_t parent_id, std::int32_t id,
                               std::int16_t number, std::uint8_t facet_angle,
                               const std::string& extension) {
  cob_material m;
  set_type(m.header, "Mat1", 0, 5);
  m.header.id = id;
  m.header.parent_id = parent_id;
  m.number = number;
  m.shader = 'p';
  m.facet = 's';
  m.facet_angle = facet_angle;
  m.red = m.green = m.blue = m.alpha = 1;
  m.ambient = m.specular = m.exponent = 0;
  m.refraction = 1;
  m.map_tag[0] = 't';
  m.map_tag[1] = ':';
  m.map_flags = 2;
  m.texture = texture + extension;
  // With these values cob_uv_to_model gives u and 1 - v, which undoes the flip the export makes.
  m.u_offset = m.v_offset = 0;
  m.u_repeat = m.v_repeat = 1;
  m.header.size = 58 + static_cast<std::int32_t>(m.texture.size());
  return m;
}
