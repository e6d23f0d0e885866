// hfg_file::compile_subobject: one model subobject into one "OBJ2" record.
#include <memory>

#include "model/hfg_file.h"
#include "pof/bsp_compile.h"
#include "pof/bsp_walk.h"
#include "pof/pof_file.h"

namespace {

int pof_movement_axis(int model_axis) {
  switch (model_axis) {
    case 1:
      return 0;  // x
    case 2:
      return 2;  // y
    case 3:
      return 1;  // z
    default:
      return -1;
  }
}

// The cached bytes of entry i, when they can stand in for a compile.
const hfg_bsp_cache* reusable_entry(const hfg_file& m, int i) {
  if (!m.bsp_cache_valid || i < 0 || static_cast<std::size_t>(i) >= m.bsp_cache.size()) return nullptr;
  const hfg_bsp_cache& e = m.bsp_cache[static_cast<std::size_t>(i)];
  if (e.changed || e.size < 0) return nullptr;
  if (e.size > 0 && (!e.data || e.data->size() < static_cast<std::size_t>(e.size))) return nullptr;
  // The entry is trusted only while it still describes the subobject: bytes
  // that hold another number of polygons (an edit that did not mark the
  // subobject, or bytes the reader could not take in whole) are stale, and
  // writing them would lose or resurrect geometry.
  std::vector<hfg_polygon> held;
  bsp_walk_result walk =
      e.size > 0 ? bsp_read_polygons(e.data->data(), static_cast<std::size_t>(e.size), held) : bsp_walk_result{};
  std::size_t faces = 0;
  for (const hfg_polygon& p : m.subobjects[static_cast<std::size_t>(i)].polygons)
    if (p.verts.size() >= 3 && polygon_is_finite(p)) ++faces;
  // Only bytes that read back cleanly are copied into a save: anything the
  // reader had to skip or repair would go into the new file as it stands.
  if (walk.damaged || walk.bad_references || walk.too_few_corners || walk.repeated_links || walk.unknown_records ||
      held.size() != faces)
    return nullptr;
  for (const hfg_polygon& p : held)
    if (p.texture < -1 || p.texture >= m.get_texture_count()) return nullptr;
  return &e;
}

}  // namespace

bool hfg_file::compile_subobject(int i, POF_Subobject& record, bool& recompiled, std::string* why) {
  const hfg_sobj& s = subobjects[static_cast<std::size_t>(i)];
  // The file never names a subobject it does not hold.
  record.parent = valid_subobject(s.parent) ? s.parent : -1;
  record.offset = pof_translate(s.offset);
  record.geometric_center = pof_translate(s.geometric_center);
  record.name = s.name;
  record.properties = s.properties;
  record.movement_type = s.movement_type == 1 ? 1 : -1;
  record.movement_axis = pof_movement_axis(s.movement_axis);
  record.reserved = 0;

  if (const hfg_bsp_cache* cached = reusable_entry(*this, i)) {
    record.bsp_data_size = cached->size;
    record.bsp_data = std::make_shared<std::vector<std::uint8_t>>();
    if (cached->size > 0)
      record.bsp_data->assign(cached->data->begin(), cached->data->begin() + cached->size);
    vector3d max{0, 0, 0}, min{0, 0, 0};
    if (!s.polygons.empty() && !s.polygons[0].verts.empty()) max = min = s.polygons[0].verts[0].point;
    for (const hfg_polygon& p : s.polygons)
      for (const hfg_polygon_vertex& v : p.verts) expand_bounding_box(max, min, v.point);
    record.bbox_min = vector3d{0.0f - max.x, min.y, min.z};
    record.bbox_max = vector3d{0.0f - min.x, max.y, max.z};
    record.radius = box_radius(record.bbox_max, record.bbox_min, vector3d{0, 0, 0});
    return true;
  }

  bsp_block_result block = compile_bsp_block(s.polygons, record.bbox_max, record.bbox_min, get_texture_count());
  if (block.refusal != bsp_compile_ok) {
    if (why) *why = bsp_refusal_reason(block);
    return false;
  }
  record.radius = box_radius(record.bbox_max, record.bbox_min, vector3d{0, 0, 0});
  record.bsp_data_size = static_cast<std::int32_t>(block.bytes.size());
  record.bsp_data = std::make_shared<std::vector<std::uint8_t>>(std::move(block.bytes));
  recompiled = true;
  if (bsp_cache_valid && static_cast<std::size_t>(i) < bsp_cache.size()) {
    hfg_bsp_cache& e = bsp_cache[static_cast<std::size_t>(i)];
    e.size = record.bsp_data_size;
    e.data = std::make_shared<std::vector<std::uint8_t>>(*record.bsp_data);
    e.changed = false;
  }
  return true;
}
