// The records of the edited model. Plain structures with public fields,
// copied by value. Their equality decides what the undo history records, so
// the fields each operator leaves out are deliberate (see records.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/vector3d.h"

class hfg_file;
// Book-keeping of one whole-model or subobject transform (transform.cpp).
struct hfg_transform_session;

// One uploaded drawing buffer, made and used by the view. The model keeps
// the name as a plain integer and never calls the graphics library itself.
struct vertex_buffer {
  int count = 0;
  int stride = 0;
  int format = 0;
  unsigned id = 0;  // 0 = none
};

struct hfg_crs_sect {
  float depth = 0;
  float radius = 0;
};
static_assert(sizeof(hfg_crs_sect) == 8, "raw file record");

struct header_data {
  float max_radius = 0;
  vector3d bbox_min{0, 0, 0};
  vector3d bbox_max{0, 0, 0};
  std::vector<int> detail_levels;
  std::vector<int> debris;
  float mass = 0;
  vector3d mass_center{0, 0, 0};
  tolvar::matrix moment_of_inertia;  // identity
  std::vector<hfg_crs_sect> cross_sections;
};

struct hfg_polygon_vertex {
  vector3d point{0, 0, 0};
  vector3d normal{0, 0, 0};
  float u = 0;
  float v = 0;
  float smoothing = -1.0f;  // -1: not computed
};
static_assert(sizeof(hfg_polygon_vertex) == 36, "raw file record");

struct hfg_polygon {
  std::vector<hfg_polygon_vertex> verts;
  int texture = -1;  // -1, or any index outside the texture list: untextured
  vector3d normal{0, 0, 0};
  vector3d centre{0, 0, 0};  // filled by the BSP compiler, never saved
};

struct hfg_sobj {
  int parent = -1;
  float radius = 0;
  vector3d offset{0, 0, 0};
  vector3d geometric_center{0, 0, 0};
  vector3d bbox_min{0, 0, 0};
  vector3d bbox_max{0, 0, 0};
  std::string name;
  std::string properties;
  int movement_type = 0;  // 0 fixed, 1 rotating
  int movement_axis = 0;  // 0 none, 1 x, 2 y, 3 z
  std::vector<hfg_polygon> polygons;
  // Drawing buffers made by the view: copied with the record, never compared
  // or saved. The model never takes them from an incoming copy.
  std::vector<vertex_buffer> solid_buffers;
  std::vector<vertex_buffer> line_buffers;

  // Moves this subobject (the model's own record at `index`, or an edited
  // copy of it, which is stored back at `index`), its descendants and what
  // hangs on them: turrets by their arm, eye points, glow banks and the paths
  // whose parent names it. Polygons and offsets go through p -> M p + t; the
  // translation goes into the offset unless `translate_geometry` (always set
  // for a root). Every moved subobject is marked changed. An invalid index,
  // or a matrix or offset that is not finite, changes nothing.
  void transform(hfg_file& model, int index, const tolvar::matrix& M, const vector3d& t,
                 bool rotate_offset, bool translate_geometry);
  // Moves the paths and glow banks attached to this subobject and its
  // descendants from model coordinates into coordinates relative to their
  // subobject's accumulated offset.
  void shift_attachments_to_local(hfg_file& model, int index,
                                  hfg_transform_session* session = nullptr);
  void transform_recursive(hfg_file& model, int index, const tolvar::matrix& M,
                           const vector3d& t, bool rotate_offset, bool translate_geometry,
                           hfg_transform_session* session = nullptr);
};

struct hfg_hardpoint {
  vector3d point{0, 0, 0};
  vector3d normal{0, 0, 1};
  void transform(const tolvar::matrix& M, const vector3d& t);
};
static_assert(sizeof(hfg_hardpoint) == 24, "raw file record");

struct hfg_slot {
  int type = 0;  // 0 gun bank, any other value missile bank
  std::vector<hfg_hardpoint> points;
  void transform(const tolvar::matrix& M, const vector3d& t);
};

