// The accessor layer of the POF object: counts, indexed reads and adders,
// each refusing an index outside its list.
#include <algorithm>
#include <utility>

#include "pof/pof_chunks.h"
#include "pof/pof_file.h"

namespace {

// The sign is tested before the cast, so a negative index never becomes a huge unsigned one. With
// n = 3 the indexes 0 to 2 pass and 3 fails; with n = 0 nothing passes, so an empty list needs no
// test of its own.
bool valid(int i, std::size_t n) { return i >= 0 && static_cast<std::size_t>(i) < n; }

// The length of the inner list of l[i], or -1 for an index outside l.
template <class T, class E>
int inner_count(const std::vector<T>& l, int i, std::vector<E> T::*inner) {
  // The pointer to member picks which list of the entry is measured, so one template serves slots,
  // banks, docks, paths and the rest. An entry that exists but holds nothing gives 0, which
  // callers can tell apart from the -1 of a missing entry.
  return valid(i, l.size()) ? static_cast<int>((l[i].*inner).size()) : -1;
}

// Element k of the inner list of l[i]; null when either index is outside.
template <class T, class E>
const E* inner_item(const std::vector<T>& l, int i, std::vector<E> T::*inner, int k) {
  // The outer index has to pass before l[i] is formed; only then is there an inner list to test k
  // against.
  if (!valid(i, l.size())) return nullptr;
  const std::vector<E>& items = l[i].*inner;
  // The pointer leads into the vector itself, so it holds only until that list is changed. The
  // getters here copy from it at once and do not hand it on.
  return valid(k, items.size()) ? &items[k] : nullptr;
}

// Appends e to the inner list of l[i]; false for an index outside l.
template <class T, class E>
bool add_inner(std::vector<T>& l, int i, std::vector<E> T::*inner, E e) {
  // E is deduced from both the member pointer and e, so callers must pass exactly the element type
  // of the list; that is why they build a POF_SlotPoint or POF_GlowPoint in the call. On a bad
  // index e is simply dropped and no list changes.
  if (!valid(i, l.size())) return false;
  (l[i].*inner).push_back(std::move(e));
  return true;
}

// Takes the result of inner_item directly, so a null pointer stands for a bad index at either
// level. The outputs then keep the values the caller had in them.
bool put_point(const POF_SlotPoint* q, vector3d& point, vector3d& normal) {
  if (!q) return false;
  point = q->point;
  normal = q->normal;
  return true;
}

// Shared by thruster glows and glow bank points, which both store POF_GlowPoint. As with
// put_point, null leaves the outputs as they were.
bool put_glow(const POF_GlowPoint* g, float& radius, vector3d& pos, vector3d& normal) {
  if (!g) return false;
  radius = g->radius;
  pos = g->pos;
  normal = g->normal;
  return true;
}

}  // namespace

// ---- counts and lists ----------------------------------------------------

int POF::get_slot_count(int selector) const { return static_cast<int>(select_slots(selector).size()); }
int POF::get_bank_count(int selector) const { return static_cast<int>(select_banks(selector).size()); }

// The whole list is copied out, so later changes to the header do not reach the caller's copy. The
// count repeats out.size().
void POF::get_detail_levels(int& count, std::vector<std::int32_t>& out) const {
  out = header.detail_levels;
  count = static_cast<int>(out.size());
}
void POF::get_debris(int& count, std::vector<std::int32_t>& out) const {
  out = header.debris;
  count = static_cast<int>(out.size());
}
void POF::get_cross_sections(int& count, std::vector<POF_CrossSection>& out) const {
  out = header.cross_sections;
  count = static_cast<int>(out.size());
}
// Flattens the matrix row by row: row 1, column 2 lands in out[1 * 3 + 2], which is out[5]. The
// caller's array must have room for nine floats, since the parameter is only a pointer.
void POF::get_moment_of_inertia(float out[9]) const {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out[r * 3 + c] = header.moment_of_inertia[r][c];
}
// Uses the same row-by-row layout as get_moment_of_inertia, so an array read by one can be passed
// to the other unchanged. Change both together.
void POF::set_moment_of_inertia(const float in[9]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) header.moment_of_inertia[r][c] = in[r * 3 + c];
}

// ---- indexed reads -------------------------------------------------------

