// What the model tree shows, as data: the fixed category items and, built
// from a model, one entry per subobject, texture, special point, eye,
// insignia (and face), weapon bank, dock, thruster, glow bank, turret and path
// (and their points). The main panel turns the entries into tree items; the
// rules live here so that they run without a display.
//
// Labels are byte strings: fixed English texts and numbers joined with model
// texts as they are stored (names, properties). The panel decodes each label
// with decode_model_text, which leaves the ASCII parts as they are.
#pragma once

#include <string>
#include <vector>

class hfg_file;

// The data every tree item carries: the chunk it belongs to and the index
// path into that chunk ([i], [bank, point], [bank, -1] for the bank itself,
// [-1] / [-1, -1] / [] for a category).
struct tree_node {
  int chunk_type = 0;
  std::vector<int> path;
  bool draggable = false;
  // Set when a drag starts: the right button was used (copy, not move).
  bool copy = false;
};

bool operator==(const tree_node& a, const tree_node& b);

// The fixed items, created once by the main panel, never deleted.
enum class tree_category : int {
  root,
  header,
  subobjects,
  textures,
  weapons,
  gun_points,
  missile_points,
  docks,
  thrusters,
  glows,
  specials,
  turrets,
  paths,
  eyes,
  insignia,
  shield,
  autocentre,
  comments,
  count
};

// Images of the tree's icon list, as (normal, selected, expanded,
// selected-expanded); -1 for none.
struct tree_images {
  int normal = 1;
  int selected = 0;
  int expanded = -1;
  int selected_expanded = -1;
};

struct fixed_tree_item {
  tree_category category;
  tree_category parent;  // root for the top level; the root names itself
  const char* label;
  bool has_data;  // the root and "Weapon Points" carry none
  tree_node data;
  tree_images images;
};

// The fixed items in display order (root first, "Gun Points" and "Missle
// Points" right after "Weapon Points").
const std::vector<fixed_tree_item>& fixed_tree_items();

// One item made from the model.
struct tree_entry {
  // Index of the parent entry in the same list, or -1 when the parent is the
  // category item `category`.
  int parent_entry = -1;
  tree_category category = tree_category::root;
  std::string label;
  tree_node data;
  tree_images images;
};

// Every item the model gives, parents before their children. A subobject
// whose parent names no subobject, or whose parent chain loops, is shown at
// the top level under "SubObjects"; every subobject is listed exactly once.
// Weapon banks of type 0 are gun banks, of type 1 missile banks, counted per
// type; banks of other types are listed nowhere (the model keeps them).
std::vector<tree_entry> build_tree_entries(const hfg_file& model);

// The widths of the main window's three status fields for a status bar W
// pixels wide: 15 %, 70 % and 15 %, each truncated.
struct status_widths {
  int left;
  int middle;
  int right;
};
status_widths status_field_widths(int W);
