/*
 * Translates model records into sets of editable overlay points and copies edited points back.
 * Each overlay function fills lists in record order, with colours and flags for that kind of
 * record, and its write_back partner relies on the same order to find the record for each point. A
 * write-back first compares the shape of the set with the records; on a mismatch it returns false
 * and changes nothing. Records must therefore not be reordered between the two calls, since equal
 * counts would still be accepted.
 */
#include "workspace/logic/chunk_overlays.h"

#include <cmath>

#include "app/core/color_sets.h"

namespace {

packed_color packed(const color_rgba& c) { return make_color(c.r, c.g, c.b, c.a); }

// Sets the position alone; callers add the normal, radius or subobject their record has, and the
// other fields keep the defaults of overlay_point.
overlay_point point_at(const vector3d& position) {
  overlay_point p;
  p.position = position;
  return p;
}

// Takes the set only when it has one list per record and each list as many
// points as `count` says its record has; then `take` copies list i into
// record i. The shape is checked before anything is written, so a set that
// does not fit changes no record, not even those before the misfit.
template <class R, class Count, class Take>
bool write_back_records(const overlay_point_set& set, std::vector<R>& records, Count count,
                        Take take) {
  if (set.lists.size() != records.size()) return false;
  for (size_t i = 0; i < records.size(); ++i)
    if (set.lists[i].size() != count(records[i])) return false;
  for (size_t i = 0; i < records.size(); ++i) take(records[i], set.lists[i]);
  return true;
}

// The lists of glow banks and thrusters: position, normal and own radius.
std::vector<overlay_point> glow_points(const std::vector<hfg_thrust_glow>& points) {
  std::vector<overlay_point> list;
  list.reserve(points.size());
  for (const hfg_thrust_glow& g : points) {
    overlay_point p = point_at(g.position);
    p.normal = g.normal;
    p.radius = g.radius;
    list.push_back(p);
  }
  return list;
}

// Indexes list by the size of points without a check of its own, so it may run only after
// write_back_records has found the counts equal.
void take_glow_points(std::vector<hfg_thrust_glow>& points, const std::vector<overlay_point>& list) {
  for (size_t k = 0; k < points.size(); ++k) {
    points[k].position = list[k].position;
    points[k].normal = list[k].normal;
    points[k].radius = list[k].radius;
  }
}

// Hardpoints give a position and a normal but no radius, so docks and weapon banks do not ask for
// overlay_own_radius.
std::vector<overlay_point> hard_points(const std::vector<hfg_hardpoint>& points) {
  std::vector<overlay_point> list;
  list.reserve(points.size());
  for (const hfg_hardpoint& h : points) {
    overlay_point p = point_at(h.point);
    p.normal = h.normal;
    list.push_back(p);
  }
  return list;
}

void take_hard_points(std::vector<hfg_hardpoint>& points, const std::vector<overlay_point>& list) {
  for (size_t k = 0; k < points.size(); ++k) {
    points[k].point = list[k].position;
    points[k].normal = list[k].normal;
  }
}

// Guards the lists[0][0] access of the two write-backs whose record is a single vector.
bool one_point(const overlay_point_set& set) {
  return set.lists.size() == 1 && set.lists[0].size() == 1;
}

}  // namespace

overlay_point_set default_overlay_set() { return overlay_point_set{}; }

overlay_point_set colored_overlay_set(int color_set, int flags) {
  overlay_point_set s = default_overlay_set();
  s.flags = flags;
  // An index outside editor_colors keeps the default colours, but the flags have already been set
  // and still apply.
  if (color_set < 0 || color_set >= color_set_count) return s;
  const color_options& c = editor_colors[color_set];
  s.selected_item_color = packed(c.selected_item);
  s.selected_list_color = packed(c.selected_list);
  s.unselected_color = packed(c.unselected);
  return s;
}

