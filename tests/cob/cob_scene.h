// Small COB scenes built from records, and raw chunk bytes built field by
// field, for the COB tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "cob/cob_file.h"
#include "model/io/byte_writer.h"

// Raw bytes of a COB file: the header, then chunks as given.
class cob_bytes {
 public:
  explicit cob_bytes(const char* header15to17 = "BLH") {
    w.raw("Caligari V00.01", 15);
    w.raw(header15to17, 3);
    w.zeros(13);
    w.u8('\n');
  }
  void chunk(const char* type, std::int16_t major, std::int16_t minor, std::int32_t id, std::int32_t parent,
             const std::vector<std::uint8_t>& data) {
    chunk_with_size(type, major, minor, id, parent, static_cast<std::int32_t>(data.size()), data);
  }
  void chunk_with_size(const char* type, std::int16_t major, std::int16_t minor, std::int32_t id, std::int32_t parent,
                       std::int32_t size, const std::vector<std::uint8_t>& data) {
    w.raw(type, 4);
    w.i16(major);
    w.i16(minor);
    w.i32(id);
    w.i32(parent);
    w.i32(size);
    w.raw(data.data(), data.size());
  }
  void end() { chunk("END ", 1, 0, 0, 0, {}); }
  std::vector<std::uint8_t> bytes() const { return w.bytes(); }

  byte_writer w;
};

// Chunk data written field by field.
class chunk_data {
 public:
  chunk_data& i16(std::int16_t v) { w.i16(v); return *this; }
  chunk_data& u16(std::uint16_t v) { w.u16(v); return *this; }
  chunk_data& i32(std::int32_t v) { w.i32(v); return *this; }
  chunk_data& u8(std::uint8_t v) { w.u8(v); return *this; }
  chunk_data& f32(float v) { w.f32(v); return *this; }
  chunk_data& floats(std::initializer_list<float> l) { for (float f : l) w.f32(f); return *this; }
  chunk_data& raw(const std::string& s) { w.raw(s); return *this; }
  chunk_data& str(const std::string& s) { w.i16(static_cast<std::int16_t>(s.size())); w.raw(s); return *this; }
  // dupecount, name, axes with the given centre, identity position.
  chunk_data& group_fields(const std::string& name, float cx = 0, float cy = 0, float cz = 0) {
    i16(0).str(name).floats({cx, cy, cz, 1, 0, 0, 0, 1, 0, 0, 0, 1});
    return floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
  }
  std::vector<std::uint8_t> bytes() const { return w.bytes(); }

  byte_writer w;
};

// Record-level scene building. Centres are COB points.
inline cob_group scene_group(const std::string& name, std::int32_t id, std::int32_t parent, vector3d centre = {0, 0, 0}) {
  cob_group g;
  std::memcpy(g.header.type, "Grou", 4);
  g.header.minor_version = 1;
  g.header.id = id;
  g.header.parent_id = parent;
  g.name = name;
  g.axes[0] = centre.x;
  g.axes[1] = centre.y;
  g.axes[2] = centre.z;
  return g;
}

inline cob_light scene_light(const std::string& name, std::int32_t parent, vector3d centre = {0, 0, 0}) {
  cob_light l;
  static_cast<cob_group&>(l) = scene_group(name, 0, parent, centre);
  std::memcpy(l.header.type, "Lght", 4);
  l.header.minor_version = 4;
  return l;
}

// A polymodel with the given COB vertices and faces (corner vertex lists),
// every face with material `material` (-1 writes a hole face, flags 8), and
// one uv per vertex (u = index / 10, v = 0.5).
inline cob_polymodel scene_mesh(const std::string& name, std::int32_t id, std::int32_t parent,
                                const std::vector<vector3d>& vertices, const std::vector<std::vector<int>>& faces,
                                std::int16_t material = 0) {
  cob_polymodel p;
  static_cast<cob_group&>(p) = scene_group(name, id, parent);
  std::memcpy(p.header.type, "PolH", 4);
  p.header.minor_version = 4;
  p.vertices = vertices;
  for (std::size_t i = 0; i < vertices.size(); ++i) p.uvs.push_back({static_cast<float>(i) / 10.0f, 0.5f});
  for (const std::vector<int>& f : faces) {
    cob_face face;
    face.flags = material < 0 ? 8 : 0;
    face.material = material < 0 ? -1 : material;
    for (int v : f) face.corners.push_back({v, v});
    p.faces.push_back(face);
  }
  return p;
}

// One triangle, in COB coordinates near the origin.
inline cob_polymodel scene_triangle(const std::string& name, std::int32_t id, std::int32_t parent, std::int16_t material = 0) {
  return scene_mesh(name, id, parent, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}}, material);
}

inline cob_material scene_material(std::int32_t parent, std::int16_t number, const std::string& texture, char facet = 's',
                                   std::uint8_t angle = 0) {
  cob_material m = make_cob_material(texture, parent, 0, number, angle, "");
  m.facet = facet;
  return m;
}
