/*
 * Compiles polygons into the bytes of one BSP block: a table of distinct points with their
 * normals, then the packed tree, then an end record. compile_bsp_block works on a filtered,
 * translated copy, gathers vertices in a bsp_point_set, refuses what the format cannot number,
 * builds the tree, measures it and packs it. Records name points and normals by their number in
 * the set, so the set must be complete and finish() called before a polygon record is made.
 * bsp_tree_size must run before pack_bsp_tree and predict exactly what it writes. A failure comes
 * back as a refusal code, which bsp_refusal_reason puts into words.
 */
#include "pof/bsp_compile.h"

#include <cmath>
#include <limits>

#include "pof/pof_file.h"

namespace {

// Far wider than the equality tolerance, so that two equal points always lie
// in the same or in neighbouring cells, and a lookup usually needs to visit
// the point's own cell alone (neighbours only within `near_edge` of a side).
constexpr double cell_width = 0.01;
// Twice the 0.0001 of the point comparison, which leaves room for rounding when the distance to a
// cell side is worked out.
constexpr double near_edge = 0.0002;
// Beyond this a cell number would not fit the integers; such points are
// kept aside and compared one by one.
constexpr double largest_cell = 1e15;

// Texture -1 means a flat record with 4 bytes per corner, two 16-bit numbers; a textured one adds
// u and v, 8 bytes more. A triangle takes 56 or 80 bytes. pack_bsp_tree compares this with what
// the record writers return, so the two must change together.
std::size_t polygon_record_size(const hfg_polygon& p) {
  return p.texture == -1 ? 44 + 4 * p.verts.size() : 44 + 12 * p.verts.size();
}

// Mirrors the leaf branch of pack_bsp_tree: a bounding box record, the polygons, an end record.
std::size_t leaf_size(const bsp_tree_node& leaf, const std::vector<hfg_polygon>& polygons) {
  std::size_t n = bsp_boundbox_size + bsp_eof_size;
  for (int i : leaf.polys) n += polygon_record_size(polygons[static_cast<std::size_t>(i)]);
  return n;
}

// An end record is all zeros. The caller has checked that it fits.
void write_eof(std::vector<std::uint8_t>& buffer, std::size_t at) {
  for (std::size_t i = 0; i < bsp_eof_size; ++i) buffer[at + i] = 0;
}

}  // namespace

// Linear scan for the first entry within tolerance, the same answer that bsp_point_set::find
// reaches through its grid.
int find_point_normals(const std::vector<point_normals>& list, const vector3d& p) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].point == p) return static_cast<int>(i);
  return -1;
}

// bsp_point_set -------------------------------------------------------------

bool bsp_point_set::cell_of(const vector3d& p, cell& out) {
  // Rounds down rather than towards zero, so that cells have equal width on both sides of the
  // origin: -0.005 is in cell -1 and 0.005 in cell 0, where truncation would put both in 0.
  double x = std::floor(p.x / cell_width), y = std::floor(p.y / cell_width), z = std::floor(p.z / cell_width);
  // Non-numbers and infinities fail this test too; they equal nothing.
  if (!(std::fabs(x) < largest_cell && std::fabs(y) < largest_cell && std::fabs(z) < largest_cell)) return false;
  out = cell{static_cast<std::int64_t>(x), static_cast<std::int64_t>(y), static_cast<std::int64_t>(z)};
  return true;
}

// Returns the lowest-numbered entry within tolerance, or -1. Equality is not transitive, so
// several entries can match, and taking the lowest makes the result independent of the order in
// which cells are visited.
int bsp_point_set::find(const vector3d& p) const {
  int best = -1;
  auto consider = [&](int e) {
    if ((best < 0 || e < best) && points_[static_cast<std::size_t>(e)] == p) best = e;
  };
  cell c;
  if (cell_of(p, c)) {
    // Which neighbours on each axis could hold a point within tolerance.
    std::int64_t lo[3], hi[3];
    const float coords[3] = {p.x, p.y, p.z};
    const std::int64_t own[3] = {c.x, c.y, c.z};
    for (int a = 0; a < 3; ++a) {
      // Distance from the lower side of the point's own cell. For x = 0.0101 the cell is 1 and the
      // distance 0.0001, so cell 0 is searched as well. A cell is much wider than two edges, so an
      // axis adds at most one neighbour and a lookup visits at most eight cells.
      double inside = double(coords[a]) - double(own[a]) * cell_width;
      lo[a] = inside < near_edge ? -1 : 0;
      hi[a] = cell_width - inside < near_edge ? 1 : 0;
    }
    for (std::int64_t dx = lo[0]; dx <= hi[0]; ++dx)
      for (std::int64_t dy = lo[1]; dy <= hi[1]; ++dy)
        for (std::int64_t dz = lo[2]; dz <= hi[2]; ++dz) {
          auto it = grid_.find(cell{c.x + dx, c.y + dy, c.z + dz});
          if (it == grid_.end()) continue;
          for (int e : it->second) consider(e);
        }
  }
  // Points too far out for the grid (never equal to a gridded point, whose
  // coordinates are all far smaller) are compared one by one.
  auto far = grid_.find(cell{std::numeric_limits<std::int64_t>::min(), 0, 0});
  if (far != grid_.end())
    for (int e : far->second) consider(e);
  return best;
}