overlay_point_set auto_centre_overlay(const vector3d& point) {
  overlay_point_set s = default_overlay_set();
  // Only the selected item's colour is replaced; the other two stay at their defaults.
  s.selected_item_color = packed(editor_colors[COLOR_ACEN].selected_item);
  s.lists.push_back({point_at(point)});
  return s;
}

bool write_back_auto_centre(const overlay_point_set& set, vector3d& point) {
  if (!one_point(set)) return false;
  point = set.lists[0][0].position;
  return true;
}

overlay_point_set subobject_overlay(const vector3d& offset) {
  overlay_point_set s = default_overlay_set();
  s.lists.push_back({point_at(offset)});
  return s;
}

bool write_back_subobject(const overlay_point_set& set, vector3d& offset) {
  if (!one_point(set)) return false;
  offset = set.lists[0][0].position;
  return true;
}

overlay_point_set eye_overlay(const std::vector<hfg_eye_pos>& eyes) {
  overlay_point_set s = colored_overlay_set(COLOR_EYE, overlay_normals);
  std::vector<overlay_point> list;
  list.reserve(eyes.size());
  for (const hfg_eye_pos& e : eyes) {
    overlay_point p = point_at(e.offset);
    p.normal = e.normal;
    p.subobject = e.parent_subobject;
    list.push_back(p);
  }
  // All eyes share one list, which is added even when there are no eyes. write_back_eyes counts on
  // that: for an empty vector it expects one empty list, not an empty set.
  s.lists.push_back(std::move(list));
  return s;
}

bool write_back_eyes(const overlay_point_set& set, std::vector<hfg_eye_pos>& eyes) {
  if (set.lists.size() != 1 || set.lists[0].size() != eyes.size()) return false;
  for (size_t k = 0; k < eyes.size(); ++k) {
    const overlay_point& p = set.lists[0][k];
    eyes[k].offset = p.position;
    eyes[k].normal = p.normal;
    // The parent is copied back too, so a change of subobject made on the overlay point reaches
    // the eye.
    eyes[k].parent_subobject = p.subobject;
  }
  return true;
}

// Like the eyes, all specials form a single list, present even when empty, and point k belongs to
// special k.
overlay_point_set special_overlay(const std::vector<hfg_special>& specials) {
  overlay_point_set s = colored_overlay_set(COLOR_SPCL, overlay_own_radius);
  std::vector<overlay_point> list;
  list.reserve(specials.size());
  for (const hfg_special& sp : specials) {
    overlay_point p = point_at(sp.point);
    p.radius = sp.radius;
    list.push_back(p);
  }
  s.lists.push_back(std::move(list));
  return s;
}

bool write_back_specials(const overlay_point_set& set, std::vector<hfg_special>& specials) {
  if (set.lists.size() != 1 || set.lists[0].size() != specials.size()) return false;
  for (size_t k = 0; k < specials.size(); ++k) {
    specials[k].point = set.lists[0][k].position;
    specials[k].radius = set.lists[0][k].radius;
  }
  return true;
}

// One list per path keeps the vertices of different paths apart; a path without vertices still
// gets an empty list, so that list i remains path i.
overlay_point_set path_overlay(const std::vector<hfg_path>& paths) {
  overlay_point_set s = colored_overlay_set(COLOR_PATH, overlay_own_radius | overlay_strip);
  s.lists.reserve(paths.size());
  for (const hfg_path& path : paths) {
    std::vector<overlay_point> list;
    list.reserve(path.verts.size());
    for (const hfg_pvert& v : path.verts) {
      overlay_point p = point_at(v.position);
      p.radius = v.radius;
      list.push_back(p);
    }
    s.lists.push_back(std::move(list));
  }
  return s;
}

// Moves and resizes existing vertices only: a set with a vertex added or removed is refused, and
// the path's name and parent stay as they are.
bool write_back_paths(const overlay_point_set& set, std::vector<hfg_path>& paths) {
  return write_back_records(
      set, paths, [](const hfg_path& p) { return p.verts.size(); },
      [](hfg_path& path, const std::vector<overlay_point>& list) {
        for (size_t k = 0; k < path.verts.size(); ++k) {
          path.verts[k].position = list[k].position;
          path.verts[k].radius = list[k].radius;
        }
      });
}

