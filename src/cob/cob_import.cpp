// The conversion of a COB or SCN scene into the model, in fixed stages:
// shield, insignia, textures, subobjects (typing, polygons, smoothing and
// bounds), header, turrets, thrusters, special points and paths. Each stage
// is one converter over the import's shared state (cob_import below).
#include "cob/cob_import.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "cob/cob_conventions.h"
#include "model/hfg_file.h"
#include "model/io/byte_cursor.h"
#include "model/polygon_filter.h"
#include "model/text.h"

std::vector<int> cob_group_polymodels(const cob_file& cob, int group) {
  std::vector<int> out;
  if (group < 0 || group >= static_cast<int>(cob.groups.size())) return out;
  std::int32_t id = cob.groups[static_cast<std::size_t>(group)].header.id;
  for (std::size_t i = 0; i < cob.polymodels.size(); ++i)
    if (cob.polymodels[i].header.parent_id == id) out.push_back(static_cast<int>(i));
  return out;
}

int cob_filter_polygons(std::vector<hfg_polygon>& polygons, warning_sink* warnings) {
  return filter_geometry(polygons, warnings);
}

namespace {

std::string printf_text(const char* fmt, int a, int b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

void message(AsyncProgress& progress, const std::string& text) {
  progress.set_message(text);
  progress.notify();
}

bool contains(const std::string& s, const char* text) { return s.find(text) != std::string::npos; }

// Counts of what the import repaired or dropped, reported once at the end.
struct import_notes {
  int bad_faces = 0;        // faces naming missing vertices, or with fewer than three corners
  int bad_uvs = 0;          // corners naming a missing uv
  int dropped_markers = 0;  // marker lights whose numbers name nothing
  int uncorrected = 0;      // polygons the clean-up filter could not split
  std::vector<std::string> texts;

  void report(warning_sink* sink) const {
    if (!sink) return;
    for (const std::string& t : texts) sink->warn(t);
    if (bad_faces)
      sink->warn(std::to_string(bad_faces) +
                 " faces were skipped: they name vertices the mesh does not have or have fewer than three corners.");
    if (bad_uvs)
      sink->warn(std::to_string(bad_uvs) + " polygon corners name texture coordinates the mesh does not have; they got (0, 0).");
    if (uncorrected)
      sink->warn(std::to_string(uncorrected) + " polygons could not be corrected by the geometry filter and were kept as they are.");
    if (dropped_markers)
      sink->warn(std::to_string(dropped_markers) + " marker lights were ignored: their numbers name no turret, thruster or path vertex.");
  }
};

// Lookups over the scene, made once, so that no stage scans a whole list
// per group, face or marker. Groups and materials that a stage takes out
// are only flagged; the groups are compacted once, in order.
struct scene_index {
  std::unordered_map<std::int32_t, std::vector<int>> polymodels_of;  // parent id -> polymodels, file order
  std::map<std::pair<std::int32_t, std::int32_t>, int> material_at;  // (parent id, number) -> first material
  std::unordered_map<std::int32_t, std::vector<int>> materials_of;   // parent id -> materials
  std::vector<char> material_removed;
  std::vector<int> material_texture;  // texture index of each material, -1 for none
  std::vector<char> group_removed;

  void index(const cob_file& cob) {
    material_removed.assign(cob.materials.size(), 0);
    material_texture.assign(cob.materials.size(), -1);
    group_removed.assign(cob.groups.size(), 0);
    for (std::size_t i = 0; i < cob.polymodels.size(); ++i)
      polymodels_of[cob.polymodels[i].header.parent_id].push_back(static_cast<int>(i));
    for (std::size_t i = 0; i < cob.materials.size(); ++i) {
      const cob_material& m = cob.materials[i];
      material_at.emplace(std::make_pair(m.header.parent_id, static_cast<std::int32_t>(m.number)), static_cast<int>(i));
      materials_of[m.header.parent_id].push_back(static_cast<int>(i));
    }
  }

  const std::vector<int>& polymodels(const cob_file& cob, int group) const {
    static const std::vector<int> none;
    auto it = polymodels_of.find(cob.groups[static_cast<std::size_t>(group)].header.id);
    return it == polymodels_of.end() ? none : it->second;
  }

  int material(const cob_polymodel& pm, const cob_face& f) const {
    if (f.is_hole()) return -1;
    auto it = material_at.find(std::make_pair(pm.header.id, static_cast<std::int32_t>(f.material)));
    if (it == material_at.end() || material_removed[static_cast<std::size_t>(it->second)]) return -1;
    return it->second;
  }

  // The group leaves the conversion, with the materials of its polymodels.
  void remove_group(const cob_file& cob, int group) {
    for (int p : polymodels(cob, group)) {
      auto it = materials_of.find(cob.polymodels[static_cast<std::size_t>(p)].header.id);
      if (it == materials_of.end()) continue;
      for (int m : it->second) material_removed[static_cast<std::size_t>(m)] = 1;
    }
    group_removed[static_cast<std::size_t>(group)] = 1;
  }

  void compact_groups(cob_file& cob) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < cob.groups.size(); ++i)
      if (!group_removed[i]) {
        if (out != i) cob.groups[out] = std::move(cob.groups[i]);
        ++out;
      }
    cob.groups.resize(out);
    group_removed.assign(out, 0);
  }
};