struct hfg_turret {
  int type = 0;
  int base_subobject = -1;
  int arm_subobject = -1;
  vector3d normal{0, 0, 0};
  std::vector<vector3d> fire_points;
  void transform(const tolvar::matrix& M, const vector3d& t);
};

struct hfg_dock_point {
  std::string properties;
  std::vector<int> paths;
  std::vector<hfg_hardpoint> points;
  // Its points, then every path of `model` its list names (invalid entries
  // are skipped, a path listed twice moves once).
  void transform(hfg_file& model, const tolvar::matrix& M, const vector3d& t);
};

struct hfg_thrust_glow {
  vector3d position{0, 0, 0};
  vector3d normal{0, 0, -1};
  float radius = 0;
  // Position and normal; the radius follows the change of scale across the
  // normal (a point without a normal scales by the cube root of |det M|).
  void transform(const tolvar::matrix& M, const vector3d& t);
};
static_assert(sizeof(hfg_thrust_glow) == 28, "raw file record");

struct hfg_thruster {
  std::vector<hfg_thrust_glow> points;
  std::string properties;
  void transform(const tolvar::matrix& M, const vector3d& t);
};

struct hfg_glow_array {
  int displacement_time = 0;
  int on_time = 0;
  int off_time = 0;
  int parent_subobject = 0;
  int lod = 0;
  int type = 0;
  std::string properties;
  std::vector<hfg_thrust_glow> points;
  void transform(const tolvar::matrix& M, const vector3d& t);
};

struct hfg_special {
  std::string name;
  std::string properties = "$special=subsystem";
  vector3d point{0, 0, 0};
  float radius = 0;
  // Point and radius, then every path of `model` attached to this special
  // point by name.
  void transform(hfg_file& model, const tolvar::matrix& M, const vector3d& t);
};

struct hfg_eye_pos {
  int parent_subobject = -1;
  vector3d offset{0, 0, 0};
  vector3d normal{0, 0, 1};
  void transform(const tolvar::matrix& M, const vector3d& t);
};
static_assert(sizeof(hfg_eye_pos) == 28, "raw file record");

struct hfg_pvert {
  vector3d position{0, 0, 0};
  float radius = 0;
  void transform(const tolvar::matrix& M, const vector3d& t);
};
static_assert(sizeof(hfg_pvert) == 16, "raw file record");

struct hfg_path {
  std::string name;
  std::string parent;  // name of the subobject or special point served
  std::vector<hfg_pvert> verts;
  void transform(const tolvar::matrix& M, const vector3d& t);
};

