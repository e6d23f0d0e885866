/*
 * Converts BSP records between their fields and packed bytes, and derives the centres and radii
 * that go with polygons. A record reader works on its own copy of a cursor over the body, so the
 * caller's position stays put, and it returns the size the layout implies while the stored one is
 * only kept in the head. A writer compares the full byte count with the room before it touches the
 * destination, so a failed write leaves no partial record. Record polygons find their corners
 * through point numbers into a shared list, whereas model polygons carry the points themselves and
 * get a centre by a slightly different rule.
 */
#include "pof/bsp_records.h"

#include <cmath>
#include <cstring>

namespace {

// Little-endian stores into a buffer the caller has already checked.
void put_i32(std::uint8_t* p, std::int32_t v) {
  // The shifts work on an unsigned copy, so negative values have defined results, and storing
  // single bytes makes the output independent of host byte order and alignment. For example 80
  // becomes the bytes 80, 0, 0, 0.
  std::uint32_t u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
void put_i16(std::uint8_t* p, std::int16_t v) {
  std::uint16_t u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}
void put_f32(std::uint8_t* p, float f) {
  std::uint32_t u;
  // Copies the bit pattern, so the stored float is exact; a cast would convert the value to an
  // integer instead.
  std::memcpy(&u, &f, 4);
  put_i32(p, static_cast<std::int32_t>(u));
}
void put_vec3(std::uint8_t* p, const vector3d& v) {
  put_f32(p, v.x);
  put_f32(p + 4, v.y);
  put_f32(p + 8, v.z);
}

// Indices come from i16 fields that a file may fill with anything, negative numbers included, so
// the sign is tested before the cast to an unsigned size.
vector3d corner(const std::vector<vector3d>& points, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= points.size()) return vector3d{0, 0, 0};
  return points[static_cast<std::size_t>(index)];
}

vector3d plain_average(const std::vector<vector3d>& corners) {
  vector3d sum{0, 0, 0};
  if (corners.empty()) return sum;
  for (const vector3d& p : corners) sum += p;
  return sum / static_cast<float>(corners.size());
}

// Needs only a vertex_index member, so both polygon record types share it. The result has one
// corner per vertex in the same order, repeats included, because the centre is built from runs of
// neighbours.
template <class Vertex>
std::vector<vector3d> record_corners(const std::vector<Vertex>& verts, const std::vector<vector3d>& points) {
  std::vector<vector3d> corners;
  corners.reserve(verts.size());
  for (const Vertex& v : verts) corners.push_back(corner(points, v.vertex_index));
  return corners;
}

// Vertex count of a polygon record read from a file, checked against the
// bytes that remain for its vertex list.
std::size_t vertex_list_count(byte_cursor& body, std::int32_t n, std::size_t vertex_size) {
  return body.count(n, vertex_size, "polygon vertex count");
}

}  // namespace

// Takes the cursor by reference, unlike the record readers: the caller's cursor ends up just
// behind the head, at the start of the body.
std::size_t BSP_BlockHeader::read(byte_cursor& source) {
  id = source.i32("BSP record id");
  size = source.i32("BSP record size");
  return 8;
}

std::size_t BSP_BlockHeader::write(std::uint8_t* dest, std::size_t room) const {
  if (room < 8) return 0;
  put_i32(dest, id);
  put_i32(dest + 4, size);
  return 8;
}

// DEFPOINTS --------------------------------------------------------------

std::size_t BSP_DefPoints::read(byte_cursor body, std::int32_t id, std::int32_t size) {
  head.id = id;
  head.size = size;
  vertex_count = body.i32("DEFPOINTS vertex count");
  normal_count = body.i32("DEFPOINTS normal count");
  offset = body.i32("DEFPOINTS offset");
  // Each point takes at least its count byte and its 12-byte position.
  std::size_t nv = body.count(vertex_count, 13, "DEFPOINTS vertex count");
  normal_counts = body.byte_vector(nv, "DEFPOINTS normal counts");
  // The offset counts from the record's start but the cursor begins after the 8-byte head, hence
  // the subtraction of 8 below. With 10 points and no gap the offset is 30 and the seek goes to
  // 22. Anything under 8 would wrap around as an unsigned number.
  if (offset < 8) throw load_error("DEFPOINTS point data before the record", body.offset());
  body.seek(static_cast<std::size_t>(offset) - 8);
  vertex_data.assign(nv, vertdata{});
  for (std::size_t i = 0; i < nv; ++i) {
    vertex_data[i].point = body.vec3("DEFPOINTS point");
    std::size_t nn = normal_counts[i];
    // Checks the whole normal list of this point before making space for it, so a short body fails
    // here and not halfway through the list.
    body.require(12 * nn, "DEFPOINTS normals");
    vertex_data[i].norms.resize(nn);
    for (std::size_t k = 0; k < nn; ++k) vertex_data[i].norms[k] = body.vec3("DEFPOINTS normal");
  }
  return compute_size();
}

