// The export of the model as a COB file: detail level 0's group (id 999),
// the shield, the insignia, one group, polymodel and pivot light per
// subobject, then marker lights for fire points, glow points, special points
// and path vertices. Ids count up from 1000 in the order chunks are built.
#include "cob/cob_export.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "cob/cob_conventions.h"
#include "cob/point_index.h"
#include "model/cob_result.h"
#include "model/hfg_file.h"
#include "model/io/atomic_file.h"

int find_or_add_cob_material(std::vector<cob_material>& list, const std::string& texture, std::int32_t parent_id,
                             std::int32_t& id_counter, float smoothing, const std::string& extension) {
  char facet;
  std::uint8_t angle;
  cob_facet_for_smoothing(smoothing, facet, angle);
  const std::string file = texture + extension;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].texture == file && list[i].facet == facet && list[i].facet_angle == angle) return static_cast<int>(i);
  // The size before the push is the new entry's index, so the returned index doubles as the
  // material number a face stores. make_cob_material sets facet s, which the next line replaces.
  cob_material m = make_cob_material(texture, parent_id, id_counter, static_cast<std::int16_t>(list.size()), angle, extension);
  m.facet = facet;
  list.push_back(m);
  ++id_counter;
  return static_cast<int>(list.size() - 1);
}

namespace {

// True when following parents from i ends at a root rather than looping or
// leaving the list: such a subobject keeps its parent in the file.
bool has_valid_parent(const hfg_file& m, int i) {
  int n = m.get_subobject_count();
  int j = m.subobjects[static_cast<std::size_t>(i)].parent;
  if (j < 0 || j >= n || j == i) return false;
  // A loop that never comes back to i, such as 5 to 3 to 4 to 3, would never meet the j == i test.
  // The step bound ends it, as a chain without repeats visits at most n subobjects.
  for (int steps = 0; steps <= n; ++steps) {
    if (j == i) return false;
    int p = m.subobjects[static_cast<std::size_t>(j)].parent;
    if (p < 0 || p >= n) return true;
    j = p;
  }
  return false;
}

bool in_list(const std::vector<int>& l, int v) { return std::find(l.begin(), l.end(), v) != l.end(); }

}  // namespace

