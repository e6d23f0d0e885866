// OpenGL drawing of overlay points (marker spheres, strips, normals) and of
// the auto-grid. Needs the view's context current.
#pragma once

#include <vector>

#include "model/records.h"
#include "view/logic/geo_sphere.h"
#include "view/logic/grid.h"
#include "view/logic/overlay.h"

class hfg_file;

// One sphere in immediate mode; rebuilds `sphere` to `level` levels first
// when it has fewer.
void geo_sphere_draw(geo_sphere& sphere, const vector3d& position, float radius, int level, packed_color color);
// The level's triangle corners as a position-only buffer (stride 12); id 0
// when the level is empty or the driver has no vertex buffers.
vertex_buffer geo_sphere_make_vertex_buffer(const geo_sphere& sphere, int level);
void delete_vertex_buffer(vertex_buffer& b);

// Draws `set` (radii of sets without their own radius are replaced by the
// model's marker size). Uses `sphere_buffer` when it holds a buffer, the
// immediate `sphere` otherwise.
void draw_point_overlays(const hfg_file& model, overlay_point_set& set, int selected_list, int selected_item,
                         geo_sphere& sphere, const vertex_buffer& sphere_buffer);

// The grid lines in white, each width once.
void draw_grid_segments(const std::vector<grid_segment>& lines);