// Marker lights by kind and number, read once. Numbers in names are bounded
// by the markers that exist: a list is never made longer than 99 or the
// number of its markers, whichever is larger.
struct marker_lights {
  std::vector<std::string> names;
  std::map<long, std::vector<int>> fire, glow, path;  // number -> lights, file order
  long engine_markers = 0, path_markers = 0;

  const std::vector<int>& numbered(const std::map<long, std::vector<int>>& m, long k) const {
    static const std::vector<int> none;
    auto it = m.find(k);
    return it == m.end() ? none : it->second;
  }
};

// The state one import shares among its converters.
struct cob_import {
  cob_import(hfg_file& m, AsyncProgress& p, float s, bool filter, warning_sink* w)
      : model(m), progress(p), scale(cob_usable_scale(s)), use_filter(filter), warnings(w) {}

  // On failure the model is left empty rather than half converted.
  int fail(int code) {
    model.reset();
    notes.report(warnings);
    return code;
  }

  hfg_file& model;
  AsyncProgress& progress;
  const float scale;
  const bool use_filter;
  warning_sink* const warnings;
  cob_file cob;
  scene_index scene;
  import_notes notes;
  std::vector<vector3d> points;  // the corners of the face being converted
  std::vector<cob_uv> uvs;
  std::vector<int> parent;         // of every group, once placed (-1 for a root)
  std::vector<vector3d> absolute;  // every group's absolute position
  std::vector<int> last_user;      // of every polymodel, the last group converting it
  int last_reader = -1;            // the last group with polymodels
  // The file's bytes when the import holds them: the faces are read from
  // them, and they are freed once the last group is converted.
  std::vector<std::uint8_t>* owner = nullptr;
  marker_lights markers;
};

// Whether the face's corners name vertices of its polymodel, and are at
// least three.
bool face_is_whole(const cob_polymodel& pm, const cob_face& f) {
  if (f.corners.size() < 3) return false;
  for (const cob_corner& c : f.corners)
    if (c.vertex < 0 || static_cast<std::size_t>(c.vertex) >= pm.vertices.size()) return false;
  return true;
}

// The uv a corner names; one that names nothing is counted and reads back
// as (0, 0).
cob_uv corner_uv(cob_import& im, const cob_polymodel& pm, const cob_corner& c) {
  if (c.uv >= 0 && static_cast<std::size_t>(c.uv) < pm.uvs.size()) return pm.uvs[static_cast<std::size_t>(c.uv)];
  ++im.notes.bad_uvs;
  return cob_uv{0, 1};
}

// A face's corner points and uvs, checked against its polymodel. False when
// a corner names a missing vertex or the face has fewer than three corners.
bool face_corners(cob_import& im, const cob_polymodel& pm, const cob_face& f) {
  im.points.clear();
  im.uvs.clear();
  if (!face_is_whole(pm, f)) return false;
  for (const cob_corner& c : f.corners) {
    im.points.push_back(cob_transform_point(pm.vertices[static_cast<std::size_t>(c.vertex)], pm.position, im.scale));
    im.uvs.push_back(corner_uv(im, pm, c));
  }
  return true;
}

// The largest number read right after `prefix` in the names that begin with
// it (case ignored). Numbers above `limit`, and digit runs too long to read,
// are counted in `dropped` and ignored.
long highest_number(const std::vector<std::string>& names, const std::string& prefix, long limit, int& dropped) {
  long best = 0;
  for (const std::string& n : names) {
    if (!cob_name_starts(n, prefix)) continue;
    long v;
    if (!cob_read_number(n, prefix.size(), v)) {
      std::size_t p = prefix.size();
      if (p < n.size() && n[p] >= '0' && n[p] <= '9') ++dropped;
      continue;
    }
    if (v > limit) {
      ++dropped;
      continue;
    }
    best = std::max(best, v);
  }
  return best;
}

// The number n for which `text` from `pos` begins with n written as "%02d"
// followed by `after`: the digit run there, when it is how n is written
// (two digits, or more without a leading zero). -1 when there is none.
long formatted_number(const std::string& text, std::size_t pos, char after, std::size_t* end = nullptr) {
  long n;
  std::size_t e;
  if (!cob_read_number(text, pos, n, &e)) return -1;
  std::size_t digits = e - pos;
  if (digits < 2 || (digits > 2 && text[pos] == '0')) return -1;
  if (after && (e >= text.size() || text[e] != after)) return -1;
  if (end) *end = e;
  return n;
}