// Builds the whole scene in a local cob_file and writes to the path only once all of it has been
// turned into bytes. counter holds the next free id, so code that takes ids must move it past them
// before the next chunk is made.
int hfg_file::save_cob(const std::string& path, AsyncProgress* progress_in, float scale) {
  basic_progress own_progress;
  AsyncProgress& progress = progress_in ? *progress_in : own_progress;
  scale = cob_usable_scale(scale);
  const float* identity = cob_identity_position;
  const int n = get_subobject_count();

  progress.set_message("Generating COB/SCN");
  progress.notify();
  // The total covers the increment just below, the eight named steps and one step per subobject;
  // adding or removing a step changes it.
  progress.set_total(n + 9);
  progress.increment();
  progress.notify();

  progress.step("Processing Shields");
  // Without subobjects there is nothing for the file's base group to hold.
  if (n == 0) return cob_save_failed;
  // A missing or invalid first detail level falls back to subobject 0, which exists because n is
  // not zero here.
  int detail0 = (!header.detail_levels.empty() && valid_subobject(header.detail_levels[0])) ? header.detail_levels[0] : 0;

  cob_file cob;
  std::int32_t counter = 1000;
  auto pivot = [&](int i) { return get_subobject_offset(i) / scale; };
  shared_point_list shared;

  // The base group comes first and has a fixed id outside the counter's range, so later chunks can
  // name 999 as parent straight away.
  cob.add_group(make_cob_group(subobjects[static_cast<std::size_t>(detail0)].name, pivot(detail0), identity, 0, 999));

  if (!shield_triangles.empty()) {
    const vector3d zero{0, 0, 0};
    cob_group g = make_cob_group("shield", zero, identity, 999, 1000);
    cob_polymodel pm = make_cob_polymodel("shieldmesh", 1000, 1001, zero, identity);
    cob_light l = make_cob_light("shieldmesh_light", 1000, 1002, zero, identity);
    cob_material mat = make_cob_material("shield", 1001, 1003, 0, 179, ".bmp");
    // Ids 1000 to 1003 went to the shield's group, polymodel, light and material. Without a
    // shield, counter stays at 1000 and the insignia start there.
    counter = 1004;
    shared.clear();
    // The shield's corners bring no texture coordinates, so this one pair serves them all through
    // index 0.
    pm.uvs.push_back({0, 0});
    pm.faces.reserve(shield_triangles.size());
    for (const hfg_shield_triangle& t : shield_triangles) {
      cob_face f;
      f.flags = 0;
      f.material = 0;
      for (const vector3d& c : t.corners) f.corners.push_back({shared.find_or_add(c), 0});
      pm.faces.push_back(std::move(f));
    }
    // Corners at the same point share a vertex, and the list of points is complete only after all
    // faces are built.
    for (const vector3d& p : shared.points()) pm.vertices.push_back(model_to_cob(p, scale));
    cob.add_group(g);
    cob.add_light(l);
    cob.add_polymodel(std::move(pm));
    cob.add_material(mat);
  }

  progress.step("Processing Insignia");
  for (std::size_t k = 0; k < insignia.size(); ++k) {
    const hfg_insig& ins = insignia[k];
    std::string name = cob_insignia_name(ins.lod, static_cast<int>(k));
    std::int32_t N = counter;
    vector3d centre = ins.offset / scale;
    cob_group g = make_cob_group(name, centre, identity, 999, N);
    cob_polymodel pm = make_cob_polymodel(name + "mesh", N, N + 1, centre, identity);
    cob_light l = make_cob_light(name + "_light", N, N + 2, centre, identity);
    cob_material mat = make_cob_material("insignia", N + 1, N + 3, 0, 179, ".bmp");
    counter = N + 4;
    shared.clear();
    for (std::size_t f = 0; f < ins.faces.size(); ++f) {
      const hfg_insig_face& face = ins.faces[f];
      cob_face cf;
      cf.flags = 0;
      cf.material = 0;
      for (int c = 0; c < 3; ++c) {
        // Points are shared but texture coordinates are not. The index follows the order of the
        // pushes below, so corner 1 of face 2 uses pair 7.
        cf.corners.push_back({shared.find_or_add(face.point[c]), static_cast<std::int32_t>(3 * f + static_cast<std::size_t>(c))});
        pm.uvs.push_back({face.u[c], 1 - face.v[c]});
      }
      pm.faces.push_back(std::move(cf));
    }
    for (const vector3d& p : shared.points()) pm.vertices.push_back(model_to_cob(p, scale));
    cob.add_group(g);
    cob.add_light(l);
    cob.add_polymodel(std::move(pm));
    cob.add_material(mat);
  }

  progress.step("Processing Objects");
  // Group ids are known only once every subobject is built; parents are
  // linked afterwards, so a subobject listed before its parent keeps it.
  std::vector<std::int32_t> group_id(static_cast<std::size_t>(n), 0);
  // Stays -1 for detail0 alone, which uses the base group and is not linked to a parent.
  std::vector<int> group_index(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "Processing Object [%02d/%02d]", i + 1, n);
    progress.step(text);
    const hfg_sobj& s = subobjects[static_cast<std::size_t>(i)];
    std::int32_t N = counter;
    vector3d centre = pivot(i);
    cob_polymodel pm;
    cob_light center;
    // There are three cases: detail0 reuses group 999, a root gets a group under 999, and a child
    // gets a group with parent 0 until the linking loop below fills it in.
    bool child = i != detail0 && has_valid_parent(*this, i);
    if (i == detail0) {
      pm = make_cob_polymodel(s.name, 999, N, centre, identity);
      center = make_cob_light("center_" + s.name, 999, N + 1, centre, identity);
      group_id[static_cast<std::size_t>(i)] = 999;
      counter = N + 2;
    } else if (!child) {
      // Only detail levels carry the "detail" marker: debris and other roots
      // are told apart by their names.
      if (in_list(header.detail_levels, i) && !in_list(header.debris, i)) {
        // The light takes id N and names N + 1 as parent, the id its group gets after the
        // increment. From counter 1010: light 1010, group 1011, polymodel 1012, center light 1013,
        // counter 1014.
        cob.add_light(make_cob_light("detail", N + 1, N, centre, identity));
        ++N;
      }
      group_index[static_cast<std::size_t>(i)] = static_cast<int>(cob.groups.size());
      cob.add_group(make_cob_group(s.name, centre, identity, 999, N));
      pm = make_cob_polymodel(s.name, N, N + 1, centre, identity);
      center = make_cob_light("center_" + s.name, N, N + 2, centre, identity);
      group_id[static_cast<std::size_t>(i)] = N;
      counter = N + 3;
    } else {
      group_index[static_cast<std::size_t>(i)] = static_cast<int>(cob.groups.size());
      cob.add_group(make_cob_group(s.name, centre, identity, 0, N));
      pm = make_cob_polymodel(s.name, N, N + 1, centre, identity);
      center = make_cob_light("center_" + s.name, N, N + 2, centre, identity);
      group_id[static_cast<std::size_t>(i)] = N;
      counter = N + 3;
    }

    const vector3d offset = get_subobject_offset(i);
    // The list starts empty for each subobject, so material numbers restart at 0 and belong to one
    // polymodel. Their ids go on from counter, past the chunks made above.
    std::vector<cob_material> materials;
    std::unordered_map<std::uint64_t, int> material_of;
    shared.clear();
    pm.faces.reserve(s.polygons.size());
    for (const hfg_polygon& p : s.polygons) {
      cob_face f;
      f.flags = 0;
      const std::string texture =
          (p.texture >= 0 && p.texture < get_texture_count()) ? textures[static_cast<std::size_t>(p.texture)] : std::string();
      // The first corner's smoothing stands for the whole polygon; one without corners counts as
      // unsmoothed.
      float smoothing = p.verts.empty() ? -1.0f : p.verts[0].smoothing;
      // The material of each (texture, facet, angle) is looked up once.
      char facet;
      std::uint8_t angle;
      cob_facet_for_smoothing(smoothing, facet, angle);
      int texture_index = (p.texture >= 0 && p.texture < get_texture_count()) ? p.texture : -1;
      // Facet and angle take one byte each below the texture index, which is raised by one so that
      // -1 becomes 0. Texture 2 at 45 degrees packs 3, 'a' and 45.
      std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(texture_index + 1)) << 16) |
                          (static_cast<std::uint64_t>(static_cast<unsigned char>(facet)) << 8) | angle;
      auto known = material_of.find(key);
      if (known == material_of.end())
        known = material_of.emplace(key, find_or_add_cob_material(materials, texture, pm.header.id, counter, smoothing, ".bmp")).first;
      f.material = static_cast<std::int16_t>(known->second);
      for (const hfg_polygon_vertex& v : p.verts) {
        f.corners.push_back({shared.find_or_add(v.point), static_cast<std::int32_t>(pm.uvs.size())});
        pm.uvs.push_back({v.u, 1 - v.v});
      }
      pm.faces.push_back(std::move(f));
    }
    // Points are relative to their subobject and the mesh's matrix is the identity, so the offset
    // goes into each vertex. It is added unscaled because model_to_cob divides the sum.
    for (const vector3d& p : shared.points()) pm.vertices.push_back(model_to_cob(p + offset, scale));
    cob.add_light(center);
    cob.add_polymodel(std::move(pm));
    for (const cob_material& m : materials) cob.add_material(m);
  }
  // Each child gets its parent's group id, which is 999 when the parent is detail0. Roots keep the
  // 999 they were made with.
  for (int i = 0; i < n; ++i) {
    int gi = group_index[static_cast<std::size_t>(i)];
    if (gi < 0 || i == detail0 || !has_valid_parent(*this, i)) continue;
    cob.groups[static_cast<std::size_t>(gi)].header.parent_id =
        group_id[static_cast<std::size_t>(subobjects[static_cast<std::size_t>(i)].parent)];
  }

  progress.step("Processing Turrets");
  for (std::size_t t = 0; t < turrets.size(); ++t) {
    const hfg_turret& tur = turrets[t];
    // Fire points are relative to the arm when it is valid, else to the base. The same subobject
    // gives both the offset and the parent group.
    int frame = valid_subobject(tur.arm_subobject) ? tur.arm_subobject : tur.base_subobject;
    if (!valid_subobject(frame)) continue;  // fire points of no subobject have no place
    // Turrets count from 1 and fire points from 0, so the first light is Turret01-Fp00. A skipped
    // turret still uses up its number.
    for (std::size_t f = 0; f < tur.fire_points.size(); ++f)
      cob.add_light(make_cob_light(cob_fire_point_name(static_cast<int>(t + 1), static_cast<int>(f)),
                                   group_id[static_cast<std::size_t>(frame)], counter++,
                                   (tur.fire_points[f] + get_subobject_offset(frame)) / scale, identity));
  }

  progress.step("Processing Engines");
  // Glow points count from 0 too, but take no subobject offset and hang on the base group.
  for (std::size_t t = 0; t < thrusters.size(); ++t)
    for (std::size_t g = 0; g < thrusters[t].points.size(); ++g)
      cob.add_light(make_cob_light(cob_glow_point_name(static_cast<int>(t + 1), static_cast<int>(g)), 999, counter++,
                                   thrusters[t].points[g].position / scale, identity));

  progress.step("Processing Special");
  for (const hfg_special& sp : specials)
    cob.add_light(make_cob_light(cob_special_light_name(sp.name), 999, counter++, sp.point / scale, identity));

  progress.step("Processing Paths");
  for (std::size_t p = 0; p < paths.size(); ++p) {
    int count = static_cast<int>(paths[p].verts.size());
    // Path vertices count from 1 and the name carries the total: the second of four on the first
    // path is Path01-04-02.
    for (int v = 0; v < count; ++v)
      cob.add_light(make_cob_light(cob_path_vertex_name(static_cast<int>(p + 1), count, v + 1), 999, counter++,
                                   paths[p].verts[static_cast<std::size_t>(v)].position / scale, identity));
  }

  progress.step("Saving to COB");
  std::vector<std::uint8_t> bytes = cob.write();
  // An empty result is how write() reports a scene it cannot store; the path is then left alone.
  if (bytes.empty() || !write_file_atomically(path, bytes)) return cob_save_failed;
  cob.clear();
  return cob_save_ok;
}