int POF::get_slot_point_count(int selector, int slot) const {
  return inner_count(select_slots(selector), slot, &POF_Slot::points);
}
int POF::get_bank_point_count(int selector, int bank) const {
  return inner_count(select_banks(selector), bank, &POF_Bank::points);
}
int POF::get_dock_path_count(int dock) const { return inner_count(docks, dock, &POF_Dock::paths); }
int POF::get_dock_point_count(int dock) const { return inner_count(docks, dock, &POF_Dock::points); }
int POF::get_thruster_glow_count(int t) const { return inner_count(thrusters, t, &POF_Thruster::glows); }
int POF::get_insignia_vertex_count(int i) const { return inner_count(insignia, i, &POF_Insignia::vertices); }
int POF::get_insignia_face_count(int i) const { return inner_count(insignia, i, &POF_Insignia::faces); }
int POF::get_path_vertex_count(int p) const { return inner_count(paths, p, &POF_Path::verts); }
int POF::get_glow_point_count(int b) const { return inner_count(glows, b, &POF_GlowBank::points); }
// Reports the usable size and not the declared one, so it agrees with the size given by
// get_subobject_bsp_data and get_subobject_bsp_cache. A subobject without bytes gives 0, a missing
// one -1.
int POF::get_subobject_bsp_size(int i) const {
  return valid(i, subobjects.size()) ? static_cast<int>(usable_size(subobjects[i].bsp_data_size, subobjects[i].bsp_data)) : -1;
}

// Stamps out one bounds-checked copy per field. The output type may differ from the field's own,
// as assignment converts it. The macro is undefined after its last use so that it does not leak
// into later code.
#define POF_SUBOBJECT_GETTER(name, type, field)        \
  bool POF::name(int i, type& out) const {             \
    if (!valid(i, subobjects.size())) return false;    \
    out = subobjects[i].field;                         \
    return true;                                       \
  }
POF_SUBOBJECT_GETTER(get_subobject_radius, float, radius)
POF_SUBOBJECT_GETTER(get_subobject_parent, int, parent)
POF_SUBOBJECT_GETTER(get_subobject_offset, vector3d, offset)
POF_SUBOBJECT_GETTER(get_subobject_geometric_center, vector3d, geometric_center)
POF_SUBOBJECT_GETTER(get_subobject_bbox_min, vector3d, bbox_min)
POF_SUBOBJECT_GETTER(get_subobject_bbox_max, vector3d, bbox_max)
POF_SUBOBJECT_GETTER(get_subobject_name, std::string, name)
POF_SUBOBJECT_GETTER(get_subobject_properties, std::string, properties)
POF_SUBOBJECT_GETTER(get_subobject_movement_type, int, movement_type)
POF_SUBOBJECT_GETTER(get_subobject_movement_axis, int, movement_axis)
#undef POF_SUBOBJECT_GETTER

bool POF::get_special(int i, std::string& name, std::string& properties, vector3d& point,
                      float& radius) const {
  if (!valid(i, specials.size())) return false;
  const POF_Special& s = specials[i];
  name = s.name;
  properties = s.properties;
  point = s.point;
  radius = s.radius;
  return true;
}
bool POF::get_dock_properties(int dock, std::string& out) const {
  if (!valid(dock, docks.size())) return false;
  out = docks[dock].properties;
  return true;
}
bool POF::get_thruster_properties(int t, std::string& out) const {
  if (!valid(t, thrusters.size())) return false;
  out = thrusters[t].properties;
  return true;
}
bool POF::get_shield_vertex(int i, vector3d& out) const {
  if (!valid(i, shield.vertices.size())) return false;
  out = shield.vertices[i];
  return true;
}
// The vertex numbers index the shield's vertex list and the neighbour numbers its face list, where
// the export writes -1 for a side without a neighbour. Both arrays must hold three ints, and on
// failure nothing is written to them.
bool POF::get_shield_face(int i, vector3d& normal, int vertices[3], int neighbors[3]) const {
  if (!valid(i, shield.faces.size())) return false;
  const POF_ShieldFace& f = shield.faces[i];
  normal = f.normal;
  for (int k = 0; k < 3; ++k) {
    vertices[k] = f.vertices[k];
    neighbors[k] = f.neighbors[k];
  }
  return true;
}
bool POF::get_eye(int i, int& subobject, vector3d& offset, vector3d& normal) const {
  if (!valid(i, eyes.size())) return false;
  subobject = eyes[i].subobject;
  offset = eyes[i].offset;
  normal = eyes[i].normal;
  return true;
}
bool POF::get_insignia(int i, int& detail_level, vector3d& offset) const {
  if (!valid(i, insignia.size())) return false;
  detail_level = insignia[i].detail_level;
  offset = insignia[i].offset;
  return true;
}
bool POF::get_path(int i, std::string& name, std::string& parent) const {
  if (!valid(i, paths.size())) return false;
  name = paths[i].name;
  parent = paths[i].parent;
  return true;
}
// Gives the settings of the bank only; its points are read one at a time with get_glow_point, up
// to get_glow_point_count.
bool POF::get_glow_bank(int i, int& displacement_time, int& on_time, int& off_time,
                        int& parent_subobject, int& lod, int& type, std::string& properties) const {
  if (!valid(i, glows.size())) return false;
  const POF_GlowBank& g = glows[i];
  displacement_time = g.displacement_time;
  on_time = g.on_time;
  off_time = g.off_time;
  parent_subobject = g.parent_subobject;
  lod = g.lod;
  type = g.type;
  properties = g.properties;
  return true;
}

