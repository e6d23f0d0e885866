// The model tree's entries for large models: flat and deeply nested
// subobjects, many paths. The tree control's own filling needs a display
// and is measured by the main panel's tests.
#include <benchmark/benchmark.h>

#include "model/hfg_file.h"
#include "workspace/logic/tree_entries.h"

namespace {

hfg_file subobjects(int n, bool chain) {
  hfg_file m;
  m.subobjects.resize(n);
  for (int i = 0; i < n; ++i) {
    m.subobjects[i].name = "sub" + std::to_string(i);
    m.subobjects[i].parent = chain ? i - 1 : -1;
  }
  return m;
}

hfg_file paths(int n, int vertices) {
  hfg_file m;
  m.paths.resize(n);
  for (hfg_path& p : m.paths) p.verts.resize(vertices);
  return m;
}

void run(benchmark::State& state, const hfg_file& m) {
  size_t entries = 0;
  for (auto _ : state) {
    auto e = build_tree_entries(m);
    entries = e.size();
    benchmark::DoNotOptimize(e.data());
  }
  state.counters["entries"] = double(entries);
}

void BM_TreeFlatSubobjects(benchmark::State& state) { run(state, subobjects(int(state.range(0)), false)); }
void BM_TreeSubobjectChain(benchmark::State& state) { run(state, subobjects(int(state.range(0)), true)); }
void BM_TreePaths(benchmark::State& state) { run(state, paths(int(state.range(0)), 10)); }

}  // namespace

BENCHMARK(BM_TreeFlatSubobjects)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeSubobjectChain)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreePaths)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
