// Builders for POF files in code: a chunk writer for hand-made byte
// fixtures and a fully populated POF object for round trips.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/io/byte_writer.h"
#include "pof/pof_file.h"

namespace pof_fixture {

// A chunk body under construction.
struct body : byte_writer {
  body& i(std::int32_t v) { i32(v); return *this; }
  body& f(float v) { f32(v); return *this; }
  body& v(float x, float y, float z) { vec3(vector3d{x, y, z}); return *this; }
  body& s(const std::string& t) { i32(static_cast<std::int32_t>(t.size())); raw(t); return *this; }
  body& b(const std::vector<std::uint8_t>& bytes) { raw(bytes.data(), bytes.size()); return *this; }
};

// A whole file: head, then chunks appended with chunk().
struct file {
  explicit file(std::int32_t version = 2117, const char* sig = "PSPO") {
    w.raw(sig, 4);
    w.i32(version);
  }
  file& chunk(const char* id, const body& data) {
    chunk_starts.push_back(w.size());
    w.raw(id, 4);
    w.i32(static_cast<std::int32_t>(data.size()));
    w.raw(data.bytes().data(), data.size());
    return *this;
  }
  std::vector<std::uint8_t> bytes() const { return w.bytes(); }
  byte_writer w;
  std::vector<std::size_t> chunk_starts;  // offset of each chunk head
};

// A header with empty lists and the given mass.
inline body header_body(float mass = 0) {
  body h;
  h.f(5).i(0).i(0).v(-1, -2, -3).v(1, 2, 3);
  h.i(0).i(0);  // detail levels, debris
  h.f(mass).v(0, 0, 0);
  for (int k = 0; k < 9; ++k) h.f(0);
  h.i(0).i(0);  // cross sections, lights
  return h;
}

// A POF object with every chunk and list filled, BSP bytes included.
inline POF make_full_pof() {
  POF p;
  p.add_texture("hull");
  p.add_texture("glass-2");
  POF_Header& h = p.header;
  h.max_radius = 12.5f;
  h.flags = 3;
  h.subobject_count = 2;
  h.bbox_min = {-1, -2, -3};
  h.bbox_max = {4, 5, 6};
  h.detail_levels = {0, 1};
  h.debris = {1};
  h.mass = 99.5f;
  h.mass_center = {0.5f, 0.25f, -1};
  float moi[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  p.set_moment_of_inertia(moi);
  h.cross_sections = {{1, 2}, {3, 4}};
  h.lights = {{{1, 1, 1}, 7}};

  for (int i = 0; i < 2; ++i) {
    POF_Subobject s;
    s.number = i;
    s.radius = 2.0f + i;
    s.parent = i - 1;
    s.offset = {1.0f * i, 2, 3};
    s.geometric_center = {0.5f, 0.5f, 0.5f};
    s.bbox_min = {-1, -1, -1};
    s.bbox_max = {1, 1, 1};
    s.name = i ? "turret" : "detail0";
    s.properties = i ? "$special=subsystem" : "";
    s.movement_type = i ? 1 : -1;
    s.movement_axis = i ? 2 : -1;
    s.bsp_data_size = 8;
    s.bsp_data = std::make_shared<std::vector<std::uint8_t>>(8, 0);
    (*s.bsp_data)[4] = static_cast<std::uint8_t>(i);  // an end record; its size is not read
    p.add_subobject(s);
  }
  p.add_special("$engine", "$special=subsystem", {1, 2, 3}, 0.75f);
  for (int sel = 0; sel < 2; ++sel) {
    p.add_slot(sel);
    p.add_slot_point(sel, 0, {1.0f + sel, 0, 0}, {0, 0, 1});
    p.add_slot_point(sel, 0, {2.0f + sel, 0, 0}, {0, 1, 0});
    p.add_bank(sel, 1, 1, {0, 1, 0});
    p.add_bank_point(sel, 0, {0, 2.0f + sel, 0});
  }
  p.add_dock("$name=dock");
  p.add_dock_path(0, 0);
  p.add_dock_point(0, {0, 0, 5}, {0, 0, 1});
  p.add_thruster("$engine_subsystem=$engine");
  p.add_thruster_glow(0, 0.5f, {0, 0, -5}, {0, 0, -1});
  p.add_shield_vertex({0, 0, 0});
  p.add_shield_vertex({1, 0, 0});
  p.add_shield_vertex({0, 1, 0});
  int fv[3] = {0, 1, 2}, fn[3] = {-1, -1, -1};
  p.add_shield_face({0, 0, 1}, fv, fn);
  p.add_eye(0, {0, 1, 2}, {0, 0, 1});
  p.set_autocentre({0.5f, 0, 0});
  p.add_insignia(0, {0, 0, 0.01f});
  p.add_insignia_vertex(0, {0, 0, 0});
  p.add_insignia_vertex(0, {1, 0, 0});
  p.add_insignia_vertex(0, {0, 1, 0});
  p.add_insignia_face(0, fv, {0, 1, 0}, {0, 0, 1});
  p.add_path("$path01", "$engine");
  p.add_path_vertex(0, {0, 0, 10}, 1.5f);
  p.paths[0].verts[0].subobjects = {1};
  p.add_path_vertex(0, {0, 0, 20}, 2.5f);
  p.add_glow_bank(1, 2, 3, 1, 0, 1, "$glow_texture=thrust");
  p.add_glow_point(0, 0.25f, {1, 1, 1}, {0, 0, 1});
  std::vector<std::uint8_t> tree(37, 1);
  p.set_sldc(std::make_shared<std::vector<std::uint8_t>>(tree), 37);
  const char info[] = "abc\0de\0";
  p.set_pinf(info, sizeof info - 1);
  return p;
}

}  // namespace pof_fixture
