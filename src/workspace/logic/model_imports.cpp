/*
 * Copies data from a second model into the edited one. Subobject imports first merge the textures
 * to get an index map, then append copies whose texture and parent indices are rewritten for the
 * new list; a single import can then bring turrets, matched by base index, and paths, matched by
 * name. The index arithmetic relies on add_subobject appending at the end. The file also holds the
 * question texts and the splitting of archive texture names.
 */
#include "workspace/logic/model_imports.h"

#include "model/hfg_file.h"
#include "model/text.h"

const char* const import_children_question = "This subobject has children, would you like to import them as well?";
const char* const import_turret_question =
    "The subobject you have imported seems like it might be a turret, \nwould you like to import the "
    "pertenent turret and path data if it exsists?";
const char* const import_subsystem_question =
    "The subobject you have imported seems like it might be a subsystem, \nwould you like to import the "
    "pertenent path data if it exsists?";
const char* const import_caption = "Subobject Import";
const char* const moi_question =
    "Are you sure you want HFG2 to try to recalculate the MOI?\nit's probably not very good at it.";
const char* const moi_caption = "MOI Recalc";

bool contains_string(const std::vector<std::string>& list, const std::string& s) {
  return index_of_string(list, s) >= 0;
}

// With duplicates the first match wins; -1 means not found.
int index_of_string(const std::vector<std::string>& list, const std::string& s) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == s) return static_cast<int>(i);
  return -1;
}

// The map is built by name after all additions. Model {a, b} and other {b, c} give {a, b, c} and
// the map {1, 2}.
std::vector<int> merge_textures(hfg_file& model, const hfg_file& other) {
  const std::vector<std::string> before = model.textures;
  for (const std::string& t : other.textures)
    if (!contains_string(before, t)) model.add_texture(t);
  std::vector<int> map;
  map.reserve(other.textures.size());
  for (const std::string& t : other.textures) map.push_back(index_of_string(model.textures, t));
  return map;
}

namespace {

bool valid(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// A copy of the other model's subobject with its polygons' textures translated
// (an index outside the other model's texture list becomes -1) and `parent`.
hfg_sobj imported_copy(const hfg_sobj& s, int parent, const std::vector<int>& textures) {
  hfg_sobj c = s;
  c.parent = parent;
  c.solid_buffers.clear();
  c.line_buffers.clear();
  for (hfg_polygon& p : c.polygons) p.texture = valid(p.texture, textures.size()) ? textures[p.texture] : -1;
  return c;
}

// Appends all of the other model's subobjects, parents mapped among the
// copies (a parent outside its list becomes -1). Returns the first index.
int import_all(hfg_file& model, const hfg_file& other, const std::vector<int>& textures) {
  // Copies are appended in order, so other index p lands at D + p. With 5 subobjects present,
  // parent 2 becomes 7, even when that parent is copied later than its child.
  const int D = model.get_subobject_count();
  const int n = other.get_subobject_count();
  for (int i = 0; i < n; ++i) {
    int p = other.subobjects[i].parent;
    hfg_sobj c = imported_copy(other.subobjects[i], valid(p, n) ? D + p : -1, textures);
    model.add_subobject(&c);
  }
  return D;
}

}  // namespace

// Walks the tree with its own stack instead of recursion. In a frame, `from` is the parent in the
// other model, `to` is its copy in this one, and `next` is the candidate to look at when the walk
// comes back to it.
void import_subobject_children(hfg_file& model, int new_parent, int other_parent, const hfg_file& other,
                               std::vector<int>& index_map, const std::vector<int>& textures) {
  struct frame {
    int to, from, next;
  };
  const int n = other.get_subobject_count();
  // Only added entries get -1; those the caller has already filled stay and mark subobjects to
  // skip.
  index_map.resize(n, -1);
  std::vector<frame> stack{{new_parent, other_parent, 0}};
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next >= n) {
      stack.pop_back();
      continue;
    }
    const int i = f.next++;
    // Read before the push_back below, which may move the stack's storage and leave `f` dangling.
    const int to = f.to;
    // A filled map entry means already copied, so each subobject is taken at most once and a
    // parent loop ends. The starting subobject is excluded by index, as the caller need not have
    // entered it in the map.
    if (index_map[i] >= 0 || i == other_parent || other.subobjects[i].parent != f.from) continue;
    hfg_sobj c = imported_copy(other.subobjects[i], to, textures);
    model.add_subobject(&c);
    index_map[i] = model.get_subobject_count() - 1;
    stack.push_back({index_map[i], i, 0});
  }
}

