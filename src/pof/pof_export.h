// Helpers of the POF export (hfg_file::HBXSaveToPOF, declared with the model).
#pragma once

#include <cstdint>
#include <string>

#include "model/records.h"

// True when exactly two of a's corners each equal (within 0.0001 per
// component) some corner of b: the two triangles share one edge.
bool shield_tris_share_edge(const hfg_shield_triangle& a, const hfg_shield_triangle& b);

// The info string every save leaves in the model: program and compiler
// texts, then the builder's statistics and the milliseconds spent compiling.
std::string bsp_compile_report(std::int64_t compile_ms);
