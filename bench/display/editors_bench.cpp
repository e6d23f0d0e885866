// Speed of the editor controls: building many vector fields (a big chunk
// panel), one set_value + get_value round (every commit), a long multi-line
// text (a model's comment), undo snapshots of a large chunk and the refresh
// of a name picker. Needs a display: xvfb-run -a build/bench/hfg2_bench_editors
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "editors/editor_events.h"
#include "editors/list_picker.h"
#include "editors/logic/undo_history.h"
#include "editors/primitive_ctrl.h"
#include "model/records.h"
#include "support/fake_editor_services.h"

namespace {

// Does nothing at start-up: main makes the windows itself and runs the benchmarks in place of the
// event loop.
class bench_app : public wxApp {
 public:
  bool OnInit() override { return true; }
};

// Both pointers are set in main before the benchmarks run, and the benchmarks use them without a
// check. The services object is a local of main.
wxFrame* g_frame = nullptr;
fake_editor_services* g_services = nullptr;

// No event loop is running, so queued events are handled only when this is called. It takes
// several rounds because handling one event can queue others.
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
    // Making and destroying the panel stay outside the timing; only the fields' construction and
    // first set_value count.
    state.PauseTiming();
    auto* panel = new wxPanel(g_frame);
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      // The panel is the parent and deletes its fields when it is destroyed, so nothing here frees
      // them.
      auto* v = new vector_ctrl(panel, 0, i * 40, 220, 40, "Point");
      v->set_value(vector3d{static_cast<float>(i), 2.5f, -3});
    }
    state.PauseTiming();
    panel->Destroy();
    // Drained while the clock is stopped, so events left over from this panel are not charged to
    // the next iteration.
    settle();
    state.ResumeTiming();
  }
  // Inverted rate: time divided by n times the iterations. 500 fields built in 50 ms would show as
  // 100 microseconds.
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
    // Each round sets a different x, so the field is not handed the value it already holds.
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
  // Cuts to the exact size asked for. A line is 31 bytes, so 64 KiB holds 2114 whole lines and the
  // first 2 bytes of the next; another size could cut the two-byte character in half.
  text.resize(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    m->set_value(text);
    benchmark::DoNotOptimize(m->get_value());
  }
  // The text goes in and comes out in each round, but its bytes are counted once.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  panel->Destroy();
  settle();
}

