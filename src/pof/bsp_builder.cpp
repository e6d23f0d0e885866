/*
 * Turns a list of polygons into a binary tree by repeated halving of a box. generate_bsp_tree
 * takes the box of the vertices and times the work; bsp_build_node then selects the polygons whose
 * centre lies in its box, makes a leaf or chooses and balances a plane, and comes back to itself
 * through build_child for the two halves. Polygons travel as index lists, so the polygon array
 * must not change during a build and centres must be filled beforehand. Node boxes are computed on
 * the way back up, from vertices. Depth, leaf size, time and the error flag live in globals shared
 * by successive trees.
 */
#include "pof/bsp_builder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

std::uint32_t bsp_depth = 0;
std::uint32_t bsp_max_depth = 0;
// Starts at 1 because the one-polygon leaf in bsp_build_node is made without bsp_make_leaf, which
// is where this number is raised.
std::uint32_t bsp_max_polys_per_node = 1;
std::int64_t bsp_tree_gen_ms = 0;
std::atomic<bool> bsp_compile_error{false};

namespace {

constexpr float degenerate_extent = 0.0001f;
// Bounds the recursion and so the stack. Call number 501 still makes a leaf, so bsp_max_depth can
// read 501.
constexpr std::uint32_t depth_limit = 500;
constexpr int resplit_limit = 1000;
// k runs from 2 to this, which gives at most 15 moves of the plane.
constexpr int last_balance_try = 16;
// Measured between box corners. A child this close to its parent would face the same split again,
// so build_child ends the branch with a leaf.
constexpr float child_equals_parent = 0.001f;

// Bounds count as inside, so a centre on the face shared by two halves is in both. A centre that
// is not a number fails the comparisons and is in no box.
bool in_box(const vector3d& p, const vector3d& max, const vector3d& min) {
  return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
}

bool thin(const vector3d& max, const vector3d& min) {
  return std::fabs(max.x - min.x) < degenerate_extent || std::fabs(max.y - min.y) < degenerate_extent ||
         std::fabs(max.z - min.z) < degenerate_extent;
}

// A leaf that holds no polygon has no extent of its own: its zero box must
// not drag its parent's box out to the origin.
bool has_extent(const bsp_node_ptr& n) { return n && !(n->type == 1 && n->polys.empty()); }

// Counts one level for as long as it lives, so that the many early returns of bsp_build_node all
// restore the depth.
struct depth_guard {
  depth_guard() {
    ++bsp_depth;
    if (bsp_depth > bsp_max_depth) bsp_max_depth = bsp_depth;
  }
  ~depth_guard() { --bsp_depth; }
};

// `all` minus `taken`, both in the same order (taken is a subsequence).
std::vector<int> without(const std::vector<int>& all, const std::vector<int>& taken) {
  std::vector<int> rest;
  rest.reserve(all.size() - taken.size());
  std::size_t j = 0;
  for (int i : all) {
    if (j < taken.size() && taken[j] == i) {
      ++j;
      continue;
    }
    rest.push_back(i);
  }
  return rest;
}

// The child of a split over `box`, built from `selection` (the polygons of
// the parent's selection that fall to this side).
bsp_node_ptr build_child(const vector3d& max, const vector3d& min, const vector3d& parent_max,
                         const vector3d& parent_min, const std::vector<hfg_polygon>& polygons,
                         const std::vector<int>& selection) {
  if (distance(max, parent_max) < child_equals_parent && distance(min, parent_min) < child_equals_parent)
    return bsp_make_leaf(max, min, polygons, selection);
  // Unlike bsp_build_node, which returns null for an empty selection, this path can return a leaf
  // without polygons; has_extent exists for those.
  if (thin(max, min)) return bsp_make_leaf(max, min, polygons, selection);
  return bsp_build_node(max, min, polygons, selection);
}

// Null children add nothing, so a null root leaves the zeros in place. Polygons are summed at
// leaves, the nodes that hold them.
void collect_stats(const bsp_node_ptr& n, std::size_t level, bsp_tree_stats& s) {
  if (!n) return;
  ++s.nodes;
  s.depth = std::max(s.depth, level);
  if (n->type == 1) {
    ++s.leaves;
    s.leaf_polygons += n->polys.size();
    return;
  }
  collect_stats(n->front, level + 1, s);
  collect_stats(n->back, level + 1, s);
}

}  // namespace

