/*
 * Projects an insignia in the subobject's frame, then moves the result back to model coordinates.
 */
#include "workspace/logic/insignia_projection.h"

std::optional<hfg_insig> project_insignia(const hfg_file& model, int lod,
                                          const hfg_insig_generator& generator) {
  if (lod < 0 || lod >= model.get_detail_level_count()) return std::nullopt;
  const int s = model.header.detail_levels[static_cast<size_t>(lod)];
  if (!model.valid_subobject(s)) return std::nullopt;
  const hfg_sobj& sobj = model.subobjects[static_cast<size_t>(s)];

  hfg_insig insignia;
  insignia.lod = lod;
  insignia.generator = generator;
  // With a subobject offset of z 10, a generator at z 12 works at z 2; the offset is added back to
  // the result below.
  insignia.generator.position -= sobj.offset;
  if (!insignia.generate(sobj.polygons, insignia.generator.merge_threshold)) return std::nullopt;
  insignia.offset += sobj.offset;
  // Puts back the unshifted generator, so that a later projection does not subtract the offset
  // twice.
  insignia.generator = generator;
  return insignia;
}
