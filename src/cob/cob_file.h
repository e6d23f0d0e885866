// A Caligari COB file in its binary little-endian form: the 32-byte file
// header and the four kinds of chunk the program understands (groups,
// lights, materials, polymodels). Every other chunk is skipped by its size
// when reading and is not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/vector3d.h"

struct cob_chunk_header {
  char type[4] = {' ', ' ', ' ', ' '};
  std::int16_t major_version = 0;
  std::int16_t minor_version = 0;
  std::int32_t id = 0;
  std::int32_t parent_id = 0;
  std::int32_t size = 0;  // data bytes after the 20-byte header
};

struct cob_group {
  cob_chunk_header header;
  std::int16_t dupecount = 0;
  std::string name;
  // Centre x, y, z, then the x, y and z axes.
  float axes[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Three rows of three coefficients and a translation.
  float position[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
};

struct cob_light : cob_group {
  std::int16_t light_type = 0;
  std::int16_t option_flag = 0;
  // Present in the file only under the conditions of has_option1/2/3; a
  // short the file does not carry reads as 0.
  std::int16_t option1 = 0;
  std::int16_t option2 = 0;
  std::int16_t option3 = 0;
  float colour[3] = {0, 0, 0};
  float param1 = 0;
  float param2 = 0;
  std::int16_t trailer = 0;

  bool has_option1() const { return option_flag == 1; }
  bool has_option2() const { return option_flag == 1 && (option1 == 2 || option1 == 4); }
  bool has_option3() const { return option_flag == 1 && header.minor_version > 3; }
  // 126 + name length + 2 for each option short present.
  std::int32_t data_size() const;
};

struct cob_material {
  cob_chunk_header header;
  std::int16_t number = 0;  // within its polymodel
  char shader = 'p';
  char facet = 's';  // a auto-facet, f flat, anything else smooth
  std::uint8_t facet_angle = 0;
  float red = 1, green = 1, blue = 1, alpha = 1;
  float ambient = 0, specular = 0, exponent = 0, refraction = 1;
  char map_tag[2] = {'t', ':'};
  std::uint8_t map_flags = 0;
  std::string texture;
  float u_offset = 0, v_offset = 0, u_repeat = 1, v_repeat = 1;
};

struct cob_uv {
  float u = 0;
  float v = 0;
};

struct cob_corner {
  std::int32_t vertex = 0;
  std::int32_t uv = 0;
};

struct cob_face {
  std::uint8_t flags = 0;
  std::int16_t material = -1;  // -1 when the file carries none
  std::vector<cob_corner> corners;

  // Hole faces (flags exactly 8 or 24) carry no material number.
  bool is_hole() const { return flags == 8 || flags == 24; }
};

struct cob_polymodel : cob_group {
  std::vector<vector3d> vertices;
  std::vector<cob_uv> uvs;
  std::vector<cob_face> faces;
  // A polymodel read with its faces left in the file (see cob_faces) has
  // `faces` empty and these set; the bytes must outlive every cob_face_reader
  // over it. Such a polymodel is for reading, not for writing.
  const std::uint8_t* face_bytes = nullptr;  // the face records, checked when read
  std::size_t face_bytes_size = 0;
  std::size_t face_bytes_offset = 0;  // in the file
  std::size_t face_count = 0;

  // 100 + name + 12 per vertex + 8 per uv + (5 + 8 per corner) per face. An
  // estimate only: the writer stores the exact size (written_size).
  std::int32_t data_size() const;
  // The exact number of data bytes the writer emits.
  std::int64_t written_size() const;
};

enum cob_load_result {
  cob_load_ok = 0,
  cob_load_bad_signature = -1,   // bytes 0..8 are not "Caligari "
  cob_load_bad_version = -2,     // bytes 9..14 are not "V00.01"
  cob_load_not_binary = -3,      // byte 15 is not B (an ASCII file)
  cob_load_bad_byte_order = -4,  // bytes 16..17 are not "LH"
  cob_load_cannot_open = -5,
  cob_load_damaged = -6,  // a chunk, string or count runs past its chunk or the file
};

// Whether loading stores every face or leaves the face records in the
// file's bytes, checked but not copied (for a caller that reads each face
// once, through cob_face_reader, while the bytes are still held).
enum class cob_faces { stored, left_in_file };

// The faces of a polymodel one at a time, stored or left in the file.
class cob_face_reader {
 public:
  explicit cob_face_reader(const cob_polymodel& pm);
  // The next face, nullptr after the last; valid until the next call.
  const cob_face* next();

 private:
  const cob_polymodel& pm_;
  std::size_t index_ = 0;
  std::size_t position_ = 0;  // in the face records
  cob_face face_;             // the face last decoded from the file
};

class cob_file {
 public:
  cob_file();

  // Appends the file's records to the lists (which are not emptied first).
  // On cob_load_damaged the lists keep what was read before the damage;
  // callers treat the whole file as refused. `error` (optional) receives
  // what went wrong and where.
  cob_load_result load(const std::string& path, std::string* error = nullptr);
  cob_load_result load_bytes(const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);
  cob_load_result load_bytes(const std::uint8_t* bytes, std::size_t size, std::string* error = nullptr,
                             cob_faces faces = cob_faces::stored);

  // The whole file. Light and polymodel sizes are recomputed and stored in
  // the records; group and material sizes are written as the records carry
  // them. Empty when a record cannot be written (a name longer than 32767
  // bytes, a polymodel larger than a chunk can hold).
  std::vector<std::uint8_t> write();

  void clear();
  void add_group(const cob_group& g) { groups.push_back(g); }
  void add_light(const cob_light& l) { lights.push_back(l); }
  void add_material(const cob_material& m) { materials.push_back(m); }
  void add_polymodel(const cob_polymodel& p) { polymodels.push_back(p); }
  bool remove_group(std::size_t index);
  bool remove_material(std::size_t index);
  // Index of the first group with that id, -1 when none.
  int find_group(std::int32_t id) const;
  // Index of the first material with that parent id and number, -1 when none.
  int find_material(std::int32_t parent_id, std::int32_t number) const;

  char header[32];
  std::vector<cob_light> lights;
  std::vector<cob_material> materials;
  std::vector<cob_polymodel> polymodels;
  std::vector<cob_group> groups;
};

// Builders used by the export. The centre is given in model axes, already
// divided by the scale, and is stored in `axes` as (z, x, y); the axes are
// the unit axes and dupecount is 0.
cob_group make_cob_group(const std::string& name, const vector3d& centre, const float position[12],
                         std::int32_t parent_id, std::int32_t id);
cob_polymodel make_cob_polymodel(const std::string& name, std::int32_t parent_id, std::int32_t id,
                                 const vector3d& centre, const float position[12]);
cob_light make_cob_light(const std::string& name, std::int32_t parent_id, std::int32_t id,
                         const vector3d& centre, const float position[12]);
cob_material make_cob_material(const std::string& texture, std::int32_t parent_id, std::int32_t id,
                               std::int16_t number, std::uint8_t facet_angle,
                               const std::string& extension);

// The identity position matrix: rows (1,0,0,0), (0,1,0,0), (0,0,1,0).
extern const float cob_identity_position[12];

// Four characters compared without regard to ASCII case.
bool cob_type_is(const char type[4], const char* name);
