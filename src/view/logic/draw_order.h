// The order in which the model drawing visits subobjects, computed without
// recursion: children before their parent, each child in its parent's frame.
#pragma once

#include <vector>

#include "model/vector3d.h"

class hfg_file;

struct draw_item {
  int subobject;
  vector3d frame;  // the subobject's offset plus its drawn ancestors' offsets
};

// The subobjects drawn for `root` (the root, and its descendants whose name
// does not contain "-destroyed" in any letter case, nor any of theirs), in
// drawing order. Each subobject appears at most once, so a parent cycle
// cannot loop. An index outside the model gives nothing.
std::vector<draw_item> subobject_draw_order(const hfg_file& model, int root);

// What the model drawing shows for the active subobject: every valid debris
// piece when the active subobject's detail-level root is debris, else that
// root. Indices outside the model are left out.
std::vector<int> detail_roots(const hfg_file& model);
