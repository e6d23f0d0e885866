/*
 * Derives approach paths from the geometry of turrets, special points and docking points, and
 * plans which ones a model still needs. The three make functions each build one unnamed path, its
 * vertices given from the far end inwards. plan_auto_gen first marks what existing paths already
 * serve and finds the highest path number, then calls the make functions for the rest and names
 * the results. Nothing here changes the model; drop_dangling_dock_paths edits only the dock list
 * handed to it.
 */
#include "workspace/logic/auto_gen.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "model/text.h"
#include "workspace/logic/chunk_texts.h"

namespace {

// The sign is tested first because a negative int cast to size_t would become a huge index.
bool valid(int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; }

hfg_pvert vert(const vector3d& position, float radius) {
  hfg_pvert v;
  v.position = position;
  v.radius = radius;
  return v;
}

// The number after `prefix` as sscanf's "%d" reads it (blanks, a sign,
// digits), clamped to int; false when there are no digits.
bool number_after(const std::string& name, const char* prefix, long long& out) {
  // Text after the digits is ignored, so "$path12b" gives 12, while a lone sign or no digit gives
  // false and leaves out unwritten.
  const size_t n = std::strlen(prefix);
  if (name.compare(0, n, prefix) != 0) return false;
  size_t i = n;
  while (i < name.size() && (name[i] == ' ' || (name[i] >= '\t' && name[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < name.size() && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
  if (i >= name.size() || name[i] < '0' || name[i] > '9') return false;
  // Clamping at each digit keeps v at INT_MAX or below, so the next v * 10 + 9 fits in long long
  // however many digits follow.
  long long v = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
    v = std::min<long long>(v * 10 + (name[i] - '0'), INT_MAX);
  out = negative ? -v : v;
  return true;
}

}  // namespace

std::optional<hfg_path> make_turret_path(const hfg_file& model, int i) {
  if (!valid(i, model.turrets.size())) return std::nullopt;
  const hfg_turret& T = model.turrets[i];
  if (!model.valid_subobject(T.base_subobject)) return std::nullopt;
  const hfg_sobj& S = model.subobjects[T.base_subobject];
  hfg_path p;
  p.parent = S.name;
  // A base radius of 10 gives a first vertex 360 out with radius 300, then one 40 out with radius
  // 7. The caps of 1000 and 100 limit the radii for large subobjects.
  const float r0 = std::min(S.radius * 30.0f, 1000.0f);
  p.verts.push_back(vert(S.offset + T.normal * (r0 * 1.2f), r0));
  const float r1 = std::min(S.radius * 0.7f, 100.0f);
  p.verts.push_back(vert(S.offset + T.normal * (S.radius * 4.0f), r1));
  return p;
}

std::optional<hfg_path> make_subsystem_path(const hfg_file& model, int i) {
  if (!valid(i, model.specials.size())) return std::nullopt;
  const hfg_special& P = model.specials[i];
  vector3d d = safe_normalize(P.point);
  if (is_null_vector(d)) d = make_vector(0, 0, 1);
  hfg_path p;
  p.parent = P.name;
  // With a radius of 10 the vertices lie 72 and 9 beyond the point, with radii 60 and 3.
  const float r0 = std::min(P.radius * 6.0f, 1000.0f);
  p.verts.push_back(vert(P.point + d * (r0 * 1.2f), r0));
  const float r1 = std::min(P.radius * 0.3f, 100.0f);
  p.verts.push_back(vert(P.point + d * (P.radius * 0.9f), r1));
  return p;
}

std::optional<hfg_path> make_dock_path(const hfg_file& model, int i) {
  if (!valid(i, model.docks.size()) || model.docks[i].points.empty()) return std::nullopt;
  const hfg_hardpoint& first = model.docks[i].points[0];
  // Only the dock's first point counts, and the distances are fixed instead of scaled, as no
  // radius is read here.
  const vector3d p0 = first.point, n = first.normal;
  hfg_path p;
  p.parent = c_format(translated("$dock%0.2d-01"), {i + 1});
  p.verts.push_back(vert(p0 + n * 500.0f, 1000));
  p.verts.push_back(vert(p0 + n * 100.0f, 100));
  p.verts.push_back(vert(p0 + n * 15.0f, 10));
  p.verts.push_back(vert(p0 + n * 2.0f, 1));
  return p;
}

auto_gen_plan plan_auto_gen(const hfg_file& model, const std::vector<hfg_path>& paths) {
  const size_t turrets = model.turrets.size(), specials = model.specials.size();
  std::vector<bool> turret_served(turrets, false), special_served(specials, false);
  const std::string subsystem = translated("$special=subsystem");
  // Specials that are not subsystems start out as served, which keeps them out of both later
  // loops.
  for (size_t i = 0; i < specials; ++i)
    if (model.specials[i].properties.find(subsystem) == std::string::npos) special_served[i] = true;

  long long highest = 0;
  for (const hfg_path& path : paths) {
    if (!path.parent.empty()) {
      for (size_t i = 0; i < turrets; ++i) {
        int base = model.turrets[i].base_subobject;
        if (!turret_served[i] && model.valid_subobject(base) &&
            path_attached(path.parent, model.subobjects[base].name))
          turret_served[i] = true;
      }
      for (size_t i = 0; i < specials; ++i)
        if (!special_served[i] && path_attached(path.parent, model.specials[i].name))
          special_served[i] = true;
    }
    // Outside the parent test on purpose: a path without a parent serves nothing, yet its number
    // is still taken. Starting from 0, a list without numbered names makes the first new path
    // "$path01".
    long long n = 0;
    if (number_after(path.name, "$path", n) || number_after(path.name, "$Path", n))
      highest = std::max(highest, n);
  }

  auto_gen_plan plan;
  const std::string name_format = translated("$path%0.2d");
  auto add = [&](hfg_path p) {
    highest = std::min<long long>(highest + 1, INT_MAX);
    p.name = c_format(name_format, {highest});
    plan.new_paths.push_back(std::move(p));
  };
  for (size_t i = 0; i < turrets; ++i)
    if (!turret_served[i])
      if (auto p = make_turret_path(model, static_cast<int>(i))) add(std::move(*p));
  for (size_t i = 0; i < specials; ++i)
    if (!special_served[i])
      if (auto p = make_subsystem_path(model, static_cast<int>(i))) add(std::move(*p));
  // Docks are judged by their own path list, not by the parent names of the paths.
  for (size_t i = 0; i < model.docks.size(); ++i) {
    if (!model.docks[i].paths.empty()) continue;
    if (auto p = make_dock_path(model, static_cast<int>(i))) {
      add(std::move(*p));
      // Must follow add, which has already appended the path: with 4 existing paths and this one
      // the third new one, the index is 4 + 3 - 1 = 6.
      plan.dock_paths.emplace_back(static_cast<int>(i),
                                   static_cast<int>(paths.size() + plan.new_paths.size() - 1));
    }
  }
  return plan;
}

int drop_dangling_dock_paths(std::vector<hfg_dock_point>& docks, int path_count) {
  int removed = 0;
  for (hfg_dock_point& d : docks) {
    // Kept indices retain their order, and the tail must be counted before it is erased. With
    // path_count 3, {0, 5, -1, 2} becomes {0, 2} and adds 2 to the result.
    auto end = std::remove_if(d.paths.begin(), d.paths.end(),
                              [&](int p) { return p < 0 || p >= path_count; });
    removed += static_cast<int>(d.paths.end() - end);
    d.paths.erase(end, d.paths.end());
  }
  return removed;
}