// Reads the chunks; cob_import_ok, or the code of the refusal.
int read_scene(cob_import& im, const std::uint8_t* data, std::size_t size) {
  std::string load_error_text;
  switch (im.cob.load_bytes(data, size, &load_error_text, cob_faces::left_in_file)) {
    case cob_load_ok:
      return cob_import_ok;
    case cob_load_cannot_open:
      return cob_import_cannot_open;
    case cob_load_damaged:
      im.notes.texts.push_back("The COB file is damaged: " + load_error_text + ".");
      return cob_import_damaged;
    default:
      return cob_import_not_binary;
  }
}

// Shield: the last group named shield*, fanned into triangles.
void convert_shield(cob_import& im) {
  int shield = -1;
  for (std::size_t g = 0; g < im.cob.groups.size(); ++g)
    if (cob_name_starts(im.cob.groups[g].name, "shield")) shield = static_cast<int>(g);
  if (shield < 0) return;
  for (int pi : im.scene.polymodels(im.cob, shield)) {
    const cob_polymodel& pm = im.cob.polymodels[static_cast<std::size_t>(pi)];
    cob_face_reader faces(pm);
    while (const cob_face* read = faces.next()) {
      const cob_face& f = *read;
      if (!face_corners(im, pm, f)) {
        ++im.notes.bad_faces;
        continue;
      }
      for (std::size_t k = 2; k < im.points.size(); ++k) {
        hfg_shield_triangle t;
        t.corners[0] = im.points[0];
        t.corners[1] = im.points[k - 1];
        t.corners[2] = im.points[k];
        t.face_normal = safe_normalize(triangle_normal(t.corners[0], t.corners[1], t.corners[2]));
        im.model.add_shield_triangle(&t);
      }
    }
  }
  im.scene.remove_group(im.cob, shield);
}

// One insignia from an InsgLOD group, with the faces of all its polymodels.
// False when a face has more than three corners.
bool convert_insignia_group(cob_import& im, int g) {
  hfg_insig ins;
  const std::string& name = im.cob.groups[static_cast<std::size_t>(g)].name;
  long lod = 0;
  bool negative = name.size() > 7 && name[7] == '-';
  if (cob_read_number(name, negative ? 8 : 7, lod)) ins.lod = static_cast<int>(negative ? -lod : lod);
  ins.offset = cob_marker_point(im.cob.groups[static_cast<std::size_t>(g)], im.scale);
  for (int pi : im.scene.polymodels(im.cob, g)) {
    const cob_polymodel& pm = im.cob.polymodels[static_cast<std::size_t>(pi)];
    cob_face_reader faces(pm);
    while (const cob_face* read = faces.next()) {
      const cob_face& f = *read;
      if (f.corners.size() > 3) return false;
      if (!face_corners(im, pm, f)) {
        ++im.notes.bad_faces;
        continue;
      }
      int mi = im.scene.material(pm, f);
      const cob_material* m = mi < 0 ? nullptr : &im.cob.materials[static_cast<std::size_t>(mi)];
      hfg_insig_face face;
      for (int c = 0; c < 3; ++c) {
        face.point[c] = im.points[static_cast<std::size_t>(c)];
        cob_uv_to_model(im.uvs[static_cast<std::size_t>(c)], m, face.u[c], face.v[c]);
      }
      ins.faces.push_back(face);
    }
  }
  im.model.add_insignia(&ins);
  im.scene.remove_group(im.cob, g);
  return true;
}

// Insignia: one record per InsgLOD group; the groups then leave the scene.
bool convert_insignia(cob_import& im) {
  for (std::size_t g = 0; g < im.cob.groups.size(); ++g) {
    if (im.scene.group_removed[g] || !cob_name_starts(im.cob.groups[g].name, "InsgLOD")) continue;
    if (!convert_insignia_group(im, static_cast<int>(g))) return false;
  }
  im.scene.compact_groups(im.cob);
  return true;
}

// Textures, in material order; a material without a file name gives none.
void convert_textures(cob_import& im) {
  std::unordered_map<std::string, int> texture_index;
  for (std::size_t i = 0; i < im.cob.materials.size(); ++i) {
    if (im.scene.material_removed[i]) continue;
    std::string t = cob_texture_name(im.cob.materials[i].texture);
    if (t.empty()) continue;
    auto it = texture_index.find(t);
    if (it == texture_index.end()) {
      it = texture_index.emplace(t, im.model.get_texture_count()).first;
      im.model.add_texture(t);
    }
    im.scene.material_texture[i] = it->second;
  }
}