bool POF::get_slot_point(int selector, int slot, int k, vector3d& point, vector3d& normal) const {
  return put_point(inner_item(select_slots(selector), slot, &POF_Slot::points, k), point, normal);
}
// Reads the bank's own fields; the points go through get_bank_point with the same selector,
// because each selector has its own numbering of banks.
bool POF::get_bank(int selector, int bank, int& parent, int& physical, vector3d& normal) const {
  const auto& l = select_banks(selector);
  if (!valid(bank, l.size())) return false;
  parent = l[bank].parent;
  physical = l[bank].physical;
  normal = l[bank].normal;
  return true;
}
bool POF::get_bank_point(int selector, int bank, int k, vector3d& out) const {
  const vector3d* v = inner_item(select_banks(selector), bank, &POF_Bank::points, k);
  // out is assigned only when the point exists, so a caller may preset a default and ignore the
  // result.
  if (v) out = *v;
  return v != nullptr;
}
bool POF::get_dock_path(int dock, int k, int& out) const {
  const std::int32_t* p = inner_item(docks, dock, &POF_Dock::paths, k);
  if (p) out = *p;
  return p != nullptr;
}
bool POF::get_dock_point(int dock, int k, vector3d& point, vector3d& normal) const {
  return put_point(inner_item(docks, dock, &POF_Dock::points, k), point, normal);
}
bool POF::get_thruster_glow(int t, int k, float& radius, vector3d& pos, vector3d& normal) const {
  return put_glow(inner_item(thrusters, t, &POF_Thruster::glows, k), radius, pos, normal);
}
bool POF::get_insignia_vertex(int i, int k, vector3d& out) const {
  const vector3d* v = inner_item(insignia, i, &POF_Insignia::vertices, k);
  if (v) out = *v;
  return v != nullptr;
}
// Turns the three corner records into two vectors: component c of u and v holds the texture
// coordinates of corner c. If the corners have u values 0, 1 and 0.5, u comes back as (0, 1, 0.5).
// The vectors are mere carriers here, not positions in space.
bool POF::get_insignia_face(int i, int k, int vertices[3], vector3d& u, vector3d& v) const {
  const POF_InsigniaFace* f = inner_item(insignia, i, &POF_Insignia::faces, k);
  if (!f) return false;
  for (int c = 0; c < 3; ++c) {
    vertices[c] = f->corners[c].vertex_index;
    vector3d_component(u, c) = f->corners[c].u;
    vector3d_component(v, c) = f->corners[c].v;
  }
  return true;
}
bool POF::get_path_vertex(int p, int k, vector3d& pos, float& radius) const {
  const POF_PathVert* v = inner_item(paths, p, &POF_Path::verts, k);
  if (!v) return false;
  pos = v->pos;
  radius = v->radius;
  return true;
}
bool POF::get_glow_point(int b, int k, float& radius, vector3d& pos, vector3d& normal) const {
  return put_glow(inner_item(glows, b, &POF_GlowBank::points, k), radius, pos, normal);
}
std::string POF::get_texture(int i) const {
  // There is no success flag here: a bad index yields this text in place of a name, so a caller
  // that must tell the two apart checks the index first.
  if (!valid(i, textures.size())) return "Error: Invalid Index";
  return textures[i];
}

// ---- BSP data and whole values -------------------------------------------

bool POF::get_subobject_bsp_data(int i, int& size, const std::uint8_t*& data) const {
  if (!valid(i, subobjects.size())) return false;
  const POF_Subobject& s = subobjects[i];
  std::size_t n = usable_size(s.bsp_data_size, s.bsp_data);
  size = static_cast<int>(n);
  // A size of 0 may mean that there is no block at all, so the shared pointer is followed only
  // when n is not zero.
  data = n ? s.bsp_data->data() : nullptr;
  return true;
}

