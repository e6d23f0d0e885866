/*
 * Edits a model held in memory and keeps it consistent, where records refer to one another by
 * position in their lists. Because positions serve as identity, deleting a subobject renumbers the
 * references held in parents, detail levels, debris, turrets, eyes and glow banks, and the walks
 * up parent chains are bounded or checked against cycles. Two things run alongside the subobject
 * list: bsp_cache, meant to hold one entry per subobject, and the buffer names inside each
 * subobject, which are released or rebuilt through the object that buffers_ points to, while it
 * lives. The check and repair functions bring references that name nothing back to -1 or drop
 * them, reporting what they changed.
 */
#include "model/hfg_file.h"

#include <algorithm>
#include <cmath>

namespace {

// Forgets the names without releasing them, which is right only for a list just copied from
// another model, since that model still owns them.
void drop_buffer_names(std::vector<hfg_sobj>& subobjects) {
  for (hfg_sobj& s : subobjects) {
    s.solid_buffers.clear();
    s.line_buffers.clear();
  }
}

}  // namespace

hfg_file::hfg_file() = default;

// Runs while subobjects and buffers_ still exist, because release_buffers is handed this model and
// an index into it.
hfg_file::~hfg_file() { release_all_buffers(); }

// A copy never shares buffer names with its source: each name is owned by
// exactly one model, so it is released exactly once.
hfg_file::hfg_file(const hfg_file& o)
    : header(o.header),
      autocentre(o.autocentre),
      textures(o.textures),
      subobjects(o.subobjects),
      info_strings(o.info_strings),
      eyes(o.eyes),
      specials(o.specials),
      weapon_banks(o.weapon_banks),
      turrets(o.turrets),
      docks(o.docks),
      thrusters(o.thrusters),
      shield_triangles(o.shield_triangles),
      insignia(o.insignia),
      paths(o.paths),
      glow_banks(o.glow_banks),
      bsp_cache(o.bsp_cache),
      bsp_cache_valid(o.bsp_cache_valid),
      smoothing_computed(o.smoothing_computed),
      active_subobject(o.active_subobject),
      highlighted_texture(o.highlighted_texture),
      wireframe(o.wireframe),
      solid(o.solid),
      highlight_active(o.highlight_active),
      use_vertex_buffers(o.use_vertex_buffers),
      draw_bsp_debug(o.draw_bsp_debug) {
  // The subobject copies brought the source's names with them. buffers_ itself is not taken from
  // the source.
  drop_buffer_names(subobjects);
}

// Builds a full copy first and moves its lists in, so the copy constructor remains the one place
// that strips buffer names. The target keeps its own buffers_, and its new subobjects start
// without buffers even when use_vertex_buffers is on.
hfg_file& hfg_file::operator=(const hfg_file& o) {
  if (this == &o) return *this;
  // Must come before the subobjects are replaced: their names would be overwritten and could no
  // longer be released.
  release_all_buffers();
  hfg_file copy(o);
  header = std::move(copy.header);
  autocentre = copy.autocentre;
  textures = std::move(copy.textures);
  subobjects = std::move(copy.subobjects);
  info_strings = std::move(copy.info_strings);
  eyes = std::move(copy.eyes);
  specials = std::move(copy.specials);
  weapon_banks = std::move(copy.weapon_banks);
  turrets = std::move(copy.turrets);
  docks = std::move(copy.docks);
  thrusters = std::move(copy.thrusters);
  shield_triangles = std::move(copy.shield_triangles);
  insignia = std::move(copy.insignia);
  paths = std::move(copy.paths);
  glow_banks = std::move(copy.glow_banks);
  bsp_cache = std::move(copy.bsp_cache);
  bsp_cache_valid = copy.bsp_cache_valid;
  smoothing_computed = copy.smoothing_computed;
  active_subobject = copy.active_subobject;
  highlighted_texture = copy.highlighted_texture;
  wireframe = copy.wireframe;
  solid = copy.solid;
  highlight_active = copy.highlight_active;
  use_vertex_buffers = copy.use_vertex_buffers;
  draw_bsp_debug = copy.draw_bsp_debug;
  copy.subobjects.clear();
  return *this;
}

void hfg_file::release_all_buffers() {
  for (int i = 0; i < get_subobject_count(); ++i) {
    hfg_sobj& s = subobjects[i];
    if (s.solid_buffers.empty() && s.line_buffers.empty()) continue;
    // If the owner of the buffers is already gone there is nobody to call, and the names are
    // simply forgotten below.
    if (auto o = buffers_.lock()) o->release_buffers(*this, i);
    s.solid_buffers.clear();
    s.line_buffers.clear();
  }
}