// Works from vertex_count and the count bytes, not from vertex_data; a negative vertex_count
// counts as zero. Two points with 1 and 3 normals give 20 + 26 + 48 = 94.
std::size_t BSP_DefPoints::compute_size() const {
  std::size_t normals = 0;
  for (std::uint8_t c : normal_counts) normals += c;
  std::size_t nv = vertex_count > 0 ? static_cast<std::size_t>(vertex_count) : 0;
  return 20 + 13 * nv + 12 * normals;
}

// With counts 2, 1, 3 the normals of point 2 start at number 3. A point number past the end gives
// the total of all counts.
std::int64_t BSP_DefPoints::first_normal(std::size_t p) const {
  std::int64_t f = 0;
  for (std::size_t i = 0; i < p && i < normal_counts.size(); ++i) f += normal_counts[i];
  return f;
}

std::size_t BSP_DefPoints::write(std::uint8_t* dest, std::size_t room) {
  head.size = static_cast<std::int32_t>(compute_size());
  // Measures the lists that are really about to be written, since this sum and not head.size must
  // fit the room. head.size has already been updated even when the write is then refused.
  std::size_t bytes = 20 + normal_counts.size();
  for (const vertdata& v : vertex_data) bytes += 12 + 12 * v.norms.size();
  if (bytes > room) return 0;
  put_i32(dest, BSP_DEFPOINTS);
  put_i32(dest + 4, head.size);
  put_i32(dest + 8, vertex_count);
  put_i32(dest + 12, normal_count);
  // The offset goes out as it stands while the points follow the counts directly, so the caller
  // must have set it to 20 plus the number of count bytes.
  put_i32(dest + 16, offset);
  std::uint8_t* p = dest + 20;
  // An empty vector may hand out a null pointer, which memcpy does not accept even for zero bytes.
  if (!normal_counts.empty()) std::memcpy(p, normal_counts.data(), normal_counts.size());
  p += normal_counts.size();
  for (const vertdata& v : vertex_data) {
    put_vec3(p, v.point);
    p += 12;
    for (const vector3d& n : v.norms) {
      put_vec3(p, n);
      p += 12;
    }
  }
  return bytes;
}

// Centre and radius of polygon records -------------------------------------

vector3d bsp_record_center(const std::vector<vector3d>& corners) {
  if (corners.size() < 3) return plain_average(corners);
  vector3d sum{0, 0, 0};
  float weights = 0;
  // The runs overlap instead of forming a fan, so the result depends on vertex order. The unit
  // square (0,0), (1,0), (1,1), (0,1) has runs centred at (2/3, 1/3) and (2/3, 2/3) with equal
  // weight, giving (2/3, 1/2) and not the middle.
  for (std::size_t i = 0; i + 2 < corners.size(); ++i) {
    const vector3d& a = corners[i];
    const vector3d& b = corners[i + 1];
    const vector3d& c = corners[i + 2];
    // This is twice the triangle's area; the factor cancels in the final division.
    float w = magnitude(cross(b - a, c - a));
    vector3d centroid = (a + b + c) / 3.0f;
    sum += w * centroid;
    weights += w;
  }
  // No run with area: there is no weighted centre, and a division by zero
  // would write non-numbers into the file.
  if (!(weights > 0)) return plain_average(corners);
  // Reached only with a positive weight, because the negated test above also sends a NaN sum to
  // the plain average.
  return sum * (1.0f / weights);
}