// generate_bsp_tree clears bsp_depth alone; the other values build up from tree to tree until this
// is called.
void bsp_reset_statistics() {
  bsp_depth = 0;
  bsp_max_depth = 0;
  bsp_max_polys_per_node = 1;
  bsp_tree_gen_ms = 0;
  bsp_compile_error = false;
}

// Equal bounds on one axis are enough to be empty, and so are the inverted bounds that
// bsp_split_box gives for a plane outside the box.
bool bsp_box_empty(const vector3d& min, const vector3d& max) {
  return min.x >= max.x || min.y >= max.y || min.z >= max.z;
}

void polygon_bounds(int index, const std::vector<hfg_polygon>& polygons, vector3d& max, vector3d& min) {
  if (index < 0 || static_cast<std::size_t>(index) >= polygons.size()) return;
  const hfg_polygon& p = polygons[static_cast<std::size_t>(index)];
  if (p.verts.empty()) return;
  // Starting from the first vertex discards what the caller had in max and min, so an old box
  // cannot widen the result.
  max = min = p.verts[0].point;
  for (const hfg_polygon_vertex& v : p.verts) expand_bounding_box(max, min, v.point);
}

void polygon_list_bounds(const std::vector<int>& list, const std::vector<hfg_polygon>& polygons,
                         vector3d& max, vector3d& min) {
  bool first = true;
  for (int i : list) {
    vector3d pmax, pmin;
    // Tested here as well because polygon_bounds would leave pmax and pmin unset for such an
    // entry, and the union would then read them.
    bool has = i >= 0 && static_cast<std::size_t>(i) < polygons.size() &&
               !polygons[static_cast<std::size_t>(i)].verts.empty();
    if (!has) continue;
    polygon_bounds(i, polygons, pmax, pmin);
    if (first) {
      max = pmax;
      min = pmin;
      first = false;
    } else {
      expand_bounding_box(max, min, pmax);
      expand_bounding_box(max, min, pmin);
    }
  }
}

std::vector<int> bsp_polys_in_box(const vector3d& max, const vector3d& min,
                                  const std::vector<hfg_polygon>& polygons, const std::vector<int>& list) {
  std::vector<int> out;
  out.reserve(list.size());
  // Indices are used unchecked, so the list must hold valid ones, unlike in polygon_list_bounds.
  for (int i : list)
    if (in_box(polygons[static_cast<std::size_t>(i)].centre, max, min)) out.push_back(i);
  return out;
}

// Must apply the same test as bsp_polys_in_box: the plane is chosen by these counts and the
// polygons are then handed out by those lists.
int bsp_count_in_box(const vector3d& max, const vector3d& min, const std::vector<hfg_polygon>& polygons,
                     const std::vector<int>& list) {
  int n = 0;
  for (int i : list)
    if (in_box(polygons[static_cast<std::size_t>(i)].centre, max, min)) ++n;
  return n;
}

// For a box from (0, 0, 0) to (4, 2, 2) the axis is x and the plane x = 2, with the front box from
// 2 to 4 and the back box from 0 to 2. With centres at x = 1 and x = 3 the plane is again x = 2,
// however large the box around them is.
bsp_split bsp_split_plane(const vector3d& max, const vector3d& min, const vector3d* c0, const vector3d* c1) {
  vector3d extent, p;
  if (c0 && c1) {
    extent = vector3d{std::fabs(c0->x - c1->x), std::fabs(c0->y - c1->y), std::fabs(c0->z - c1->z)};
    p = (*c0 + *c1) / 2.0f;
  } else {
    extent = vector3d{std::fabs(max.x - min.x), std::fabs(max.y - min.y), std::fabs(max.z - min.z)};
    p = min + (max - min) / 2.0f;
  }
  int axis = (extent.x >= extent.y && extent.x >= extent.z) ? 0 : (extent.y >= extent.z ? 1 : 2);
  bsp_split s;
  vector3d_component(s.normal, axis) = 1.0f;
  s.point = p;
  s.front_max = max;
  s.front_min = min;
  vector3d_component(s.front_min, axis) = vector3d_component(p, axis);
  s.back_max = max;
  s.back_min = min;
  vector3d_component(s.back_max, axis) = vector3d_component(p, axis);
  return s;
}