// Unlike get_subobject_bsp_data this makes a copy, so the caller's bytes outlive the POF object;
// the export needs that, as its POF is a local while the model's cache stays.
bool POF::get_subobject_bsp_cache(int i, int& size, pof_bytes& data) const {
  if (!valid(i, subobjects.size())) return false;
  const POF_Subobject& s = subobjects[i];
  std::size_t n = usable_size(s.bsp_data_size, s.bsp_data);
  size = static_cast<int>(n);
  // A fresh array is made even for no bytes, so on success data is never null. The export's cache
  // refresh resets it again when the size is 0.
  data = std::make_shared<std::vector<std::uint8_t>>();
  if (n) data->assign(s.bsp_data->begin(), s.bsp_data->begin() + static_cast<std::ptrdiff_t>(n));
  return true;
}

// Copies the bytes instead of sharing the caller's block, so later edits to that block do not
// change the tree stored here.
void POF::set_sldc(const pof_bytes& bytes, int size) {
  // A size without bytes would make the saver claim data it does not have.
  if (!bytes || size <= 0 || bytes->empty()) {
    sldc_size = 0;
    sldc_data.reset();
    return;
  }
  // The size is known to be positive here, so the cast is harmless. The smaller number wins: a
  // size of 100 with 40 bytes stores 40, and a size of 10 with 40 bytes stores the first 10.
  // sldc_size thus always matches the stored array.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), bytes->size());
  sldc_size = static_cast<std::int32_t>(n);
  sldc_data = std::make_shared<std::vector<std::uint8_t>>(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(n));
}

// Replaces the whole block. The strings are expected to carry their own NULs already, as the
// export builds them.
void POF::set_pinf(const char* bytes, std::size_t length) {
  pinf.assign(bytes, bytes + length);
  // This extra NUL reads as an empty string, which is where get_pinf_strings stops. With a length
  // of 0 it is the only byte, and the block reads back as no strings.
  pinf.push_back(0);
}

// Splits the block at its NULs and stops at the first empty string. For the bytes a, b, 0, c, 0, 0
// it takes "ab" from 0 to 2, then "c" from 3 to 4, and ends at position 5, where a NUL stands
// first.
std::vector<std::string> POF::get_pinf_strings() const {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < pinf.size() && pinf[pos] != 0) {
    std::size_t end = pos;
    while (end < pinf.size() && pinf[end] != 0) ++end;
    out.emplace_back(reinterpret_cast<const char*>(pinf.data()) + pos, end - pos);
    // Steps over the NUL. If the last string has none, end equals the size and pos goes one past
    // it, which the size test in the loop condition catches before any byte is read.
    pos = end + 1;
  }
  return out;
}

// Returns the first match in list order, so repeated corners keep sharing one index. -1 means
// either no such insignia or no equal vertex; the export adds the vertex on -1 and searches again.
int POF::find_insignia_vertex(int i, const vector3d& point) const {
  if (!valid(i, insignia.size())) return -1;
  const auto& l = insignia[i].vertices;
  for (std::size_t k = 0; k < l.size(); ++k)
    if (l[k] == point) return static_cast<int>(k);
  return -1;
}

// ---- adders --------------------------------------------------------------

