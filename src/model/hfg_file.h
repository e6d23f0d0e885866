// The edited model: one header, the auto-centre, one list of each record
// kind, the per-subobject BSP cache and the flags through which the view and
// the compiler steer their work on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/async_progress.h"
#include "model/buffer_observer.h"
#include "model/records.h"
#include "model/vector3d.h"
#include "model/warning_sink.h"

struct POF_Subobject;

class hfg_file {
 public:
  hfg_file();
  ~hfg_file();
  hfg_file(const hfg_file& other);
  hfg_file& operator=(const hfg_file& other);

  // Empties the model for a new open. Keeps the drawing choices (wireframe,
  // solid, vertex buffers, BSP debug). The moment of inertia becomes all zero.
  void reset();

  // The observer that releases and rebuilds this model's drawing buffers:
  // held weakly, so an observer that is gone is simply not called, and never
  // copied, since a copy is nobody's drawing. Unset (the default) means
  // nothing to do.
  void set_buffer_observer(std::weak_ptr<buffer_observer> observer) { buffers_ = std::move(observer); }
  std::shared_ptr<buffer_observer> get_buffer_observer() const { return buffers_.lock(); }

  // Header accessors.
  float get_max_radius() const { return header.max_radius; }
  float get_mass() const { return header.mass; }
  vector3d get_bbox_min() const { return header.bbox_min; }
  vector3d get_bbox_max() const { return header.bbox_max; }
  vector3d get_autocentre() const { return autocentre; }
  void set_max_radius(float r) { header.max_radius = r; }
  void set_mass(float m) { header.mass = m; }
  void set_bbox_min(const vector3d& v) { header.bbox_min = v; }
  void set_bbox_max(const vector3d& v) { header.bbox_max = v; }
  void set_autocentre(const vector3d& v) { autocentre = v; }
  void set_moment_of_inertia(float m00, float m01, float m02, float m10, float m11, float m12,
                             float m20, float m21, float m22);
  // Writes nine values row by row into a list that already holds nine.
  void get_moment_of_inertia(std::vector<float>& out) const;
  const header_data& get_header() const { return header; }
  void set_header(const header_data& h) { header = h; }

  // Counts.
  int get_detail_level_count() const { return static_cast<int>(header.detail_levels.size()); }
  int get_debris_count() const { return static_cast<int>(header.debris.size()); }
  int get_texture_count() const { return static_cast<int>(textures.size()); }
  int get_subobject_count() const { return static_cast<int>(subobjects.size()); }
  int get_info_string_count() const { return static_cast<int>(info_strings.size()); }
  int get_eye_count() const { return static_cast<int>(eyes.size()); }
  int get_special_count() const { return static_cast<int>(specials.size()); }
  int get_weapon_bank_count() const { return static_cast<int>(weapon_banks.size()); }
  int get_turret_count() const { return static_cast<int>(turrets.size()); }
  int get_dock_count() const { return static_cast<int>(docks.size()); }
  int get_thruster_count() const { return static_cast<int>(thrusters.size()); }
  int get_shield_triangle_count() const { return static_cast<int>(shield_triangles.size()); }
  int get_insignia_count() const { return static_cast<int>(insignia.size()); }
  int get_path_count() const { return static_cast<int>(paths.size()); }
  int get_glow_bank_count() const { return static_cast<int>(glow_banks.size()); }

  // Element access; callers pass valid indices only.
  int& get_detail_level(int i) { return header.detail_levels[i]; }
  int& get_debris(int i) { return header.debris[i]; }
  std::string& get_texture(int i) { return textures[i]; }
  hfg_sobj& get_subobject(int i) { return subobjects[i]; }
  hfg_eye_pos& get_eye(int i) { return eyes[i]; }
  hfg_special& get_special(int i) { return specials[i]; }
  hfg_slot& get_weapon_bank(int i) { return weapon_banks[i]; }
  hfg_turret& get_turret(int i) { return turrets[i]; }
  hfg_dock_point& get_dock(int i) { return docks[i]; }
  hfg_thruster& get_thruster(int i) { return thrusters[i]; }
  hfg_shield_triangle& get_shield_triangle(int i) { return shield_triangles[i]; }
  hfg_insig& get_insignia(int i) { return insignia[i]; }
  hfg_path& get_path(int i) { return paths[i]; }
  hfg_glow_array& get_glow_bank(int i) { return glow_banks[i]; }

