// COLLADA import and export of generated documents of 10k, 100k and 1M
// triangles, beside the COLLADA DOM's own open of the same file and
// `assimp info FILE -r` (run once per size, wall-clock, reported as a
// counter). Run: build/bench/hfg2_bench_collada
//
// With HFG2_BENCH_MESHES naming a folder that holds grid1m.dae and
// grid1m.hbx, the *File benchmarks compare the same on those files: the
// import of the DAE beside the DOM's own open of it, and the export of the
// HBX model beside the DOM's own write of the document the export builds.
// The export's file goes to the temporary folder (TMPDIR).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>

#include <dae.h>

#include "collada/dae_dom.h"
#include "collada/dae_exporter.h"
#include "model/hfg_file.h"
#include "support/temp_dir.h"

namespace {

// A grid of quads split into triangles: `triangles` faces sharing their
// corners, with texture coordinates, one texture.
hfg_file grid_model(int triangles) {
  hfg_file m;
  m.textures = {"hull"};
  hfg_sobj s;
  s.name = "hull";
  int side = 1;
  while (2 * side * side < triangles) ++side;
  s.polygons.reserve(static_cast<size_t>(triangles));
  for (int i = 0; i < triangles; ++i) {
    int q = i / 2, x = q % side, y = q / side;
    hfg_polygon p;
    p.texture = 0;
    p.normal = {0, 0, 1};
    int corners[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
    for (auto& c : corners[i % 2]) {
      hfg_polygon_vertex v;
      v.point = {float(x + c[0]), float(y + c[1]), 0.25f * float((x + y) % 4)};
      v.normal = {0, 0, 1};
      v.u = float(x + c[0]) / side;
      v.v = float(y + c[1]) / side;
      p.verts.push_back(v);
    }
    s.polygons.push_back(std::move(p));
  }
  m.add_subobject(&s);
  m.add_detail_level(0);
  return m;
}

struct generated {
  std::string path;
  double assimp_seconds = -1;
};

temp_dir& folder() {
  static temp_dir d;
  return d;
}

const generated& document(int triangles) {
  static std::map<int, generated> files;
  auto it = files.find(triangles);
  if (it != files.end()) return it->second;
  generated g;
  g.path = folder().file("grid" + std::to_string(triangles) + ".dae");
  hfg_file m = grid_model(triangles);
  m.save_dae(g.path, nullptr, 0, 0);
  if (std::system("command -v assimp >/dev/null 2>&1") == 0) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(("assimp info '" + g.path + "' -r >/dev/null 2>&1").c_str()) == 0)
      g.assimp_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return files.emplace(triangles, g).first->second;
}

void BM_DaeImport(benchmark::State& state) {
  const generated& g = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    hfg_file m;
    benchmark::DoNotOptimize(m.load_dae(g.path, nullptr, false, false, false));
  }
  state.counters["triangles"] = static_cast<double>(state.range(0));
  state.counters["assimp_info_r_s"] = g.assimp_seconds;
}

void BM_DaeDomOpenOnly(benchmark::State& state) {
  const generated& g = document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dae_session session(nullptr);
    DAE dae(nullptr, nullptr, "1.4.1");
    benchmark::DoNotOptimize(dae.open(g.path));
  }
}

// The DOM's own write of the document the export builds: the document is
// built outside the timing, with every number list handed to the DOM, and
// written to memory.
void time_dom_write(benchmark::State& state, hfg_file& m) {
  std::string path = folder().file("export.dae");
  for (auto _ : state) {
    state.PauseTiming();
    dae_session session(nullptr);
    DAEExporter exporter(path, &m, 1, 0, nullptr);
    exporter.set_lists_through_dom(true);
    if (!exporter.build_document()) state.SkipWithError("build failed");
    std::vector<char> text;
    state.ResumeTiming();
    benchmark::DoNotOptimize(exporter.dom_text(text));
  }
}

void BM_DaeDomWriteOnly(benchmark::State& state) {
  hfg_file m = grid_model(static_cast<int>(state.range(0)));
  time_dom_write(state, m);
}

void BM_DaeExport(benchmark::State& state) {
  hfg_file m = grid_model(static_cast<int>(state.range(0)));
  std::string path = folder().file("export.dae");
  for (auto _ : state) benchmark::DoNotOptimize(m.save_dae(path, nullptr, 1, 0));
}

// A file of the folder HFG2_BENCH_MESHES names; empty without one.
std::string mesh_file(const char* name) {
  const char* folder = std::getenv("HFG2_BENCH_MESHES");
  if (!folder || !*folder) return std::string();
  return std::string(folder) + "/" + name;
}

void BM_DaeDomOpenFile(benchmark::State& state) {
  std::string path = mesh_file("grid1m.dae");
  if (path.empty()) return state.SkipWithError("HFG2_BENCH_MESHES is not set");
  for (auto _ : state) {
    dae_session session(nullptr);
    DAE dae(nullptr, nullptr, "1.4.1");
    if (!dae.open(path)) state.SkipWithError("the DOM could not open the file");
  }
}

void BM_DaeImportFile(benchmark::State& state) {
  std::string path = mesh_file("grid1m.dae");
  if (path.empty()) return state.SkipWithError("HFG2_BENCH_MESHES is not set");
  for (auto _ : state) {
    hfg_file m;
    if (m.load_dae(path, nullptr, false, false, false) != 0) state.SkipWithError("import failed");
  }
}

const hfg_file* hbx_model() {
  static std::unique_ptr<hfg_file> model;
  if (!model) {
    std::string path = mesh_file("grid1m.hbx");
    if (path.empty()) return nullptr;
    model.reset(new hfg_file);
    if (model->load_hbx(path, nullptr) != 0) return nullptr;
  }
  return model.get();
}

void BM_DaeDomWriteFile(benchmark::State& state) {
  const hfg_file* model = hbx_model();
  if (!model) return state.SkipWithError("no grid1m.hbx in HFG2_BENCH_MESHES");
  hfg_file m = *model;
  time_dom_write(state, m);
}

void BM_DaeExportFile(benchmark::State& state) {
  const hfg_file* model = hbx_model();
  if (!model) return state.SkipWithError("no grid1m.hbx in HFG2_BENCH_MESHES");
  hfg_file m = *model;
  std::string path = folder().file("export.dae");
  for (auto _ : state)
    if (m.save_dae(path, nullptr, 1, 0) != 0) state.SkipWithError("export failed");
}

// The machine may be busy: three repetitions each, and the fastest counts.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_DaeDomOpenOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(3)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DaeImport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(3)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DaeDomWriteOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(2)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DaeExport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(2)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DaeDomOpenFile)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DaeImportFile)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DaeDomWriteFile)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);
BENCHMARK(BM_DaeExportFile)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->Repetitions(5)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

}  // namespace
