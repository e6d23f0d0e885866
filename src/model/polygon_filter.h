// Polygon clean-up for imported meshes: splits concave, warped and oversized
// polygons along diagonals until every piece is convex, nearly planar and has
// at most 20 corners. Works on a plain polygon list and never shows a window:
// a polygon it cannot split is reported to the warning sink and left as it
// is. Safe to run on a worker thread.
#pragma once

#include <vector>

#include "model/records.h"
#include "model/vector3d.h"
#include "model/warning_sink.h"

// The text reported (once per polygon) for a polygon without a usable
// diagonal, and the caption the program shows it under.
extern const char* const uncorrectable_geometry_message;
extern const char* const uncorrectable_geometry_caption;

// Filters every polygon of the list, including the pieces appended while it
// runs. Pieces are appended at the end; existing indices never change, so
// references to polygons stay valid. Returns the number of polygons that
// could not be corrected (each reported once to `warnings`, if given).
int filter_geometry(std::vector<hfg_polygon>& polygons, warning_sink* warnings = nullptr);

// Examines polygon i and splits it as needed. Returns false when it found a
// polygon it could not correct.
bool filter_polygon(std::vector<hfg_polygon>& polygons, int i, warning_sink* warnings = nullptr);

// Splits polygon i at one of the listed corners along the first valid
// diagonal; `d` is the polygon's winding normal. True when it split; false
// when the list is empty or no valid diagonal exists.
bool fix_polygon(std::vector<hfg_polygon>& polygons, int i, const std::vector<int>& corners,
                 const vector3d& d);

// Splits polygon i along the diagonal between corners u and w: polygon i
// keeps corners lo..hi, the appended copy keeps 0..lo and hi..n-1. Refuses
// (false, nothing changed) for a triangle, neighbouring corners or an index
// outside the polygon.
bool split_polygon(std::vector<hfg_polygon>& polygons, int i, int u, int w);

// True when segment p1-p2 and segment q1-q2 pass each other: the closest
// points of their two lines do not both lie on the segments (so segments
// out of plane that cross when seen from the side do not pass). Parallel
// segments pass unless they overlap on one line; a segment of zero length
// never passes. The optional outputs receive the
// closest points of the two lines when they are not parallel.
bool segments_clear(const vector3d& p1, const vector3d& p2, const vector3d& q1, const vector3d& q2,
                    vector3d* out1 = nullptr, vector3d* out2 = nullptr);

// Counter-clockwise angle about n, in [0, 2 pi), from direction c->a to
// direction c->b; not a number when a or b coincides with c.
float edge_angle(const vector3d& a, const vector3d& b, const vector3d& c, const vector3d& n);