// A group's absolute position: its centre, or that of the last
// "center_NAME" or "c_NAME" light.
vector3d group_position(const cob_import& im, const cob_group& grp,
                        const std::unordered_map<std::string, int>& pivot_lights) {
  std::string lower = ascii_lower(grp.name);
  int best = -1;
  for (const std::string& key : {"center_" + lower, "c_" + lower}) {
    auto it = pivot_lights.find(key);
    if (it != pivot_lights.end()) best = std::max(best, it->second);
  }
  if (best >= 0) return cob_marker_point(im.cob.lights[static_cast<std::size_t>(best)], im.scale);
  return cob_marker_point(grp, im.scale);
}

// Parents and absolute positions of all groups first, so that a parent
// later in the file, a group that is its own parent and a cycle of parents
// are all known before any subobject is made. A cycle is broken at the
// first of its groups met in file order, which becomes a root.
void place_groups(cob_import& im) {
  const int G = static_cast<int>(im.cob.groups.size());
  im.parent.assign(static_cast<std::size_t>(G), -1);
  im.absolute.assign(static_cast<std::size_t>(G), vector3d{0, 0, 0});
  std::unordered_map<std::int32_t, int> group_with_id;  // first group of each id
  for (int i = 0; i < G; ++i) group_with_id.emplace(im.cob.groups[static_cast<std::size_t>(i)].header.id, i);
  std::unordered_map<std::string, int> pivot_lights;  // light name -> last light of that name
  for (std::size_t l = 0; l < im.cob.lights.size(); ++l) pivot_lights[im.cob.lights[l].name] = static_cast<int>(l);
  for (int i = 0; i < G; ++i) {
    const cob_group& grp = im.cob.groups[static_cast<std::size_t>(i)];
    auto pit = group_with_id.find(grp.header.parent_id);
    im.parent[static_cast<std::size_t>(i)] = pit == group_with_id.end() ? -1 : pit->second;
    im.absolute[static_cast<std::size_t>(i)] = group_position(im, grp, pivot_lights);
  }
  for (int i = 0; i < G; ++i) {
    int j = im.parent[static_cast<std::size_t>(i)];
    for (int steps = 0; j >= 0 && j != i && steps <= G; ++steps) j = im.parent[static_cast<std::size_t>(j)];
    if (j == i) {
      im.notes.texts.push_back("Group \"" + im.cob.groups[static_cast<std::size_t>(i)].name +
                               "\" was its own ancestor; it is now a root.");
      im.parent[static_cast<std::size_t>(i)] = -1;
    }
  }
}

// Turret parts under detail 0 move: bases about x, arms and barrels about y.
void type_turret_part(hfg_sobj& s) {
  bool base = contains(s.name, "base");
  bool arm = contains(s.name, "arm") || contains(s.name, "barrel");
  if (!base && !arm) s.properties = cob_turret_properties;
  if (base) {
    s.properties = cob_turret_properties;
    s.movement_type = 1;
    s.movement_axis = 1;  // x
  }
  if (arm) {
    s.movement_type = 1;
    s.movement_axis = 2;  // y
  }
}

// Group i's subobject without its geometry: name, parent, detail level or
// debris, turret movement and position.
hfg_sobj type_subobject(cob_import& im, int i, int& detail_counter,
                        const std::unordered_set<std::int32_t>& detail_marked) {
  const cob_group& grp = im.cob.groups[static_cast<std::size_t>(i)];
  hfg_sobj s;
  s.parent = im.parent[static_cast<std::size_t>(i)];
  s.movement_type = 0;
  s.movement_axis = 0;
  bool debris = cob_name_starts(grp.name, "debris");
  if (debris) {
    s.parent = -1;
    im.model.add_debris(i);
  } else if (cob_name_starts(grp.name, "detail") || s.parent == -1) {
    s.parent = -1;
    im.model.add_detail_level(i);
    ++detail_counter;
  }
  // A "detail" light under the group marks a detail level too; debris stays
  // debris, and a group is listed once.
  const std::vector<int>& levels = im.model.header.detail_levels;
  if (!debris && detail_marked.count(grp.header.id)) {
    s.parent = -1;
    if (std::find(levels.begin(), levels.end(), i) == levels.end()) im.model.add_detail_level(i);
  }
  s.name = ascii_lower(grp.name);
  if (contains(s.name, "turret") && detail_counter == 0) type_turret_part(s);
  s.geometric_center = im.absolute[static_cast<std::size_t>(i)];
  if (debris) s.offset = s.geometric_center;
  else if (s.parent >= 0) s.offset = s.geometric_center - im.absolute[static_cast<std::size_t>(s.parent)];
  else s.offset = {0, 0, 0};
  s.bbox_min = s.bbox_max = {0, 0, 0};
  return s;
}