// The plane is not clamped to the box. Past the maximum, with a positive normal, the front box
// comes out inverted and holds no centre.
void bsp_split_box(const vector3d& max, const vector3d& min, const vector3d& point, const vector3d& normal,
                   vector3d& front_max, vector3d& front_min, vector3d& back_max, vector3d& back_min) {
  front_max = back_max = max;
  front_min = back_min = min;
  int axis = normal.x != 0 ? 0 : (normal.y != 0 ? 1 : 2);
  float c = vector3d_component(point, axis);
  if (vector3d_component(normal, axis) > 0) {
    vector3d_component(front_min, axis) = c;
    vector3d_component(back_max, axis) = c;
  } else {
    vector3d_component(front_max, axis) = c;
    vector3d_component(back_min, axis) = c;
  }
}

bsp_node_ptr bsp_make_leaf(const vector3d& max, const vector3d& min, const std::vector<hfg_polygon>& polygons,
                           const std::vector<int>& list) {
  auto leaf = std::make_shared<bsp_tree_node>();
  leaf->type = 1;
  // Filters again by the box, so a caller may pass a list wider than the leaf.
  leaf->polys = bsp_polys_in_box(max, min, polygons, list);
  if (leaf->polys.size() > bsp_max_polys_per_node)
    bsp_max_polys_per_node = static_cast<std::uint32_t>(leaf->polys.size());
  // The box comes from the vertices and can stick out of (max, min), since polygons are placed by
  // centre. Without polygons it stays zero.
  polygon_list_bounds(leaf->polys, polygons, leaf->bbox_max, leaf->bbox_min);
  return leaf;
}