// Wall-clock time also covers waiting for the display server, which the CPU time of this process
// would miss.
BENCHMARK(BM_BuildAndSetVectorCtrls)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_VectorSetGet)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_MultiStringSetGet)->Arg(64 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<hfg_shield_triangle> shield(int triangles, float shift) {
  std::vector<hfg_shield_triangle> list(triangles);
  for (int i = 0; i < triangles; ++i) {
    hfg_shield_triangle& t = list[i];
    // Rows of 250: triangle 501 starts at x = 1, y = 2. The shift moves every corner, so lists
    // with different shifts differ from their first triangle on.
    const float x = static_cast<float>(i % 250) + shift, y = static_cast<float>(i / 250);
    t.corners[0] = {x, y, 0};
    t.corners[1] = {x + 1, y, 0};
    t.corners[2] = {x, y + 1, 0};
    t.face_normal = {0, 0, 1};
  }
  return list;
}

// A new state each time (the previous newest becomes the redo tail dropped).
void BM_PushShieldNew(benchmark::State& state) {
  const auto a = shield(static_cast<int>(state.range(0)), 0);
  const auto b = shield(static_cast<int>(state.range(0)), 0.5f);
  undo_history<std::vector<hfg_shield_triangle>> h;
  h.push(a);
  h.push(b);
  for (auto _ : state) {
    // Without this step the history would still stand at b, and the loop would measure the push of
    // an equal value instead.
    h.position = 0;  // back at a: b is new again
    h.push(b);
    benchmark::DoNotOptimize(h.states.data());
  }
}

// An unchanged value: compared, then written over the shown state.
void BM_PushShieldEqual(benchmark::State& state) {
  const auto a = shield(static_cast<int>(state.range(0)), 0);
  undo_history<std::vector<hfg_shield_triangle>> h;
  h.push(a);
  for (auto _ : state) {
    // Equal lists are the costly case for a comparison, as no early difference can end it.
    h.push(a);
    benchmark::DoNotOptimize(h.states.data());
  }
}

std::vector<std::string> names(int n, const std::string& prefix) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

// Refreshes a picker whose model alternates between two name lists.
void refresh_alternating(benchmark::State& state, const std::vector<std::string>& first,
                         const std::vector<std::string>& second) {
  g_services->subobject_names = first;
  auto* c = new model_list_ctrl(g_frame, 0, 0, 120, 40, "Parent", wxHORIZONTAL);
  // Entry 7 keeps its name in the renamed and added cases: with 2000 names the renamed one is
  // number 1000, and the added one goes last.
  c->set_value(7);
  bool flip = false;
  for (auto _ : state) {
    // The control was built with the first list, so the second comes first and even the first
    // iteration brings a change. Copying the names is part of the measured time.
    g_services->subobject_names = flip ? first : second;
    flip = !flip;
    // Stands in for the user entering the combo, which is what makes the control fetch the names
    // again.
    send_editor_event(*c->combo, COMBO_GOT_FOCUS, c->combo->GetId());
  }
  c->Destroy();
}

void BM_ModelListRefreshUnchanged(benchmark::State& state) {
  const auto same = names(static_cast<int>(state.range(0)), "subobject-");
  refresh_alternating(state, same, same);
}

// One name of many renamed, then back.
void BM_ModelListRefreshOneRenamed(benchmark::State& state) {
  const auto first = names(static_cast<int>(state.range(0)), "subobject-");
  auto second = first;
  // The middle entry, so neither a scan from the front nor one from the back finds it at once.
  second[second.size() / 2] = "renamed";
  refresh_alternating(state, first, second);
}

// A name added at the end, then removed again.
void BM_ModelListRefreshOneAdded(benchmark::State& state) {
  const auto first = names(static_cast<int>(state.range(0)), "subobject-");
  auto second = first;
  second.push_back("added");
  refresh_alternating(state, first, second);
}

// Every name different each time: the combo is refilled.
void BM_ModelListRefreshAllChanged(benchmark::State& state) {
  refresh_alternating(state, names(static_cast<int>(state.range(0)), "subobject-"),
                      names(static_cast<int>(state.range(0)), "renamed-"));
}

BENCHMARK(BM_PushShieldNew)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushShieldEqual)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelListRefreshUnchanged)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelListRefreshOneRenamed)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelListRefreshOneAdded)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
// Two sizes, to show how the cost of a full refill grows with the list.
BENCHMARK(BM_ModelListRefreshAllChanged)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Takes the benchmark flags out of argv first; wxWidgets then gets a made-up command line with
  // the program name alone.
  benchmark::Initialize(&argc, argv);
  // wxWidgets owns the application object from here on and deletes it in wxEntryCleanup.
  wxApp::SetInstance(new bench_app);
  int wx_argc = 1;
  char name[] = "hfg2_bench_editors";
  char* wx_argv[] = {name, nullptr};
  if (!wxEntryStart(wx_argc, wx_argv) || !wxTheApp->CallOnInit()) return 1;
  fake_editor_services services;
  g_services = &services;
  g_frame = new wxFrame(nullptr, wxID_ANY, "editors bench", wxDefaultPosition, wxSize(320, 240));
  g_frame->Show();
  // Waits at least a second in all for the frame to appear, then goes on even if it has not.
  for (int i = 0; i < 200 && !g_frame->IsShownOnScreen(); ++i) {
    settle();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  benchmark::RunSpecifiedBenchmarks();
  g_frame->Destroy();
  // Cleared before services goes out of scope at the end of main.
  g_services = nullptr;
  wxEntryCleanup();
  benchmark::Shutdown();
  return 0;
}