  // Whole-list copies and replacements.
  std::vector<std::string> get_texture_list() const { return textures; }
  std::vector<hfg_sobj> get_subobject_list() const { return subobjects; }
  std::vector<std::string> get_info_string_list() const { return info_strings; }
  std::vector<hfg_eye_pos> get_eye_list() const { return eyes; }
  std::vector<hfg_special> get_special_list() const { return specials; }
  std::vector<hfg_slot> get_weapon_bank_list() const { return weapon_banks; }
  std::vector<hfg_turret> get_turret_list() const { return turrets; }
  std::vector<hfg_dock_point> get_dock_list() const { return docks; }
  std::vector<hfg_thruster> get_thruster_list() const { return thrusters; }
  std::vector<hfg_shield_triangle> get_shield_triangle_list() const { return shield_triangles; }
  std::vector<hfg_insig> get_insignia_list() const { return insignia; }
  std::vector<hfg_path> get_path_list() const { return paths; }
  std::vector<hfg_glow_array> get_glow_bank_list() const { return glow_banks; }
  void set_texture_list(const std::vector<std::string>& l) { textures = l; }
  void set_info_string_list(const std::vector<std::string>& l) { info_strings = l; }
  void set_eye_list(const std::vector<hfg_eye_pos>& l) { eyes = l; }
  void set_special_list(const std::vector<hfg_special>& l) { specials = l; }
  void set_weapon_bank_list(const std::vector<hfg_slot>& l) { weapon_banks = l; }
  void set_turret_list(const std::vector<hfg_turret>& l) { turrets = l; }
  void set_dock_list(const std::vector<hfg_dock_point>& l) { docks = l; }
  void set_thruster_list(const std::vector<hfg_thruster>& l) { thrusters = l; }
  void set_shield_triangle_list(const std::vector<hfg_shield_triangle>& l) { shield_triangles = l; }
  void set_insignia_list(const std::vector<hfg_insig>& l) { insignia = l; }
  void set_path_list(const std::vector<hfg_path>& l) { paths = l; }
  void set_glow_bank_list(const std::vector<hfg_glow_array>& l) { glow_banks = l; }
  // Stores subobject i from an edited copy. The model keeps its own drawing
  // buffers: names in the copy may already be stale.
  void set_subobject(int i, const hfg_sobj& s);

  // Adders; each copies its argument before the list grows, so passing an
  // element of the same list is safe.
  void add_texture(const std::string& name) { textures.push_back(name); }
  void add_info_string(const std::string& s) { info_strings.push_back(s); }
  void add_detail_level(int i) { header.detail_levels.push_back(i); }
  void add_debris(int i) { header.debris.push_back(i); }
  void add_turret(const hfg_turret& t);
  void add_eye(const hfg_eye_pos* e = nullptr);
  void add_weapon_bank(const hfg_slot* s = nullptr);
  void add_special(const hfg_special* s = nullptr);
  void add_shield_triangle(const hfg_shield_triangle* s = nullptr);
  void add_dock(const hfg_dock_point* d = nullptr);
  void add_thruster(const hfg_thruster* t = nullptr);
  void add_insignia(const hfg_insig* i = nullptr);
  void add_path(const hfg_path* p = nullptr);
  void add_glow_bank(const hfg_glow_array* g = nullptr);
  // Also appends a BSP cache entry {0, no data, changed}. The copy's drawing
  // buffers are not taken over.
  void add_subobject(const hfg_sobj* s = nullptr);

