// One POF file in memory, chunk by chunk, in the file's own terms: POF space
// (the model's x negated), subobject numbers, shield and insignia vertex
// indices, the raw info bytes. Built only inside the POF import and export.
//
// Byte layout: little-endian, no padding. A file is "PSPO", an i32 version,
// then chunks back to back, each a 4-byte id, an i32 length of the data that
// follows and the data. A string is an i32 byte count and that many bytes
// (read up to the first NUL among them, always advancing by the count).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/vector3d.h"
#include "model/warning_sink.h"

class byte_writer;

using pof_bytes = std::shared_ptr<std::vector<std::uint8_t>>;

struct POF_CrossSection {
  float depth = 0;
  float radius = 0;
};

struct POF_Light {
  vector3d location{0, 0, 0};
  std::int32_t type = 0;
};

struct POF_Header {
  float max_radius = 0;
  std::int32_t flags = 0;  // not interpreted; kept as read
  std::int32_t subobject_count = 0;
  vector3d bbox_min{0, 0, 0};
  vector3d bbox_max{0, 0, 0};
  std::vector<std::int32_t> detail_levels;
  std::vector<std::int32_t> debris;
  float mass = 0;
  vector3d mass_center{0, 0, 0};
  float moment_of_inertia[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // all zero, not the identity
  std::vector<POF_CrossSection> cross_sections;
  std::vector<POF_Light> lights;
};

// Copies share the BSP bytes with their source.
struct POF_Subobject {
  std::int32_t number = 0;
  float radius = 0;
  std::int32_t parent = -1;
  vector3d offset{0, 0, 0};
  vector3d geometric_center{0, 0, 0};
  vector3d bbox_min{0, 0, 0};
  vector3d bbox_max{0, 0, 0};
  std::string name;
  std::string properties;
  std::int32_t movement_type = -1;
  std::int32_t movement_axis = -1;
  std::int32_t reserved = 0;
  std::int32_t bsp_data_size = 0;
  pof_bytes bsp_data;  // null when bsp_data_size is 0
};

struct POF_Special {
  std::string name;
  std::string properties;
  vector3d point{0, 0, 0};
  float radius = 0;
};

struct POF_SlotPoint {
  vector3d point{0, 0, 0};
  vector3d normal{0, 0, 0};
};

struct POF_Slot {
  std::vector<POF_SlotPoint> points;
};

struct POF_Bank {
  std::int32_t parent = 0;    // the turret's base subobject
  std::int32_t physical = 0;  // the subobject carrying the fire points
  vector3d normal{0, 0, 0};
  std::vector<vector3d> points;
};

struct POF_Dock {
  std::string properties;
  std::vector<std::int32_t> paths;
  std::vector<POF_SlotPoint> points;
};

struct POF_GlowPoint {
  vector3d pos{0, 0, 0};
  vector3d normal{0, 0, 0};
  float radius = 0;
};

struct POF_Thruster {
  std::string properties;
  std::vector<POF_GlowPoint> glows;
};

struct POF_ShieldFace {
  vector3d normal{0, 0, 0};
  std::int32_t vertices[3] = {0, 0, 0};
  std::int32_t neighbors[3] = {0, 0, 0};
};

struct POF_Shield {
  std::vector<vector3d> vertices;
  std::vector<POF_ShieldFace> faces;
};

struct POF_Eye {
  std::int32_t subobject = 0;
  vector3d offset{0, 0, 0};
  vector3d normal{0, 0, 0};
};

struct POF_InsigniaFace {
  struct corner {
    std::int32_t vertex_index = 0;
    float u = 0;
    float v = 0;
  };
  corner corners[3];
};

struct POF_Insignia {
  std::int32_t detail_level = 0;
  std::vector<vector3d> vertices;
  vector3d offset{0, 0, 0};
  std::vector<POF_InsigniaFace> faces;
};

struct POF_PathVert {
  vector3d pos{0, 0, 0};
  float radius = 0;
  std::vector<std::int32_t> subobjects;
};

struct POF_Path {
  std::string name;
  std::string parent;
  std::vector<POF_PathVert> verts;
};

struct POF_GlowBank {
  std::int32_t displacement_time = 0;
  std::int32_t on_time = 0;
  std::int32_t off_time = 0;
  std::int32_t parent_subobject = 0;
  std::int32_t lod = 0;
  std::int32_t type = 0;
  std::string properties;
  std::vector<POF_GlowPoint> points;
};

// Results of POF::load.
enum pof_load_result {
  pof_load_ok = 0,
  pof_load_bad_signature = -1,
  pof_load_old_version = -2,
  pof_load_damaged = -3,  // a chunk, count or length that does not fit its bytes
};

// The version every saved file carries; files from pof_min_version on are read.
const std::int32_t pof_write_version = 2117;
const std::int32_t pof_min_version = 2116;

class POF {
 public:
  POF();
  // reset, then load; the load's result is not kept.
  explicit POF(const std::vector<std::uint8_t>& file_bytes);
  virtual ~POF();