float bsp_record_radius(const vector3d& centre, const std::vector<vector3d>& corners) {
  if (corners.empty()) return 0;
  // Signs are dropped per axis before the comparison with the centre. For the unit square with
  // centre (2/3, 1/2) the maxima are (1, 1), so the radius is sqrt(1/9 + 1/4), about 0.60,
  // although the farthest corner is about 0.83 away.
  vector3d m{std::fabs(corners[0].x), std::fabs(corners[0].y), std::fabs(corners[0].z)};
  for (const vector3d& p : corners) {
    if (std::fabs(p.x) > m.x) m.x = std::fabs(p.x);
    if (std::fabs(p.y) > m.y) m.y = std::fabs(p.y);
    if (std::fabs(p.z) > m.z) m.z = std::fabs(p.z);
  }
  float dx = m.x - std::fabs(centre.x);
  float dy = m.y - std::fabs(centre.y);
  float dz = m.z - std::fabs(centre.z);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// FLATPOLY ---------------------------------------------------------------

std::size_t BSP_FlatPoly::read(byte_cursor body, std::int32_t id, std::int32_t size) {
  head.id = id;
  head.size = size;
  normal = body.vec3("FLATPOLY normal");
  center = body.vec3("FLATPOLY centre");
  radius = body.f32("FLATPOLY radius");
  vertex_count = body.i32("FLATPOLY vertex count");
  red = body.u8();
  green = body.u8();
  blue = body.u8();
  pad = body.u8();
  // Called only after the colour bytes are consumed, so that the count is held against the bytes
  // left for vertices alone.
  std::size_t n = vertex_list_count(body, vertex_count, 4);
  verts.resize(n);
  for (Flat_vertex& v : verts) {
    v.vertex_index = body.i16("FLATPOLY vertex");
    v.normal_index = body.i16("FLATPOLY vertex");
  }
  return 44 + 4 * n;
}

std::size_t BSP_FlatPoly::write(std::uint8_t* dest, std::size_t room) const {
  std::size_t bytes = record_size();
  if (bytes > room) return 0;
  put_i32(dest, BSP_FLATPOLY);
  put_i32(dest + 4, static_cast<std::int32_t>(bytes));
  put_vec3(dest + 8, normal);
  put_vec3(dest + 20, center);
  put_f32(dest + 32, radius);
  // The count comes from the list, as the record size does, so the two agree in the output even if
  // vertex_count was not kept up to date.
  put_i32(dest + 36, static_cast<std::int32_t>(verts.size()));
  dest[40] = red;
  dest[41] = green;
  dest[42] = blue;
  dest[43] = pad;
  std::uint8_t* p = dest + 44;
  for (const Flat_vertex& v : verts) {
    put_i16(p, v.vertex_index);
    put_i16(p + 2, v.normal_index);
    p += 4;
  }
  return bytes;
}

vector3d BSP_FlatPoly::compute_center(const std::vector<vector3d>& points) const {
  return bsp_record_center(record_corners(verts, points));
}

float BSP_FlatPoly::compute_radius(const vector3d& centre, const std::vector<vector3d>& points) const {
  return bsp_record_radius(centre, record_corners(verts, points));
}

// TMAPPOLY ---------------------------------------------------------------

std::size_t BSP_TmapPoly::read(byte_cursor body, std::int32_t id, std::int32_t size) {
  head.id = id;
  head.size = size;
  normal = body.vec3("TMAPPOLY normal");
  center = body.vec3("TMAPPOLY centre");
  radius = body.f32("TMAPPOLY radius");
  vertex_count = body.i32("TMAPPOLY vertex count");
  texture = body.i32("TMAPPOLY texture");
  // The texture number sits between the count and the vertices and must be read before this check.
  std::size_t n = vertex_list_count(body, vertex_count, 12);
  verts.resize(n);
  for (Tmap_vertex& v : verts) {
    v.vertex_index = body.i16("TMAPPOLY vertex");
    v.normal_index = body.i16("TMAPPOLY vertex");
    v.u = body.f32("TMAPPOLY u");
    v.v = body.f32("TMAPPOLY v");
  }
  return 44 + 12 * n;
}

std::size_t BSP_TmapPoly::write(std::uint8_t* dest, std::size_t room) const {
  std::size_t bytes = record_size();
  if (bytes > room) return 0;
  put_i32(dest, BSP_TMAPPOLY);
  put_i32(dest + 4, static_cast<std::int32_t>(bytes));
  put_vec3(dest + 8, normal);
  put_vec3(dest + 20, center);
  put_f32(dest + 32, radius);
  put_i32(dest + 36, static_cast<std::int32_t>(verts.size()));
  put_i32(dest + 40, texture);
  std::uint8_t* p = dest + 44;
  for (const Tmap_vertex& v : verts) {
    put_i16(p, v.vertex_index);
    put_i16(p + 2, v.normal_index);
    put_f32(p + 4, v.u);
    put_f32(p + 8, v.v);
    p += 12;
  }
  return bytes;
}

vector3d BSP_TmapPoly::compute_center(const std::vector<vector3d>& points) const {
  return bsp_record_center(record_corners(verts, points));
}

float BSP_TmapPoly::compute_radius(const vector3d& centre, const std::vector<vector3d>& points) const {
  return bsp_record_radius(centre, record_corners(verts, points));
}

// SORTNORM and BOUNDBOX --------------------------------------------------

std::size_t BSP_SortNorm::read(byte_cursor body, std::int32_t id, std::int32_t size) {
  head.id = id;
  head.size = size;
  plane_normal = body.vec3("SORTNORM normal");
  plane_point = body.vec3("SORTNORM point");
  reserved = body.i32("SORTNORM reserved");
  // The links are stored as read, without following them or checking their range; whoever walks
  // the tree has to do that.
  front = body.i32("SORTNORM front");
  back = body.i32("SORTNORM back");
  list1 = body.i32("SORTNORM list");
  list2 = body.i32("SORTNORM list");
  list3 = body.i32("SORTNORM list");
  bbox_min = body.vec3("SORTNORM box");
  bbox_max = body.vec3("SORTNORM box");
  return bsp_sortnorm_size;
}

std::size_t BSP_SortNorm::write(std::uint8_t* dest, std::size_t room) const {
  if (room < bsp_sortnorm_size) return 0;
  put_i32(dest, BSP_SORTNORM);
  put_i32(dest + 4, static_cast<std::int32_t>(bsp_sortnorm_size));
  put_vec3(dest + 8, plane_normal);
  put_vec3(dest + 20, plane_point);
  put_i32(dest + 32, reserved);
  // A parent's links depend on the sizes of its subtrees, so they must be final before this call;
  // nothing here computes them.
  put_i32(dest + 36, front);
  put_i32(dest + 40, back);
  put_i32(dest + 44, list1);
  put_i32(dest + 48, list2);
  put_i32(dest + 52, list3);
  put_vec3(dest + 56, bbox_min);
  put_vec3(dest + 68, bbox_max);
  return bsp_sortnorm_size;
}

std::size_t BSP_BoundBox::read(byte_cursor body, std::int32_t id, std::int32_t size) {
  head.id = id;
  head.size = size;
  min = body.vec3("BOUNDBOX min");
  max = body.vec3("BOUNDBOX max");
  return bsp_boundbox_size;
}

std::size_t BSP_BoundBox::write(std::uint8_t* dest, std::size_t room) const {
  if (room < bsp_boundbox_size) return 0;
  put_i32(dest, BSP_BOUNDBOX);
  put_i32(dest + 4, static_cast<std::int32_t>(bsp_boundbox_size));
  put_vec3(dest + 8, min);
  put_vec3(dest + 20, max);
  return bsp_boundbox_size;
}

// Model polygons -----------------------------------------------------------

vector3d polygon_vertex_average(const hfg_polygon& polygon) {
  vector3d sum{0, 0, 0};
  if (polygon.verts.empty()) return sum;
  for (const hfg_polygon_vertex& v : polygon.verts) sum += v.point;
  return sum / static_cast<float>(polygon.verts.size());
}

namespace {

// Differs from bsp_record_center in that a single flat run discards the weighting altogether. For
// (0,0), (1,0), (2,0), (2,2), (0,2) the first run is collinear, so the result is the average (1,
// 0.8), where the record version skips that run and gives (13/9, 10/9).
vector3d weighted_center(const hfg_polygon& polygon) {
  const std::vector<hfg_polygon_vertex>& p = polygon.verts;
  if (p.size() < 3) return polygon_vertex_average(polygon);
  vector3d sum{0, 0, 0};
  float weights = 0;
  for (std::size_t i = 0; i + 2 < p.size(); ++i) {
    const vector3d& a = p[i].point;
    const vector3d& b = p[i + 1].point;
    const vector3d& c = p[i + 2].point;
    float w = magnitude(cross(b - a, c - a));
    if (w == 0.0f) return polygon_vertex_average(polygon);
    sum += w * ((a + b + c) / 3.0f);
    weights += w;
  }
  // No zero division is possible here: there was at least one run, and a run of zero weight has
  // already returned.
  return sum * (1.0f / weights);
}

}  // namespace

vector3d polygon_center(const hfg_polygon& polygon) {
  vector3d c = weighted_center(polygon);
  if (polygon.verts.empty()) return c;
  // Rounding can put the mean of a polygon lying in a box face a few units
  // in the last place outside its own corners, and so outside every box the
  // tree builder makes: the polygon would silently drop out of the tree.
  vector3d max = polygon.verts[0].point, min = max;
  for (const hfg_polygon_vertex& v : polygon.verts) expand_bounding_box(max, min, v.point);
  // Clamps each axis to the polygon's own extent. For a polygon lying in the plane z = 5 both
  // limits are 5, so the centre's z becomes exactly 5.
  for (int i = 0; i < 3; ++i) {
    float& x = vector3d_component(c, i);
    if (x > vector3d_component(max, i)) x = vector3d_component(max, i);
    if (x < vector3d_component(min, i)) x = vector3d_component(min, i);
  }
  return c;
}
