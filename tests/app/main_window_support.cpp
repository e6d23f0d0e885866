/*
 * Lets tests drive a real HFG2_MainWindow whose converters and main panel are replaced by
 * recorders. make_window hands the window stub_options and, by default, a factory for
 * recording_panel. Converter calls go to the shared stub_state, which also scripts their results,
 * while panel calls go to the panel's own list. When order is set, both kinds are also appended to
 * that one list, so their relative sequence can be checked. The stub_state mutex guards this
 * sharing, because a held load blocks its thread until another one calls let_loads_go.
 */
#include "app/main_window_support.h"

#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <filesystem>

#include "editors/editor_events.h"
#include "support/gui/gui_harness.h"

// Putting release back to false matters: otherwise an earlier let_loads_go would let the next held
// load straight through. order is only forgotten, since the list belongs to whoever set it.
void stub_state::reset() {
  std::lock_guard<std::mutex> lock(mutex);
  calls.clear();
  save_result = 0;
  compile_error = false;
  load_result = 0;
  hold_loads = false;
  release = false;
  fill = nullptr;
  order = nullptr;
}

void stub_state::log(const std::string& call) {
  std::lock_guard<std::mutex> lock(mutex);
  calls.push_back(call);
  if (order) order->push_back(call);
}

// release stays true until reset, so loads that arrive later pass as well.
void stub_state::let_loads_go() {
  std::lock_guard<std::mutex> lock(mutex);
  release = true;
  released.notify_all();
}

stub_state& stubs() {
  static stub_state s;
  return s;
}

namespace {

// The call is logged before waiting, so a test can see that a held load has begun. log takes the
// same non-recursive mutex and therefore has to return before the lock below.
int stub_load(const char* kind, hfg_file& m, const std::string& path) {
  stub_state& s = stubs();
  s.log(std::string(kind) + " " + path);
  std::function<void(hfg_file&)> fill;
  int result;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    // The predicate covers both a release that came before the wait and spurious wakeups.
    if (s.hold_loads) s.released.wait(lock, [&] { return s.release; });
    // Read after the wait, so values set while the load was held still count. fill is copied and
    // run outside the lock, which lets it use stubs() without deadlock.
    fill = s.fill;
    result = s.load_result;
  }
  if (result == 0 && fill) fill(m);
  return result;
}

// compile_error is null for formats that have no such output; where given, it is written whatever
// save_result is.
int stub_save(const char* kind, const std::string& path, bool* compile_error) {
  stub_state& s = stubs();
  s.log(std::string(kind) + " " + path);
  std::lock_guard<std::mutex> lock(s.mutex);
  if (compile_error) *compile_error = s.compile_error;
  return s.save_result;
}

// Generic tails: the stubs keep working when a converter gains an argument.
model_converters make_stubs() {
  model_converters c;
  c.load_hbx = [](hfg_file& m, const std::string& p, auto&&...) { return stub_load("load_hbx", m, p); };
  c.load_pof = [](hfg_file& m, const std::string& p, auto&&...) { return stub_load("load_pof", m, p); };
  c.load_cob = [](hfg_file& m, const std::string& p, auto&&...) { return stub_load("load_cob", m, p); };
  c.load_dae = [](hfg_file& m, const std::string& p, auto&&...) { return stub_load("load_dae", m, p); };
  c.save_hbx = [](hfg_file&, const std::string& p, auto&&...) { return stub_save("save_hbx", p, nullptr); };
  // Spelled out up to err, unlike its neighbours, because the flag has to be passed on to
  // stub_save.
  c.save_pof = [](hfg_file&, const std::string& p, AsyncProgress*, bool* err, auto&&...) {
    return stub_save("save_pof", p, err);
  };
  c.save_cob = [](hfg_file&, const std::string& p, auto&&...) { return stub_save("save_cob", p, nullptr); };
  c.save_dae = [](hfg_file&, const std::string& p, auto&&...) { return stub_save("save_dae", p, nullptr); };
  return c;
}

}  // namespace

// Static storage keeps the address valid for the worker options that point to it.
const model_converters& stub_converters() {
  static const model_converters c = make_stubs();
  return c;
}

worker_options stub_options() {
  worker_options o;
  o.requests = nullptr;  // the window's own relay
  o.converters = &stub_converters();
  o.start_delay_ms = 0;
  return o;
}

recording_panel* recording_panel::last = nullptr;

recording_panel::recording_panel(wxWindow* parent, main_panel_host& h) : wxPanel(parent, wxID_ANY), host(h) {
  // The last 0 ends the list; the one before it is the value of WX_GL_LEVEL.
  const int attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 24, WX_GL_LEVEL, 0, 0};
  view_ = new wxGL_HBXCanvas(this, this, 6057, wxPoint(0, 0), wxSize(10, 10), &model_, attributes);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(view_, 1, wxEXPAND);
  SetSizer(sizer);
  // Command events travel up from child windows, so this also catches those sent by editors placed
  // inside the panel. Without Skip they stop here.
  Bind(EDITOR_DATA_CHANGED, [this](wxCommandEvent& e) {
    write_back_ids.push_back(e.GetId());
    log("write_back");
  });
  last = this;
}

// Only the shared order list is locked. calls is changed outside the mutex, so this has to stay on
// the thread that reads it.
void recording_panel::log(const std::string& call) {
  calls.push_back(call);
  std::lock_guard<std::mutex> lock(stubs().mutex);
  if (stubs().order) stubs().order->push_back(call);
}

