// Drawing speed of the model view: a generated sheet of triangles drawn from
// vertex buffers and in immediate mode, and the time to build the buffers.
// Needs a display (run under xvfb-run for Mesa's software renderer).
#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/frame.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "model/hfg_file.h"
#include "view/gl_canvas.h"
#include "view/model_render.h"

namespace {

class bench_settings : public view_settings {
 public:
  std::vector<std::string> texture_paths() override { return {}; }
  // The one setting the benchmarks change: open_sheet writes vbo and the view reads it through its
  // owner.
  long use_vertex_buffer_objects() override { return vbo; }
  long vbo = 0;
};

class bench_owner : public view_owner {
 public:
  view_chunk_host* current_host() override { return nullptr; }
  bool open_in_progress() override { return false; }
  // Returns a reference, so a change to cfg reaches the view without handing it over again.
  view_settings& settings() override { return cfg; }
  bench_settings cfg;
};

class bench_app : public wxApp {
 public:
  bool OnInit() override { return true; }
};

wxFrame* g_frame = nullptr;
wxGL_HBXCanvas* g_view = nullptr;
bench_owner g_owner;
// The canvas is given the address of this object, so open_sheet assigns a new model into it rather
// than swapping a pointer.
hfg_file g_model;

// A square sheet of n triangles facing the camera, in one subobject.
hfg_file sheet(int n) {
  hfg_file m;
  hfg_sobj s;
  s.name = "detail0";
  s.radius = 10;
  // Rounded up so the grid has room for all the triangles. 100000 needs 50000 cells and gets 224
  // by 224, or 50176, so the last row is only partly filled.
  const int cells = static_cast<int>(std::ceil(std::sqrt(n / 2.0)));
  const float step = 20.0f / cells;
  s.polygons.reserve(n);
  for (int k = 0; k < n; ++k) {
    // Triangles 2k and 2k + 1 share cell k; k % 2 below picks the half.
    const int cell = k / 2, cx = cell % cells, cy = cell / cells;
    const float x0 = -10 + cx * step, y0 = -10 + cy * step;
    hfg_polygon p;
    p.normal = {0, 0, 1};
    p.verts.resize(3);
    // Both halves run clockwise as seen from +z, the side their normals point to.
    const float xs[2][3] = {{x0, x0 + step, x0 + step}, {x0, x0 + step, x0}};
    const float ys[2][3] = {{y0 + step, y0 + step, y0}, {y0 + step, y0, y0}};
    for (int c = 0; c < 3; ++c) {
      p.verts[c].point = {xs[k % 2][c], ys[k % 2][c], 0};
      p.verts[c].normal = {0, 0, 1};
    }
    s.polygons.push_back(std::move(p));
  }
  m.add_subobject(&s);
  m.header.detail_levels = {0};
  m.header.max_radius = 14;
  m.header.bbox_min = {-10, -10, 0};
  m.header.bbox_max = {10, 10, 0};
  return m;
}

void open_sheet(int n, long vbo) {
  // The count is tested first, so subobjects[0] is not touched in an empty model. A sheet of the
  // right size is kept, which spares building a million triangles again.
  if (g_model.get_subobject_count() == 0 || static_cast<int>(g_model.subobjects[0].polygons.size()) != n)
    g_model = sheet(n);
  // Has to be in place before the reload, since draw_frames checks use_vbo as soon as this
  // returns.
  g_owner.cfg.vbo = vbo;
  g_view->disabled = false;
  g_view->reload(true);
  // Set after the reload, so each benchmark draws the sheet from the same distance and angle.
  g_view->translation = {0, 0, -20};
  g_view->rotation = {0, 0, 0};
}

void draw_frames(benchmark::State& state, long vbo) {
  open_sheet(static_cast<int>(state.range(0)), vbo);
  // Fails the run rather than reporting immediate-mode times under the name of vertex buffers.
  if (vbo && !g_view->use_vbo) state.SkipWithError("no vertex buffers");
  for (auto _ : state) {
    g_view->render();
    // Waits until the frame is really drawn; otherwise the loop would time little more than the
    // queuing of commands.
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["triangles"] = static_cast<double>(state.range(0));
}

void BM_DrawVertexBuffers(benchmark::State& state) { draw_frames(state, 1); }
void BM_DrawImmediate(benchmark::State& state) { draw_frames(state, 0); }

void BM_BuildBuffers(benchmark::State& state) {
  open_sheet(static_cast<int>(state.range(0)), 0);
  // The buffers are built outside render(), so the GL context must be made current by hand.
  g_view->make_current();
  for (auto _ : state) {
    rebuild_subobject_buffers(g_model, 0);
    glFinish();
  }
  // g_model outlives this benchmark, so its buffers are released here, while the context is still
  // current.
  destroy_vertex_buffers(g_model.subobjects[0]);
  state.counters["triangles"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_DrawVertexBuffers)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DrawImmediate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BuildBuffers)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new bench_app);
  int wx_argc = 1;
  char name[] = "hfg2_bench_view";
  char* wx_argv[] = {name, nullptr};
  if (!wxEntryStart(wx_argc, wx_argv) || !wxTheApp->CallOnInit()) return 1;
  g_frame = new wxFrame(nullptr, wxID_ANY, "view bench", wxDefaultPosition, wxSize(320, 240));
  // WX_GL_DEPTH_SIZE and WX_GL_LEVEL each take the value after them, so the first 0 belongs to the
  // level and the last one ends the list.
  const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, WX_GL_LEVEL, 0, 0};
  g_view = new wxGL_HBXCanvas(g_frame, &g_owner, 6057, wxPoint(0, 0), wxSize(320, 240), &g_model, attributes);
  g_frame->SetClientSize(320, 240);
  g_frame->Show();
  // The window has to be on screen before GL can draw to it. This waits at least 2.5 seconds
  // before giving up, and init_gl runs either way.
  for (int i = 0; i < 500 && !g_view->IsShownOnScreen(); ++i) {
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  g_view->init_gl();
  // Read after init_gl and printed with the results, as a software renderer and a graphics card
  // give times that cannot be compared.
  benchmark::AddCustomContext("renderer", std::string(g_view->gl_renderer.utf8_str()));
  benchmark::RunSpecifiedBenchmarks();
  g_view->Destroy();
  g_frame->Destroy();
  wxEntryCleanup();
  benchmark::Shutdown();
  return 0;
}
