// Speed of a list control with many elements (a big shield or path list
// shown point by point): loading a list, one pick in the element choice and
// one New, on vector lists of 100 to 10,000 elements. Filling the toolkit's
// choice is the cost that grows with the list; "per_element" (time per element) shows
// whether it grows linearly. Needs a display: xvfb-run -a build/bench/hfg2_bench_list
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>
#include <thread>
#include <vector>

#include "editors/value_array_ctrls.h"

namespace {

class bench_app : public wxApp {
 public:
  bool OnInit() override { return true; }
};

wxFrame* g_frame = nullptr;

std::vector<vector3d> points(int n) {
  std::vector<vector3d> v(n);
  for (int i = 0; i < n; ++i) v[i] = make_vector(static_cast<float>(i), 0.5f * i, -1.0f * i);
  return v;
}

void settle() {
  for (int i = 0; i < 5; ++i) wxYield();
}

// A shown list of n points in the frame; destroyed with the returned guard.
struct shown_list {
  explicit shown_list(int n) {
    panel = new wxPanel(g_frame);
    list = new vector_array_ctrl(panel, 0, 0, 90, 110, "Points", wxGetTranslation(wxString()), wxVERTICAL,
                                 wxEXPAND, ID_ITEM_ARRAY);
    g_frame->SendSizeEvent();
    list->set_value(points(n));
    settle();
  }
  ~shown_list() {
    panel->Destroy();
    settle();
  }
  wxPanel* panel;
  vector_array_ctrl* list;
};

void per_element(benchmark::State& state, int n) {
  state.counters["per_element"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Loading: every iteration loads a list of a different length, so the
// choice is filled every time.
void BM_SetValue(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  shown_list shown(n);
  const std::vector<vector3d> a = points(n), b = points(n + 1);
  bool flip = false;
  for (auto _ : state) {
    shown.list->set_value(flip ? a : b);
    flip = !flip;
  }
  per_element(state, n);
  state.counters["fills"] = shown.list->entry_fills();
}

// One pick, as the toolkit delivers it: the selection, then wxEVT_COMBOBOX.
void BM_Pick(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  shown_list shown(n);
  combo& choice = *shown.list->choice;
  const int fills = shown.list->entry_fills();
  int entry = 0;
  for (auto _ : state) {
    entry = (entry + n / 2 + 1) % n;
    choice.SetSelection(entry);
    wxCommandEvent picked(wxEVT_COMBOBOX, choice.GetId());
    picked.SetEventObject(&choice);
    picked.SetInt(entry);
    choice.GetEventHandler()->ProcessEvent(picked);
  }
  if (shown.list->current != entry) state.SkipWithError("the pick did not select");
  state.counters["fills"] = shown.list->entry_fills() - fills;
}

// One New (a click of the button); the element is taken away again untimed.
void BM_New(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  shown_list shown(n);
  wxWindow* button = shown.list->new_button;
  for (auto _ : state) {
    wxCommandEvent click(wxEVT_BUTTON, ID_ARRAY_NEW);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    state.PauseTiming();
    if (static_cast<int>(shown.list->data.size()) != n + 1) state.SkipWithError("New did not add");
    shown.list->delete_item();
    state.ResumeTiming();
  }
  per_element(state, n + 1);
}

BENCHMARK(BM_SetValue)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pick)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_New)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new bench_app);
  int wx_argc = 1;
  char name[] = "hfg2_bench_list";
  char* wx_argv[] = {name, nullptr};
  if (!wxEntryStart(wx_argc, wx_argv) || !wxTheApp->CallOnInit()) return 1;
  g_frame = new wxFrame(nullptr, wxID_ANY, "list bench", wxDefaultPosition, wxSize(320, 400));
  g_frame->Show();
  for (int i = 0; i < 500 && !g_frame->IsShownOnScreen(); ++i) {
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  benchmark::RunSpecifiedBenchmarks();
  g_frame->Destroy();
  wxEntryCleanup();
  benchmark::Shutdown();
  return 0;
}
