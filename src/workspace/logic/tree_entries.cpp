/*
 * Turns a model into the flat list of items its tree shows, and supplies the fixed category rows
 * and the status bar widths. build_tree_entries runs one builder over the model, one kind of
 * record after another, and the passes append to a shared vector. An entry names its parent by
 * position in that vector, so a parent has to be appended before its children and entries must not
 * be reordered afterwards. The index path stored in an entry is what apply_tree_drop later uses to
 * find the record again, so the two must agree on its form.
 */
#include "workspace/logic/tree_entries.h"

#include <cstdio>
#include <string>

#include "model/hfg_file.h"
#include "workspace/logic/chunk_types.h"

// The copy flag takes part, so a node whose drag set it no longer equals the entry it came from;
// apply_tree_drop compares chunk type and path itself for that reason.
bool operator==(const tree_node& a, const tree_node& b) {
  return a.chunk_type == b.chunk_type && a.path == b.path && a.draggable == b.draggable &&
         a.copy == b.copy;
}

namespace {

constexpr tree_images fixed_images{3, 2, 7, 6};
constexpr tree_images branch_images{1, 0, 5, 4};
// The -1 pair means no expanded picture, as these items get no children.
constexpr tree_images leaf_images{1, 0, -1, -1};

tree_node category_node(int chunk, std::vector<int> path) { return tree_node{chunk, std::move(path), false, false}; }

// The format must consume exactly one int. A result longer than 95 characters is cut off, not
// overrun.
std::string numbered(const char* format, int n) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

// Every occurrence of `what` taken out of `s`.
std::string remove_all(std::string s, const std::string& what) {
  // An empty pattern is found at any position and erasing it removes nothing, so the loop below
  // would not end.
  if (what.empty()) return s;
  // The search resumes at the cut itself, because the erase has moved the following text there:
  // "$name=$name=A" is cut twice at 0 and leaves "A".
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
  return s;
}

std::string trim_right(std::string s) {
  size_t end = s.find_last_not_of(" \t\r\n\v\f");
  // Text that is all blanks gives npos and is erased from 0, leaving an empty string.
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

struct builder {
  const hfg_file& model;
  std::vector<tree_entry> entries;

  // Returns the new entry's index for use as parent_entry of its children. An index stays good
  // while the vector grows; a reference into it might not.
  int add(int parent_entry, tree_category category, std::string label, int chunk,
          std::vector<int> path, bool draggable, tree_images images) {
    tree_entry e;
    e.parent_entry = parent_entry;
    e.category = category;
    e.label = std::move(label);
    e.data = tree_node{chunk, std::move(path), draggable, false};
    e.images = images;
    entries.push_back(std::move(e));
    return static_cast<int>(entries.size()) - 1;
  }

  // Subobjects nested under their parents. A parent that names no subobject,
  // or one that leads back into the chain being added, puts the subobject at
  // the top level instead: a model read from a damaged file must not crash
  // the tree. Iterative, so a long chain needs no deep recursion.
  void subobjects() {
    const int n = model.get_subobject_count();
    // entry_of is the entry index of a subobject, -1 until it is added; in_progress marks only
    // members of the chain being walked.
    std::vector<int> entry_of(n, -1);
    std::vector<char> in_progress(n, 0);
    std::vector<int> chain;
    // With parents {2, -1, 1}, i = 0 walks 0, 2, 1 and adds them reversed: 1 at the top level, 2
    // under it, 0 under 2. The turns for 1 and 2 then find them already added.
    for (int i = 0; i < n; ++i) {
      if (entry_of[i] >= 0) continue;
      // Walk up until a subobject that is added, a root, a bad parent or a loop.
      chain.clear();
      int at = i;
      int parent_entry = -1;
      for (;;) {
        chain.push_back(at);
        // Marked before the parent is looked at, so a subobject that is its own parent also stops
        // the walk.
        in_progress[at] = 1;
        int p = model.subobjects[at].parent;
        // Leaves parent_entry at -1, so the last subobject reached goes to the top level. If 0 and
        // 1 name each other, the walk from 0 stops at 1: 1 becomes the top item and 0 its child.
        if (p < 0 || p >= n || in_progress[p]) break;
        if (entry_of[p] >= 0) {
          parent_entry = entry_of[p];
          break;
        }
        at = p;
      }
      // Add from the top of the chain down.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        int s = *it;
        const hfg_sobj& so = model.subobjects[s];
        std::string label = so.name + " (" + std::to_string(s) + ")";
        entry_of[s] = add(parent_entry, tree_category::subobjects, std::move(label), CHUNK_SOBJ, {s},
                          true, branch_images);
        // The next one down the chain hangs below the entry just made.
        parent_entry = entry_of[s];
        in_progress[s] = 0;
      }
    }
  }

  void textures() {
    for (int i = 0; i < model.get_texture_count(); ++i)
      add(-1, tree_category::textures, model.textures[i], CHUNK_TXTR, {i}, false, leaf_images);
  }

  void specials() {
    for (int i = 0; i < model.get_special_count(); ++i) {
      const std::string& name = model.specials[i].name;
      add(-1, tree_category::specials, name.empty() ? numbered("Special Point %i", i + 1) : name,
          CHUNK_SPCL, {i}, false, leaf_images);
    }
  }

  void eyes() {
    for (int i = 0; i < model.get_eye_count(); ++i) {
      int p = model.eyes[i].parent_subobject;
      // Eyes are labelled by the subobject they sit on, so two eyes may share a label; the path
      // {i} tells them apart. The numbered fallback also covers a subobject with an empty name.
      std::string label = model.valid_subobject(p) ? model.subobjects[p].name : std::string();
      if (label.empty()) label = numbered("Eye %i", i + 1);
      add(-1, tree_category::eyes, label, CHUNK_EYE, {i}, false, leaf_images);
    }
  }

  void insignia() {
    for (int i = 0; i < model.get_insignia_count(); ++i) {
      int e = add(-1, tree_category::insignia, numbered("Insignia %d", i + 1), CHUNK_INSG, {i, -1},
                  false, branch_images);
      for (int j = 0; j < static_cast<int>(model.insignia[i].faces.size()); ++j)
        add(e, tree_category::insignia, numbered("Face %d", j + 1), CHUNK_INSG, {i, j}, false,
            leaf_images);
    }
  }

  void weapon_banks() {
    // The paths carry a bank's ordinal within its type, not its index in weapon_banks;
    // apply_tree_drop converts back with find_weapon_bank_index. For bank types 0, 1, 0 the last
    // bank is index 2 but has path {1, -1} and the label "Gun Bank 2".
    int g = 0, m = 0;
    for (const hfg_slot& bank : model.weapon_banks) {
      const bool gun = bank.type == 0;
      if (!gun && bank.type != 1) continue;
      // A reference, so that the increment at the end of the loop reaches the right counter.
      int& ordinal = gun ? g : m;
      const int chunk = gun ? CHUNK_GPNT : CHUNK_MPNT;
      const tree_category cat = gun ? tree_category::gun_points : tree_category::missile_points;
      int e = add(-1, cat, numbered(gun ? "Gun Bank %i" : "Missile Bank %i", ordinal + 1), chunk,
                  {ordinal, -1}, false, branch_images);
      for (int j = 0; j < static_cast<int>(bank.points.size()); ++j)
        add(e, cat, std::string(gun ? "Gun Point " : "Missile Point ") + std::to_string(j + 1), chunk,
            {ordinal, j}, true, leaf_images);
      // Advanced only after the points, whose paths need this bank's own ordinal.
      ++ordinal;
    }
  }

  // A record with a list of points below it.
  void points(int parent, tree_category cat, int chunk, int record, size_t count, const char* format) {
    // These entries are draggable, and apply_tree_drop reads their path as record, then point.
    for (int j = 0; j < static_cast<int>(count); ++j)
      add(parent, cat, numbered(format, j + 1), chunk, {record, j}, true, leaf_images);
  }

  void docks() {
    for (int i = 0; i < model.get_dock_count(); ++i) {
      const hfg_dock_point& d = model.docks[i];
      // Only the "$name=" marker is taken out; other property text stays in the label.
      std::string label = d.properties.empty() ? numbered("Dock %i", i + 1) : remove_all(d.properties, "$name=");
      int e = add(-1, tree_category::docks, trim_right(label), CHUNK_DOCK, {i, -1}, false, branch_images);
      points(e, tree_category::docks, CHUNK_DOCK, i, d.points.size(), "Docking Point %i");
    }
  }

  void thrusters() {
    for (int i = 0; i < model.get_thruster_count(); ++i) {
      const hfg_thruster& t = model.thrusters[i];
      int e = add(-1, tree_category::thrusters, t.properties.empty() ? numbered("Thruster %i", i + 1) : t.properties,
                  CHUNK_FUEL, {i, -1}, false, branch_images);
      points(e, tree_category::thrusters, CHUNK_FUEL, i, t.points.size(), "Thruster Point %i");
    }
  }

  void glow_banks() {
    for (int i = 0; i < model.get_glow_bank_count(); ++i) {
      const hfg_glow_array& g = model.glow_banks[i];
      std::string label = g.properties.empty() ? numbered("Glow Bank %i", i + 1)
                                               : remove_all(g.properties, "$glow_texture=");
      int e = add(-1, tree_category::glows, label, CHUNK_GLOW, {i, -1}, false, branch_images);
      points(e, tree_category::glows, CHUNK_GLOW, i, g.points.size(), "Glow Point %i");
    }
  }

  void turrets() {
    for (int i = 0; i < model.get_turret_count(); ++i) {
      const hfg_turret& t = model.turrets[i];
      // Named after the base subobject, with the index checked first because a turret may name one
      // that does not exist.
      std::string label = model.valid_subobject(t.base_subobject) ? model.subobjects[t.base_subobject].name
                                                                  : std::string();
      if (label.empty()) label = numbered("Turret %i", i + 1);
      int e = add(-1, tree_category::turrets, label, CHUNK_TGUN, {i, -1}, false, branch_images);
      points(e, tree_category::turrets, CHUNK_TGUN, i, t.fire_points.size(), "Fire Point %i");
    }
  }

  void paths() {
    for (int i = 0; i < model.get_path_count(); ++i) {
      const hfg_path& p = model.paths[i];
      int e = add(-1, tree_category::paths, p.name.empty() ? numbered("Path %i", i + 1) : p.name,
                  CHUNK_PATH, {i, -1}, false, branch_images);
      points(e, tree_category::paths, CHUNK_PATH, i, p.verts.size(), "Vertex %i");
    }
  }
};

}  // namespace

