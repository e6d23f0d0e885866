#include "workspace/logic/subobject_commands.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "model/hfg_file.h"
#include "workspace/logic/chunk_types.h"

const char* const copy_children_question = "This subobject has children, would you like to copy them as well?";
const char* const copy_turret_question =
    "The subobject you have copied seems like it might be a turret, \nwould you like to copy the pertenent "
    "turret data if it exsists?";
const char* const copy_caption = "Subobject Copy";
const char* const delete_confirm_question =
    "Are your *REALLY SURE* you want to delete the object %s?\nbecause it will be gone if you do.";
const char* const delete_children_question = "This subobject has children, would you like to kill them as well?";
const char* const delete_turret_question =
    "The subobject you have deleted seems like it might be a turret, \nwould you like to delete the "
    "pertenent turret data if it exsists?";
const char* const delete_caption = "Subobject Delete";

namespace {

bool valid(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

// True when `candidate` is `ancestor` or lies below it. Bounded by the
// subobject count, so a parent loop cannot keep it going.
bool is_descendant_or_self(const hfg_file& model, int candidate, int ancestor) {
  const int n = model.get_subobject_count();
  for (int steps = 0; valid(candidate, n) && steps <= n; ++steps) {
    if (candidate == ancestor) return true;
    candidate = model.subobjects[candidate].parent;
  }
  return false;
}

// Moves (or copies) element `from` of list `src` to the end of list `dst`.
template <class T>
bool move_point(std::vector<T>& src, int from, std::vector<T>& dst, bool copy) {
  if (!valid(from, src.size())) return false;
  T item = src[from];  // a copy: src and dst may be the same list
  dst.push_back(item);
  if (!copy) src.erase(src.begin() + from);
  return true;
}

bool has_children(const hfg_file& model, int parent) {
  for (const hfg_sobj& s : model.subobjects)
    if (s.parent == parent) return true;
  return false;
}

bool is_turret_like(const hfg_sobj& s) { return s.properties.find("$fov=") != std::string::npos; }

}  // namespace

bool apply_tree_drop(hfg_file& model, const tree_node& source, const tree_node& target) {
  if (source.chunk_type != target.chunk_type) return false;
  if (source.path == target.path) return false;  // the item itself
  if (source.chunk_type != CHUNK_SOBJ && target.draggable) return false;
  if (source.path.empty() || target.path.empty()) return false;
  const std::vector<int>& s = source.path;
  const int d = target.path[0];

  switch (source.chunk_type) {
    case CHUNK_SOBJ: {
      const int n = model.get_subobject_count();
      if (!valid(s[0], n)) return false;
      if (d < -1 || d >= n) return false;
      // A subobject cannot hang below itself: the parent chains stay loop-free.
      if (d >= 0 && is_descendant_or_self(model, d, s[0])) return false;
      model.subobjects[s[0]].parent = d;
      return true;
    }
    case CHUNK_GPNT:
    case CHUNK_MPNT: {
      if (s.size() < 2) return false;
      const int type = source.chunk_type == CHUNK_GPNT ? 0 : 1;
      int from = find_weapon_bank_index(model.weapon_banks, s[0], type);
      // A drop on the category item (d = -1) takes the first bank of the type.
      int to = find_weapon_bank_index(model.weapon_banks, d, type);
      if (s[0] < 0 || from < 0 || to < 0) return false;
      return move_point(model.weapon_banks[from].points, s[1], model.weapon_banks[to].points, source.copy);
    }
    default:
      break;
  }

  if (s.size() < 2 || d < 0) return false;  // a category target (-1) takes nothing
  auto records = [&](auto& list, auto member) {
    if (!valid(s[0], list.size()) || !valid(d, list.size())) return false;
    return move_point(list[s[0]].*member, s[1], list[d].*member, source.copy);
  };
  switch (source.chunk_type) {
    case CHUNK_TGUN: return records(model.turrets, &hfg_turret::fire_points);
    case CHUNK_DOCK: return records(model.docks, &hfg_dock_point::points);
    case CHUNK_FUEL: return records(model.thrusters, &hfg_thruster::points);
    case CHUNK_PATH: return records(model.paths, &hfg_path::verts);
    case CHUNK_GLOW: return records(model.glow_banks, &hfg_glow_array::points);
    default: return false;
  }
}

void copy_subobject_children(hfg_file& model, int new_parent, int old_parent) {
  // Depth first, children in index order, each followed by its own subtree.
  // Only the subobjects that existed before are originals, and each is
  // copied once, so a loop in the parents cannot make it go on for ever.
  struct frame {
    int to, from, next;
  };
  const int originals = model.get_subobject_count();
  std::vector<char> copied(originals, 0);
  std::vector<frame> stack{{new_parent, old_parent, 0}};
  while (!stack.empty()) {
    frame& f = stack.back();
    if (f.next >= originals) {
      stack.pop_back();
      continue;
    }
    const int i = f.next++;
    const int to = f.to;
    if (copied[i] || i == old_parent || model.subobjects[i].parent != f.from) continue;
    copied[i] = 1;
    hfg_sobj c = model.subobjects[i];
    c.parent = to;
    model.add_subobject(&c);
    stack.push_back({model.get_subobject_count() - 1, i, 0});
  }
}

int delete_subobject_children(hfg_file& model, int parent) {
  int smallest = INT_MAX;
  // Repeatedly delete a leaf of the subtree: deepest first, whatever the
  // order of the indices. Each deletion renumbers; `parent` follows.
  for (;;) {
    const int n = model.get_subobject_count();
    if (!valid(parent, n)) break;
    int victim = -1;
    for (int i = 0; i < n && victim < 0; ++i) {
      if (i == parent || !is_descendant_or_self(model, i, parent)) continue;
      if (!has_children(model, i)) victim = i;
    }
    if (victim < 0) break;
    if (victim < smallest) smallest = victim;
    model.delete_subobject(victim);
    if (victim < parent) --parent;
  }
  return smallest;
}

bool copy_active_subobject(hfg_file& model, const yes_no_question& ask) {
  const int A = model.active_subobject;
  if (!model.valid_subobject(A)) return false;
  const bool children = has_children(model, A) && ask(copy_children_question, copy_caption);
  const int N = model.get_subobject_count();
  hfg_sobj copy = model.subobjects[A];
  model.add_subobject(&copy);
  if (children) copy_subobject_children(model, N, A);
  const bool turret = is_turret_like(model.subobjects[A]) && ask(copy_turret_question, copy_caption);
  if (turret) {
    const int turrets = model.get_turret_count();  // the copies appended here never match
    for (int t = 0; t < turrets; ++t) {
      if (model.turrets[t].base_subobject != A) continue;
      hfg_turret c = model.turrets[t];
      if (c.base_subobject == c.arm_subobject) {
        c.base_subobject = c.arm_subobject = N;
      } else {
        c.base_subobject = N;
        if (model.valid_subobject(c.arm_subobject)) {
          // The last subobject of that name: the arm's copy when the children came along.
          const std::string arm = model.subobjects[c.arm_subobject].name;
          for (int i = model.get_subobject_count() - 1; i >= 0; --i)
            if (model.subobjects[i].name == arm) {
              c.arm_subobject = i;
              break;
            }
        }
      }
      model.add_turret(c);
    }
  }
  model.active_subobject = N;
  return true;
}

bool delete_active_subobject(hfg_file& model, const yes_no_question& ask) {
  int A = model.active_subobject;
  if (!model.valid_subobject(A)) return false;
  char text[1024];
  std::snprintf(text, sizeof text, delete_confirm_question, model.subobjects[A].name.c_str());
  if (!ask(text, delete_caption)) return false;
  if (has_children(model, A) && ask(delete_children_question, delete_caption)) {
    delete_subobject_children(model, A);
    A = model.active_subobject;
    if (!model.valid_subobject(A)) return true;
  }
  // Deleting the subobject removes every turret based on it whatever the
  // answer: a turret without its base would name a subobject that is gone.
  if (is_turret_like(model.subobjects[A])) ask(delete_turret_question, delete_caption);
  model.delete_subobject(A);
  return true;
}