// A is the maximum corner and B the minimum. Returns null when no centre of `list` falls in the
// box, a leaf when the polygons cannot or need not be divided, and otherwise a split node.
bsp_node_ptr bsp_build_node(const vector3d& A, const vector3d& B, const std::vector<hfg_polygon>& polygons,
                            const std::vector<int>& list) {
  // A box without thickness (a flat panel, a single quad) cannot be split,
  // but its polygons are perfectly good data: keep them in one leaf.
  if (thin(A, B)) {
    std::vector<int> S = bsp_polys_in_box(A, B, polygons, list);
    if (S.empty()) return nullptr;
    return bsp_make_leaf(A, B, polygons, S);
  }
  // Placed after the thin test, so leaves made there do not count as a level.
  depth_guard depth;
  if (bsp_depth > depth_limit) {
    // The polygons are kept in one large leaf, so the tree stays complete; the flag reports that
    // it is coarser than intended.
    bsp_compile_error = true;
    return bsp_make_leaf(A, B, polygons, list);
  }

  std::vector<int> S = bsp_polys_in_box(A, B, polygons, list);
  if (S.empty()) return nullptr;
  if (S.size() == 1) {
    auto leaf = std::make_shared<bsp_tree_node>();
    leaf->type = 1;
    leaf->polys = S;
    polygon_bounds(S[0], polygons, leaf->bbox_max, leaf->bbox_min);
    return leaf;
  }
  const vector3d& c0 = polygons[static_cast<std::size_t>(S[0])].centre;
  if (S.size() == 2 && c0 == polygons[static_cast<std::size_t>(S[1])].centre)
    return bsp_make_leaf(A, B, polygons, S);

  auto N = std::make_shared<bsp_tree_node>();
  N->type = 0;
  N->bbox_max = A;
  N->bbox_min = B;
  // Two polygons are split halfway between their centres, which separates them at once; larger
  // sets start from the middle of the box.
  bsp_split sp = S.size() == 2 ? bsp_split_plane(A, B, &c0, &polygons[static_cast<std::size_t>(S[1])].centre)
                               : bsp_split_plane(A, B);
  int f = bsp_count_in_box(sp.front_max, sp.front_min, polygons, S);
  int b = bsp_count_in_box(sp.back_max, sp.back_min, polygons, S);

  // Every polygon on one side: split that side again, by its own extent.
  for (int tries = 0; (f == 0 || b == 0) && tries < resplit_limit; ++tries) {
    // With x the longest side, take a box from 0 to 8 and centres at 1, 1.5 and 3. The plane x = 4
    // leaves the front empty, so the back, 0 to 4, is split at 2, and the counts become one in
    // front and two behind.
    vector3d smax = b != 0 ? sp.back_max : sp.front_max;
    vector3d smin = b != 0 ? sp.back_min : sp.front_min;
    sp = bsp_split_plane(smax, smin);
    f = bsp_count_in_box(sp.front_max, sp.front_min, polygons, S);
    b = bsp_count_in_box(sp.back_max, sp.back_min, polygons, S);
  }
  if (f == 0 || b == 0) {
    bsp_compile_error = true;
    return bsp_make_leaf(A, B, polygons, S);
  }
  N->normal = sp.normal;
  N->point = sp.point;

  // Balance: move the plane into the fuller side by ever smaller steps. A
  // centre on the plane counts on both sides, so f + b can exceed |S|.
  const int total = static_cast<int>(S.size());
  for (int k = 2;; ++k) {
    // The allowed difference is 5 percent plus one. With 40 polygons that is 3, so 21 against 19
    // is accepted and 22 against 18 moves the plane.
    if (f + b == total && std::abs(f - b) <= 0.05 * (f + b) + 1) break;
    if (k > last_balance_try) break;
    // The extent of the whole box along the normal. For 36 the steps are 9, 4, 2.25 and so on,
    // towards the back when that side holds more.
    float e = dot(N->normal, A) - dot(N->normal, B);
    vector3d s = N->normal * e / static_cast<float>(k * k);
    if (f < b) s = -1.0f * s;
    N->point = N->point + s;
    // Recomputed from the whole box A, B. Until a first move, sp still holds the narrower halves
    // left by the resplit loop.
    bsp_split_box(A, B, N->point, N->normal, sp.front_max, sp.front_min, sp.back_max, sp.back_min);
    f = bsp_count_in_box(sp.front_max, sp.front_min, polygons, S);
    b = bsp_count_in_box(sp.back_max, sp.back_min, polygons, S);
  }

  // No progress: one side is the whole box and the other nothing.
  if (bsp_box_empty(sp.front_min, sp.front_max) && sp.back_max == A && sp.back_min == B)
    return bsp_make_leaf(sp.back_max, sp.back_min, polygons, S);
  if (bsp_box_empty(sp.back_min, sp.back_max) && sp.front_max == A && sp.front_min == B)
    return bsp_make_leaf(sp.front_max, sp.front_min, polygons, S);

  // A polygon whose centre lies on the plane belongs to both boxes; it goes
  // to the front only, so that it is written (and read back) once.
  std::vector<int> front_list = bsp_polys_in_box(sp.front_max, sp.front_min, polygons, S);
  // Relies on bsp_polys_in_box keeping the order of S.
  std::vector<int> back_list = without(S, front_list);
  N->front = build_child(sp.front_max, sp.front_min, A, B, polygons, front_list);
  N->back = build_child(sp.back_max, sp.back_min, A, B, polygons, back_list);

  // A split with one empty side adds nothing, so the child that exists takes the place of this
  // node.
  if (!N->front && !N->back) return nullptr;
  if (!N->front) return N->back;
  if (!N->back) return N->front;

  // Replaces the splitting box A, B by the union of what the children really cover. If neither has
  // an extent, A and B stay.
  bool fe = has_extent(N->front), be = has_extent(N->back);
  if (fe) {
    N->bbox_max = N->front->bbox_max;
    N->bbox_min = N->front->bbox_min;
    if (be) {
      expand_bounding_box(N->bbox_max, N->bbox_min, N->back->bbox_max);
      expand_bounding_box(N->bbox_max, N->bbox_min, N->back->bbox_min);
    }
  } else if (be) {
    N->bbox_max = N->back->bbox_max;
    N->bbox_min = N->back->bbox_min;
  }
  return N;
}

bsp_node_ptr generate_bsp_tree(const std::vector<hfg_polygon>& polygons, vector3d& max, vector3d& min) {
  std::vector<int> list(polygons.size());
  for (std::size_t i = 0; i < polygons.size(); ++i) list[i] = static_cast<int>(i);
  // This box is also the first selection box, so a centre has to lie inside it for its polygon to
  // enter the tree.
  polygon_list_bounds(list, polygons, max, min);
  auto start = std::chrono::steady_clock::now();
  bsp_depth = 0;
  bsp_node_ptr root = bsp_build_node(max, min, polygons, list);
  // Whole milliseconds are added per tree, so a tree built in less than one adds zero.
  bsp_tree_gen_ms +=
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  if (has_extent(root)) {
    expand_bounding_box(max, min, root->bbox_max);
    expand_bounding_box(max, min, root->bbox_min);
  }
  return root;
}

bsp_tree_stats measure_bsp_tree(const bsp_node_ptr& root) {
  bsp_tree_stats s;
  collect_stats(root, 1, s);
  return s;
}
