// Shared pieces of the main window's display tests: converters whose
// results the test chooses, a main panel that records what the window asks
// of it, a hook that answers and records every modal box, and a window
// built on one of them.
#pragma once

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/main_panel_interface.h"
#include "app/main_window.h"
#include "app/core/model_workers.h"
#include "app/stored_view_settings.h"
#include "model/hfg_file.h"
#include "view/gl_canvas.h"
#include "view/view_owner.h"

// What the stub converters do and saw. Set before a worker starts; read
// after its end event.
struct stub_state {
  std::mutex mutex;
  std::vector<std::string> calls;  // "save_hbx /tmp/x.hbx", "load_hbx ..."
  int save_result = 0;
  bool compile_error = false;
  int load_result = 0;
  // A load waits until `release` is set.
  bool hold_loads = false;
  bool release = false;
  std::condition_variable released;
  // Called by a successful load on the worker thread (fills the model).
  std::function<void(hfg_file&)> fill;
  // Appended to by the recording panel too, so the order of write-back and
  // save shows.
  std::vector<std::string>* order = nullptr;

  void reset();
  void log(const std::string& call);
  void let_loads_go();
};
stub_state& stubs();
// Converters that answer from stubs(), for every format.
const model_converters& stub_converters();
// Worker options for a test window: no start delay, stub converters.
worker_options stub_options();

// A main panel that records the window's calls; it shows a real view, so
// the view commands act on something.
class recording_panel : public wxPanel, public main_panel_interface, public view_owner {
 public:
  recording_panel(wxWindow* parent, main_panel_host& host);

  wxWindow* window() override { return this; }
  hfg_file* model() override { return &model_; }
  wxGL_HBXCanvas* view() override { return view_; }
  void init_canvas_gl() override { view_->init_gl(); }
  void open_file(const std::string& name, bool no_dialog) override;
  void undo() override { log("undo"); }
  void redo() override { log("redo"); }
  void global_import(const std::string& name) override { log("global_import " + name); }
  void import_non_subobject_data(const std::string& name) override { log("import_non_subobject_data " + name); }
  void reset_model() override {
    model_.reset();
    log("reset_model");
  }
  void reload_current_panel() override { log("reload_current_panel"); }
  void set_gauge(int value) override { gauge_values.push_back(value); }
  bool is_modified() const override { return modified; }
  void set_modified(bool m) override { modified = m; }

  view_chunk_host* current_host() override { return nullptr; }
  bool open_in_progress() override { return false; }
  view_settings& settings() override { return settings_; }

  void log(const std::string& call);
  bool Destroy() override;

  main_panel_host& host;
  std::vector<std::string> calls;
  std::vector<int> gauge_values;
  std::vector<int> write_back_ids;
  bool modified = false;
  static recording_panel* last;

 private:
  hfg_file model_;
  stored_view_settings settings_;
  wxGL_HBXCanvas* view_ = nullptr;
};

struct shown_dialog {
  std::string caption;
  std::string message;
};

// Answers every message box while it lives with the next queued answer
// (wxID_OK when none is queued) and records it; other dialogs run.
class dialog_answerer : public wxModalDialogHook {
 public:
  dialog_answerer() { Register(); }
  ~dialog_answerer() override { Unregister(); }
  void answer(int id) { answers.push_back(id); }
  std::string captions() const;  // "A|B|C"

  std::vector<shown_dialog> shown;
  std::deque<int> answers;
  // Called with a dialog other than a message box; returns its answer
  // (wxID_NONE: it runs).
  std::function<int(wxDialog*)> other;

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}
};

// Makes an event loop active for the rest of the run, as the program's
// main loop is (make_window does it).
void ensure_event_loop();
// A shown main window on the recording panel (or the factory given).
HFG2_MainWindow* make_window(main_panel_factory factory = main_panel_factory());
// Closes it without questions (a forced close) and lets it go.
void close_window(HFG2_MainWindow* w);
// Fires a menu or tool command as a click would.
void command(HFG2_MainWindow& w, int id);
// Runs the update-UI pass the toolkit runs when idle.
void update_ui(HFG2_MainWindow& w);
// Pumps until no worker of the window runs and its ends were handled.
bool wait_idle(HFG2_MainWindow& w, int timeout_ms = 10000);
// The settings file's folder for this test binary (under a temporary HOME).
std::string config_file();
std::string temp_folder();

// Points HOME and XDG_CONFIG_HOME at the test folder (before the toolkit
// starts, so the settings file is the test's own).
void use_temporary_home();

// A test with a shown window on a recording panel.
class recording_window_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  HFG2_MainWindow* window = nullptr;
  recording_panel* panel = nullptr;
};
