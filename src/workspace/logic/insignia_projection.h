// Laying an insignia onto the model: the "Project" button's work, without
// the window.
#pragma once

#include <optional>

#include "model/hfg_file.h"
#include "model/records.h"

// Projects `generator` (its position in model coordinates) onto the polygons
// of the subobject of detail level `lod` of `model`. The generator works in
// that subobject's own frame, so its position is taken relative to the
// subobject's offset for the projection. The result is the insignia to show:
// `lod`, the generated faces (relative to the offset), the offset back in
// model coordinates, and `generator` as given.
// Nothing (nullopt) when `lod` names no detail level, the detail level names
// no subobject, or the generator refuses its settings (zero or parallel
// projection and up vectors, length or subdivision not positive).
std::optional<hfg_insig> project_insignia(const hfg_file& model, int lod,
                                          const hfg_insig_generator& generator);