// Fills `poly` from a whole face, whose vertices `placed` holds already
// transformed.
void face_polygon(cob_import& im, const cob_polymodel& pm, const cob_face& f, const vector3d* placed,
                  hfg_polygon& poly) {
  int mi = im.scene.material(pm, f);
  const cob_material* m = mi < 0 ? nullptr : &im.cob.materials[static_cast<std::size_t>(mi)];
  poly.texture = mi < 0 ? -1 : im.scene.material_texture[static_cast<std::size_t>(mi)];
  poly.verts.resize(f.corners.size());
  for (std::size_t c = 0; c < f.corners.size(); ++c) {
    hfg_polygon_vertex& v = poly.verts[c];
    const cob_corner& fc = f.corners[c];
    v.point = placed[static_cast<std::size_t>(fc.vertex)];
    const cob_uv uv = corner_uv(im, pm, fc);
    if (poly.texture >= 0) cob_uv_to_model(uv, m, v.u, v.v);
  }
  poly.normal = safe_normalize(triangle_normal(poly.verts[0].point, poly.verts[1].point, poly.verts[2].point));
  if (m) {
    float smoothing = cob_material_smoothing(*m);
    for (hfg_polygon_vertex& v : poly.verts) {
      v.normal = poly.normal;
      v.smoothing = smoothing;
    }
  }
}

// The polygons of the group's polymodels, relative to the subobject's
// centre, with their bounds, and for every corner the number of the vertex
// it came from (numbered on through the polymodels), an index into
// `vertex_points`, every vertex placed as its corners are.
void convert_polygons(cob_import& im, const std::vector<int>& polys, hfg_sobj& s, std::vector<int>& corner_vertex,
                      std::vector<vector3d>& vertex_points) {
  // At most one corner per 8 bytes of face records.
  std::size_t corners = 0, vertices = 0;
  for (int pi : polys) {
    const cob_polymodel& pm = im.cob.polymodels[static_cast<std::size_t>(pi)];
    corners += pm.face_bytes_size / 8;
    for (const cob_face& f : pm.faces) corners += f.corners.size();
    vertices += pm.vertices.size();
  }
  corner_vertex.reserve(corners);
  vertex_points.reserve(vertices);
  for (int pi : polys) {
    const cob_polymodel& pm = im.cob.polymodels[static_cast<std::size_t>(pi)];
    // Each vertex is placed once, however many faces use it; the
    // subtraction is the same per vertex as per corner.
    const std::size_t first = vertex_points.size();
    for (const vector3d& v : pm.vertices)
      vertex_points.push_back(cob_transform_point(v, pm.position, im.scale) - s.geometric_center);
    const vector3d* placed = vertex_points.data() + first;
    s.polygons.reserve(s.polygons.size() + pm.faces.size() + pm.face_count);
    cob_face_reader faces(pm);
    while (const cob_face* read = faces.next()) {
      const cob_face& f = *read;
      if (!face_is_whole(pm, f)) {
        ++im.notes.bad_faces;
        continue;
      }
      for (const cob_corner& c : f.corners) {
        corner_vertex.push_back(static_cast<int>(static_cast<std::int64_t>(first) + c.vertex));
        expand_bounding_box(s.bbox_max, s.bbox_min, placed[static_cast<std::size_t>(c.vertex)]);
      }
      s.polygons.emplace_back();
      face_polygon(im, pm, f, placed, s.polygons.back());
    }
  }
}

// The filter, the smoothing and the bounds of a subobject's polygons.
void finish_polygons(cob_import& im, int i, hfg_sobj& s, std::vector<int> corner_vertex,
                     std::vector<vector3d> vertex_points) {
  const std::size_t before = s.polygons.size();
  if (im.use_filter) im.notes.uncorrected += cob_filter_polygons(s.polygons, nullptr);
  const int G = static_cast<int>(im.cob.groups.size());
  im.progress.step(printf_text("Processing Objects (%d/%d) [Smoothing/Bounding]", i, G));
  // The filter only ever appends pieces; when it split nothing, the corners
  // are still those the vertex numbers and the bounds were taken from.
  const bool split = s.polygons.size() != before;
  if (split || vertex_points.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    corner_vertex.clear();
    std::vector<vector3d>().swap(vertex_points);
  }
  cob_smooth_polygons(s.polygons, std::move(corner_vertex), vertex_points);
  if (split) {
    s.bbox_min = s.bbox_max = {0, 0, 0};
    for (const hfg_polygon& p : s.polygons)
      for (const hfg_polygon_vertex& v : p.verts) expand_bounding_box(s.bbox_max, s.bbox_min, v.point);
  }
  s.radius = box_radius(s.bbox_max, s.bbox_min, {0, 0, 0});
}

// Frees the geometry of the polymodels no later group converts, before the
// smoothing adds its tables to the polygons.
void release_polymodels(cob_import& im, int i, const std::vector<int>& polys) {
  for (int pi : polys) {
    if (im.last_user[static_cast<std::size_t>(pi)] != i) continue;
    cob_polymodel& pm = im.cob.polymodels[static_cast<std::size_t>(pi)];
    std::vector<vector3d>().swap(pm.vertices);
    std::vector<cob_uv>().swap(pm.uvs);
    std::vector<cob_face>().swap(pm.faces);
    pm.face_bytes = nullptr;
    pm.face_count = pm.face_bytes_size = 0;
  }
  // No later group reads faces: the file's bytes can go.
  if (i == im.last_reader && im.owner) std::vector<std::uint8_t>().swap(*im.owner);
}

