// Speed of the field controls: building many vector fields (a big chunk
// panel), one set_value + get_value round (every commit), and a long
// multi-line text (a model's comment). Needs a display: run under xvfb-run -a.
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>
#include <string>
#include <thread>

#include "editors/primitive_ctrl.h"

namespace {

class bench_app : public wxApp {
 public:
  bool OnInit() override { return true; }
};

wxFrame* g_frame = nullptr;

// Handling one event can queue another, so a single pass may leave work behind. Five rounds are a
// fixed bound, not a wait until the queue is empty.
void settle() {
  for (int i = 0; i < 5; ++i) {
    wxTheApp->ProcessPendingEvents();
    wxYield();
  }
}

// 500 vector fields built and set in one panel; the time per field is
// reported as "per_ctrl".
void BM_BuildAndSetVectorCtrls(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The parent panel is made with the clock stopped, so only the controls and their first values
    // are timed.
    state.PauseTiming();
    auto* panel = new wxPanel(g_frame);
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      auto* v = new vector_ctrl(panel, 0, i * 40, 220, 40, "Point");
      v->set_value(vector3d{static_cast<float>(i), 2.5f, -3});
    }
    state.PauseTiming();
    // Destroyed on each pass so that old controls don't pile up in g_frame and slow later passes.
    panel->Destroy();
    settle();
    state.ResumeTiming();
  }
  // The rate is n times iterations over elapsed time, and kInvert turns it into seconds per
  // control: 500 controls in 0.1 s are 5000 per second, shown as 200 microseconds.
  state.counters["per_ctrl"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_VectorSetGet(benchmark::State& state) {
  auto* panel = new wxPanel(g_frame);
  auto* v = new vector_ctrl(panel, 0, 0, 220, 40, "Point");
  float x = 0;
  for (auto _ : state) {
    v->set_value(vector3d{x, 2.5f, -3});
    benchmark::DoNotOptimize(v->get_value());
    // A changing x means no call is handed the vector set just before it.
    x += 1;
  }
  panel->Destroy();
  settle();
}

void BM_MultiStringSetGet(benchmark::State& state) {
  auto* panel = new wxPanel(g_frame);
  auto* m = new multi_string_ctrl(panel, 0, 0, 300, 200, "Comment");
  std::string text;
  while (text.size() < static_cast<size_t>(state.range(0))) text += "$special=subsystem caf\xC3\xA9 line\r\n";
  // Whole 31-byte lines overshoot the target: for 65536 bytes, 2115 lines make 65565, and the cut
  // leaves 2114 lines plus "$s".
  text.resize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    m->set_value(text);
    benchmark::DoNotOptimize(m->get_value());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  panel->Destroy();
  settle();
}

BENCHMARK(BM_BuildAndSetVectorCtrls)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VectorSetGet)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MultiStringSetGet)->Arg(64 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new bench_app);
  // wx gets its own argument list with just a program name, so it never sees the benchmark flags.
  int wx_argc = 1;
  char name[] = "hfg2_bench_editors";
  char* wx_argv[] = {name, nullptr};
  if (!wxEntryStart(wx_argc, wx_argv) || !wxTheApp->CallOnInit()) return 1;
  g_frame = new wxFrame(nullptr, wxID_ANY, "editors bench", wxDefaultPosition, wxSize(400, 300));
  g_frame->Show();
  // Waits for the frame to appear, sleeping at least one second in total before going on
  // regardless.
  for (int i = 0; i < 200 && !g_frame->IsShownOnScreen(); ++i) {
    settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  benchmark::RunSpecifiedBenchmarks();
  g_frame->Destroy();
  wxEntryCleanup();
  benchmark::Shutdown();
  return 0;
}
