#include "pof/bsp_walk.h"

#include "pof/bsp_records.h"
#include "pof/pof_file.h"

namespace {

// The points of the last DEFPOINTS record with the block-wide number of each
// point's first normal, so that a vertex's normal is found in constant time.
struct point_table {
  BSP_DefPoints defpoints;
  std::vector<std::int64_t> first_normal;

  void take(BSP_DefPoints&& d) {
    defpoints = std::move(d);
    first_normal.assign(defpoints.vertex_data.size(), 0);
    std::int64_t f = 0;
    for (std::size_t i = 0; i < defpoints.vertex_data.size(); ++i) {
      first_normal[i] = f;
      f += static_cast<std::int64_t>(defpoints.vertex_data[i].norms.size());
    }
  }

  // False when the point or its normal does not exist.
  bool corner(std::int16_t vertex_index, std::int16_t normal_index, hfg_polygon_vertex& out) const {
    if (vertex_index < 0 || static_cast<std::size_t>(vertex_index) >= defpoints.vertex_data.size())
      return false;
    const vertdata& v = defpoints.vertex_data[static_cast<std::size_t>(vertex_index)];
    std::int64_t k = normal_index - first_normal[static_cast<std::size_t>(vertex_index)];
    if (k < 0 || k >= static_cast<std::int64_t>(v.norms.size())) return false;
    out.point = pof_translate(v.point);
    out.normal = pof_translate(v.norms[static_cast<std::size_t>(k)]);
    out.smoothing = -1.0f;
    return true;
  }
};

struct bsp_reader {
  const std::uint8_t* data;
  std::size_t size;
  std::vector<hfg_polygon>& out;
  bsp_walk_result result;
  point_table points;
  std::vector<bool> visited;  // by record start
  // A SORTNORM link still to follow. Links are checked when they are
  // followed, so a bad back link still lets the front subtree be read.
  struct pending {
    std::size_t sortnorm_at;
    std::int32_t link;
    int depth;
  };
  std::vector<pending> stack;

  bsp_reader(const std::uint8_t* d, std::size_t n, std::vector<hfg_polygon>& o)
      : data(d), size(n), out(o), visited(n, false) {}

  void fail(const std::string& what) {
    result.damaged = true;
    result.problem = what;
  }

  template <class Vertex>
  void add_polygon(const vector3d& normal, int texture, const std::vector<Vertex>& verts, bool textured) {
    if (verts.size() < 3) {
      ++result.too_few_corners;
      return;
    }
    hfg_polygon p;
    p.texture = texture;
    p.normal = pof_translate(normal);
    p.verts.resize(verts.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
      if (!points.corner(verts[i].vertex_index, verts[i].normal_index, p.verts[i])) {
        ++result.bad_references;
        return;
      }
      if (textured) set_uv(verts[i], p.verts[i]);
    }
    out.push_back(std::move(p));
  }
  static void set_uv(const Flat_vertex&, hfg_polygon_vertex&) {}
  static void set_uv(const Tmap_vertex& v, hfg_polygon_vertex& c) {
    c.u = v.u;
    c.v = v.v;
  }

  void parse_bsp_flatpoly(byte_cursor body, const BSP_BlockHeader& h) {
    BSP_FlatPoly r;
    r.read(body, h.id, h.size);
    add_polygon(r.normal, -1, r.verts, false);
  }

  void parse_bsp_tmappoly(byte_cursor body, const BSP_BlockHeader& h) {
    BSP_TmapPoly r;
    r.read(body, h.id, h.size);
    add_polygon(r.normal, r.texture, r.verts, true);
  }

  void parse_bsp_sortnorm(byte_cursor body, const BSP_BlockHeader& h, std::size_t at, int depth) {
    BSP_SortNorm r;
    r.read(body, h.id, h.size);
    const std::int32_t links[5] = {r.front, r.back, r.list1, r.list2, r.list3};
    // Pushed last to first, so the front subtree is read first.
    for (int i = 4; i >= 0; --i)
      if (links[i] != 0) stack.push_back({at, links[i], depth + 1});
  }

  // False when the link is malformed (the walk then ends).
  bool follow(const pending& p, std::size_t& target) {
    if (p.depth > bsp_walk_max_depth) {
      fail("BSP tree nested deeper than " + std::to_string(bsp_walk_max_depth) + " at offset " +
           std::to_string(p.sortnorm_at));
      return false;
    }
    // Links lead forward, past the SORTNORM record, and stay in the block.
    if (p.link < static_cast<std::int32_t>(bsp_sortnorm_size) ||
        static_cast<std::size_t>(p.link) >= size - p.sortnorm_at) {
      fail("SORTNORM link " + std::to_string(p.link) + " leads outside the BSP data at offset " +
           std::to_string(p.sortnorm_at));
      return false;
    }
    target = p.sortnorm_at + static_cast<std::size_t>(p.link);
    return true;
  }

  // One list of records from `pos` until an end record, a SORTNORM (whose
  // links continue the walk) or an unknown id. False ends the whole walk.
  bool parse_bsp(std::size_t pos, int depth) {
    for (;;) {
      if (pos == size) return true;  // the block ends without an end record
      if (size - pos < 8) {
        fail("BSP record head cut off at offset " + std::to_string(pos));
        return false;
      }
      if (visited[pos]) {
        ++result.repeated_links;
        return true;
      }
      visited[pos] = true;
      byte_cursor c(data + pos, size - pos, pos);
      BSP_BlockHeader h;
      h.read(c);
      if (h.id == BSP_EOF) return true;
      if (h.size < 8 || static_cast<std::size_t>(h.size) > size - pos) {
        fail("BSP record of size " + std::to_string(h.size) + " does not fit at offset " +
             std::to_string(pos));
        return false;
      }
      byte_cursor body = c.sub(static_cast<std::size_t>(h.size) - 8, "BSP record");
      switch (h.id) {
        case BSP_DEFPOINTS: {
          BSP_DefPoints d;
          d.read(body, h.id, h.size);
          points.take(std::move(d));
          break;
        }
        case BSP_BOUNDBOX:
          break;
        case BSP_FLATPOLY:
          parse_bsp_flatpoly(body, h);
          break;
        case BSP_TMAPPOLY:
          parse_bsp_tmappoly(body, h);
          break;
        case BSP_SORTNORM:
          parse_bsp_sortnorm(body, h, pos, depth);
          return true;  // the walk goes on at its links
        default:
          ++result.unknown_records;
          return true;
      }
      pos += static_cast<std::size_t>(h.size);
    }
  }

  void run() {
    if (size == 0) return;
    try {
      if (!parse_bsp(0, 0)) return;
      while (!stack.empty()) {
        pending p = stack.back();
        stack.pop_back();
        std::size_t target = 0;
        if (!follow(p, target) || !parse_bsp(target, p.depth)) return;
      }
    } catch (const load_error& e) {
      fail(std::string("BSP record damaged: ") + e.what());
    }
  }
};

}  // namespace

bsp_walk_result bsp_read_polygons(const std::uint8_t* data, std::size_t size,
                                  std::vector<hfg_polygon>& out) {
  bsp_reader r(data, size, out);
  r.run();
  return r.result;
}