// Empties the model but keeps the display settings: wireframe, solid, use_vertex_buffers,
// draw_bsp_debug and the link in buffers_ stay as they were. Buffers go first, while the
// subobjects that name them are still in the list.
void hfg_file::reset() {
  release_all_buffers();
  header = header_data();
  header.moment_of_inertia = tolvar::matrix(0, 0, 0, 0, 0, 0, 0, 0, 0);
  autocentre = vector3d{0, 0, 0};
  textures.clear();
  subobjects.clear();
  info_strings.clear();
  eyes.clear();
  specials.clear();
  weapon_banks.clear();
  turrets.clear();
  docks.clear();
  thrusters.clear();
  shield_triangles.clear();
  insignia.clear();
  paths.clear();
  glow_banks.clear();
  bsp_cache.clear();
  active_subobject = 0;
  highlighted_texture = -1;
  highlight_active = false;
  bsp_cache_valid = false;
  smoothing_computed = false;
}

void hfg_file::set_moment_of_inertia(float m00, float m01, float m02, float m10, float m11,
                                     float m12, float m20, float m21, float m22) {
  header.moment_of_inertia = tolvar::matrix(m00, m01, m02, m10, m11, m12, m20, m21, m22);
}

void hfg_file::get_moment_of_inertia(std::vector<float>& out) const {
  // The vector is grown to nine entries but never shrunk, so a longer one keeps its length and
  // whatever follows the ninth.
  if (out.size() < 9) out.resize(9);
  for (int i = 0; i < 9; ++i) out[i] = header.moment_of_inertia.m[i];
}

// Replaces the contents of subobject i while it keeps the buffers it already has; names carried by
// s are discarded, so no name gets two owners. Neither those buffers nor the cache entry is
// refreshed here: mark_subobject_changed does that.
void hfg_file::set_subobject(int i, const hfg_sobj& s) {
  if (!valid_subobject(i)) return;
  hfg_sobj copy = s;
  copy.solid_buffers = std::move(subobjects[i].solid_buffers);
  copy.line_buffers = std::move(subobjects[i].line_buffers);
  subobjects[i] = std::move(copy);
}

void hfg_file::add_turret(const hfg_turret& t) {
  hfg_turret copy = t;
  turrets.push_back(std::move(copy));
}

namespace {
template <class T>
void add_copy(std::vector<T>& list, const T* record) {
  // A null record appends a default one, so the list grows by one either way.
  T copy = record ? *record : T();
  list.push_back(std::move(copy));
}
}  // namespace

void hfg_file::add_eye(const hfg_eye_pos* e) { add_copy(eyes, e); }
void hfg_file::add_weapon_bank(const hfg_slot* s) { add_copy(weapon_banks, s); }
void hfg_file::add_special(const hfg_special* s) { add_copy(specials, s); }
void hfg_file::add_shield_triangle(const hfg_shield_triangle* s) { add_copy(shield_triangles, s); }
void hfg_file::add_dock(const hfg_dock_point* d) { add_copy(docks, d); }
void hfg_file::add_thruster(const hfg_thruster* t) { add_copy(thrusters, t); }
void hfg_file::add_insignia(const hfg_insig* i) { add_copy(insignia, i); }
void hfg_file::add_path(const hfg_path* p) { add_copy(paths, p); }
void hfg_file::add_glow_bank(const hfg_glow_array* g) { add_copy(glow_banks, g); }

// Appends the subobject and its cache entry together, so that both lists keep matching positions.
// The entry starts as changed because no compiled data exists for it yet, and buffer names in s
// stay with their owner.
void hfg_file::add_subobject(const hfg_sobj* s) {
  hfg_sobj copy = s ? *s : hfg_sobj();
  copy.solid_buffers.clear();
  copy.line_buffers.clear();
  hfg_bsp_cache entry;
  entry.changed = true;
  bsp_cache.push_back(entry);
  subobjects.push_back(std::move(copy));
}

int hfg_file::find_texture(const std::string& name) const {
  for (size_t i = 0; i < textures.size(); ++i)
    if (textures[i] == name) return static_cast<int>(i);
  return -1;
}