// Returns the number of the point, adding it if no stored one is within tolerance. The first point
// seen keeps its coordinates, and later ones merge into it. entries_, points_ and the numbers in
// grid_ grow together and must stay in step.
int bsp_point_set::add_vertex(const vector3d& point, const vector3d& normal) {
  int e = find(point);
  if (e < 0) {
    e = static_cast<int>(entries_.size());
    entries_.push_back(point_normals{point, {}});
    points_.push_back(point);
    cell c;
    // Real cell numbers stay below largest_cell in size, so this key cannot clash with one.
    if (!cell_of(point, c)) c = cell{std::numeric_limits<std::int64_t>::min(), 0, 0};
    grid_[c].push_back(e);
  }
  std::vector<vector3d>& normals = entries_[static_cast<std::size_t>(e)].normals;
  // Past the format's limit the subobject is refused anyway; stop collecting
  // so that a pathological point cannot make this quadratic.
  if (normals.size() <= static_cast<std::size_t>(bsp_max_normals_per_point) && find_vector(normals, normal) < 0) {
    // The test above lets in one normal more than the limit, which is what makes
    // max_normals_at_a_point() exceed it and compile_bsp_block refuse.
    normals.push_back(normal);
    ++normal_total_;
    if (normals.size() > max_normals_) max_normals_ = normals.size();
  }
  return e;
}

// Gives each point the number of its first normal, counting through the points in order. Points
// with 2, 3 and 1 normals start at 0, 2 and 5. A later add_vertex can make these numbers stale, so
// call this after the last one.
void bsp_point_set::finish() {
  first_normal_.assign(entries_.size(), 0);
  std::int64_t f = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    first_normal_[i] = f;
    f += static_cast<std::int64_t>(entries_[i].normals.size());
  }
}

std::int64_t bsp_point_set::normal_number(int e, const vector3d& n) const {
  if (e < 0 || static_cast<std::size_t>(e) >= entries_.size()) return -1;
  int k = find_vector(entries_[static_cast<std::size_t>(e)].normals, n);
  if (k < 0) return -1;
  // Before finish() there is no first number and 0 is used, which makes the result a position
  // within the point rather than within the block.
  std::int64_t first = static_cast<std::size_t>(e) < first_normal_.size() ? first_normal_[static_cast<std::size_t>(e)] : 0;
  return first + k;
}

// Records ------------------------------------------------------------------

std::size_t make_defpoints(BSP_DefPoints& record, const std::vector<point_normals>& entries) {
  record.vertex_count = static_cast<std::int32_t>(entries.size());
  std::size_t normals = 0;
  record.normal_counts.resize(entries.size());
  record.vertex_data.resize(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    normals += entries[k].normals.size();
    // Fits in the byte because compile_bsp_block refuses larger counts before it gets here.
    record.normal_counts[k] = static_cast<std::uint8_t>(entries[k].normals.size());
    record.vertex_data[k].point = entries[k].point;
    record.vertex_data[k].norms = entries[k].normals;
  }
  record.normal_count = static_cast<std::int32_t>(normals);
  // Where the point data begins: 20 fixed bytes, then one count byte per point, so 25 for five
  // points.
  record.offset = 20 + record.vertex_count;
  record.head.id = BSP_DEFPOINTS;
  // Computed after the arrays are filled, since the size depends on them.
  record.head.size = static_cast<std::int32_t>(record.compute_size());
  return record.compute_size();
}

