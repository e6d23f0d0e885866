// The BSP compiler: the tree builder alone, one subobject compiled into its
// block, and the POF save of a whole large model. Inputs are tori made in
// code (smooth-shaded, so each point carries one normal), offset per
// subobject; tree depth and node count are reported beside each time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/hfg_file.h"
#include "pof/bsp_builder.h"
#include "pof/bsp_compile.h"
#include "pof/pof_file.h"
#include "support/temp_dir.h"

namespace {

// About `triangles` triangles on a torus around the z axis, in model space.
std::vector<hfg_polygon> torus(int triangles, float shift = 0) {
  // Aims for 2 * major * minor close to the request, with about twice as many steps round the ring
  // as round the tube. 10000 gives minor 50 and major 100, exactly 10000 triangles; 7500 gives 43
  // and 87, so 7482. The floor of 3 keeps both circles closed for tiny requests.
  int minor = std::max(3, static_cast<int>(std::lround(std::sqrt(triangles / 4.0))));
  int major = std::max(3, triangles / (2 * minor));
  const float R = 10, r = 3, pi = 3.14159265f;
  auto point = [&](int i, int j, vector3d& n) {
    // The modulo sends i == major back to angle 0, so the points on the seam come out bit for bit
    // equal to the first ones and the surface has no crack.
    float a = 2 * pi * float(i % major) / float(major), b = 2 * pi * float(j % minor) / float(minor);
    n = vector3d{std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
    return vector3d{(R + r * std::cos(b)) * std::cos(a) + shift, (R + r * std::cos(b)) * std::sin(a), r * std::sin(b)};
  };
  std::vector<hfg_polygon> out;
  out.reserve(static_cast<std::size_t>(2 * major * minor));
  for (int i = 0; i < major; ++i)
    for (int j = 0; j < minor; ++j) {
      // Both triangles run along the diagonal from (i, j) to (i + 1, j + 1) and wind the same way,
      // so their face normals point out of the tube.
      int corners[2][3][2] = {{{i, j}, {i + 1, j}, {i + 1, j + 1}}, {{i, j}, {i + 1, j + 1}, {i, j + 1}}};
      for (auto& tri : corners) {
        hfg_polygon p;
        // Both triangles of a cell share one value, and every third diagonal of cells gets -1, so
        // the input mixes two texture values.
        p.texture = (i + j) % 3 == 0 ? -1 : 0;
        for (auto& c : tri) {
          hfg_polygon_vertex v;
          v.point = point(c[0], c[1], v.normal);
          // Texture coordinates use the unwrapped index, so the last cell ends at 1 instead of
          // jumping back to 0.
          v.u = float(c[0]) / float(major);
          v.v = float(c[1]) / float(minor);
          p.verts.push_back(v);
        }
        // The flat normal of the face, taken from its edges; the corners keep their smooth torus
        // normals.
        p.normal = normalize(cross(p.verts[1].point - p.verts[0].point, p.verts[2].point - p.verts[0].point));
        out.push_back(p);
      }
    }
  return out;
}

std::vector<hfg_polygon> pof_space_with_centres(std::vector<hfg_polygon> polys) {
  for (hfg_polygon& p : polys) {
    // The mirroring has to come before the centre is worked out, or the centre would lie on the
    // other side of x = 0. The list came in by value, so the caller's polygons stay as they were.
    for (hfg_polygon_vertex& v : p.verts) v.point.x = -v.point.x;
    p.centre = polygon_center(p);
  }
  return polys;
}

void report_tree(benchmark::State& state, const bsp_node_ptr& root, std::size_t polygons) {
  bsp_tree_stats s = measure_bsp_tree(root);
  state.counters["depth"] = static_cast<double>(s.depth);
  state.counters["nodes"] = static_cast<double>(s.nodes);
  state.counters["leaves"] = static_cast<double>(s.leaves);
  // A tree without leaves reports 0 instead of dividing by zero.
  state.counters["polys/leaf"] = s.leaves ? static_cast<double>(s.leaf_polygons) / double(s.leaves) : 0;
  // Seconds per triangle (shown with its SI prefix).
  state.counters["per_tri"] = benchmark::Counter(static_cast<double>(polygons),
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  // The polygon counts of all leaves must add up to the input, so a split that drops or doubles a
  // polygon fails the run instead of posting a good time.
  if (s.leaf_polygons != polygons || bsp_compile_error) state.SkipWithError("tree lost or repeated polygons");
}

void BM_generate_bsp_tree(benchmark::State& state) {
  std::vector<hfg_polygon> polys = pof_space_with_centres(torus(static_cast<int>(state.range(0))));
  // Declared outside the loop so that the last tree is still there for report_tree, which runs
  // untimed.
  bsp_node_ptr root;
  for (auto _ : state) {
    bsp_reset_statistics();
    // Each build starts from zeroed bounds, not from what the previous iteration left.
    vector3d max{0, 0, 0}, min{0, 0, 0};
    root = generate_bsp_tree(polys, max, min);
    benchmark::DoNotOptimize(root.get());
  }
  report_tree(state, root, polys.size());
  // The fit uses the number of triangles really made, which torus may round away from the
  // argument.
  state.SetComplexityN(static_cast<benchmark::IterationCount>(polys.size()));
}
BENCHMARK(BM_generate_bsp_tree)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Arg(640000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_compile_subobject(benchmark::State& state) {
  hfg_file m;
  hfg_sobj s;
  s.name = "hull";
  s.polygons = torus(static_cast<int>(state.range(0)));
  m.add_subobject(&s);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bsp_reset_statistics();
    POF_Subobject record;
    bool recompiled = false;
    if (!m.compile_subobject(0, record, recompiled)) state.SkipWithError("compile refused");
    // The record dies with the iteration, so its size is copied out for the counter below.
    bytes = static_cast<std::size_t>(record.bsp_data_size);
  }
  state.counters["triangles"] = static_cast<double>(s.polygons.size());
  state.counters["depth"] = bsp_max_depth;
  state.counters["block KiB"] = static_cast<double>(bytes) / 1024.0;
  state.SetComplexityN(static_cast<benchmark::IterationCount>(s.polygons.size()));
}
BENCHMARK(BM_compile_subobject)
    ->Arg(7500)
    ->Arg(15000)
    ->Arg(30000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_save_pof_model(benchmark::State& state) {
  const int subobjects = 16;
  // 1000000 / 16 is 62500, which torus meets exactly with 125 by 250 steps, so the model holds the
  // full million.
  const int per_subobject = static_cast<int>(state.range(0)) / subobjects;
  hfg_file m;
  std::size_t triangles = 0;
  for (int i = 0; i < subobjects; ++i) {
    hfg_sobj s;
    s.name = "part" + std::to_string(i);
    // A torus reaches 13 from its centre, so a spacing of 30 leaves a gap of 4 between neighbours.
    s.polygons = torus(per_subobject, 30.0f * float(i));
    triangles += s.polygons.size();
    // s ends with this pass of the loop, so the model must not hold on to the pointer.
    m.add_subobject(&s);
  }
  temp_dir dir;
  std::string path = dir.file("big.pof");
  for (auto _ : state) {
    // A fresh compile each time, as after editing every subobject.
    m.bsp_cache_valid = false;
    if (m.HBXSaveToPOF(path, nullptr) != 0) state.SkipWithError("save failed");
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["depth"] = bsp_max_depth;
  state.counters["file MiB"] = static_cast<double>(read_bytes(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_save_pof_model)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
