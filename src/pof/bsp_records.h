// The records of a subobject's BSP data, the geometry block inside every
// "OBJ2" chunk: one DEFPOINTS record (points and their normals), a tree of
// SORTNORM, BOUNDBOX and polygon records, and an end record. All numbers are
// little-endian and packed without gaps; coordinates are in POF space.
//
// Every record has a reader and a writer.
// - Readers take a cursor over the record's body (the bytes after the 8-byte
//   head, exactly size - 8 of them) together with the head's id and size.
//   They never read outside that cursor: a count or offset that leads
//   outside it throws load_error (from byte_cursor). They do not compare the
//   stored size with the fields.
// - Writers take a destination and the room left there. They write the whole
//   record and return its byte count, or write nothing and return 0 when the
//   record does not fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/io/byte_cursor.h"
#include "model/records.h"
#include "model/vector3d.h"

enum bsp_chunk_id : std::int32_t {
  BSP_EOF = 0,
  BSP_DEFPOINTS = 1,
  BSP_FLATPOLY = 2,
  BSP_TMAPPOLY = 3,
  BSP_SORTNORM = 4,
  BSP_BOUNDBOX = 5,
};

// Limits of the format: a point's normal count is one byte, and polygons name
// points and normals by i16 numbers.
constexpr int bsp_max_normals_per_point = 255;
constexpr int bsp_max_index = 32767;

// The 8-byte head of every record. `size` counts the whole record, head
// included, so the next record of a list starts at the record's start + size.
struct BSP_BlockHeader {
  std::int32_t id = 0;
  std::int32_t size = 0;

  // Reads id and size; returns 8.
  std::size_t read(byte_cursor& source);
  std::size_t write(std::uint8_t* dest, std::size_t room) const;
};

struct vertdata {
  vector3d point{0, 0, 0};
  std::vector<vector3d> norms;
};

// Points, each followed by its own normals. Normals are numbered block-wide
// in storage order: the k-th normal of point p is number
// (normal_counts[0] + ... + normal_counts[p - 1]) + k.
struct BSP_DefPoints {
  BSP_BlockHeader head{BSP_DEFPOINTS, 0};
  std::int32_t vertex_count = 0;
  std::int32_t normal_count = 0;  // sum of normal_counts
  std::int32_t offset = 0;        // start of the point data, from the record's start
  std::vector<std::uint8_t> normal_counts;
  std::vector<vertdata> vertex_data;

  // Takes the point data from where `offset` says, which need not be
  // directly after the counts. Returns compute_size().
  std::size_t read(byte_cursor body, std::int32_t id, std::int32_t size);
  // Sets head.size := compute_size() and writes the point data directly
  // after the counts. The result is the bytes actually written, which differs
  // from head.size when the counts and the normal lists disagree; callers
  // compare the two.
  std::size_t write(std::uint8_t* dest, std::size_t room);
  // 20 + 13 * vertex_count + 12 * (sum of normal_counts).
  std::size_t compute_size() const;
  // First normal number of point p (sum of the counts before it).
  std::int64_t first_normal(std::size_t p) const;
};

struct Flat_vertex {
  std::int16_t vertex_index = 0;
  std::int16_t normal_index = 0;
};

struct Tmap_vertex {
  std::int16_t vertex_index = 0;
  std::int16_t normal_index = 0;
  float u = 0;
  float v = 0;
};

// The record centre and radius of a polygon record, from the points its
// vertices name (by point number). The centre is the area-weighted mean of
// the triangles of consecutive vertex runs (0,1,2), (1,2,3), ...; when all
// runs have zero area, or there are fewer than three vertices, the plain
// vertex average. The radius is the distance between the per-axis maximum
// absolute vertex coordinates and the absolute centre (deliberately not the
// distance to the farthest vertex: the game's culling relies on this form).
// A vertex naming a point outside the list counts as the origin.
vector3d bsp_record_center(const std::vector<vector3d>& corners);
float bsp_record_radius(const vector3d& centre, const std::vector<vector3d>& corners);

struct BSP_FlatPoly {
  BSP_BlockHeader head{BSP_FLATPOLY, 0};
  vector3d normal{0, 0, 0};
  vector3d center{0, 0, 0};
  float radius = 0;
  std::int32_t vertex_count = 0;
  std::uint8_t red = 255, green = 0, blue = 0, pad = 0;
  std::vector<Flat_vertex> verts;

  // Returns 44 + 4 * vertex_count.
  std::size_t read(byte_cursor body, std::int32_t id, std::int32_t size);
  std::size_t write(std::uint8_t* dest, std::size_t room) const;
  std::size_t record_size() const { return 44 + 4 * verts.size(); }
  vector3d compute_center(const std::vector<vector3d>& points) const;
  float compute_radius(const vector3d& centre, const std::vector<vector3d>& points) const;
};

struct BSP_TmapPoly {
  BSP_BlockHeader head{BSP_TMAPPOLY, 0};
  vector3d normal{0, 0, 0};
  vector3d center{0, 0, 0};
  float radius = 0;
  std::int32_t vertex_count = 0;
  std::int32_t texture = 0;
  std::vector<Tmap_vertex> verts;

  // Returns 44 + 12 * vertex_count.
  std::size_t read(byte_cursor body, std::int32_t id, std::int32_t size);
  std::size_t write(std::uint8_t* dest, std::size_t room) const;
  std::size_t record_size() const { return 44 + 12 * verts.size(); }
  vector3d compute_center(const std::vector<vector3d>& points) const;
  float compute_radius(const vector3d& centre, const std::vector<vector3d>& points) const;
};

// A split node. The five offsets count from the start of this record; 0
// means the link is absent.
struct BSP_SortNorm {
  BSP_BlockHeader head{BSP_SORTNORM, 80};
  vector3d plane_normal{0, 0, 0};
  vector3d plane_point{0, 0, 0};
  std::int32_t reserved = 0;
  std::int32_t front = 0;
  std::int32_t back = 0;
  std::int32_t list1 = 0;
  std::int32_t list2 = 0;
  std::int32_t list3 = 0;
  vector3d bbox_min{0, 0, 0};
  vector3d bbox_max{0, 0, 0};

  // Returns 80.
  std::size_t read(byte_cursor body, std::int32_t id, std::int32_t size);
  std::size_t write(std::uint8_t* dest, std::size_t room) const;
};

// Opens a leaf list: BOUNDBOX, the leaf's polygon records, EOF.
struct BSP_BoundBox {
  BSP_BlockHeader head{BSP_BOUNDBOX, 32};
  vector3d min{0, 0, 0};
  vector3d max{0, 0, 0};

  // Returns 32.
  std::size_t read(byte_cursor body, std::int32_t id, std::int32_t size);
  std::size_t write(std::uint8_t* dest, std::size_t room) const;
};

// Byte sizes of the fixed records.
constexpr std::size_t bsp_eof_size = 8;
constexpr std::size_t bsp_sortnorm_size = 80;
constexpr std::size_t bsp_boundbox_size = 32;

// Where the tree builder places a model polygon (points in POF space): the
// area-weighted centre of the consecutive vertex runs; as soon as one run
// has zero area (as a float), the plain vertex average instead. A polygon
// without vertices gives the origin.
vector3d polygon_center(const hfg_polygon& polygon);
// The plain average of the vertex points; the origin for no vertices.
vector3d polygon_vertex_average(const hfg_polygon& polygon);