overlay_point_set turret_overlay(const std::vector<hfg_turret>& turrets) {
  overlay_point_set s = colored_overlay_set(COLOR_TGUN, overlay_normals | overlay_shared_normal);
  s.lists.reserve(turrets.size());
  for (const hfg_turret& t : turrets) {
    std::vector<overlay_point> list;
    list.reserve(t.fire_points.size());
    // Fire points are attached to the arm when the turret has one, otherwise to the base. With arm
    // -1 and base 4 the points name subobject 4. This choice is not written back.
    const int on = t.arm_subobject != -1 ? t.arm_subobject : t.base_subobject;
    for (const vector3d& f : t.fire_points) {
      overlay_point p = point_at(f);
      p.normal = t.normal;
      p.subobject = on;
      list.push_back(p);
    }
    s.lists.push_back(std::move(list));
  }
  return s;
}

// A turret without fire points has no point to carry its normal, so the normal it had is kept.
bool write_back_turrets(const overlay_point_set& set, std::vector<hfg_turret>& turrets) {
  return write_back_records(
      set, turrets, [](const hfg_turret& t) { return t.fire_points.size(); },
      [](hfg_turret& t, const std::vector<overlay_point>& list) {
        // All points share the turret's normal: only point 0's is read.
        if (!list.empty()) t.normal = list[0].normal;
        for (size_t k = 0; k < t.fire_points.size(); ++k) t.fire_points[k] = list[k].position;
      });
}

overlay_point_set glow_bank_overlay(const std::vector<hfg_glow_array>& banks) {
  overlay_point_set s = colored_overlay_set(COLOR_GLOW, overlay_own_radius | overlay_normals);
  s.lists.reserve(banks.size());
  // A bank's parent subobject is not applied: the points are model-level.
  for (const hfg_glow_array& b : banks) s.lists.push_back(glow_points(b.points));
  return s;
}

bool write_back_glow_banks(const overlay_point_set& set, std::vector<hfg_glow_array>& banks) {
  return write_back_records(
      set, banks, [](const hfg_glow_array& b) { return b.points.size(); },
      [](hfg_glow_array& b, const std::vector<overlay_point>& list) { take_glow_points(b.points, list); });
}

overlay_point_set thruster_overlay(const std::vector<hfg_thruster>& thrusters) {
  overlay_point_set s = colored_overlay_set(COLOR_FUEL, overlay_own_radius | overlay_normals);
  s.lists.reserve(thrusters.size());
  for (const hfg_thruster& t : thrusters) s.lists.push_back(glow_points(t.points));
  return s;
}

// Writes position, normal and radius of each glow point; anything else in the thruster record is
// left alone.
bool write_back_thrusters(const overlay_point_set& set, std::vector<hfg_thruster>& thrusters) {
  return write_back_records(
      set, thrusters, [](const hfg_thruster& t) { return t.points.size(); },
      [](hfg_thruster& t, const std::vector<overlay_point>& list) { take_glow_points(t.points, list); });
}

overlay_point_set dock_overlay(const std::vector<hfg_dock_point>& docks) {
  overlay_point_set s = colored_overlay_set(COLOR_DOCK, overlay_normals);
  s.lists.reserve(docks.size());
  for (const hfg_dock_point& d : docks) s.lists.push_back(hard_points(d.points));
  return s;
}

bool write_back_docks(const overlay_point_set& set, std::vector<hfg_dock_point>& docks) {
  return write_back_records(
      set, docks, [](const hfg_dock_point& d) { return d.points.size(); },
      [](hfg_dock_point& d, const std::vector<overlay_point>& list) { take_hard_points(d.points, list); });
}