int import_subobjects(hfg_file& model, const hfg_file& other, int choice, const yes_no_question& ask) {
  const int n = other.get_subobject_count();
  if (choice < 0 || choice > n) return -1;
  // Comes after the range check, so a bad choice changes nothing. All of the other model's
  // textures are merged, not just those the chosen subobject uses.
  const std::vector<int> textures = merge_textures(model, other);
  if (choice == 0) return import_all(model, other, textures);

  const int E = choice - 1;
  const hfg_sobj& source = other.subobjects[E];
  // Taken before the append, so it is the index the copy will get.
  const int D = model.get_subobject_count();
  std::vector<int> index_map(n, -1);
  hfg_sobj c = imported_copy(source, -1, textures);
  model.add_subobject(&c);
  index_map[E] = D;

  bool has_children = false;
  for (int i = 0; i < n; ++i)
    if (i != E && other.subobjects[i].parent == E) has_children = true;
  if (has_children && ask(import_children_question, import_caption))
    import_subobject_children(model, D, E, other, index_map, textures);

  bool paths = false;
  // The question is part of the condition: answering no goes on to the subsystem test, which may
  // ask its own question. Paths are taken after a yes to either one.
  if (source.properties.find("$fov=") != std::string::npos && ask(import_turret_question, import_caption)) {
    paths = true;
    for (const hfg_turret& t : other.turrets) {
      // Only turrets based on the chosen subobject itself come along, not those based on its
      // children.
      if (t.base_subobject != E) continue;
      hfg_turret copy = t;
      copy.base_subobject = D;
      // The arm must name a subobject of this model: its copy when it came
      // along, else the base (also for an arm equal to the base or invalid).
      const int arm = t.arm_subobject;
      copy.arm_subobject = (arm != E && valid(arm, index_map.size()) && index_map[arm] >= 0) ? index_map[arm] : D;
      model.add_turret(copy);
    }
  } else if (source.properties.find("$special=subsystem") != std::string::npos &&
             ask(import_subsystem_question, import_caption)) {
    paths = true;
  }
  // Paths are matched by the source's name, so a nameless source brings none.
  if (paths && !source.name.empty())
    for (const hfg_path& p : other.paths)
      if (path_attached(p.parent, source.name)) model.add_path(&p);
  return D;
}

// The lists are handed over as they stand: no subobject index is translated here, unlike the
// turrets in import_subobjects.
void replace_non_subobject_data(hfg_file& model, const hfg_file& other) {
  model.set_path_list(other.paths);
  model.set_dock_list(other.docks);
  model.set_eye_list(other.eyes);
  model.set_glow_bank_list(other.glow_banks);
  model.set_insignia_list(other.insignia);
  model.set_shield_triangle_list(other.shield_triangles);
  model.set_special_list(other.specials);
  model.set_thruster_list(other.thrusters);
  model.set_turret_list(other.turrets);
  model.set_weapon_bank_list(other.weapon_banks);
}

void import_geometry(hfg_file& model, const hfg_file& other) {
  const std::vector<int> textures = merge_textures(model, other);
  import_all(model, other, textures);
}

// Only the x and z extents of the box are used; y gets no count.
std::pair<int, int> moi_grid_counts(const hfg_file& model) {
  const vector3d lo = model.get_bbox_min(), hi = model.get_bbox_max();
  return {hfg_file::inertia_grid_count(hi.x - lo.x), hfg_file::inertia_grid_count(hi.z - lo.z)};
}

texture_file_name split_vp_name(const std::string& name) {
  texture_file_name out;
  out.entry = name;
  if (ascii_lower(name).find(".vp:") != std::string::npos) {
    // The last colon is used, so an earlier one, as in a drive letter, stays in the archive path:
    // "C:/t/data.VP:hull.dds" gives "C:/t/data.VP" and "hull.dds".
    const size_t colon = name.rfind(':');
    out.archive = name.substr(0, colon);
    out.entry = name.substr(colon + 1);
  }
  // Folders are dropped before looking for the dot, so "maps.v2/hull" has no extension.
  const std::string file = entry_file_name(out.entry);
  const size_t dot = file.rfind('.');
  if (dot != std::string::npos) out.extension = file.substr(dot + 1);
  return out;
}

// Accepts both kinds of slash. An entry ending in one gives an empty name, which
// file_for_external_program turns down.
std::string entry_file_name(const std::string& entry) {
  const size_t slash = entry.find_last_of("/\\");
  return slash == std::string::npos ? entry : entry.substr(slash + 1);
}