// Climbs from i to the nearest subobject listed as a detail level, or to the top of the chain if
// none is. With detail levels {0, 3} and parents 5 to 4 to 3, index 5 gives 3, even if 3 has a
// parent itself. A negative i gives 0.
int hfg_file::find_detail_level_root(int i) const {
  if (i < 0) return 0;
  // Walks are bounded by the subobject count so that a parent cycle that
  // slipped past the loaders cannot hang the program.
  int n = get_subobject_count();
  for (int steps = 0; steps <= n && valid_subobject(i); ++steps) {
    const hfg_sobj& s = subobjects[i];
    if (s.parent < 0) return i;
    if (std::find(header.detail_levels.begin(), header.detail_levels.end(), i) !=
        header.detail_levels.end())
      return i;
    if (!valid_subobject(s.parent)) return i;
    i = s.parent;
  }
  // Reached when i was past the end of the list, which gives 0, or when a parent cycle used up the
  // steps, which gives whichever member the walk stopped on.
  return valid_subobject(i) ? i : 0;
}

bool hfg_file::is_debris(int i) const {
  return i >= 0 && std::find(header.debris.begin(), header.debris.end(), i) != header.debris.end();
}

// Sums offsets from i upwards but leaves out the topmost ancestor. For a chain 5, 2, 0 with x
// offsets 3, 4 and 10 the result is 7, and for a root it is zero. get_subobject_offset differs: it
// counts the root too and adds autocentre, giving 17 plus autocentre for the same chain.
vector3d hfg_file::get_accumulated_offset(int i) const {
  vector3d sum{0, 0, 0};
  int n = get_subobject_count();
  for (int steps = 0; steps < n && valid_subobject(i); ++steps) {
    const hfg_sobj& s = subobjects[i];
    if (!valid_subobject(s.parent)) break;  // the topmost ancestor contributes nothing
    sum += s.offset;
    i = s.parent;
  }
  return sum;
}

vector3d hfg_file::get_subobject_offset(int i) const {
  // An index past the end gives zero without autocentre, whereas a negative one skips the loop and
  // gives autocentre alone.
  if (i >= get_subobject_count()) return {0, 0, 0};
  vector3d sum{0, 0, 0};
  int n = get_subobject_count();
  for (int steps = 0; steps <= n && i >= 0 && i < n; ++steps) {
    sum += subobjects[i].offset;
    i = subobjects[i].parent;
  }
  // The chain ends with the autocentre at a root; a parent past the end of
  // the list adds nothing, as that index alone would.
  if (i >= n) return sum;
  return sum + autocentre;
}

// Walks up from every other subobject and adds its polygons if the walk meets i, so indirect
// descendants count as well. Each walk starts from scratch, so the cost grows with the subobject
// count times the depth of the tree.
int hfg_file::count_child_polygons(int i) const {
  if (!valid_subobject(i)) return 0;
  int n = get_subobject_count();
  int total = 0;
  // A subobject counts when i is on its way up to the root; i itself does not.
  for (int k = 0; k < n; ++k) {
    if (k == i) continue;
    int j = k;
    for (int steps = 0; steps <= n && valid_subobject(j); ++steps) {
      if (j == i) {
        total += static_cast<int>(subobjects[k].polygons.size());
        break;
      }
      j = subobjects[j].parent;
    }
  }
  return total;
}

// To be called after a subobject's geometry was edited. It has the buffers rebuilt at once if they
// are in use, while the cache entry is merely flagged.
void hfg_file::mark_subobject_changed(int i) {
  if (!valid_subobject(i)) return;
  if (use_vertex_buffers)
    if (auto o = buffers_.lock()) o->rebuild_buffers(*this, i);
  if (bsp_cache_valid && i < static_cast<int>(bsp_cache.size())) bsp_cache[i].changed = true;
}

void hfg_file::set_use_vertex_buffers(bool on) {
  // Turning the flag off keeps what was built; reset and destruction release it.
  use_vertex_buffers = on;
  if (!on) return;
  // Rebuilds every subobject even if the flag was already on. Without a living owner the flag
  // stays set and nothing is built.
  if (auto o = buffers_.lock())
    for (int i = 0; i < get_subobject_count(); ++i) o->rebuild_buffers(*this, i);
}

void hfg_file::delete_turret(int i) {
  if (i < 0 || i >= get_turret_count()) return;
  turrets.erase(turrets.begin() + i);
}