// Group i becomes a subobject. False when it has no polymodel.
bool convert_group(cob_import& im, int i, int& detail_counter, const std::unordered_set<std::int32_t>& detail_marked) {
  const int G = static_cast<int>(im.cob.groups.size());
  im.progress.step(printf_text("Processing Objects (%d/%d) [Typing]", i, G));
  hfg_sobj s = type_subobject(im, i, detail_counter, detail_marked);
  im.progress.step(printf_text("Processing Objects (%d/%d) [Polygons]", i, G));
  const std::vector<int>& polys = im.scene.polymodels(im.cob, i);
  if (polys.empty()) return false;
  std::vector<int> corner_vertex;
  std::vector<vector3d> vertex_points;
  convert_polygons(im, polys, s, corner_vertex, vertex_points);
  release_polymodels(im, i, polys);
  finish_polygons(im, i, s, std::move(corner_vertex), std::move(vertex_points));
  im.progress.step(printf_text("Processing Objects (%d/%d) [Adding]", i, G));
  im.model.add_subobject(nullptr);  // the entry and its cache slot; the subobject moves in
  im.model.subobjects.back() = std::move(s);
  return true;
}

// Every remaining group becomes a subobject; cob_import_ok or the refusal.
int convert_groups(cob_import& im) {
  const int G = static_cast<int>(im.cob.groups.size());
  im.progress.set_total(4 * G + 8);
  if (G == 0) return cob_import_no_groups;
  place_groups(im);
  // Groups that share an id share their polymodels.
  im.last_user.assign(im.cob.polymodels.size(), -1);
  for (int i = 0; i < G; ++i)
    for (int pi : im.scene.polymodels(im.cob, i)) {
      im.last_user[static_cast<std::size_t>(pi)] = i;
      im.last_reader = i;
    }
  std::unordered_set<std::int32_t> detail_marked;  // ids named by a "detail" light's parent
  for (const cob_light& l : im.cob.lights)
    if (ascii_iequals(l.name, "detail")) detail_marked.insert(l.header.parent_id);
  int detail_counter = -1;
  for (int i = 0; i < G; ++i)
    if (!convert_group(im, i, detail_counter, detail_marked)) return cob_import_group_without_polymodel;
  if (im.model.get_detail_level_count() == 0) return cob_import_no_detail_level;
  im.model.smoothing_computed = true;
  return cob_import_ok;
}

// Header: every subobject's box at its own absolute position.
void convert_header(cob_import& im) {
  hfg_file& m = im.model;
  message(im.progress, "Generating Header data");
  m.header.mass_center = m.subobjects[static_cast<std::size_t>(m.header.detail_levels[0])].geometric_center;
  vector3d bmin{0, 0, 0}, bmax{0, 0, 0};
  for (const hfg_sobj& s : m.subobjects) {
    expand_bounding_box(bmax, bmin, s.bbox_max + s.geometric_center);
    expand_bounding_box(bmax, bmin, s.bbox_min + s.geometric_center);
  }
  m.header.bbox_min = bmin;
  m.header.bbox_max = bmax;
  m.header.max_radius = box_radius(bmax, bmin, m.header.mass_center);
  vector3d d = bmax - bmin;
  m.header.mass = float_abs(d.x * d.y * d.z);
}

void sort_markers(cob_import& im) {
  marker_lights& mk = im.markers;
  mk.names.reserve(im.cob.lights.size());
  for (std::size_t l = 0; l < im.cob.lights.size(); ++l) {
    const std::string& n = im.cob.lights[l].name;
    mk.names.push_back(n);
    std::size_t end;
    long k;
    if (cob_name_starts(n, "turret") && (k = formatted_number(n, 6, '-', &end)) >= 0 &&
        cob_name_starts(n.substr(end), "-Fp"))
      mk.fire[k].push_back(static_cast<int>(l));
    if (cob_name_starts(n, "EngGlow")) {
      ++mk.engine_markers;
      if ((k = formatted_number(n, 7, '-')) >= 0) mk.glow[k].push_back(static_cast<int>(l));
    }
    if (cob_name_starts(n, "Path")) {
      ++mk.path_markers;
      if ((k = formatted_number(n, 4, '-')) >= 0) mk.path[k].push_back(static_cast<int>(l));
    }
  }
}

