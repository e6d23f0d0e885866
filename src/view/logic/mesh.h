// The vertex data of one subobject's drawing buffers, built on the CPU: per
// texture index one list of fan triangles and one list of edge lines.
#pragma once

#include <vector>

#include "model/records.h"
#include "model/vector3d.h"

// One corner of a solid buffer: position (bytes 0-11), normal (12-23), u, v (24-31).
struct vbo_vertex {
  vector3d position;
  vector3d normal;
  float u, v;
};
static_assert(sizeof(vbo_vertex) == 32, "vbo_vertex is 32 bytes");

// Format tags recorded with each buffer (the interleaved-array names of the
// two layouts). Drawing always sets explicit pointers.
const int kSolidBufferFormat = 0x2A2B;
const int kLineBufferFormat = 0x2A21;

struct texture_mesh {
  std::vector<vbo_vertex> triangles;  // 3 corners per triangle
  std::vector<vector3d> lines;        // 2 points per edge
};

// The polygons of `sobj` whose texture is `texture_index`: a polygon of n
// corners gives the fan triangles (c0, ck, ck+1) and its n edges as a closed
// loop. Polygons with fewer than 3 corners enclose no area and give nothing
// (their edges would be degenerate or repeated).
texture_mesh build_texture_mesh(const hfg_sobj& sobj, int texture_index);
// The same for every polygon whose texture is outside 0 .. texture_count-1
// (drawn untextured; a bad index in a file must not make faces vanish).
texture_mesh build_untextured_mesh(const hfg_sobj& sobj, int texture_count);
// Every texture's mesh in one pass over the polygons: entries 0 .. count-1
// as build_texture_mesh, entry `count` as build_untextured_mesh.
std::vector<texture_mesh> build_all_texture_meshes(const hfg_sobj& sobj, int texture_count);