// Removes subobject a and hands its children, eyes and glow banks to its parent P, then closes the
// gap in the numbering. All references are rewritten while the list still has its old size; the
// subobject itself is erased near the end.
void hfg_file::delete_subobject(int a) {
  if (!valid_subobject(a)) return;
  // Read before the loop below, which may renumber this very field. P stays in the old numbering,
  // so it has to pass through shift wherever it is stored.
  const int P = subobjects[a].parent;
  auto shift = [a](int& idx) {
    if (idx > a) --idx;
  };

  for (hfg_sobj& s : subobjects) {
    // Replacing must come before shifting. With a = 2 and P = 4, a child's parent goes from 2 to 4
    // and then to 3. Shifted first, an unrelated parent 3 would become 2 and be mistaken for the
    // deleted one.
    if (s.parent == a) s.parent = P;
    shift(s.parent);
  }

  auto fix_list = [a](std::vector<int>& list) {
    std::vector<int> out;
    for (int v : list) {
      if (v == a) continue;
      out.push_back(v > a ? v - 1 : v);
    }
    list.swap(out);
  };
  // Records carry detail-level numbers: removing a level renumbers the later ones.
  std::vector<int> removed_levels;
  // Positions are collected before fix_list, which removes the entries they are found by.
  for (size_t k = 0; k < header.detail_levels.size(); ++k)
    if (header.detail_levels[k] == a) removed_levels.push_back(static_cast<int>(k));
  fix_list(header.detail_levels);
  fix_list(header.debris);
  // Goes from the highest removed level down, so the positions still to come stay valid. If levels
  // 1 and 3 are removed, lod 4 becomes 3 and then 2; in ascending order it would stop at 3.
  for (auto it = removed_levels.rbegin(); it != removed_levels.rend(); ++it) {
    int k = *it;
    for (hfg_insig& in : insignia)
      if (in.lod > k) --in.lod;
    for (hfg_glow_array& g : glow_banks)
      if (g.lod > k) --g.lod;
  }

  std::vector<hfg_turret> kept;
  for (hfg_turret t : turrets) {
    // A turret that loses its arm falls back to its base, and one that loses its base is dropped.
    // The arm takes the base's old number and is shifted after that; the base is shifted later, so
    // both end up in the new numbering.
    if (t.arm_subobject == a) t.arm_subobject = t.base_subobject;
    shift(t.arm_subobject);
    if (t.base_subobject == a) continue;
    shift(t.base_subobject);
    kept.push_back(t);
  }
  turrets.swap(kept);

  for (hfg_eye_pos& e : eyes) {
    if (e.parent_subobject == a) e.parent_subobject = P;
    shift(e.parent_subobject);
  }
  for (hfg_glow_array& g : glow_banks) {
    if (g.parent_subobject == a) g.parent_subobject = P;
    shift(g.parent_subobject);
  }

  if (active_subobject == a) active_subobject = P;
  shift(active_subobject);
  // When a root was deleted, the selection moves to the first detail level. That list has already
  // been renumbered, so the value must not be shifted again.
  if (active_subobject < 0 && !header.detail_levels.empty()) active_subobject = header.detail_levels[0];

  // Erasing the entry at the same position keeps later cache entries next to their subobjects.
  if (a < static_cast<int>(bsp_cache.size())) bsp_cache.erase(bsp_cache.begin() + a);

  // The release has to precede the erase, since afterwards index a would mean the following
  // subobject.
  if (!subobjects[a].solid_buffers.empty() || !subobjects[a].line_buffers.empty())
    if (auto o = buffers_.lock()) o->release_buffers(*this, a);
  subobjects.erase(subobjects.begin() + a);

  // The active subobject stays on a live one while any remain.
  if (active_subobject < 0 || active_subobject >= get_subobject_count())
    active_subobject = get_subobject_count() > 0 ? std::max(0, std::min(active_subobject, get_subobject_count() - 1)) : 0;
}