  void reset();

  // Reads a whole file into the object (without emptying it first: a chunk
  // replaces that part of the content, except "OBJ2", which appends). Every
  // length and count is checked against the bytes left; a chunk that does not
  // fit makes the whole load fail with pof_load_damaged and leaves the object
  // as it was. After a wrong signature the object is unchanged; after a
  // version below 2116 only `version` holds the file's version. A newer
  // version and unknown chunks are read as far as understood and reported to
  // `warnings`. `error`, when given, receives what was wrong and where.
  int load(const std::uint8_t* data, std::size_t size, warning_sink* warnings = nullptr,
           std::string* error = nullptr);
  int load(const std::vector<std::uint8_t>& bytes, warning_sink* warnings = nullptr,
           std::string* error = nullptr) {
    return load(bytes.data(), bytes.size(), warnings, error);
  }

  // Appends the whole file to `out`. Every chunk length is exact; chunks
  // without content are left out. Always true.
  bool save(byte_writer& out) const;
  bool save(std::vector<std::uint8_t>& out) const;  // replaces out's content
  // Writes through a temporary file and a rename; false when that fails.
  bool save_file(const std::string& path) const;

  // ---- counts (selector 1 picks the missile list, any other the gun list)
  int get_slot_count(int selector) const;
  int get_bank_count(int selector) const;
  int get_subobject_count() const { return static_cast<int>(subobjects.size()); }
  int get_special_count() const { return static_cast<int>(specials.size()); }
  int get_dock_count() const { return static_cast<int>(docks.size()); }
  int get_thruster_count() const { return static_cast<int>(thrusters.size()); }
  int get_shield_vertex_count() const { return static_cast<int>(shield.vertices.size()); }
  int get_shield_face_count() const { return static_cast<int>(shield.faces.size()); }
  int get_eye_count() const { return static_cast<int>(eyes.size()); }
  int get_insignia_count() const { return static_cast<int>(insignia.size()); }
  int get_path_count() const { return static_cast<int>(paths.size()); }
  int get_glow_bank_count() const { return static_cast<int>(glows.size()); }
  int get_texture_count() const { return static_cast<int>(textures.size()); }

  void get_detail_levels(int& count, std::vector<std::int32_t>& out) const;
  void get_debris(int& count, std::vector<std::int32_t>& out) const;
  void get_cross_sections(int& count, std::vector<POF_CrossSection>& out) const;
  void set_detail_levels(const std::vector<std::int32_t>& l) { header.detail_levels = l; }
  void set_debris(const std::vector<std::int32_t>& l) { header.debris = l; }
  void set_cross_sections(const std::vector<POF_CrossSection>& l) { header.cross_sections = l; }
  void get_moment_of_inertia(float out[9]) const;
  void set_moment_of_inertia(const float in[9]);
  vector3d get_autocentre() const { return autocentre; }
  void set_autocentre(const vector3d& v) { autocentre = v; }
  std::vector<POF_Slot>& select_slots(int selector) { return selector == 1 ? missile_slots : gun_slots; }
  const std::vector<POF_Slot>& select_slots(int selector) const {
    return selector == 1 ? missile_slots : gun_slots;
  }
  std::vector<POF_Bank>& select_banks(int selector) { return selector == 1 ? missile_banks : gun_banks; }
  const std::vector<POF_Bank>& select_banks(int selector) const {
    return selector == 1 ? missile_banks : gun_banks;
  }

  // ---- indexed reads. A bad index changes no output: counts give -1, the
  // others false; get_texture gives "Error: Invalid Index".
  int get_slot_point_count(int selector, int slot) const;
  int get_bank_point_count(int selector, int bank) const;
  int get_dock_path_count(int dock) const;
  int get_dock_point_count(int dock) const;
  int get_thruster_glow_count(int thruster) const;
  int get_insignia_vertex_count(int insignia) const;
  int get_insignia_face_count(int insignia) const;
  int get_path_vertex_count(int path) const;
  int get_glow_point_count(int bank) const;
  int get_subobject_bsp_size(int subobject) const;

  bool get_subobject_radius(int i, float& out) const;
  bool get_subobject_parent(int i, int& out) const;
  bool get_subobject_offset(int i, vector3d& out) const;
  bool get_subobject_geometric_center(int i, vector3d& out) const;
  bool get_subobject_bbox_min(int i, vector3d& out) const;
  bool get_subobject_bbox_max(int i, vector3d& out) const;
  bool get_subobject_name(int i, std::string& out) const;
  bool get_subobject_properties(int i, std::string& out) const;
  bool get_subobject_movement_type(int i, int& out) const;
  bool get_subobject_movement_axis(int i, int& out) const;
  bool get_special(int i, std::string& name, std::string& properties, vector3d& point,
                   float& radius) const;
  bool get_dock_properties(int dock, std::string& out) const;
  bool get_thruster_properties(int thruster, std::string& out) const;
  bool get_shield_vertex(int i, vector3d& out) const;
  bool get_shield_face(int i, vector3d& normal, int vertices[3], int neighbors[3]) const;
  bool get_eye(int i, int& subobject, vector3d& offset, vector3d& normal) const;
  bool get_insignia(int i, int& detail_level, vector3d& offset) const;
  bool get_path(int i, std::string& name, std::string& parent) const;
  bool get_glow_bank(int i, int& displacement_time, int& on_time, int& off_time,
                     int& parent_subobject, int& lod, int& type, std::string& properties) const;