// The -1 in a category path matters for drops: a subobject dropped there gets parent -1, a gun or
// missile point goes to the first bank of its type, and other points are refused.
const std::vector<fixed_tree_item>& fixed_tree_items() {
  using C = tree_category;
  // Built on the first call and kept, so the returned reference stays valid. Parents stand before
  // their children, which lets a caller create the items in one pass.
  static const std::vector<fixed_tree_item> items = {
      {C::root, C::root, "model", false, {}, fixed_images},
      {C::header, C::root, "Header", true, category_node(CHUNK_HEADER, {}), {3, 2, 6, 6}},
      {C::subobjects, C::root, "SubObjects", true, category_node(CHUNK_SOBJ, {-1}), fixed_images},
      {C::textures, C::root, "Textures", true, category_node(CHUNK_TXTR, {-1, -1}), fixed_images},
      {C::weapons, C::root, "Weapon Points", false, {}, fixed_images},
      {C::gun_points, C::weapons, "Gun Points", true, category_node(CHUNK_GPNT, {-1, -1}), fixed_images},
      {C::missile_points, C::weapons, "Missle Points", true, category_node(CHUNK_MPNT, {-1, -1}), fixed_images},
      {C::docks, C::root, "Docking points", true, category_node(CHUNK_DOCK, {-1, -1}), fixed_images},
      {C::thrusters, C::root, "Thrusters", true, category_node(CHUNK_FUEL, {-1, -1}), fixed_images},
      {C::glows, C::root, "Glow Points", true, category_node(CHUNK_GLOW, {-1, -1}), fixed_images},
      {C::specials, C::root, "Special Points", true, category_node(CHUNK_SPCL, {-1, -1}), fixed_images},
      {C::turrets, C::root, "Turrets", true, category_node(CHUNK_TGUN, {-1, -1}), fixed_images},
      {C::paths, C::root, "Paths", true, category_node(CHUNK_PATH, {-1, -1}), fixed_images},
      {C::eyes, C::root, "Eye Points", true, category_node(CHUNK_EYE, {-1, -1}), fixed_images},
      {C::insignia, C::root, "Insignia", true, category_node(CHUNK_INSG, {-1, -1}), fixed_images},
      {C::shield, C::root, "Shield", true, category_node(CHUNK_SHLD, {}), fixed_images},
      {C::autocentre, C::root, "Auto-centering", true, category_node(CHUNK_ACEN, {}), fixed_images},
      {C::comments, C::root, "Model Comments", true, category_node(CHUNK_PINF, {}), fixed_images},
  };
  return items;
}