namespace {

template <class Record>
void fill_common(Record& r, const hfg_polygon& polygon) {
  r.normal = polygon.normal;
  r.vertex_count = static_cast<std::int32_t>(polygon.verts.size());
  r.verts.resize(polygon.verts.size());
}

template <class Record>
void index_vertices(Record& r, const hfg_polygon& polygon, const bsp_point_set& points) {
  for (std::size_t i = 0; i < polygon.verts.size(); ++i) {
    // Looks up by the same tolerance that merged the points, so a corner finds the entry it was
    // merged into. The numbers fit 16 bits because the totals were checked before packing.
    int e = points.find(polygon.verts[i].point);
    r.verts[i].vertex_index = static_cast<std::int16_t>(e);
    r.verts[i].normal_index = static_cast<std::int16_t>(points.normal_number(e, polygon.verts[i].normal));
  }
  // Taken from the shared points through the indices just stored, so the sphere matches the
  // corners a reader will see, not the slightly different originals.
  r.center = r.compute_center(points.points());
  r.radius = r.compute_radius(r.center, points.points());
}

}  // namespace

// For a polygon without a texture. The colour is the same red for all of them.
std::size_t make_flatpoly(BSP_FlatPoly& record, const hfg_polygon& polygon, const bsp_point_set& points) {
  fill_common(record, polygon);
  record.red = 255;
  record.green = 0;
  record.blue = 0;
  record.pad = 0;
  index_vertices(record, polygon, points);
  // The size follows the number of corners, so the header is filled in last.
  record.head = BSP_BlockHeader{BSP_FLATPOLY, static_cast<std::int32_t>(record.record_size())};
  return record.record_size();
}

// Follows the same order as make_flatpoly: corners sized, then indexed, then the header. Texture
// coordinates stay with the corner and are not merged as points are.
std::size_t make_tmappoly(BSP_TmapPoly& record, const hfg_polygon& polygon, const bsp_point_set& points) {
  fill_common(record, polygon);
  record.texture = polygon.texture;
  index_vertices(record, polygon, points);
  for (std::size_t i = 0; i < polygon.verts.size(); ++i) {
    record.verts[i].u = polygon.verts[i].u;
    record.verts[i].v = polygon.verts[i].v;
  }
  record.head = BSP_BlockHeader{BSP_TMAPPOLY, static_cast<std::int32_t>(record.record_size())};
  return record.record_size();
}

// Packing ------------------------------------------------------------------

std::size_t bsp_tree_size(const bsp_node_ptr& node, const std::vector<hfg_polygon>& polygons) {
  // A missing child still costs an end record, because pack_bsp_tree writes one in its place.
  if (!node) return bsp_eof_size;
  std::size_t n;
  if (node->type == 1)
    n = leaf_size(*node, polygons);
  else
    n = 3 * bsp_eof_size + bsp_sortnorm_size + bsp_tree_size(node->front, polygons) +
        bsp_tree_size(node->back, polygons);
  // Kept in the node so that packing can check the room for a whole subtree before it writes any
  // of it.
  node->size = n;
  node->sized = true;
  return n;
}

