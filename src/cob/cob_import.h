// Helpers of the conversion of a COB or SCN scene into the model
// (hfg_file::load_cob), open to tests.
#pragma once

#include <string>
#include <vector>

#include "cob/cob_file.h"
#include "model/cob_result.h"
#include "model/records.h"
#include "model/warning_sink.h"


// In file order, the polymodels whose parent id is the group's id.
std::vector<int> cob_group_polymodels(const cob_file& cob, int group);

// For every polygon other than `skip`, its index once for each of its
// corners equal to `point`, in polygon order (a plain scan; the import uses
// cob_point_lookup, which gives the same lists).
std::vector<int> polygons_sharing_point(const std::vector<hfg_polygon>& polygons, const vector3d& point, int skip);

// The smoothing pass of one subobject: every corner whose smoothing is not
// -1 gets the mean of its face normal and the face normals of the polygons
// at its point whose angle to its own is within the smoothing angle.
// `corner_vertex`, when not empty, gives every corner (in polygon order) a
// vertex number, an index into `vertex_points` whose point has exactly the
// corner's bits, as the file's vertex numbers do; each vertex is then
// looked up once. The result is the same with or without them.
void cob_smooth_polygons(std::vector<hfg_polygon>& polygons, std::vector<int> corner_vertex = {},
                         const std::vector<vector3d>& vertex_points = {});

// Runs the polygon clean-up filter over a subobject's polygons; returns the
// number of polygons it could not correct (each reported to `warnings`).
int cob_filter_polygons(std::vector<hfg_polygon>& polygons, warning_sink* warnings);
