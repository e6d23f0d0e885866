// The paths panel's per-commit work on a large model: building the overlay
// set the view draws and taking a moved set back, for 2,000 paths of 50
// vertices and for four times as many vertices. It also times the paths host
// itself (needs a display: xvfb-run -a build/bench/hfg2_bench_workspace):
// built and loaded, and one commit as the main panel makes it.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <vector>

#include "workspace/chunk_hosts.h"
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

wxFrame* g_frame = nullptr;

hfg_file model_with_paths(int verts) {
  hfg_file m;
  m.paths = many_paths(2000, verts);
  return m;
}

void BM_PathHostBuildAndLoad(benchmark::State& state) {
  hfg_file m = model_with_paths(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto* host = new path_host(g_frame, &m, 22);
    state.PauseTiming();
    host->Destroy();
    wxTheApp->ProcessIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PathHostBuildAndLoad)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PathHostCommit(benchmark::State& state) {
  hfg_file m = model_with_paths(static_cast<int>(state.range(0)));
  auto* host = new path_host(g_frame, &m, 22);
  for (auto _ : state) {
    benchmark::DoNotOptimize(host->panel->get_value());
    host->save_to_model(&m);
    benchmark::DoNotOptimize(host->get_overlay_points());
  }
  host->Destroy();
}
BENCHMARK(BM_PathHostCommit)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

class bench_app : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new bench_app);
  int wx_argc = 1;
  char name[] = "hfg2_bench_workspace";
  char* wx_argv[] = {name, nullptr};
  if (!wxEntryStart(wx_argc, wx_argv) || !wxTheApp->CallOnInit()) return 1;
  g_frame = new wxFrame(nullptr, wxID_ANY, "workspace bench", wxDefaultPosition, wxSize(400, 800));
  g_frame->Show();
  benchmark::RunSpecifiedBenchmarks();
  g_frame->Destroy();
  wxEntryCleanup();
  benchmark::Shutdown();
  return 0;
}