// Leaves every parent either -1 or a valid index, with no cycles, and returns the number of links
// changed. The warnings pointer may be null.
int repair_parent_links(std::vector<hfg_sobj>& subobjects, warning_sink* warnings) {
  const int n = static_cast<int>(subobjects.size());
  int repairs = 0;
  // This pass must finish first: the walks below test only for a negative parent before indexing
  // with it.
  for (int i = 0; i < n; ++i) {
    hfg_sobj& s = subobjects[static_cast<std::size_t>(i)];
    if (s.parent < -1 || s.parent >= n) {
      if (warnings)
        warnings->warn("Subobject " + std::to_string(i) + " (\"" + s.name + "\") had parent " +
                       std::to_string(s.parent) + ", which does not exist; it is now a root.");
      s.parent = -1;
      ++repairs;
    }
  }
  // Each subobject is walked up only until the walk meets one already
  // settled, so a long chain in a hostile file costs no more than a short one.
  enum : char { unseen, on_path, done };
  std::vector<char> state(static_cast<std::size_t>(n), unseen);
  std::vector<int> path;
  for (int i = 0; i < n; ++i) {
    path.clear();
    int j = i;
    while (j >= 0 && state[static_cast<std::size_t>(j)] == unseen) {
      state[static_cast<std::size_t>(j)] = on_path;
      path.push_back(j);
      j = subobjects[static_cast<std::size_t>(j)].parent;
    }
    // on_path can only mean the current walk, because finished walks are marked done. With parents
    // 0 to 3, 3 to 1, 1 to 2 and 2 to 3, the walk from 0 returns to 3. The cycle is 3, 1, 2, so 1
    // becomes the root; 0 merely leads into it and is left alone. A subobject that is its own
    // parent skips the inner loop and is cut itself.
    if (j >= 0 && state[static_cast<std::size_t>(j)] == on_path) {
      // The walk ran into itself at j: the cycle is cut at its lowest index.
      int lowest = j;
      for (int k = subobjects[static_cast<std::size_t>(j)].parent; k != j;
           k = subobjects[static_cast<std::size_t>(k)].parent)
        lowest = std::min(lowest, k);
      if (warnings)
        warnings->warn("Subobject " + std::to_string(lowest) + " (\"" +
                       subobjects[static_cast<std::size_t>(lowest)].name +
                       "\") was its own ancestor; it is now a root.");
      subobjects[static_cast<std::size_t>(lowest)].parent = -1;
      ++repairs;
    }
    for (int k : path) state[static_cast<std::size_t>(k)] = done;
  }
  return repairs;
}

int hfg_file::repair_parents(warning_sink* warnings) { return repair_parent_links(subobjects, warnings); }