  // Queries.
  int find_texture(const std::string& name) const;
  int find_detail_level_root(int i) const;
  bool is_debris(int i) const;
  vector3d get_accumulated_offset(int i) const;
  vector3d get_subobject_offset(int i) const;
  // Number of polygons of the descendants of subobject i (its children,
  // their children, ...), not counting i's own.
  int count_child_polygons(int i) const;
  // True when `i` is a valid subobject index.
  bool valid_subobject(int i) const { return i >= 0 && i < get_subobject_count(); }

  // Changes.
  void mark_subobject_changed(int i);
  void delete_turret(int i);
  void delete_subobject(int a);
  // Stores the flag; when set, rebuilds every subobject's drawing buffers
  // through the buffer observer. Clearing it keeps the buffers until reset.
  void set_use_vertex_buffers(bool on);
  void release_all_buffers();

  // Replaces every parent outside -1..count-1, and every parent that closes
  // a cycle, by -1 (a root). Each repair is reported to `warnings`. Every
  // loader calls it; returns the number of repairs.
  int repair_parents(warning_sink* warnings = nullptr);

  // Checks, in one pass, every index the records hold against the lists it
  // names and repairs what names nothing (a subobject reference becomes -1,
  // a list entry is dropped, a parent cycle is cut, a texture that does not
  // exist becomes none), and drops the polygons, shield triangles and
  // insignia faces that hold a number that is not finite. Each repair goes
  // to `warnings` (the first 40, then their count). Every loader runs it
  // last; returns the number of repairs.
  int check_references(warning_sink* warnings = nullptr);

  // Every reader has a file entry point and, below it, one that parses the
  // bytes of a whole file from memory (what the file entry point hands on
  // after reading the file); both give the same result codes.

