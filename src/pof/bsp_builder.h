// The BSP tree builder: sorts the polygons of one subobject (or the shield
// triangles) into a binary tree of axis-aligned splitting planes and boxes.
// Polygons are placed by their centre point alone and never cut. Planes start
// in the middle of a box and are moved to balance the two sides.
//
// Boxes are passed as (maximum, minimum) pairs everywhere except
// bsp_box_empty, which takes (minimum, maximum).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/records.h"
#include "model/vector3d.h"

struct bsp_tree_node;
using bsp_node_ptr = std::shared_ptr<bsp_tree_node>;

struct bsp_tree_node {
  int type = 2;  // 0 split node, 1 leaf (a polygon list), 2 unset
  vector3d normal{0, 0, 0};
  vector3d point{0, 0, 0};
  std::vector<int> polys;
  vector3d bbox_min{0, 0, 0};
  vector3d bbox_max{0, 0, 0};
  bsp_node_ptr front, back;
  bool packed = false;  // set by the packer once written
  bool sized = false;   // set by the packer's size pass
  std::size_t size = 0; // packed bytes of the node and everything below, from the size pass
};

// Process-wide statistics, printed into the compile report. Only the save
// worker builds trees, one export at a time.
extern std::uint32_t bsp_depth;               // current depth; 0 at the start of each tree
extern std::uint32_t bsp_max_depth;           // deepest depth reached
extern std::uint32_t bsp_max_polys_per_node;  // most polygons in one leaf
extern std::int64_t bsp_tree_gen_ms;          // milliseconds spent building trees (monotonic clock)
// Raised when some tree hit the depth limit or held polygons it could not
// separate; read by the window after a save, cleared at the start of every
// save.
extern std::atomic<bool> bsp_compile_error;

// Resets the statistics and the error flag, as every export does first.
void bsp_reset_statistics();

// Builds the tree over every polygon (their `centre` fields already filled).
// (max, min) become the polygons' vertex box grown by the tree's box; with no
// polygons they keep the caller's values. Null for no polygons.
bsp_node_ptr generate_bsp_tree(const std::vector<hfg_polygon>& polygons, vector3d& max, vector3d& min);

bsp_node_ptr bsp_build_node(const vector3d& max, const vector3d& min,
                            const std::vector<hfg_polygon>& polygons, const std::vector<int>& list);
bsp_node_ptr bsp_make_leaf(const vector3d& max, const vector3d& min,
                           const std::vector<hfg_polygon>& polygons, const std::vector<int>& list);

// Indices of `list` whose polygon centre lies in the box, bounds included,
// in list order.
std::vector<int> bsp_polys_in_box(const vector3d& max, const vector3d& min,
                                  const std::vector<hfg_polygon>& polygons, const std::vector<int>& list);
int bsp_count_in_box(const vector3d& max, const vector3d& min, const std::vector<hfg_polygon>& polygons,
                     const std::vector<int>& list);

struct bsp_split {
  vector3d normal{0, 0, 0};
  vector3d point{0, 0, 0};
  vector3d front_max{0, 0, 0}, front_min{0, 0, 0};
  vector3d back_max{0, 0, 0}, back_min{0, 0, 0};
};

// A plane across the largest extent (ties favour x, then y) of the box, or,
// with two points given, of the two points, through the middle. The front
// side is the one the (positive) normal points to.
bsp_split bsp_split_plane(const vector3d& max, const vector3d& min, const vector3d* c0 = nullptr,
                          const vector3d* c1 = nullptr);
// The front and back halves of the box for an axis plane.
void bsp_split_box(const vector3d& max, const vector3d& min, const vector3d& point, const vector3d& normal,
                   vector3d& front_max, vector3d& front_min, vector3d& back_max, vector3d& back_min);
bool bsp_box_empty(const vector3d& min, const vector3d& max);

// Box of the polygon's vertex points; unchanged for an index outside the
// list or a polygon without vertices.
void polygon_bounds(int index, const std::vector<hfg_polygon>& polygons, vector3d& max, vector3d& min);
// Union of the listed polygons' boxes; unchanged when none has vertices.
void polygon_list_bounds(const std::vector<int>& list, const std::vector<hfg_polygon>& polygons,
                         vector3d& max, vector3d& min);

// Tree measures for reports and benchmarks: node count, leaf count and
// deepest level (the root is level 1).
struct bsp_tree_stats {
  std::size_t nodes = 0;
  std::size_t leaves = 0;
  std::size_t depth = 0;
  std::size_t leaf_polygons = 0;  // sum over leaves
};
bsp_tree_stats measure_bsp_tree(const bsp_node_ptr& root);