std::vector<tree_entry> build_tree_entries(const hfg_file& model) {
  builder b{model, {}};
  // An upper bound used only to avoid reallocation: banks of types other than 0 and 1 are counted
  // here but give no entries.
  size_t n = model.subobjects.size() + model.textures.size() + model.specials.size() + model.eyes.size();
  for (const hfg_insig& i : model.insignia) n += 1 + i.faces.size();
  for (const hfg_slot& s : model.weapon_banks) n += 1 + s.points.size();
  for (const hfg_dock_point& d : model.docks) n += 1 + d.points.size();
  for (const hfg_thruster& t : model.thrusters) n += 1 + t.points.size();
  for (const hfg_glow_array& g : model.glow_banks) n += 1 + g.points.size();
  for (const hfg_turret& t : model.turrets) n += 1 + t.fire_points.size();
  for (const hfg_path& p : model.paths) n += 1 + p.verts.size();
  b.entries.reserve(n);
  b.subobjects();
  b.textures();
  b.specials();
  b.eyes();
  b.insignia();
  b.weapon_banks();
  b.docks();
  b.thrusters();
  b.glow_banks();
  b.turrets();
  b.paths();
  // The explicit move is needed because a member of a local object would otherwise be copied on
  // return.
  return std::move(b.entries);
}

status_widths status_field_widths(int W) {
  // The factors are the single-precision 0.15 and 0.7 (0.7f is a little
  // below 0.7, so 1000 gives 699), the products taken in double.
  const double f15 = static_cast<double>(0.15f);
  const double f70 = static_cast<double>(0.7f);
  // Truncation can leave the three widths short of W: 1000 gives 150, 699 and 150, which is 999.
  // In single precision the middle product would round to 700.
  const int w15 = static_cast<int>(W * f15);
  const int w70 = static_cast<int>(W * f70);
  return {w15, w70, w15};
}