// The type picks the colour set only: 0 takes COLOR_GPNT and any other value COLOR_MPNT. Lists and
// flags are the same for both.
overlay_point_set weapon_overlay(const std::vector<hfg_slot>& banks, int type) {
  overlay_point_set s = colored_overlay_set(type == 0 ? COLOR_GPNT : COLOR_MPNT, overlay_normals);
  s.lists.reserve(banks.size());
  for (const hfg_slot& b : banks) s.lists.push_back(hard_points(b.points));
  return s;
}

bool write_back_weapons(const overlay_point_set& set, std::vector<hfg_slot>& banks) {
  return write_back_records(
      set, banks, [](const hfg_slot& b) { return b.points.size(); },
      [](hfg_slot& b, const std::vector<overlay_point>& list) { take_hard_points(b.points, list); });
}

overlay_point_set insignia_overlay(const hfg_insig* current) {
  overlay_point_set s = default_overlay_set();
  s.selected_item_color = make_color(64, 32, 32, 255);
  s.selected_list_color = make_color(64, 0, 32, 255);
  s.unselected_color = make_color(64, 0, 0, 255);
  // Without an insignia the set has its colours but no lists, and write_back_insignia refuses such
  // a set.
  if (!current) return s;
  s.detail_level = current->lod;
  // Existing faces take precedence over the generator: each becomes a closed triangle with the
  // insignia's offset added to its corners. The generator's preview appears only while there are
  // no faces.
  if (!current->faces.empty()) {
    s.flags = overlay_closed_strip;
    s.lists.reserve(current->faces.size());
    for (const hfg_insig_face& f : current->faces) {
      std::vector<overlay_point> list;
      for (int j = 0; j < 3; ++j) list.push_back(point_at(f.point[j] + current->offset));
      s.lists.push_back(std::move(list));
    }
    return s;
  }
  s.flags = overlay_normals | overlay_closed_strip;
  s.lists = insignia_preview(current->generator);
  return s;
}

std::vector<std::vector<overlay_point>> insignia_preview(const hfg_insig_generator& g) {
  const vector3d zero{0, 0, 0};
  // The length test is written as a negation so that NaN is rejected along with zero and negative
  // lengths.
  if (!(g.up != zero) || !(g.projection != zero) || !(g.length > 0)) return {};
  const vector3d n = normalize(g.projection);
  // Removes from the up vector its part along n, leaving a direction in the insignia's plane. With
  // projection (0, 0, 2) and up (0, 1, 1), n is (0, 0, 1), the dot product is 1 and across is (0,
  // 1, 0).
  const vector3d across = g.up - n * dot(g.up, n);
  // An up vector along the projection leaves no direction across it.
  if (!(magnitude(across) >= 1e-6f)) return {};
  const vector3d U = normalize(across);
  const vector3d R = cross(n, U);
  // The corners lie h from the centre along both U and R, so a length of 4 gives h = 2 and a
  // square with sides of 4.
  const float h = g.length * 0.5f;
  const vector3d normal = n * 10.0f;
  auto at = [&](const vector3d& p) {
    overlay_point o = point_at(p);
    o.normal = normal;
    return o;
  };
  const vector3d G = g.position;
  // List 0 holds the centre alone because write_back_insignia reads the position from there; list
  // 1 holds the outline.
  std::vector<std::vector<overlay_point>> lists(2);
  lists[0].push_back(at(G));
  // The corners go round the square, each differing from the one before in a single direction.
  // Another order would make the closed strip cut across the middle.
  lists[1].push_back(at(G + U * h - R * h));
  lists[1].push_back(at(G + U * h + R * h));
  lists[1].push_back(at(G - U * h + R * h));
  lists[1].push_back(at(G - U * h - R * h));
  return lists;
}

bool write_back_insignia(const overlay_point_set& set, hfg_insig& current) {
  // With faces present, list 0 holds a triangle's corners and not the generator's centre, so its
  // first point must not become the position. Empty lists occur when the preview could not be
  // built.
  if (!current.faces.empty() || set.lists.empty() || set.lists[0].empty()) return false;
  // Only the centre is read: moving a corner of the outline has no effect on the generator.
  current.generator.position = set.lists[0][0].position;
  return true;
}
