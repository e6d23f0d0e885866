// The contract between the main window and the panel that fills it (the
// workspace's main panel; fakes in tests).
//
// How it is used:
// - The program registers a factory before the window is built:
//     set_main_panel_factory([](wxWindow* parent, main_panel_host& host) {
//       return new my_panel(parent, host);   // a wxWindow child of `parent`
//     });
//   The window calls it once, puts window() into its client area and
//   deletes nothing itself: at close it stops its workers, then Destroy()s
//   window().
// - The panel takes the frame's status bar from the host (it divides it into
//   fields, field 0 for texts, and places its gauge), starts its open
//   workers in the host's worker_set with the host's worker_options, and,
//   once the end event of an
//   open (channel ID_PROGRESS_OPEN) has been handled, calls
//   host.open_finished(full_name, ok). The window changes its title, the
//   recent files and the file it saves to only then, and only when ok.
// - The window asks the panel to write the chunk panel being edited back
//   into the model by having window()'s event handler process at once a
//   command event EDITOR_DATA_CHANGED carrying the window's own id.
// - File names cross as 8-bit strings in the file system's encoding
//   (wxString::fn_str()), always absolute.
#pragma once

#include <functional>
#include <string>

class hfg_file;
class wxGL_HBXCanvas;
class wxStatusBar;
class wxWindow;
class worker_set;
struct worker_options;

class main_panel_interface {
 public:
  virtual ~main_panel_interface() = default;

  // The panel as a window: a child of the frame.
  virtual wxWindow* window() = 0;
  // The edited model; the save worker writes it while the view is disabled.
  virtual hfg_file* model() = 0;
  // The 3D view (window id 6057); never null once built.
  virtual wxGL_HBXCanvas* view() = 0;
  // OpenGL set-up of the view, once, after the frame's Show. The frame may
  // not be on the screen yet: then the set-up waits for the view's first
  // paint. Leaves the view disabled while an open runs.
  virtual void init_canvas_gl() = 0;
  // Starts the asynchronous open of `name` (absolute); no_dialog: progress
  // in the status bar only. An empty name only re-enables and reloads the
  // view (camera kept), so changed settings take effect.
  virtual void open_file(const std::string& name, bool no_dialog) = 0;
  virtual void undo() = 0;
  virtual void redo() = 0;
  // Appends another model file's subobjects (Edit > Import Geometry). Both
  // imports mark the model modified themselves, only when they changed it
  // (a file that fails to load changes nothing).
  virtual void global_import(const std::string& name) = 0;
  // Replaces the non-geometry chunks by another file's (File > Global Import).
  virtual void import_non_subobject_data(const std::string& name) = 0;
  // An empty model, shown as after an open (File > New).
  virtual void reset_model() = 0;
  // Shows the current chunk panel again from the model (after a change the
  // window made to the model directly).
  virtual void reload_current_panel() = 0;
  // The status-bar gauge, 0..100.
  virtual void set_gauge(int value) = 0;
  // Whether the model holds edits not yet saved.
  virtual bool is_modified() const = 0;
  virtual void set_modified(bool modified) = 0;
};

// What the window hands the panel.
class main_panel_host {
 public:
  virtual ~main_panel_host() = default;
  virtual wxStatusBar* get_status_bar() = 0;
  // Every open and save worker of the window runs in this set, so that the
  // window can keep commands away from the model while one runs and join
  // them all before it goes away.
  virtual worker_set& get_workers() = 0;
  virtual const worker_options& get_worker_options() = 0;
  // Called by the panel when an open it started has ended and its end was
  // handled; full_name as passed to open_file.
  virtual void open_finished(const std::string& full_name, bool ok) = 0;
};

using main_panel_factory = std::function<main_panel_interface*(wxWindow* parent, main_panel_host& host)>;

// Replaces the factory the main window builds its panel with; returns the
// previous one. The default builds nothing (the program registers one).
main_panel_factory set_main_panel_factory(main_panel_factory factory);
const main_panel_factory& current_main_panel_factory();
