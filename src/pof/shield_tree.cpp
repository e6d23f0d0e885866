/*
 * Turns the shield's triangles into polygons, has generate_bsp_tree sort them into a tree and
 * flattens that tree into one byte buffer stored on the POF. shield_tree_size and pack_shield_tree
 * walk the tree in the same way and must agree on every record's size, because the first sizes the
 * buffer the second fills.
 */
#include "pof/shield_tree.h"

#include <cstring>
#include <memory>

#include "pof/bsp_records.h"
#include "pof/pof_file.h"

namespace {

constexpr std::size_t split_record = 37;
constexpr std::size_t leaf_head = 33;

// Shifting the bytes out gives little-endian order on any host and needs no alignment.
void put_i32(std::uint8_t* p, std::int32_t v) {
  std::uint32_t u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
void put_vec3(std::uint8_t* p, const vector3d& v) {
  const float f[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i) {
    std::uint32_t u;
    std::memcpy(&u, &f[i], 4);
    put_i32(p + 4 * i, static_cast<std::int32_t>(u));
  }
}

}  // namespace

// A split over leaves of 2 and 1 faces takes 37 + 41 + 37 = 115 bytes.
std::size_t shield_tree_size(const bsp_node_ptr& node) {
  if (!node) return 0;
  if (node->type == 1) return leaf_head + 4 * node->polys.size();
  return split_record + shield_tree_size(node->front) + shield_tree_size(node->back);
}

std::size_t pack_shield_tree(const bsp_node_ptr& node, std::size_t offset, std::vector<std::uint8_t>& buffer) {
  if (!node || offset > buffer.size()) return 0;
  std::uint8_t* p = buffer.data() + offset;
  std::size_t room = buffer.size() - offset;
  if (node->type == 1) {
    std::size_t n = leaf_head + 4 * node->polys.size();
    if (n > room) return 0;
    p[0] = 1;
    put_i32(p + 1, static_cast<std::int32_t>(n));
    put_vec3(p + 5, node->bbox_min);
    put_vec3(p + 17, node->bbox_max);
    put_i32(p + 29, static_cast<std::int32_t>(node->polys.size()));
    for (std::size_t i = 0; i < node->polys.size(); ++i) put_i32(p + leaf_head + 4 * i, node->polys[i]);
    return n;
  }
  if (room < split_record) return 0;
  // The front subtree is packed first because its length places the back one: a front leaf of 2
  // faces takes 41 bytes, so the back link becomes 37 + 41 = 78. The buffer is not resized during
  // the recursion, so p stays valid.
  std::size_t front = pack_shield_tree(node->front, offset + split_record, buffer);
  std::size_t back = pack_shield_tree(node->back, offset + split_record + front, buffer);
  p[0] = 0;
  put_i32(p + 1, static_cast<std::int32_t>(split_record));
  put_vec3(p + 5, node->bbox_min);
  put_vec3(p + 17, node->bbox_max);
  put_i32(p + 29, static_cast<std::int32_t>(split_record));
  put_i32(p + 33, static_cast<std::int32_t>(split_record + front));
  return split_record + front + back;
}

void build_shield_collision_tree(POF& pof) {
  int faces = pof.get_shield_face_count();
  if (faces <= 0) return;
  std::vector<hfg_polygon> polygons(static_cast<std::size_t>(faces));
  for (int i = 0; i < faces; ++i) {
    hfg_polygon& poly = polygons[static_cast<std::size_t>(i)];
    int vertices[3], neighbors[3];
    pof.get_shield_face(i, poly.normal, vertices, neighbors);
    poly.verts.resize(3);
    for (int k = 0; k < 3; ++k) pof.get_shield_vertex(vertices[k], poly.verts[static_cast<std::size_t>(k)].point);
    poly.centre = polygon_center(poly);
  }
  vector3d max{0, 0, 0}, min{0, 0, 0};
  bsp_node_ptr root = generate_bsp_tree(polygons, max, min);
  // Measured before packing, since pack_shield_tree does not grow the buffer.
  std::size_t n = shield_tree_size(root);
  if (n == 0) return;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(n, 0);
  pack_shield_tree(root, 0, *bytes);
  pof.set_sldc(bytes, static_cast<int>(n));
}