// Reports success to the host before returning, so an open is complete within the call. An empty
// name is only logged.
void recording_panel::open_file(const std::string& name, bool no_dialog) {
  log("open_file " + name + (no_dialog ? " no_dialog" : ""));
  if (!name.empty()) host.open_finished(name, true);
}

// last is cleared only if it still names this panel, as a newer one may have replaced it. The
// canvas was given this and &model_, so it is destroyed while both are whole, not left to the
// child cleanup in the window's destructor.
bool recording_panel::Destroy() {
  if (last == this) last = nullptr;
  if (view_) {
    view_->Destroy();
    view_ = nullptr;
  }
  return wxPanel::Destroy();
}

std::string dialog_answerer::captions() const {
  std::string out;
  for (const shown_dialog& d : shown) out += (out.empty() ? "" : "|") + d.caption;
  return out;
}

// Queued answers are used front first, then wxID_OK: with only wxID_NO queued, the first message
// box gets wxID_NO and the second wxID_OK. Returning wxID_NONE tells wx to show the dialog
// normally.
int dialog_answerer::Enter(wxDialog* dialog) {
  if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
    shown.push_back({std::string(box->GetCaption().utf8_str()), std::string(box->GetMessage().utf8_str())});
    int id = wxID_OK;
    if (!answers.empty()) {
      id = answers.front();
      answers.pop_front();
    }
    return id;
  }
  // The program's own dialogs run their real modal loop.
  return other ? other(dialog) : wxID_NONE;
}

void ensure_event_loop() {
  // The program runs inside its main loop. Without an active loop a
  // progress dialog makes a temporary one and deletes it with itself, which
  // may happen inside a yield on that very loop.
  static wxGUIEventLoop* loop = nullptr;
  // An active loop is left alone. The one made here is kept for reuse and never deleted.
  if (!wxEventLoopBase::GetActive()) {
    if (!loop) loop = new wxGUIEventLoop;
    wxEventLoopBase::SetActive(loop);
  }
}

HFG2_MainWindow* make_window(main_panel_factory factory) {
  ensure_event_loop();
  if (!factory)
    factory = [](wxWindow* parent, main_panel_host& host) -> main_panel_interface* {
      return new recording_panel(parent, host);
    };
  // The factory is replaced only while the constructor runs, then the former one is put back.
  main_panel_factory old = set_main_panel_factory(factory);
  auto* w = new HFG2_MainWindow(stub_options());
  set_main_panel_factory(old);
  w->Show();
  // A GL context can be made current only on a shown window, so this wait comes before
  // init_canvas_gl.
  gui_test::pump_until([&] { return w->IsShownOnScreen(); });
  if (w->get_main_panel()) w->get_main_panel()->init_canvas_gl();
  gui_test::pump(20);
  return w;
}

// Forced, so a close handler cannot veto it. wx deletes top-level windows later, in idle
// processing, hence the pump; treat w as dead afterwards.
void close_window(HFG2_MainWindow* w) {
  w->Close(true);
  gui_test::pump(20);
}

// Handlers run before this returns. For a check tool that is off, the tool is first switched on
// and the event then carries 1, as after a real click; an id with no tool skips that step.
void command(HFG2_MainWindow& w, int id) {
  wxCommandEvent e(wxEVT_MENU, id);
  e.SetEventObject(&w);
  // A tool click toggles the tool before its command arrives.
  if (wxToolBarToolBase* tool = w.tool_bar->FindById(id)) {
    if (tool->GetKind() == wxITEM_CHECK) w.tool_bar->ToggleTool(id, !w.tool_bar->GetToolState(id));
    if (tool->GetKind() == wxITEM_RADIO) w.tool_bar->ToggleTool(id, true);
    e.SetInt(w.tool_bar->GetToolState(id) ? 1 : 0);
  }
  w.GetEventHandler()->ProcessEvent(e);
}

// Runs the update handlers at once instead of waiting for idle time, so enabled and checked states
// can be tested right after a change.
void update_ui(HFG2_MainWindow& w) {
  w.UpdateWindowUI(wxUPDATE_UI_RECURSE);
  if (w.GetMenuBar()) w.GetMenuBar()->UpdateMenus();
  if (w.tool_bar) w.tool_bar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
}

// Once the workers are idle, another 30 ms of pumping lets events already queued be handled. On a
// timeout the && skips that and the result is false.
bool wait_idle(HFG2_MainWindow& w, int timeout_ms) {
  return gui_test::pump_until([&] { return !w.get_workers().busy(); }, timeout_ms) &&
         (gui_test::pump(30), true);
}

std::string temp_folder() {
  // The folder is made on the first call and shared by later ones. mkdtemp overwrites the X
  // characters in place, so tmpl has to be a writable array.
  static std::string folder = [] {
    char tmpl[] = "/tmp/hfg2-app-gui-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) return std::string("/tmp/hfg2-app-gui-unmade");
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(temp_folder(), ec);
    });
    return std::string(made);
  }();
  return folder;
}

std::string config_file() { return temp_folder() + "/config/hfg2/hfg2.ini"; }

// Existing values are overwritten. The config path set here is the parent of the hfg2 folder in
// config_file, so the two have to change together.
void use_temporary_home() {
  const std::string home = temp_folder();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
}

// The stubs are reset before the window exists, so its start-up calls are recorded afresh.
// make_window runs the panel constructor, which sets last.
void recording_window_test::SetUp() {
  stubs().reset();
  window = make_window();
  panel = recording_panel::last;
  ASSERT_NE(panel, nullptr);
}

// The window closes before the reset, so calls logged during closing do not reach the next test.
void recording_window_test::TearDown() {
  if (window) close_window(window);
  window = nullptr;
  stubs().reset();
}