// Each subobject is a candidate of the turret numbers whose "%02d" form
// follows one of the "turret"s in its name; `tails` gets, for each
// subobject with "turret" in its name, the name from there on.
std::map<long, std::vector<int>> turret_candidates(const hfg_file& m, std::vector<std::string>& tails) {
  std::map<long, std::vector<int>> candidates;
  for (std::size_t k = 0; k < m.subobjects.size(); ++k) {
    const std::string& n = m.subobjects[k].name;
    std::size_t at = n.find("turret");
    if (at == std::string::npos) continue;
    tails.push_back(n.substr(at));
    for (; at != std::string::npos; at = n.find("turret", at + 1)) {
      std::size_t p = at + 6, e = p;
      while (e < n.size() && e - p < 10 && n[e] >= '0' && n[e] <= '9') ++e;
      for (std::size_t len = 2; len <= e - p; ++len) {
        if (len > 2 && n[p] == '0') break;
        long t;
        if (!cob_read_number(n.substr(p, len), 0, t)) break;
        std::vector<int>& c = candidates[t];
        if (c.empty() || c.back() != static_cast<int>(k)) c.push_back(static_cast<int>(k));
      }
    }
  }
  return candidates;
}

// The base and arm of a turret among its candidates. Detail levels often
// repeat the turret under the same name; the turret is that of detail 0,
// whatever the order of the groups.
hfg_turret pick_turret_parts(const hfg_file& m, std::vector<int> order) {
  hfg_turret tur;
  if (!m.header.detail_levels.empty()) {
    const int detail0 = m.header.detail_levels[0];
    std::stable_partition(order.begin(), order.end(), [&](int k) { return m.find_detail_level_root(k) == detail0; });
  }
  for (int k : order) {
    const std::string& n = m.subobjects[static_cast<std::size_t>(k)].name;
    bool base = contains(n, "base"), arm = contains(n, "arms") || contains(n, "barrels");
    if (!base && !arm) {
      tur.base_subobject = tur.arm_subobject = k;
    } else {
      if (base && tur.base_subobject == -1) tur.base_subobject = k;
      if (arm && tur.arm_subobject == -1) tur.arm_subobject = k;
    }
    if (tur.base_subobject != -1 && tur.arm_subobject != -1) break;
  }
  return tur;
}

// Fire points are written relative to the arm, which carries the guns; the
// turret's normal points at their mean.
void place_fire_points(cob_import& im, hfg_turret& tur, long number) {
  const hfg_file& m = im.model;
  int frame = m.valid_subobject(tur.arm_subobject) ? tur.arm_subobject : tur.base_subobject;
  vector3d sum{0, 0, 0};
  for (int l : im.markers.numbered(im.markers.fire, number)) {
    if (!m.valid_subobject(frame)) {
      ++im.notes.dropped_markers;
      continue;
    }
    vector3d fp = cob_marker_point(im.cob.lights[static_cast<std::size_t>(l)], im.scale) -
                  m.subobjects[static_cast<std::size_t>(frame)].geometric_center;
    tur.fire_points.push_back(fp);
    sum += fp;
  }
  if (!tur.fire_points.empty()) tur.normal = safe_normalize(sum / static_cast<float>(tur.fire_points.size()));
}

// Turrets: numbered by the digits after "turret" in subobject names.
void convert_turrets(cob_import& im) {
  std::vector<std::string> tails;
  std::map<long, std::vector<int>> candidates = turret_candidates(im.model, tails);
  long limit = std::max<long>(99, static_cast<long>(tails.size()));
  long highest = highest_number(tails, "turret", limit, im.notes.dropped_markers);
  for (long t = 1; t <= highest; ++t) im.model.add_turret(pick_turret_parts(im.model, im.markers.numbered(candidates, t)));
  for (std::size_t k = 0; k < im.model.turrets.size(); ++k)
    place_fire_points(im, im.model.turrets[k], static_cast<long>(k + 1));
}

void convert_thrusters(cob_import& im) {
  long limit = std::max<long>(99, im.markers.engine_markers);
  long highest = highest_number(im.markers.names, "EngGlow", limit, im.notes.dropped_markers);
  im.model.thrusters.assign(static_cast<std::size_t>(highest), hfg_thruster());
  for (long k = 0; k < highest; ++k) {
    hfg_thruster& th = im.model.thrusters[static_cast<std::size_t>(k)];
    th.properties = cob_engine_properties(static_cast<int>(k + 1));
    for (int l : im.markers.numbered(im.markers.glow, k + 1)) {
      hfg_thrust_glow g;
      g.position = cob_marker_point(im.cob.lights[static_cast<std::size_t>(l)], im.scale);
      g.normal = {0, 0, -1};
      g.radius = 20;
      th.points.push_back(g);
    }
  }
}

void convert_specials(cob_import& im) {
  for (const cob_light& l : im.cob.lights) {
    if (!cob_name_starts(l.name, "SPCL=")) continue;
    hfg_special sp;
    sp.name = "$" + l.name.substr(5);
    sp.point = cob_marker_point(l, im.scale);
    sp.properties = "$special=subsystem";
    sp.radius = 50;
    im.model.add_special(&sp);
  }
}

