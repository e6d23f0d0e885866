// Helpers of the export of the model as a COB file (hfg_file::save_cob),
// open to tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cob/cob_file.h"

// The index in `list` of the material for a texture and a smoothing value:
// the first whose texture is texture + extension and whose facet and angle
// are those cob_facet_for_smoothing gives; otherwise a new material is
// appended with the counter's value as id and its index as number, and the
// counter rises by one.
int find_or_add_cob_material(std::vector<cob_material>& list, const std::string& texture, std::int32_t parent_id,
                             std::int32_t& id_counter, float smoothing, const std::string& extension);
