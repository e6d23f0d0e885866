// The kinds of model data the workspace shows: the chunk type of a tree item,
// of a chunk-panel host and of the view's current chunk. The numbers are
// stored nowhere but are shared with the view, which knows some of them.
#pragma once

enum : int {
  CHUNK_HEADER = 1,
  CHUNK_ACEN = 4,
  CHUNK_TXTR = 5,
  CHUNK_SOBJ = 6,
  CHUNK_PINF = 7,
  CHUNK_EYE = 8,
  CHUNK_SPCL = 9,
  // Weapon points of either kind: no tree item carries it; a host asked for
  // it shows the gun points.
  CHUNK_WPNT = 10,
  CHUNK_GPNT = 11,
  CHUNK_MPNT = 12,
  CHUNK_TGUN = 14,
  CHUNK_DOCK = 16,
  CHUNK_FUEL = 17,
  CHUNK_SHLD = 19,
  CHUNK_INSG = 20,
  CHUNK_PATH = 22,
  CHUNK_GLOW = 24,
};
