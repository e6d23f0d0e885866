// The COLLADA import: one DAEHandler reads one document into the model.
// Nothing read from the file is trusted: counts, strides and indices are
// checked against what the document really holds, and every problem goes to
// the warning sink while the import carries on.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <dae.h>

#include "model/async_progress.h"
#include "model/hfg_file.h"
#include "model/warning_sink.h"

// 0 "X_UP", 1 "Y_UP" (also when the document has no up_axis), 2 any other.
using dae_up_axis = int;

// One source as read: the positions within one record of the X, Y, Z and
// S, T parameters, the record length and the values.
struct dae_source {
  int x = 0, y = 1, z = 2;
  int stride = 0;
  int s = 0, t = 1;
  std::shared_ptr<std::vector<float>> data;
  bool present = false;
  bool has_xyz = false;
  bool has_st = false;
  // Number of whole records the values hold.
  long long records() const;
};

class DAEHandler;
class dae_session;
class dae_xml_index;

// The inputs of one primitive element (triangles, polylist).
class DAEInputs {
 public:
  DAEInputs(daeElement* primitive, DAEHandler& handler);
  virtual ~DAEInputs() = default;

  int index_stride = 1;
  int vertex_offset = -1;
  int normal_offset = -1;
  int texcoord_offset = -1;
  dae_source positions;
  dae_source normals;
  dae_source texcoords;
};

class DAEHandler {
 public:
  DAEHandler(const std::string& file_name, hfg_file* model, AsyncProgress* progress, bool mirror_x,
             bool mirror_y, bool mirror_z, warning_sink* warnings);
  // The same for a document's text held in memory.
  struct from_text_t {};
  DAEHandler(from_text_t, const std::string& text, hfg_file* model, AsyncProgress* progress, bool mirror_x,
             bool mirror_y, bool mirror_z, warning_sink* warnings);
  virtual ~DAEHandler();
  DAEHandler(const DAEHandler&) = delete;
  DAEHandler& operator=(const DAEHandler&) = delete;

  // 0 read, 1 the document could not be opened, 2 it holds no detail level.
  int populate_model();
  // Whether each subobject's polygons go through the clean-up filter.
  void set_geometry_filter(bool on) { use_filter_ = on; }

  // A document vector transformed by M, in model coordinates.
  vector3d convert_point(const vector3d& v, const tolvar::matrix& M) const;
  // The parent's accumulated matrix times the node's own rotate, scale and
  // matrix elements, in document order.
  tolvar::matrix node_transform(daeElement* node, const tolvar::matrix& parent) const;
  // The node's translation (first translate, else the matrix's translation
  // column), converted with the parent's matrix.
  vector3d node_position(daeElement* node, const tolvar::matrix& parent) const;
  vector3d absolute_offset(vector3d p, int subobject) const;
  void update_bounds(const vector3d& p, int subobject);

  // Whitespace-separated numbers. With count >= 0 a shorter list is
  // reported; the list never holds more than count values.
  std::shared_ptr<std::vector<float>> read_float_list(const std::string& text, long long count);
  void read_int_list(const std::string& text, std::vector<int>& out, long long count);

  dae_source read_source(const std::string& reference);
  void read_bind_material(daeElement* instance_geometry, std::map<std::string, std::string>& map);
  void read_polygons(daeElement* primitive, int subobject, const tolvar::matrix& M,
                     const std::map<std::string, std::string>& map);
  int material_image(const std::string& symbol, const std::map<std::string, std::string>& map);
  int texture_index(const std::string& path);

  // The element a "#id" reference names; null (with a warning) for anything
  // that does not point into this document.
  daeElement* resolve(const std::string& reference);
  // resolve, and when the reference finds nothing a warning (once per
  // reference) that names it: "The <what> "<reference>" is not in the
  // document; <loss>".
  daeElement* find(const std::string& reference, const std::string& what, const std::string& loss);
  // A reference attribute (url, source, target) or id as the XML holds it.
  std::string reference(daeElement* e, const char* attribute) const;
  void warn(const std::string& text);
  dae_up_axis up_axis() const { return up_axis_; }
  vector3d up() const { return up_; }
  vector3d forward() const { return forward_; }

 private:
  friend class DAEInputs;
  // The handler with its DOM session and document, nothing opened yet.
  DAEHandler(hfg_file* model, AsyncProgress* progress, bool mirror_x, bool mirror_y, bool mirror_z,
             warning_sink* warnings);
  void open_text(const std::string& text);
  bool read_subobject(daeElement* node, int parent, const tolvar::matrix& P, int depth);
  void read_special(daeElement* node, bool is_subsystem);
  void read_special_helper(daeElement* node, int special, const tolvar::matrix& M);
  void read_dock(daeElement* node);
  void read_dock_helper(daeElement* node);
  void read_path(daeElement* node, const std::string& owner, const tolvar::matrix& M, const vector3d& base,
                 int dock);
  void read_thrusters(daeElement* node, const std::string& owner, const tolvar::matrix& M,
                      const vector3d& base);
  void read_turret(daeElement* node, int base, int arm, const tolvar::matrix& M);
  void read_glow_bank(daeElement* node, int parent, const tolvar::matrix& M);
  void read_glow_properties(hfg_glow_array& bank);
  void read_shield(daeElement* node);
  void read_insignia(daeElement* node);
  hfg_slot read_weapon_bank(daeElement* node, int type);
  hfg_eye_pos read_eye(daeElement* node, const tolvar::matrix& M, int parent);
  void read_mass(daeElement* node);
  void read_moment_of_inertia(daeElement* node);
  void read_subobject_helper(daeElement* helper, int me, int parent, const tolvar::matrix& M);
  void read_properties(daeElement* node, std::string& text);
  void read_vec(daeElement* node, const tolvar::matrix& M, std::string& text);
  void read_rotate(daeElement* node, const tolvar::matrix& M, hfg_sobj& s, bool with_speed);
  void set_eye(daeElement* node, const std::string& name, const tolvar::matrix& M, int parent);
  // The first triangles element of the geometry a node instances, or null.
  daeElement* instanced_triangles(daeElement* node);
  void step(const std::string& text);

  // Declared first: the session outlives the document.
  std::unique_ptr<dae_session> session_;
  std::unique_ptr<DAE> document_;
  std::unique_ptr<dae_xml_index> xml_;
  std::set<std::string> missing_references_;
  daeElement* root_ = nullptr;
  std::string file_name_;
  int texture_counter_ = 0;
  hfg_file* model_;
  std::vector<std::shared_ptr<hfg_sobj>> subobjects_;
  std::vector<std::shared_ptr<hfg_special>> specials_;
  std::vector<std::shared_ptr<hfg_dock_point>> docks_;
  std::vector<hfg_eye_pos> eyes_;
  std::vector<bool> subobject_has_points_;
  AsyncProgress* progress_;
  dae_up_axis up_axis_ = 1;
  vector3d forward_{0, 0, 1};
  vector3d up_{0, 1, 0};
  bool mirror_x_, mirror_y_, mirror_z_;
  std::map<std::string, int> image_paths_;
  std::map<std::string, std::string> raw_image_paths_;
  vector3d model_min_{0, 0, 0};
  vector3d model_max_{0, 0, 0};
  float model_radius_ = 0;
  warning_sink* warnings_;
  long long warnings_given_ = 0;
  bool use_filter_ = false;
  int uncorrected_ = 0;  // polygons the clean-up filter could not split
  std::vector<hfg_slot> gun_banks_, missile_banks_;
};
