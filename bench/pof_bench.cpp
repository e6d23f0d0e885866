// Opening generated POF files of about 1, 8 and 64 MB: every subobject holds
// a grid of points and a balanced SORTNORM tree of textured triangles, and
// the info string carries the compiler text, so the BSP cache is taken over
// too. Reports bytes per second; time per MB should not grow with the size.
// The "cold" runs hand the heap back to the system before every open, so
// that each size pays for its fresh memory alike.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>
#include <map>

#include "model/hfg_file.h"
#include "model/io/byte_writer.h"
#include "model/program_texts.h"
#include "pof/bsp_records.h"
#include "pof/pof_file.h"
#include "support/temp_dir.h"

namespace {

const int grid = 64;                                  // grid x grid points per subobject
const int triangles = 2 * (grid - 1) * (grid - 1);   // two per grid cell
const int leaf_polygons = 16;

void append(byte_writer& w, const std::vector<std::uint8_t>& b) { w.raw(b.data(), b.size()); }

std::vector<std::uint8_t> leaf(int first, int count) {
  byte_writer w;
  BSP_BoundBox box;
  box.max = {float(grid), float(grid), 1};
  std::vector<std::uint8_t> buf(4096);
  buf.resize(box.write(buf.data(), buf.size()));
  append(w, buf);
  for (int t = first; t < first + count; ++t) {
    int cell = t / 2, cx = cell % (grid - 1), cy = cell / (grid - 1);
    int a = cy * grid + cx, b = a + 1, c = a + grid, d = c + 1;
    int corners[2][3] = {{a, b, d}, {a, d, c}};
    BSP_TmapPoly p;
    p.normal = {0, 0, 1};
    p.texture = 0;
    p.vertex_count = 3;
    for (int k = 0; k < 3; ++k) {
      Tmap_vertex v;
      v.vertex_index = static_cast<std::int16_t>(corners[t % 2][k]);
      v.normal_index = v.vertex_index;
      v.u = float(k);
      v.v = float(t % 2);
      p.verts.push_back(v);
    }
    p.head.size = static_cast<std::int32_t>(p.record_size());
    buf.assign(p.record_size(), 0);
    p.write(buf.data(), buf.size());
    append(w, buf);
  }
  w.zeros(8);  // end record
  return w.bytes();
}

std::vector<std::uint8_t> tree(int first, int count) {
  if (count <= leaf_polygons) return leaf(first, count);
  int half = count / 2;
  std::vector<std::uint8_t> front = tree(first, half), back = tree(first + half, count - half);
  BSP_SortNorm s;
  s.plane_normal = {1, 0, 0};
  s.front = static_cast<std::int32_t>(bsp_sortnorm_size);
  s.back = static_cast<std::int32_t>(bsp_sortnorm_size + front.size());
  s.bbox_max = {float(grid), float(grid), 1};
  byte_writer w;
  std::vector<std::uint8_t> buf(bsp_sortnorm_size);
  s.write(buf.data(), buf.size());
  append(w, buf);
  append(w, front);
  append(w, back);
  return w.bytes();
}

std::vector<std::uint8_t> subobject_bsp() {
  BSP_DefPoints d;
  for (int y = 0; y < grid; ++y)
    for (int x = 0; x < grid; ++x) {
      vertdata v;
      v.point = {float(x), float(y), 0.01f * float((x * y) % 7)};
      v.norms.push_back({0, 0, 1});
      d.vertex_data.push_back(v);
      d.normal_counts.push_back(1);
    }
  d.vertex_count = grid * grid;
  d.normal_count = grid * grid;
  d.offset = 20 + grid * grid;
  std::vector<std::uint8_t> dp(d.compute_size());
  d.write(dp.data(), dp.size());
  byte_writer w;
  append(w, dp);
  append(w, tree(0, triangles));
  w.zeros(8);
  return w.bytes();
}

std::vector<std::uint8_t> generated_pof(std::size_t target_bytes) {
  static const std::vector<std::uint8_t> bsp = subobject_bsp();
  POF p;
  p.add_texture("hull");
  std::size_t n = (target_bytes + bsp.size() - 1) / bsp.size();
  for (std::size_t i = 0; i < n; ++i) {
    POF_Subobject s;
    s.number = static_cast<std::int32_t>(i);
    s.parent = i ? 0 : -1;
    s.name = "part" + std::to_string(i);
    s.bsp_data_size = static_cast<std::int32_t>(bsp.size());
    s.bsp_data = std::make_shared<std::vector<std::uint8_t>>(bsp);
    p.add_subobject(s);
  }
  std::string info = "HBXSaveToPOF: generated with " + bsp_compiler_version;
  p.set_pinf(info.c_str(), info.size() + 1);
  std::vector<std::uint8_t> out;
  p.save(out);
  return out;
}

void BM_LoadPof(benchmark::State& state) {
  temp_dir d;
  std::string path = d.file("g.pof");
  std::vector<std::uint8_t> bytes = generated_pof(static_cast<std::size_t>(state.range(0)) << 20);
  write_bytes(path, bytes);
  {
    hfg_file check;
    if (check.load_pof(path, nullptr) != 0 || !check.bsp_cache_valid ||
        check.subobjects[0].polygons.size() != static_cast<std::size_t>(triangles)) {
      state.SkipWithError("the generated file did not open as expected");
      return;
    }
  }
  const bool cold = state.range(1) != 0;
  for (auto _ : state) {
    if (cold) {
      // Every open pays for fresh memory, as the first open of a session
      // does; otherwise small files reuse the heap of the last iteration
      // while large ones get their pages back from the system each time.
      state.PauseTiming();
      malloc_trim(0);
      state.ResumeTiming();
    }
    hfg_file m;
    benchmark::DoNotOptimize(m.load_pof(path, nullptr));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["MB"] = double(bytes.size()) / double(1 << 20);
}
BENCHMARK(BM_LoadPof)
    ->ArgNames({"MB", "cold"})
    ->ArgsProduct({{1, 8, 64}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