struct hfg_insig_face {
  vector3d point[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  float u[3] = {0, 0, 0};
  float v[3] = {0, 0, 0};
  void transform(const tolvar::matrix& M, const vector3d& t);
};
static_assert(sizeof(hfg_insig_face) == 60, "raw file record");

// One corner of an insignia face as the insignia editor shows it.
struct hfg_insig_face_vert {
  vector3d position{0, 0, 0};
  float u = 0;
  float v = 0;
};

struct hfg_insig_generator {
  vector3d position{0, 0, 0};
  vector3d projection{-1, 0, 0};
  vector3d up{0, 1, 0};
  float length = 3.0f;
  float back_off = 0.005f;
  int subdivision = 128;
  float merge_threshold = 0.9999f;
  void transform(const tolvar::matrix& M, const vector3d& t);
};

struct hfg_insig {
  int lod = 0;
  vector3d offset{0, 0, 0};
  std::vector<hfg_insig_face> faces;
  hfg_insig_generator generator;  // in memory only
  // The offset by (M, t), the faces (relative to the offset) by M alone,
  // the generator by (M, t).
  void transform(const tolvar::matrix& M, const vector3d& t);
  // Projects the generator's square window onto `polygons` (in the same
  // coordinates as the generator's position) and replaces the faces and the
  // offset with the decal it finds. False, with nothing changed, when the
  // settings are unusable (zero or parallel projection and up, length or
  // subdivision not positive); true otherwise, also when no face results.
  bool generate(const std::vector<hfg_polygon>& polygons, float merge_threshold);
};

struct hfg_shield_triangle {
  vector3d face_normal{0, 0, 0};
  vector3d corners[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  void transform(const tolvar::matrix& M, const vector3d& t);
};
static_assert(sizeof(hfg_shield_triangle) == 48, "raw file record");

// Compiled BSP bytes of one subobject. Copies share the bytes.
struct hfg_bsp_cache {
  int size = 0;
  std::shared_ptr<std::vector<std::uint8_t>> data;  // null when size is 0
  bool changed = false;
};

bool operator==(const header_data& a, const header_data& b);
inline bool operator!=(const header_data& a, const header_data& b) { return !(a == b); }
bool operator==(const hfg_crs_sect& a, const hfg_crs_sect& b);
inline bool operator!=(const hfg_crs_sect& a, const hfg_crs_sect& b) { return !(a == b); }
bool operator==(const hfg_sobj& a, const hfg_sobj& b);
inline bool operator!=(const hfg_sobj& a, const hfg_sobj& b) { return !(a == b); }
bool operator==(const hfg_polygon& a, const hfg_polygon& b);
inline bool operator!=(const hfg_polygon& a, const hfg_polygon& b) { return !(a == b); }
bool operator==(const hfg_polygon_vertex& a, const hfg_polygon_vertex& b);
inline bool operator!=(const hfg_polygon_vertex& a, const hfg_polygon_vertex& b) { return !(a == b); }
bool operator==(const hfg_slot& a, const hfg_slot& b);
inline bool operator!=(const hfg_slot& a, const hfg_slot& b) { return !(a == b); }
bool operator==(const hfg_hardpoint& a, const hfg_hardpoint& b);
inline bool operator!=(const hfg_hardpoint& a, const hfg_hardpoint& b) { return !(a == b); }
bool operator==(const hfg_turret& a, const hfg_turret& b);
inline bool operator!=(const hfg_turret& a, const hfg_turret& b) { return !(a == b); }
bool operator==(const hfg_dock_point& a, const hfg_dock_point& b);
inline bool operator!=(const hfg_dock_point& a, const hfg_dock_point& b) { return !(a == b); }
bool operator==(const hfg_thruster& a, const hfg_thruster& b);
inline bool operator!=(const hfg_thruster& a, const hfg_thruster& b) { return !(a == b); }
bool operator==(const hfg_thrust_glow& a, const hfg_thrust_glow& b);
inline bool operator!=(const hfg_thrust_glow& a, const hfg_thrust_glow& b) { return !(a == b); }
bool operator==(const hfg_glow_array& a, const hfg_glow_array& b);
inline bool operator!=(const hfg_glow_array& a, const hfg_glow_array& b) { return !(a == b); }
bool operator==(const hfg_special& a, const hfg_special& b);
inline bool operator!=(const hfg_special& a, const hfg_special& b) { return !(a == b); }
bool operator==(const hfg_eye_pos& a, const hfg_eye_pos& b);
inline bool operator!=(const hfg_eye_pos& a, const hfg_eye_pos& b) { return !(a == b); }
bool operator==(const hfg_path& a, const hfg_path& b);
inline bool operator!=(const hfg_path& a, const hfg_path& b) { return !(a == b); }
bool operator==(const hfg_pvert& a, const hfg_pvert& b);
inline bool operator!=(const hfg_pvert& a, const hfg_pvert& b) { return !(a == b); }
bool operator==(const hfg_insig& a, const hfg_insig& b);
inline bool operator!=(const hfg_insig& a, const hfg_insig& b) { return !(a == b); }
bool operator==(const hfg_insig_face& a, const hfg_insig_face& b);
inline bool operator!=(const hfg_insig_face& a, const hfg_insig_face& b) { return !(a == b); }
bool operator==(const hfg_insig_generator& a, const hfg_insig_generator& b);
inline bool operator!=(const hfg_insig_generator& a, const hfg_insig_generator& b) { return !(a == b); }
bool operator==(const hfg_shield_triangle& a, const hfg_shield_triangle& b);
inline bool operator!=(const hfg_shield_triangle& a, const hfg_shield_triangle& b) { return !(a == b); }

