// Compiling one subobject's polygons into its BSP byte block: the distinct
// points with their distinct normals (DEFPOINTS), the tree of the builder,
// and the packer that lays DEFPOINTS, tree and end record out in one buffer
// of exactly the measured size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/grid_cell.h"
#include "model/records.h"
#include "model/vector3d.h"
#include "pof/bsp_builder.h"
#include "pof/bsp_records.h"

// One distinct point of a subobject while compiling, with the distinct
// vertex normals met at it in order of first appearance.
struct point_normals {
  vector3d point{0, 0, 0};
  std::vector<vector3d> normals;
};

// Index of the first entry whose point equals p (within 0.0001 per
// component); -1 when none. A linear scan: the reference for the index below.
int find_point_normals(const std::vector<point_normals>& list, const vector3d& p);

// The distinct points of one subobject, collected vertex by vertex. Lookups
// go through a grid of cells wider than the equality tolerance, so they cost
// a few probes instead of a scan, and return exactly the entry the linear
// scan would (the lowest-numbered equal one).
class bsp_point_set {
 public:
  // Adds the vertex: a new entry for an unseen point, a new normal for an
  // unseen normal at that point. Returns the entry's index.
  int add_vertex(const vector3d& point, const vector3d& normal);
  // First entry equal to p, -1 when none.
  int find(const vector3d& p) const;
  // Block-wide number of the normal n at entry e, -1 when it is not there.
  std::int64_t normal_number(int e, const vector3d& n) const;
  // Fixes the block-wide normal numbering; call after the last add_vertex.
  void finish();

  const std::vector<point_normals>& entries() const { return entries_; }
  const std::vector<vector3d>& points() const { return points_; }
  std::size_t normal_total() const { return normal_total_; }
  std::size_t max_normals_at_a_point() const { return max_normals_; }

 private:
  using cell = grid_cell;
  using cell_hash = grid_cell_hash;
  static bool cell_of(const vector3d& p, cell& out);

  std::vector<point_normals> entries_;
  std::vector<vector3d> points_;
  std::vector<std::int64_t> first_normal_;
  std::unordered_map<cell, std::vector<int>, cell_hash> grid_;
  std::size_t normal_total_ = 0;
  std::size_t max_normals_ = 0;
};

// Fills the record from the entries; returns its size.
std::size_t make_defpoints(BSP_DefPoints& record, const std::vector<point_normals>& entries);
// Fill a polygon record from a polygon in POF space whose points and normals
// are all in the set. Return 44 + 4n or 44 + 12n.
std::size_t make_flatpoly(BSP_FlatPoly& record, const hfg_polygon& polygon, const bsp_point_set& points);
std::size_t make_tmappoly(BSP_TmapPoly& record, const hfg_polygon& polygon, const bsp_point_set& points);

// Bytes the packed node will take (8 for an absent node); marks every node
// it visits as sized.
std::size_t bsp_tree_size(const bsp_node_ptr& node, const std::vector<hfg_polygon>& polygons);

// Error bits of the packer. With the buffer sized by bsp_tree_size none
// arise; they guard against a size pass that disagrees with the writer.
enum bsp_pack_error : unsigned {
  bsp_pack_no_room_for_head = 0x01,
  bsp_pack_packed_twice = 0x02,
  bsp_pack_not_measured = 0x04,
  bsp_pack_leaf_overran = 0x08,
  bsp_pack_split_overran = 0x10,
  bsp_pack_leaf_too_big = 0x20,
  bsp_pack_split_too_big = 0x40,
};

// Writes the node depth first at `offset` of `buffer` (a split node as
// SORTNORM, three empty lists, the front subtree, the back subtree; a leaf
// as BOUNDBOX, its polygon records, EOF; an absent node as EOF). Returns the
// bytes written; nothing once an error bit is set.
std::size_t pack_bsp_tree(const bsp_node_ptr& node, std::size_t offset, std::vector<std::uint8_t>& buffer,
                          const std::vector<hfg_polygon>& polygons, const bsp_point_set& points,
                          unsigned& error_bits);

// Why a compile was refused (0 when it was not).
enum bsp_compile_refusal {
  bsp_compile_ok = 0,
  bsp_too_many_points,          // more points than an i16 number can name
  bsp_too_many_normals,         // more normals than an i16 number can name
  bsp_too_many_normals_at_point, // more than 255 normals at one point
  bsp_pack_failed,
  bsp_block_too_large,
};

// The whole block of one subobject from its polygons in model space: the
// polygons converted to POF space, their centres, DEFPOINTS, tree, packing.
// `box_max`/`box_min` come in as the start value of the builder's box (zero
// in a fresh record) and leave as the polygons' box grown by the tree's.
// With no polygons the tree is skipped (a 36-byte block, no error raised).
// Polygons of fewer than three corners are left out.
struct bsp_block_result {
  bsp_compile_refusal refusal = bsp_compile_ok;
  std::vector<std::uint8_t> bytes;
  bsp_tree_stats tree;
  int dropped = 0;  // polygons of fewer than three corners or not finite, left out
  // With a refusal: how many there were of what is over its limit (points,
  // normals, normals at the worst point, bytes).
  std::size_t over = 0;
};

// Why the block was refused, in words for the user: what is over which
// limit; empty when it was not refused.
std::string bsp_refusal_reason(const bsp_block_result& r);
// Polygons holding a number that is not finite are left out too (counted in
// `dropped`), and with `texture_count` not negative a texture index outside
// 0..texture_count-1 is written as none: the block never names a point, a
// normal or a texture that does not exist.
bsp_block_result compile_bsp_block(const std::vector<hfg_polygon>& model_polygons, vector3d& box_max,
                                   vector3d& box_min, int texture_count = -1);

// True when every point and normal of the polygon is a finite number.
bool polygon_is_finite(const hfg_polygon& p);
