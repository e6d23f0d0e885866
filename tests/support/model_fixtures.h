// Small models that use every record kind, for round trips and fix-ups.
#pragma once

#include <vector>

#include "model/hfg_file.h"

// A model that fills every list and field the HBX file stores.
hfg_file make_rich_model();

// A polygon through `points` whose face and corner normals are `normal`.
hfg_polygon polygon_of(const std::vector<vector3d>& points, const vector3d& normal);
