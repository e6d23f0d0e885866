// OpenGL side of the BSP debug drawing.
#pragma once

#include <cstddef>
#include <cstdint>

// The box's twelve edges as six closed line strips, in the current colour.
void bsp_draw_box(float x1, float y1, float z1, float x2, float y2, float z2);
// Draws the boxes reachable from record `start` of `size` BSP bytes.
int bsp_debug_render(const std::uint8_t* data, std::size_t size, std::size_t start);
