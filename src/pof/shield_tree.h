// The shield collision tree ("SLDC"): the tree builder's tree over the shield
// faces, written in its own compact form (not the BSP records). Every offset
// counts from the start of the node record that holds it; little-endian,
// packed, so the i32 fields sit at odd offsets.
//
//   split (37 bytes, then its subtrees): u8 kind 0, i32 size 37,
//     vec3 bbox_min, vec3 bbox_max, i32 front (37), i32 back (37 + front bytes)
//   leaf (33 + 4n bytes): u8 kind 1, i32 size, vec3 bbox_min, vec3 bbox_max,
//     i32 n, n x i32 face index
//   absent node: no bytes at all
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pof/bsp_builder.h"

class POF;

std::size_t shield_tree_size(const bsp_node_ptr& node);
// Writes the node at `offset` and its subtrees after it; returns the bytes
// written. The caller sizes the buffer with shield_tree_size; a node that
// would not fit is not written (and 0 returned).
std::size_t pack_shield_tree(const bsp_node_ptr& node, std::size_t offset, std::vector<std::uint8_t>& buffer);

// Builds the tree over the object's shield faces (one triangle per face, in
// face order, so a polygon index is a face index) and stores it with
// POF::set_sldc. Nothing is built when there is no face.
void build_shield_collision_tree(POF& pof);