int POF::add_texture(const std::string& name) {
  textures.push_back(name);
  return 0;
}
int POF::add_empty_subobject() {
  // The new entry goes at the end, so its index is the size less one: 0 for the first. Existing
  // indexes stay as they are, which matters because parents, eyes and banks name subobjects by
  // number.
  subobjects.emplace_back();
  return static_cast<int>(subobjects.size()) - 1;
}
int POF::add_subobject(const POF_Subobject& s) {
  subobjects.push_back(s);
  return static_cast<int>(subobjects.size()) - 1;
}
void POF::add_special(const std::string& name, const std::string& properties, const vector3d& point,
                      float radius) {
  POF_Special s;
  s.name = name;
  s.properties = properties;
  s.point = point;
  s.radius = radius;
  specials.push_back(std::move(s));
}
// The new slot is empty and last, so its index is get_slot_count(selector) - 1. Points must then
// be added with the same selector, as the export does.
void POF::add_slot(int selector) { select_slots(selector).emplace_back(); }
bool POF::add_slot_point(int selector, int slot, const vector3d& point, const vector3d& normal) {
  return add_inner(select_slots(selector), slot, &POF_Slot::points, POF_SlotPoint{point, normal});
}
// Returns no index; the export takes get_bank_count(selector) - 1 right after the call and fills
// in the points under that number.
void POF::add_bank(int selector, int parent, int physical, const vector3d& normal) {
  POF_Bank b;
  b.parent = parent;
  b.physical = physical;
  b.normal = normal;
  select_banks(selector).push_back(std::move(b));
}
bool POF::add_bank_point(int selector, int bank, const vector3d& point) {
  return add_inner(select_banks(selector), bank, &POF_Bank::points, point);
}
// Docks are numbered in the order they are added. The export relies on this: it adds one dock per
// model dock to an empty object and uses the model's index for the paths and points that follow.
void POF::add_dock(const std::string& properties) {
  POF_Dock d;
  d.properties = properties;
  docks.push_back(std::move(d));
}
bool POF::add_dock_path(int dock, int path) {
  // Only the dock index is checked. The path number is stored as given, so the caller must make
  // sure that such a path exists; the export filters its list for this.
  return add_inner(docks, dock, &POF_Dock::paths, std::int32_t{path});
}
bool POF::add_dock_point(int dock, const vector3d& point, const vector3d& normal) {
  return add_inner(docks, dock, &POF_Dock::points, POF_SlotPoint{point, normal});
}
void POF::add_thruster(const std::string& properties) {
  POF_Thruster t;
  t.properties = properties;
  thrusters.push_back(std::move(t));
}
bool POF::add_thruster_glow(int t, float radius, const vector3d& pos, const vector3d& normal) {
  // The braces follow the member order of POF_GlowPoint, position, normal, radius, which is not
  // the order of the parameters.
  return add_inner(thrusters, t, &POF_Thruster::glows, POF_GlowPoint{pos, normal, radius});
}
void POF::add_shield_vertex(const vector3d& point) { shield.vertices.push_back(point); }
// The vertex and neighbour numbers are not compared with the lists, so faces may come before the
// things they name. The export does just that: it adds the faces first and the shield vertices
// afterwards.
void POF::add_shield_face(const vector3d& normal, const int vertices[3], const int neighbors[3]) {
  POF_ShieldFace f;
  f.normal = normal;
  for (int k = 0; k < 3; ++k) {
    f.vertices[k] = vertices[k];
    f.neighbors[k] = neighbors[k];
  }
  shield.faces.push_back(f);
}
void POF::add_eye(int subobject, const vector3d& offset, const vector3d& normal) {
  eyes.push_back(POF_Eye{subobject, offset, normal});
}
void POF::add_insignia(int detail_level, const vector3d& offset) {
  POF_Insignia in;
  in.detail_level = detail_level;
  in.offset = offset;
  insignia.push_back(std::move(in));
}
bool POF::add_insignia_vertex(int i, const vector3d& point) {
  return add_inner(insignia, i, &POF_Insignia::vertices, point);
}
// The inverse of get_insignia_face: component c of u and v becomes the texture coordinates of
// corner c. The vertex numbers are stored unchecked, so the caller gets them from
// find_insignia_vertex beforehand.
bool POF::add_insignia_face(int i, const int vertices[3], const vector3d& u, const vector3d& v) {
  // Tested before the face is built, because the face is appended directly at the end and not
  // through add_inner.
  if (!valid(i, insignia.size())) return false;
  POF_InsigniaFace f;
  for (int c = 0; c < 3; ++c) {
    f.corners[c].vertex_index = vertices[c];
    f.corners[c].u = vector3d_component(u, c);
    f.corners[c].v = vector3d_component(v, c);
  }
  insignia[i].faces.push_back(f);
  return true;
}
void POF::add_path(const std::string& name, const std::string& parent) {
  POF_Path p;
  p.name = name;
  p.parent = parent;
  paths.push_back(std::move(p));
}
bool POF::add_path_vertex(int p, const vector3d& pos, float radius) {
  POF_PathVert v;
  v.pos = pos;
  v.radius = radius;
  // The moved vertex is lost if p names no path; nothing is stored then and the result is false.
  return add_inner(paths, p, &POF_Path::verts, std::move(v));
}
// Adds the bank without points. They follow through add_glow_point under the bank's position in
// the list, so banks must be added in the order in which the caller numbers them.
void POF::add_glow_bank(int displacement_time, int on_time, int off_time, int parent_subobject,
                        int lod, int type, const std::string& properties) {
  POF_GlowBank g;
  g.displacement_time = displacement_time;
  g.on_time = on_time;
  g.off_time = off_time;
  g.parent_subobject = parent_subobject;
  g.lod = lod;
  g.type = type;
  g.properties = properties;
  glows.push_back(std::move(g));
}
bool POF::add_glow_point(int b, float radius, const vector3d& pos, const vector3d& normal) {
  return add_inner(glows, b, &POF_GlowBank::points, POF_GlowPoint{pos, normal, radius});
}