  // HBX, the program's own file (hbx.cpp). The save gives 0, 1 when the
  // file cannot be opened for writing, 2 when writing it failed (the old
  // file is kept either way).
  int save_hbx(const std::string& path, AsyncProgress* progress);
  // What is damaged, and where, goes to `warnings`.
  int load_hbx(const std::string& path, AsyncProgress* progress, warning_sink* warnings = nullptr);
  int load_hbx_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress,
                     warning_sink* warnings = nullptr);

  // Defined by the POF library (src/pof).
  int load_pof(const std::string& path, AsyncProgress* progress, warning_sink* warnings = nullptr);
  int load_pof_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress,
                     warning_sink* warnings = nullptr);
  // Writes the model as a POF file, compiling the BSP data of every subobject
  // that the BSP cache does not hold unchanged: 0 saved; 1 the file could not
  // be written (the old file is left as it was); 2 a subobject could not be
  // compiled (nothing written; `warnings` says which and why). What the file
  // leaves out (polygons of fewer than three corners) goes to `warnings`.
  int HBXSaveToPOF(const std::string& path, AsyncProgress* progress, warning_sink* warnings = nullptr);
  // Fills the "OBJ2" record of subobject i, from the BSP cache when its entry
  // is unchanged, else compiled afresh (then `recompiled` := true). False
  // when the subobject cannot be compiled; `why` (if given) then says why.
  bool compile_subobject(int i, POF_Subobject& record, bool& recompiled, std::string* why = nullptr);
  // Defined by the COB library (src/cob).
  int load_cob(const std::string& path, AsyncProgress* progress, float scale, bool use_filter,
               warning_sink* warnings = nullptr);
  int load_cob_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress, float scale,
                     bool use_filter, warning_sink* warnings = nullptr);
  int save_cob(const std::string& path, AsyncProgress* progress, float scale);
  // Defined by the COLLADA library (src/collada).
  // With use_filter the clean-up filter splits the concave, warped and
  // many-cornered polygons of every subobject, as the COB import does.
  int load_dae(const std::string& path, AsyncProgress* progress, bool mirror_x, bool mirror_y,
               bool mirror_z, warning_sink* warnings = nullptr, bool use_filter = false);
  int load_dae_text(const std::string& text, AsyncProgress* progress, bool mirror_x, bool mirror_y,
                    bool mirror_z, warning_sink* warnings = nullptr, bool use_filter = false);
  int save_dae(const std::string& path, AsyncProgress* progress, int export_helpers,
               int export_properties_as_helpers);

  // Model-wide operations.

  // Moves the whole model by p -> M p + t: every subobject tree from its
  // root, special points, weapon banks, docks, thrusters, shield triangles,
  // insignia, every path exactly once, the eye points, turrets and glow banks
  // that hang on no subobject, and the centre of mass; the mass scales by
  // |det M|. Bounds, radii, the moment of inertia and the autocentre stay.
  // A matrix or offset that is not finite changes nothing.
  void transform(const tolvar::matrix& M, const vector3d& t);

  // Estimates the header's moment of inertia from the detail-0 geometry on
  // an nx by nz grid of vertical lines spanning that geometry, in the
  // header's (POF) orientation. Changes nothing. When there is nothing to
  // estimate from (no detail level, no mass, no line through the hull, grid
  // counts not positive) or the sum cannot be inverted, `*ok` (if given) is
  // set false and the header's current value is returned, so storing the
  // result keeps it unchanged.
  tolvar::matrix calc_moment_of_inertia(int nx, int nz, bool* ok = nullptr) const;
  // Sum of the column tensors of the stretches of the vertical line through
  // (x, z) inside the detail-0 hull; zero when the line keeps no hits.
  tolvar::matrix column_inertia(float x, float z, float dx, float dz) const;
  // The points where the vertical line through (x, z) meets the polygons of
  // the detail-0 subobject, highest first; false (and `hits` empty) when
  // there are none or their number is odd.
  bool cast_vertical_ray(std::vector<vector3d>& hits, float x, float z) const;
  // The grid count the header panel passes for an extent of the bounding
  // box: 10 + ln(10 + |extent|), truncated.
  static int inertia_grid_count(float extent);

  // Classifies every polygon as flat (0), averaged (-1) or neither (32) and
  // writes the value to its corners; runs once per model (see
  // `smoothing_computed`). `processed` counts the subobjects done and is left
  // alone when the pass has already run.
  void compute_smoothing(int& processed);

  header_data header;
  vector3d autocentre{0, 0, 0};
  std::vector<std::string> textures;
  std::vector<hfg_sobj> subobjects;
  std::vector<std::string> info_strings;
  std::vector<hfg_eye_pos> eyes;
  std::vector<hfg_special> specials;
  std::vector<hfg_slot> weapon_banks;
  std::vector<hfg_turret> turrets;
  std::vector<hfg_dock_point> docks;
  std::vector<hfg_thruster> thrusters;
  std::vector<hfg_shield_triangle> shield_triangles;
  std::vector<hfg_insig> insignia;
  std::vector<hfg_path> paths;
  std::vector<hfg_glow_array> glow_banks;
  std::vector<hfg_bsp_cache> bsp_cache;
  bool bsp_cache_valid = false;
  bool smoothing_computed = false;
  int active_subobject = 0;
  int highlighted_texture = -1;
  bool wireframe = false;
  bool solid = false;
  bool highlight_active = false;
  bool use_vertex_buffers = false;
  bool draw_bsp_debug = false;

 private:
  std::weak_ptr<buffer_observer> buffers_;
};

// Makes every parent chain end at a root: a parent that names no subobject,
// and one link of every cycle (at the cycle's lowest index), become -1. Each
// repair is reported to `warnings`; returns the number of repairs.
int repair_parent_links(std::vector<hfg_sobj>& subobjects, warning_sink* warnings = nullptr);

// The index of the n-th (from 0) bank of `type` in a weapon-bank list. A
// negative n gives the first bank of that type; -1 when there is no such bank.
int find_weapon_bank_index(const std::vector<hfg_slot>& banks, int n, int type);