namespace {

bool finite(const vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool polygon_finite(const hfg_polygon& p) {
  if (!finite(p.normal)) return false;
  for (const hfg_polygon_vertex& v : p.verts)
    if (!finite(v.point) || !finite(v.normal)) return false;
  return true;
}

std::string subobject_name(const std::vector<hfg_sobj>& subobjects, std::size_t i) {
  return "Subobject " + std::to_string(i) + " (\"" + subobjects[i].name + "\")";
}

}  // namespace

// Brings the model to a state in which the references checked here name existing records and the
// checked coordinates are finite. The result counts reports, not items: a subobject with three bad
// textures and two dropped polygons adds 2. Adjusting bsp_cache_valid or active_subobject at the
// end is not counted.
int hfg_file::check_references(warning_sink* warnings) {
  capped_warning_sink out(warnings, 40, "repairs");
  int repairs = 0;
  auto report = [&](const std::string& text) {
    out.warn(text);
    ++repairs;
  };
  const int n = get_subobject_count();
  auto names_subobject = [n](int i) { return i >= 0 && i < n; };
  // A reference to one subobject: -1 (none) is kept, anything else that
  // names no subobject becomes -1.
  auto subobject_ref = [&](int& ref, const std::string& owner) {
    if (ref == -1 || names_subobject(ref)) return;
    report(owner + " named subobject " + std::to_string(ref) + ", which does not exist; it now names none.");
    ref = -1;
  };
  auto subobject_list = [&](std::vector<int>& list, const char* what) {
    std::vector<int> kept;
    for (int s : list) {
      if (names_subobject(s))
        kept.push_back(s);
      else
        report(std::string("The ") + what + " list named subobject " + std::to_string(s) +
               ", which does not exist; it was dropped.");
    }
    list.swap(kept);
  };

  subobject_list(header.detail_levels, "detail level");
  subobject_list(header.debris, "debris");
  // This function warns for itself, so its count is added directly instead of going through
  // report. It is given the capped sink, which puts its warnings under the same limit.
  repairs += repair_parent_links(subobjects, &out);
  for (std::size_t i = 0; i < eyes.size(); ++i)
    subobject_ref(eyes[i].parent_subobject, "Eye point " + std::to_string(i));
  for (std::size_t i = 0; i < turrets.size(); ++i) {
    const std::string owner = "Turret " + std::to_string(i);
    subobject_ref(turrets[i].base_subobject, owner);
    subobject_ref(turrets[i].arm_subobject, owner);
  }
  for (std::size_t i = 0; i < glow_banks.size(); ++i)
    subobject_ref(glow_banks[i].parent_subobject, "Glow bank " + std::to_string(i));
  for (std::size_t i = 0; i < docks.size(); ++i) {
    std::vector<int> kept;
    for (int p : docks[i].paths) {
      if (p >= 0 && p < get_path_count())
        kept.push_back(p);
      else
        report("Dock " + std::to_string(i) + " named path " + std::to_string(p) +
               ", which does not exist; it was dropped.");
    }
    docks[i].paths.swap(kept);
  }

  // Polygons: a texture that does not exist draws and saves as none; a
  // corner that is no number has no place in a tree or a point list.
  const int texture_count = get_texture_count();
  for (std::size_t i = 0; i < subobjects.size(); ++i) {
    std::vector<hfg_polygon>& polygons = subobjects[i].polygons;
    int bad_textures = 0;
    std::size_t kept = 0;
    // Compacts the list in place, keeping the order. If polygons 1 and 3 of five are not finite,
    // 0, 2 and 4 end up in slots 0, 1 and 2, and the resize cuts off the rest. A dropped polygon
    // is skipped before its texture is examined, so it is never counted twice.
    for (std::size_t k = 0; k < polygons.size(); ++k) {
      hfg_polygon& p = polygons[k];
      if (!polygon_finite(p)) continue;
      if (p.texture != -1 && (p.texture < 0 || p.texture >= texture_count)) {
        p.texture = -1;
        ++bad_textures;
      }
      if (kept != k) polygons[kept] = std::move(p);
      ++kept;
    }
    // Taken before the resize, after which the difference would be zero.
    const std::size_t not_finite = polygons.size() - kept;
    polygons.resize(kept);
    if (bad_textures)
      report(subobject_name(subobjects, i) + ": " + std::to_string(bad_textures) +
             " polygons named textures that do not exist; they are now untextured.");
    if (not_finite)
      report(subobject_name(subobjects, i) + ": " + std::to_string(not_finite) +
             " polygons with a corner or normal that is not a finite number were dropped.");
    // Cached bytes no longer describe the polygons: compile them afresh.
    if ((bad_textures || not_finite) && i < bsp_cache.size()) bsp_cache[i].changed = true;
  }

  std::size_t before = shield_triangles.size();
  shield_triangles.erase(std::remove_if(shield_triangles.begin(), shield_triangles.end(),
                                        [](const hfg_shield_triangle& t) {
                                          return !finite(t.face_normal) || !finite(t.corners[0]) ||
                                                 !finite(t.corners[1]) || !finite(t.corners[2]);
                                        }),
                         shield_triangles.end());
  if (shield_triangles.size() != before)
    report(std::to_string(before - shield_triangles.size()) +
           " shield triangles with a corner or normal that is not a finite number were dropped.");
  for (std::size_t i = 0; i < insignia.size(); ++i) {
    std::vector<hfg_insig_face>& faces = insignia[i].faces;
    before = faces.size();
    faces.erase(std::remove_if(faces.begin(), faces.end(),
                               [](const hfg_insig_face& f) {
                                 return !finite(f.point[0]) || !finite(f.point[1]) || !finite(f.point[2]);
                               }),
                faces.end());
    if (faces.size() != before)
      report("Insignia " + std::to_string(i) + ": " + std::to_string(before - faces.size()) +
             " faces with a corner that is not a finite number were dropped.");
  }

  // The cache stands for the subobjects one for one, or not at all.
  if (bsp_cache_valid && bsp_cache.size() != subobjects.size()) bsp_cache_valid = false;
  // 0 is also the value for an empty model, as in reset, so it does not prove that a subobject
  // exists.
  if (!names_subobject(active_subobject)) active_subobject = 0;
  return repairs;
}

// Finds the n-th bank of the given type, counting from zero among banks of that type, and returns
// its position in the whole list. For types {1, 2, 1, 2}, n = 1 and type = 2 give 3, while n = 2
// gives -1. A negative n is treated as 0.
int find_weapon_bank_index(const std::vector<hfg_slot>& banks, int n, int type) {
  if (n < 0) n = 0;
  int seen = 0;
  for (size_t i = 0; i < banks.size(); ++i) {
    if (banks[i].type != type) continue;
    if (seen == n) return static_cast<int>(i);
    ++seen;
  }
  return -1;
}
