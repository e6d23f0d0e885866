// Helpers of the conversion of a COB or SCN scene into the model
// (hfg_file::load_cob), open to tests.
#pragma once

#include <string>
#include <vector>

#include "cob/cob_file.h"
#include "model/records.h"
#include "model/warning_sink.h"

enum cob_import_result {
  cob_import_ok = 0,
  cob_import_no_groups = -1,
  cob_import_insignia_not_triangles = -3,
  cob_import_group_without_polymodel = -5,
  cob_import_no_detail_level = -6,
  cob_import_not_binary = -7,    // not a binary COB file (an ASCII COB, or another file)
  cob_import_cannot_open = -8,
  cob_import_damaged = -9,       // a chunk, string or count runs past its chunk or the file
};

// In file order, the polymodels whose parent id is the group's id.
std::vector<int> cob_group_polymodels(const cob_file& cob, int group);

// For every polygon other than `skip`, its index once for each of its
// corners equal to `point`, in polygon order (a plain scan; the import uses
// cob_point_lookup, which gives the same lists).
std::vector<int> polygons_sharing_point(const std::vector<hfg_polygon>& polygons, const vector3d& point, int skip);

// The smoothing pass of one subobject: every corner whose smoothing is not
// -1 gets the mean of its face normal and the face normals of the polygons
// at its point whose angle to its own is within the smoothing angle.
void cob_smooth_polygons(std::vector<hfg_polygon>& polygons);

// Runs the polygon clean-up filter over a subobject's polygons; returns the
// number of polygons it could not correct (each reported to `warnings`).
int cob_filter_polygons(std::vector<hfg_polygon>& polygons, warning_sink* warnings);
