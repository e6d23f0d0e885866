// Paths made for what has none: every turret, subsystem special point and
// docking point of the model gets an approach path derived from its own
// geometry. Pure: the plan is data, applied by the paths panel.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "model/hfg_file.h"

// The path of turret i, from its base subobject (parent = the base's name).
// None when i names no turret or its base names no subobject.
std::optional<hfg_path> make_turret_path(const hfg_file& model, int i);
// The path of special point i, leaving the point away from the model's
// origin (along +z for a point at the origin). None when i names none.
std::optional<hfg_path> make_subsystem_path(const hfg_file& model, int i);
// The path of docking point i along its first point's normal, parent
// "$dock<i+1>-01". None when i names none or it has no points.
std::optional<hfg_path> make_dock_path(const hfg_file& model, int i);

struct auto_gen_plan {
  // To append, in order, after the panel's paths; named "$pathNN".
  std::vector<hfg_path> new_paths;
  // (dock index, index of its new path in the extended path list).
  std::vector<std::pair<int, int>> dock_paths;
};

// What Auto-Gen adds to `paths` (the paths panel's value) for `model`:
// a path for every turret and every special point whose properties hold
// "$special=subsystem" that no path serves (a path serves what its parent
// names by path_attached), then for every docking point that lists no path.
// Numbers continue after the highest "$path<n>" or "$Path<n>" name.
// Turrets without a base subobject and docks without points get none.
auto_gen_plan plan_auto_gen(const hfg_file& model, const std::vector<hfg_path>& paths);

// Removes from every dock the path indices that name no path of a list of
// `path_count` paths; returns how many were removed.
int drop_dangling_dock_paths(std::vector<hfg_dock_point>& docks, int path_count);
