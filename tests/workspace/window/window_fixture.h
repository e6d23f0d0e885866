// The program's own main window with the real main panel, for the tests of
// this folder: files opened, imported and saved through the file chooser
// seam, every box and choice answered by a dialog hook, worker boxes by a
// recording relay, and loads a test may hold.
#pragma once

#include <gtest/gtest.h>

#include <wx/choicdlg.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/file_chooser.h"
#include "app/core/gui_requests.h"
#include "app/main_window.h"
#include "app/core/model_workers.h"
#include "app/core/settings.h"
#include "editors/editor_ids.h"
#include "editors/model_editor_ctrl.h"
#include "model/hfg_file.h"
#include "support/gui/gui_harness.h"
#include "support/temp_dir.h"
#include "workspace/external_program.h"
#include "workspace/main_panel.h"

namespace window_test {

// The settings file of this binary lives in a folder of its own.
inline const bool temporary_home = [] {
  static temp_dir home;
  setenv("HOME", home.path().c_str(), 1);
  std::filesystem::create_directories(home.path() / "config");
  setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
  return true;
}();

struct shown_box {
  std::string caption, text;
};

// Answers every modal dialog: message boxes with the next queued answer
// (No when none is queued), the single-choice dialog with `choice`.
class answering_hook : public wxModalDialogHook {
 public:
  answering_hook() { Register(); }
  ~answering_hook() override { Unregister(); }
  std::vector<shown_box> shown;
  std::deque<int> answers;
  int choice = -1;  // -1: cancel

  int count(const std::string& caption) const {
    int n = 0;
    for (const shown_box& b : shown) n += b.caption == caption;
    return n;
  }

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* m = dynamic_cast<wxMessageDialog*>(dialog)) {
      shown.push_back({m->GetTitle().utf8_string(), m->GetMessage().utf8_string()});
      int a = wxID_NO;
      if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
      }
      return a;
    }
    if (auto* c = dynamic_cast<wxSingleChoiceDialog*>(dialog)) {
      shown.push_back({c->GetTitle().utf8_string(), "choice"});
      if (choice < 0) return wxID_CANCEL;
      c->SetSelection(choice);
      return wxID_OK;
    }
    return wxID_CANCEL;
  }
  void Exit(wxDialog*) override {}
};

// Records the boxes workers ask for, and whether the main window was
// enabled when each was shown.
class recording_presenter : public message_presenter {
 public:
  void show_message(const wxString& caption, const wxString& text) override {
    boxes.push_back({caption.utf8_string(), text.utf8_string()});
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    window_enabled.push_back(top && top->IsEnabled());
  }
  std::vector<shown_box> boxes;
  std::vector<bool> window_enabled;
};

// Converters that let a test hold a load (HBX or POF) or watch the windows
// during it.
struct held_load {
  std::atomic<bool> release{true};
  std::atomic<bool> started{false};
  std::function<void()> on_worker;
};
inline held_load& held() {
  static held_load h;
  return h;
}
inline void hold_here() {
  held().started = true;
  if (held().on_worker) held().on_worker();
  while (!held().release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}
inline const model_converters& holding_converters() {
  static const model_converters c = [] {
    model_converters m = default_converters();
    const auto hbx = m.load_hbx;
    m.load_hbx = [hbx](hfg_file& model, const std::string& path, AsyncProgress* p, warning_sink* w) {
      hold_here();
      return hbx(model, path, p, w);
    };
    const auto pof = m.load_pof;
    m.load_pof = [pof](hfg_file& model, const std::string& path, AsyncProgress* p, warning_sink* w) {
      hold_here();
      return pof(model, path, p, w);
    };
    return m;
  }();
  return c;
}

// The program runs inside its main loop; a progress dialog without an
// active loop makes a temporary one and deletes it with itself.
inline void ensure_event_loop() {
  static wxEventLoop* loop = nullptr;
  if (!wxEventLoopBase::GetActive()) {
    if (!loop) loop = new wxEventLoop;
    wxEventLoopBase::SetActive(loop);
  }
}

inline hfg_file loaded(const std::string& path) {
  hfg_file m;
  EXPECT_EQ(m.load_hbx(path, nullptr), 0) << path;
  return m;
}

inline hfg_sobj subobject(const std::string& name, int parent, const std::string& properties = std::string()) {
  hfg_sobj s;
  s.name = name;
  s.parent = parent;
  s.properties = properties;
  return s;
}

// A shown main window on the main panel, its workers on the holding
// converters and the recording relay.
class main_window_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_event_loop();
    // As the program does at start: the settings file in the test's home.
    static const bool settings_open = open_settings();
    ASSERT_TRUE(settings_open);
    set_main_panel_factory([](wxWindow* parent, main_panel_host& host) -> main_panel_interface* {
      return new main_panel(parent, host);
    });
    relay = std::make_unique<gui_request_relay>(&presenter);
    worker_options o;
    o.start_delay_ms = 0;
    o.requests = relay.get();
    o.converters = &holding_converters();
    held().release = true;
    held().on_worker = nullptr;
    window = new HFG2_MainWindow(o);
    window->SetSize(1100, 800);
    window->Show();
    ASSERT_TRUE(gui_test::pump_until([&] { return window->IsShownOnScreen(); }));
    panel = dynamic_cast<main_panel*>(window->get_main_panel());
    ASSERT_NE(panel, nullptr);
    panel->init_canvas_gl();
    gui_test::pump(50);
  }
  void TearDown() override {
    set_file_chooser(file_chooser());
    set_program_launcher(program_launcher());
    held().release = true;
    held().on_worker = nullptr;
    if (window) {
      wxWindow* w = window;
      window = nullptr;
      panel = nullptr;
      w->Close(true);
      gui_test::pump(50);
    }
    relay.reset();
  }

  std::string write(const hfg_file& m, const std::string& name) {
    hfg_file copy = m;
    const std::string path = dir.file(name);
    EXPECT_EQ(copy.save_hbx(path, nullptr), 0);
    return path;
  }
  bool idle() {
    return gui_test::pump_until([&] { return !window->get_workers().busy() && !panel->open_in_progress(); }, 20000);
  }
  void open(const std::string& path) {
    window->open_file(wxString::FromUTF8(path.c_str()), true);
    ASSERT_TRUE(idle());
    gui_test::pump(30);
  }
  void choose(const std::string& path) {
    set_file_chooser([path](const file_chooser_request&) { return wxString::FromUTF8(path.c_str()); });
  }
  void menu(int id) {
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(window);
    window->ProcessWindowEvent(e);
  }
  void button(int id) {
    wxCommandEvent e(wxEVT_BUTTON, id);
    wxWindow* source = panel->host ? static_cast<wxWindow*>(panel->host) : panel;
    e.SetEventObject(source);
    source->GetEventHandler()->ProcessEvent(e);
  }
  // Selects the tree item of (chunk, path) as a click would.
  void select(int chunk, const std::vector<int>& path) {
    ASSERT_TRUE(panel->select_tree_item(chunk, path, panel->tree->GetRootItem())) << chunk;
    gui_test::pump(20);
    ASSERT_NE(panel->host, nullptr);
  }
  hfg_file& model() { return *panel->model(); }

  temp_dir dir;
  answering_hook hook;  // every box of the window, a test's answers first
  recording_presenter presenter;
  std::unique_ptr<gui_request_relay> relay;
  HFG2_MainWindow* window = nullptr;
  main_panel* panel = nullptr;
};

}  // namespace window_test