// Writes the node and everything below it at `offset` and returns the bytes used, or 0 after an
// error found on the way. error_bits is shared by the whole recursion: once it is set, further
// calls return at once. `offset` counts from the start of the buffer, while the links stored in a
// split record count from the start of that record.
std::size_t pack_bsp_tree(const bsp_node_ptr& node, std::size_t offset, std::vector<std::uint8_t>& buffer,
                          const std::vector<hfg_polygon>& polygons, const bsp_point_set& points,
                          unsigned& error_bits) {
  const std::size_t size = buffer.size();
  if (error_bits != 0) return 0;
  // The first half guards the subtraction, which would wrap round for an offset past the end.
  if (offset >= size || size - offset < bsp_eof_size) {
    error_bits |= bsp_pack_no_room_for_head;
    return 0;
  }
  if (node && node->packed) {
    // Met when a tree is packed a second time or one node hangs in two places.
    error_bits |= bsp_pack_packed_twice;
    return 0;
  }
  if (node && !node->sized) {
    error_bits |= bsp_pack_not_measured;
    return 0;
  }
  if (!node) {
    write_eof(buffer, offset);
    return bsp_eof_size;
  }

  if (node->type == 1) {
    if (leaf_size(*node, polygons) > size - offset) {
      error_bits |= bsp_pack_leaf_too_big;
      return 0;
    }
    BSP_BoundBox box;
    box.min = node->bbox_min;
    box.max = node->bbox_max;
    std::size_t at = offset + box.write(&buffer[offset], size - offset);
    for (int i : node->polys) {
      const hfg_polygon& p = polygons[static_cast<std::size_t>(i)];
      std::size_t want = polygon_record_size(p);
      std::size_t wrote = 0;
      if (p.texture == -1) {
        BSP_FlatPoly r;
        make_flatpoly(r, p, points);
        // At the very end of the buffer there is no element to take the address of, so nothing is
        // written and the comparison below reports it.
        wrote = at < size ? r.write(&buffer[at], size - at) : 0;
      } else {
        BSP_TmapPoly r;
        make_tmappoly(r, p, points);
        wrote = at < size ? r.write(&buffer[at], size - at) : 0;
      }
      // A record of another length than measured would shift everything after it and make the
      // stored offsets wrong.
      if (wrote != want) {
        error_bits |= bsp_pack_leaf_overran;
        return 0;
      }
      at += wrote;
    }
    if (at >= size || size - at < bsp_eof_size) {
      error_bits |= bsp_pack_leaf_overran;
      return 0;
    }
    write_eof(buffer, at);
    at += bsp_eof_size;
    node->packed = true;
    return at - offset;
  }

  if (node->size > size - offset) {
    error_bits |= bsp_pack_split_too_big;
    return 0;
  }
  const std::size_t lists = bsp_sortnorm_size;
  // A null node packs as a lone end record, so this writes three empty lists, 8 bytes apart. The
  // steps of 8 and 16 here and in the links below assume that bsp_eof_size is 8.
  pack_bsp_tree(nullptr, offset + lists, buffer, polygons, points, error_bits);
  pack_bsp_tree(nullptr, offset + lists + 8, buffer, polygons, points, error_bits);
  pack_bsp_tree(nullptr, offset + lists + 16, buffer, polygons, points, error_bits);
  const std::size_t head = lists + 3 * bsp_eof_size;
  // The back child starts where the front one ended, so its place is known once the front is
  // packed.
  std::size_t front = pack_bsp_tree(node->front, offset + head, buffer, polygons, points, error_bits);
  std::size_t back = pack_bsp_tree(node->back, offset + head + front, buffer, polygons, points, error_bits);
  if (error_bits != 0) return 0;
  // Written after the children, although it stands before them, because the link to the back needs
  // the packed length of the front.
  BSP_SortNorm s;
  s.plane_normal = node->normal;
  s.plane_point = node->point;
  s.reserved = 0;
  s.front = static_cast<std::int32_t>(head);
  s.back = static_cast<std::int32_t>(head + front);
  s.list1 = static_cast<std::int32_t>(lists);
  s.list2 = static_cast<std::int32_t>(lists + 8);
  s.list3 = static_cast<std::int32_t>(lists + 16);
  s.bbox_min = node->bbox_min;
  s.bbox_max = node->bbox_max;
  s.write(&buffer[offset], size - offset);
  node->packed = true;
  std::size_t total = head + front + back;
  if (total > size - offset) error_bits |= bsp_pack_split_overran;
  return total;
}

// The whole block ------------------------------------------------------------