  bool get_slot_point(int selector, int slot, int k, vector3d& point, vector3d& normal) const;
  bool get_bank(int selector, int bank, int& parent, int& physical, vector3d& normal) const;
  bool get_bank_point(int selector, int bank, int k, vector3d& out) const;
  bool get_dock_path(int dock, int k, int& out) const;
  bool get_dock_point(int dock, int k, vector3d& point, vector3d& normal) const;
  bool get_thruster_glow(int thruster, int k, float& radius, vector3d& pos, vector3d& normal) const;
  bool get_insignia_vertex(int insignia, int k, vector3d& out) const;
  // u and v carry corners 0, 1, 2 in x, y, z.
  bool get_insignia_face(int insignia, int k, int vertices[3], vector3d& u, vector3d& v) const;
  bool get_path_vertex(int path, int k, vector3d& pos, float& radius) const;
  bool get_glow_point(int bank, int k, float& radius, vector3d& pos, vector3d& normal) const;
  std::string get_texture(int i) const;

  // ---- BSP data and whole values
  // A pointer into the object's own bytes (null when the size is 0).
  bool get_subobject_bsp_data(int i, int& size, const std::uint8_t*& data) const;
  // A new copy of the bytes (an empty array when the size is 0).
  bool get_subobject_bsp_cache(int i, int& size, pof_bytes& data) const;
  // Without bytes (or with a size of 0) the tree is emptied and its size is 0.
  void set_sldc(const pof_bytes& bytes, int size);
  // The info bytes become the given bytes followed by one NUL.
  void set_pinf(const char* bytes, std::size_t length);
  // The NUL-separated strings of the info bytes; the walk ends at an empty
  // string or at the end of the bytes (an unterminated last text is kept).
  std::vector<std::string> get_pinf_strings() const;
  // First vertex of that insignia within 0.0001 of `point`; -1 when none.
  int find_insignia_vertex(int insignia, const vector3d& point) const;

  // ---- adders (append at the end of their list)
  int add_texture(const std::string& name);
  int add_empty_subobject();
  int add_subobject(const POF_Subobject& s);
  void add_special(const std::string& name, const std::string& properties, const vector3d& point,
                   float radius);
  void add_slot(int selector);
  bool add_slot_point(int selector, int slot, const vector3d& point, const vector3d& normal);
  void add_bank(int selector, int parent, int physical, const vector3d& normal);
  bool add_bank_point(int selector, int bank, const vector3d& point);
  void add_dock(const std::string& properties);
  bool add_dock_path(int dock, int path);
  bool add_dock_point(int dock, const vector3d& point, const vector3d& normal);
  void add_thruster(const std::string& properties);
  bool add_thruster_glow(int thruster, float radius, const vector3d& pos, const vector3d& normal);
  void add_shield_vertex(const vector3d& point);
  void add_shield_face(const vector3d& normal, const int vertices[3], const int neighbors[3]);
  void add_eye(int subobject, const vector3d& offset, const vector3d& normal);
  void add_insignia(int detail_level, const vector3d& offset);
  bool add_insignia_vertex(int insignia, const vector3d& point);
  bool add_insignia_face(int insignia, const int vertices[3], const vector3d& u, const vector3d& v);
  void add_path(const std::string& name, const std::string& parent);
  bool add_path_vertex(int path, const vector3d& pos, float radius);
  void add_glow_bank(int displacement_time, int on_time, int off_time, int parent_subobject,
                     int lod, int type, const std::string& properties);
  bool add_glow_point(int bank, float radius, const vector3d& pos, const vector3d& normal);

  std::vector<std::string> textures;
  POF_Header header;
  std::vector<POF_Subobject> subobjects;
  std::vector<POF_Special> specials;
  std::vector<POF_Slot> gun_slots;
  std::vector<POF_Slot> missile_slots;
  std::vector<POF_Bank> gun_banks;
  std::vector<POF_Bank> missile_banks;
  std::vector<POF_Dock> docks;
  std::vector<POF_Thruster> thrusters;
  POF_Shield shield;
  std::vector<POF_Eye> eyes;
  vector3d autocentre{0, 0, 0};
  std::vector<POF_Insignia> insignia;
  std::vector<POF_Path> paths;
  std::vector<POF_GlowBank> glows;
  std::int32_t sldc_size = 0;
  pof_bytes sldc_data;  // null when sldc_size is 0
  std::vector<std::uint8_t> pinf;
  std::int32_t version = pof_write_version;
};

// Between POF space and model space: x negated; the same in both directions.
vector3d pof_translate(const vector3d& v);
