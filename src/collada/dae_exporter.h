// The COLLADA export: the model as a COLLADA 1.4.1 document with its
// textures as materials, its subobjects as a node tree with mesh geometry,
// and (when helper export is on) every other kind of model data in node
// names, node transforms, "helper" child nodes and user-properties extras.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <dae.h>

#include "model/async_progress.h"
#include "model/hfg_file.h"
#include "model/io/byte_sink.h"

// Model (x, y, z) is written as (-(x / d.x), z / d.z, y / d.y).
std::string vector_to_dae_text(const vector3d& v, const vector3d& divisor);
// The 16 numbers of a matrix whose local axes carry `normal` (on local Z for
// selector y, local Y for selector z), scaled by scale / divisor, with the
// translation position / divisor; each number followed by a blank.
std::string matrix_text(const vector3d& position, const vector3d& normal, const vector3d& up,
                        const vector3d& selector, float scale, float divisor);

bool vector3d_less(const vector3d& a, const vector3d& b);

class dae_text_chunks;

class DAEExporter {
 public:
  DAEExporter(const std::string& file_name, hfg_file* model, int export_helpers,
              int export_properties_as_helpers, AsyncProgress* progress);
  ~DAEExporter();
  DAEExporter(const DAEExporter&) = delete;
  DAEExporter& operator=(const DAEExporter&) = delete;

  // 0 when the document was written, 1 when it could not be.
  int export_model();
  bool build_document();
  // After build_document: the bytes export_model writes.
  bool document_text(std::vector<char>& out);
  // After build_document: the DOM's own text of the document. The export
  // writes the long number lists itself and the DOM holds a marker in their
  // place, unless (before build_document) the lists are set to go through
  // the DOM, as a comparison of the two needs.
  bool dom_text(std::vector<char>& out);
  void set_lists_through_dom(bool on) { lists_through_dom_ = on; }

 private:
  struct uv_key {
    float u, v;
    bool operator<(const uv_key& o) const { return u < o.u || (u == o.u && v < o.v); }
  };
  struct vec_key {
    vector3d v;
    bool operator<(const vec_key& o) const { return vector3d_less(v, o.v); }
  };

  void write_header();
  void write_textures();
  void write_geometry_nodes();
  void write_subobject(int i, const std::string& name, int depth = 0);
  void write_geometry(const std::vector<std::vector<const hfg_polygon*>>& groups, const std::string& id,
                      daeElement* node);
  struct source_ids {
    std::string vertex, normals, uv;
  };
  void write_primitives(daeElement* mesh, const source_ids& ids, std::vector<int> indices,
                        std::vector<int> counts, daeElement* node, int code);
  std::string write_bind_material(daeElement* node, int texture);
  void write_accessor(daeElement* source, const std::string& array_id, int count, bool two);
  void write_source(daeElement* mesh, const std::string& id, std::vector<float> values, bool two);
  // A float_array's values, a p or vcount list: held for write_text, or
  // handed to the DOM.
  void hold_floats(daeElement* e, std::vector<float> values);
  void hold_indices(daeElement* e, std::vector<int> values);
  struct held_list {
    std::vector<float> floats;
    std::vector<int> indices;  // never negative
    bool is_float;
  };
  // The DOM's text with the held lists written in place of their markers.
  bool write_text(byte_sink& sink);
  void write_held_list(dae_text_chunks& out, std::size_t n);
  void write_vertices(daeElement* mesh, const std::string& id, const std::string& positions);

  daeElement* write_properties(daeElement* node, std::string text);
  daeElement* helper_node(daeElement* node);
  void write_rotation_helpers(daeElement* node, const hfg_sobj& s);
  daeElement* find_owner_node(const std::string& name, vector3d& position, vector3d& scale);
  daeElement* find_dock_helper(int path, vector3d& position);
  void write_specials();
  void write_turrets();
  void write_docks();
  void write_thrusters();
  void write_weapon_banks();
  void write_eyes();
  void write_shield();
  void write_paths();
  void write_glow_banks();
  void write_insignia();
  void write_mass();
  void write_moment_of_inertia();

  daeElement* add_node(daeElement* parent, const std::string& name);
  void write_scale_element(daeElement* parent, const vector3d& s, const vector3d& d);
  void write_matrix_element(daeElement* parent, const vector3d& position, const vector3d& normal,
                            const vector3d& up, const vector3d& selector, float scale, float divisor);
  void write_translate(daeElement* parent, const vector3d& v, const vector3d& d, bool with_sid);
  vector3d absolute_offset(vector3d start, int s) const;
  // Unique, NCName-safe id made from a name.
  std::string unique_id(const std::string& name);
  void step(const std::string& text);

  std::unique_ptr<DAE> document_;
  daeElement* root_ = nullptr;
  std::string file_name_;
  std::string document_uri_;
  hfg_file* model_;
  int texture_count_ = 0;
  std::vector<daeElement*> subobject_nodes_;
  std::vector<daeElement*> special_nodes_;
  std::vector<daeElement*> dock_nodes_;
  std::vector<std::string> material_ids_;
  daeElement* geometry_library_ = nullptr;
  daeElement* visual_scene_ = nullptr;
  daeElement* material_library_ = nullptr;
  daeElement* image_library_ = nullptr;
  daeElement* effect_library_ = nullptr;
  bool export_helpers_;
  bool export_properties_as_helpers_;
  AsyncProgress* progress_;
  std::set<std::string> used_ids_;
  std::vector<held_list> held_;
  bool lists_through_dom_ = false;
  std::map<daeElement*, daeElement*> helpers_;
};
