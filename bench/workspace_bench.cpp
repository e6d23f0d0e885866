// The paths panel's per-commit work on a large model: building the overlay
// set the view draws and taking a moved set back, for 2,000 paths of 50
// vertices and for four times as many vertices.
#include <benchmark/benchmark.h>

#include <vector>

#include "workspace/logic/chunk_overlays.h"

namespace {

std::vector<hfg_path> many_paths(int paths, int verts) {
  std::vector<hfg_path> out(paths);
  for (int i = 0; i < paths; ++i) {
    out[i].name = "$path" + std::to_string(i);
    out[i].parent = "turret01a";
    out[i].verts.resize(verts);
    for (int k = 0; k < verts; ++k)
      out[i].verts[k] = {make_vector(static_cast<float>(i), static_cast<float>(k), 1), 2.0f + k};
  }
  return out;
}

void BM_PathOverlayBuild(benchmark::State& state) {
  const auto paths = many_paths(2000, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(path_overlay(paths));
  state.SetItemsProcessed(state.iterations() * 2000 * state.range(0));
}
BENCHMARK(BM_PathOverlayBuild)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PathOverlayWriteBack(benchmark::State& state) {
  const auto paths = many_paths(2000, static_cast<int>(state.range(0)));
  const overlay_point_set set = path_overlay(paths);
  auto value = paths;  // the panel's working copy, taken in place
  for (auto _ : state) {
    benchmark::DoNotOptimize(write_back_paths(set, value));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2000 * state.range(0));
}
BENCHMARK(BM_PathOverlayWriteBack)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