// The vertex count of path k: the first usable count among its markers'
// "PathKK-NN-" numbers; 0 when none.
long path_vertex_count(cob_import& im, const std::vector<int>& lights, std::size_t prefix) {
  long vertex_limit = std::max<long>(99, static_cast<long>(lights.size()));
  for (int l : lights) {
    long c;
    if (!cob_read_number(im.markers.names[static_cast<std::size_t>(l)], prefix, c)) continue;
    if (c > vertex_limit) {
      ++im.notes.dropped_markers;
      continue;
    }
    if (c > 0) return c;
  }
  return 0;
}

void convert_path(cob_import& im, long k, hfg_path& path_rec) {
  path_rec.name = cob_path_name(static_cast<int>(k + 1));
  const std::vector<int>& lights = im.markers.numbered(im.markers.path, k + 1);
  const std::size_t prefix = 4 + cob_two_digits(static_cast<int>(k + 1)).size() + 1;  // "Path" NN "-"
  long count = path_vertex_count(im, lights, prefix);
  // The file carries no radius for path vertices.
  hfg_pvert pv;
  pv.radius = 1.0f;
  path_rec.verts.assign(static_cast<std::size_t>(count), pv);
  const std::string count_text = cob_two_digits(static_cast<int>(count)) + "-";
  for (int l : lights) {
    const std::string& n = im.markers.names[static_cast<std::size_t>(l)];
    if (n.compare(prefix, count_text.size(), count_text) != 0) continue;
    long v;
    if (!cob_read_number(n, prefix + count_text.size(), v) || v < 1 || v > count) {
      ++im.notes.dropped_markers;
      continue;
    }
    path_rec.verts[static_cast<std::size_t>(v - 1)].position =
        cob_marker_point(im.cob.lights[static_cast<std::size_t>(l)], im.scale);
  }
}

void convert_paths(cob_import& im) {
  long limit = std::max<long>(99, im.markers.path_markers);
  long highest = highest_number(im.markers.names, "Path", limit, im.notes.dropped_markers);
  im.model.paths.assign(static_cast<std::size_t>(highest), hfg_path());
  for (long k = 0; k < highest; ++k) convert_path(im, k, im.model.paths[static_cast<std::size_t>(k)]);
}

// The stages, from the read scene to the finished model.
int convert_scene(cob_import& im) {
  AsyncProgress& progress = im.progress;
  if (im.cob.groups.empty()) return im.fail(cob_import_no_groups);
  progress.set_total(4 * static_cast<int>(im.cob.groups.size()) + 8);
  progress.increment();
  progress.notify();
  message(progress, "Processing Shields");
  im.scene.index(im.cob);
  convert_shield(im);
  progress.step("Processing Insignia");
  if (!convert_insignia(im)) return im.fail(cob_import_insignia_not_triangles);
  progress.step("Processing Textures");
  convert_textures(im);
  progress.step("Processing Objects");
  int code = convert_groups(im);
  if (code != cob_import_ok) return im.fail(code);
  convert_header(im);
  sort_markers(im);
  progress.step("Processing Turrets");
  convert_turrets(im);
  progress.step("Processing Engines");
  convert_thrusters(im);
  progress.step("Processing Special");
  convert_specials(im);
  progress.step("Processing Paths");
  convert_paths(im);
  im.model.check_references(im.warnings);
  im.notes.report(im.warnings);
  return cob_import_ok;
}

// Reads and converts the file's bytes; `owner`, when given, holds them and
// is emptied as soon as the last face is read, so that the bytes and the
// smoothed model are not held at once.
int import_bytes(hfg_file& model, const std::uint8_t* data, std::size_t size, AsyncProgress* progress_in, float scale,
                 bool use_filter, warning_sink* warnings, std::vector<std::uint8_t>* owner) {
  basic_progress own_progress;
  cob_import im(model, progress_in ? *progress_in : own_progress, scale, use_filter, warnings);
  message(im.progress, "Clearing active model");
  model.reset();
  message(im.progress, "Loading COB");
  im.owner = owner;
  int code = read_scene(im, data, size);
  if (code != cob_import_ok) return im.fail(code);
  return convert_scene(im);
}

}  // namespace

int hfg_file::load_cob(const std::string& path, AsyncProgress* progress, float scale, bool use_filter,
                       warning_sink* warnings) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    if (progress) {
      message(*progress, "Clearing active model");
      message(*progress, "Loading COB");
    }
    reset();
    return cob_import_cannot_open;
  }
  return import_bytes(*this, bytes.data(), bytes.size(), progress, scale, use_filter, warnings, &bytes);
}

int hfg_file::load_cob_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress, float scale,
                             bool use_filter, warning_sink* warnings) {
  return import_bytes(*this, data, size, progress, scale, use_filter, warnings, nullptr);
}