bool polygon_is_finite(const hfg_polygon& p) {
  auto finite = [](const vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  if (!finite(p.normal)) return false;
  for (const hfg_polygon_vertex& v : p.verts)
    if (!finite(v.point) || !finite(v.normal)) return false;
  return true;
}

// The caller's polygons stay as they are. The box is passed on to generate_bsp_tree, so it keeps
// its values when the block is refused before that or no polygon is left.
bsp_block_result compile_bsp_block(const std::vector<hfg_polygon>& model_polygons, vector3d& box_max,
                                   vector3d& box_min, int texture_count) {
  bsp_block_result out;
  // A polygon of fewer than three corners has no face to draw or collide
  // with, and readers drop such records: it is left out of the block.
  std::vector<hfg_polygon> polygons;
  polygons.reserve(model_polygons.size());
  // One that is not finite equals no point of the set, so its records would
  // name points and normals that do not exist.
  for (const hfg_polygon& p : model_polygons)
    if (p.verts.size() >= 3 && polygon_is_finite(p)) polygons.push_back(p);
    else ++out.dropped;
  // A negative count switches this check off. With a count of 3, textures -1 to 2 stay, while 3 or
  // -2 turn the polygon into a flat one.
  if (texture_count >= 0)
    for (hfg_polygon& p : polygons)
      if (p.texture < -1 || p.texture >= texture_count) p.texture = -1;
  bsp_point_set points;
  for (hfg_polygon& p : polygons) {
    // Translation comes first, so that the centre, the tree and the point set all use the same
    // coordinates as the file.
    p.normal = pof_translate(p.normal);
    for (hfg_polygon_vertex& v : p.verts) {
      v.point = pof_translate(v.point);
      v.normal = pof_translate(v.normal);
    }
    p.centre = polygon_center(p);
    for (const hfg_polygon_vertex& v : p.verts) points.add_vertex(v.point, v.normal);
  }
  points.finish();

  // The format names points and normals by i16 numbers and counts a point's
  // normals in one byte; past that the block would name the wrong ones.
  if (points.entries().size() > static_cast<std::size_t>(bsp_max_index) + 1) {
    out.refusal = bsp_too_many_points;
    out.over = points.entries().size();
    return out;
  }
  // Normals are numbered through the whole block, so equal normals at two different points count
  // twice.
  if (points.normal_total() > static_cast<std::size_t>(bsp_max_index) + 1) {
    out.refusal = bsp_too_many_normals;
    out.over = points.normal_total();
    return out;
  }
  if (points.max_normals_at_a_point() > static_cast<std::size_t>(bsp_max_normals_per_point)) {
    out.refusal = bsp_too_many_normals_at_point;
    out.over = points.max_normals_at_a_point();
    return out;
  }

  BSP_DefPoints defpoints;
  std::size_t defpoints_size = make_defpoints(defpoints, points.entries());

  // No polygons: no tree to build (and nothing wrong), just the end records.
  bsp_node_ptr root;
  if (!polygons.empty()) root = generate_bsp_tree(polygons, box_max, box_min);
  out.tree = measure_bsp_tree(root);

  // One more end record closes the block. Nothing packs it: the zero fill below already is that
  // record.
  std::size_t total = bsp_tree_size(root, polygons) + defpoints_size + bsp_eof_size;
  // Sizes and links in the records are signed 32-bit numbers.
  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    out.refusal = bsp_block_too_large;
    out.over = total;
    return out;
  }
  out.bytes.assign(total, 0);
  // The point table opens the block, and its written length must agree with its header, because
  // the tree is placed directly behind it.
  if (defpoints.write(out.bytes.data(), total) != static_cast<std::size_t>(defpoints.head.size)) {
    out.refusal = bsp_pack_failed;
    out.bytes.clear();
    return out;
  }
  unsigned error_bits = 0;
  // A null root writes a single end record here, which bsp_tree_size has counted, so a block
  // without polygons is the point table and two end records.
  pack_bsp_tree(root, defpoints_size, out.bytes, polygons, points, error_bits);
  if (error_bits != 0) {
    out.refusal = bsp_pack_failed;
    out.bytes.clear();
  }
  return out;
}

// The texts start in lower case to continue a sentence of the caller. Success gives an empty
// string.
std::string bsp_refusal_reason(const bsp_block_result& r) {
  const std::string n = std::to_string(r.over);
  // Numbers start at 0, so one more item than the highest index can be named.
  const std::string most_indices = std::to_string(bsp_max_index + 1);
  switch (r.refusal) {
    case bsp_compile_ok: return std::string();
    case bsp_too_many_points:
      return "it has " + n + " distinct points, more than the " + most_indices + " BSP data can number";
    case bsp_too_many_normals:
      return "it has " + n + " distinct vertex normals, more than the " + most_indices + " BSP data can number";
    case bsp_too_many_normals_at_point:
      // Collecting stops one past the limit, so the count is a lower bound.
      return "one of its points has more than " + std::to_string(bsp_max_normals_per_point) +
             " distinct vertex normals, the most BSP data can hold at one point";
    case bsp_block_too_large:
      return "its BSP data would take " + n + " bytes, more than the " +
             std::to_string(std::numeric_limits<std::int32_t>::max()) + " a POF file can hold";
    case bsp_pack_failed: return "its BSP tree could not be packed";
  }
  // Reached for a value outside the listed codes.
  return "its BSP data could not be built";
}
