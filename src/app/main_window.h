// The program's one frame: menus, tool bar, status bar, the recent files
// and the title; it hosts the main panel and routes every command, and it
// runs the save road. While an open or save worker runs, the commands that
// touch the model are off and a close waits for the worker's end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/frame.h>

#include "app/core/gui_requests.h"
#include "app/main_panel_interface.h"
#include "app/message_box_presenter.h"
#include "app/core/model_workers.h"
#include "app/core/progress_channel.h"
#include "editors/logic/editor_services.h"

class wxMenu;
class wxMenuBar;
class wxProgressDialog;
class wxStatusBar;
class wxToolBar;

// Command and window ids of the main window.
enum main_window_id {
  ID_GLOBAL_IMPORT = 5999,
  ID_RECENT_FIRST = 5051,
  ID_VIEW_TOP = 6010,
  ID_VIEW_BOTTOM = 6011,
  ID_VIEW_LEFT = 6012,
  ID_VIEW_RIGHT = 6013,
  ID_VIEW_FRONT = 6014,
  ID_VIEW_BACK = 6015,
  ID_VIEW_RESET = 6016,
  ID_IMPORT_GEOMETRY = 6017,
  ID_QUERY_OPENGL = 6018,
  ID_ADD_LIST = 6019,
  ID_ADD_ITEM = 6020,
  ID_COPY_LIST = 6021,
  ID_COPY_ITEM = 6022,
  ID_DELETE_LIST = 6023,
  ID_DELETE_ITEM = 6024,
  ID_PREVIOUS_LIST = 6025,
  ID_NEXT_LIST = 6026,
  ID_PREVIOUS_ITEM = 6027,
  ID_NEXT_ITEM = 6028,
  ID_PURGE_BSP_CACHE = 6029,
  ID_CALCULATE_SMOOTHING = 6030,
  ID_PLANE_XZ = 6043,
  ID_PLANE_XY = 6044,
  ID_PLANE_YZ = 6045,
  ID_ORTHOGRAPHIC = 6046,
  ID_PERSPECTIVE = 6047,
  ID_LOCK_X = 6048,
  ID_LOCK_Y = 6049,
  ID_LOCK_Z = 6050,
  ID_GRID = 6051,
  ID_RENDER_WIREFRAME = 6052,
  ID_RENDER_SOLID = 6053,
  ID_RENDER_TEXTURED = 6054,
  ID_STATUS_BAR = 6056,
};

class HFG2_MainWindow : public wxFrame, public main_panel_host, public editor_services {
 public:
  // Builds the frame, its bars and the main panel (through the registered
  // factory); the workers it starts use `options`.
  explicit HFG2_MainWindow(const worker_options& options = worker_options());
  ~HFG2_MainWindow() override;

  // Opens `name` (made absolute against the current folder first) on the
  // main panel; the title, the recent files and the file Save writes to
  // change when the open ended well.
  void open_file(const wxString& name, bool no_dialog);
  void set_title_from_path(const std::string& name);
  // The light colours from the settings into the view; the current panel
  // is written back and the view drawn.
  void load_light_settings();

  // Commands.
  void on_new(wxCommandEvent& e);
  void on_open(wxCommandEvent& e);
  void on_save(wxCommandEvent& e);
  void on_save_as(wxCommandEvent& e);
  void on_global_import(wxCommandEvent& e);
  void on_recent_file(wxCommandEvent& e);
  void on_exit(wxCommandEvent& e);
  void on_undo(wxCommandEvent& e);
  void on_redo(wxCommandEvent& e);
  void on_import_geometry(wxCommandEvent& e);
  void on_view_preset(wxCommandEvent& e);
  virtual void on_preferences(wxCommandEvent& e);
  void on_query_opengl(wxCommandEvent& e);
  void on_movement_plane(wxCommandEvent& e);
  void on_axis_lock(wxCommandEvent& e);
  void on_projection(wxCommandEvent& e);
  void on_grid(wxCommandEvent& e);
  void on_render_textured(wxCommandEvent& e);
  void on_render_solid(wxCommandEvent& e);
  void on_render_wireframe(wxCommandEvent& e);
  void on_previous_item(wxCommandEvent& e);
  void on_next_item(wxCommandEvent& e);
  void on_previous_list(wxCommandEvent& e);
  void on_next_list(wxCommandEvent& e);
  void on_purge_bsp_cache(wxCommandEvent& e);
  void on_calculate_smoothing(wxCommandEvent& e);

  // The save road's handlers of channel ID_PROGRESS_SAVE.
  void on_save_progress_start(wxAsyncProgressStartEvt& e);
  void on_save_progress_update(wxAsyncProgressUpdateEvt& e);
  void on_save_progress_end(wxAsyncProgressEndEvt& e);

  // main_panel_host
  wxStatusBar* get_status_bar() override { return status_bar; }
  worker_set& get_workers() override { return workers; }
  const worker_options& get_worker_options() override { return options; }
  void open_finished(const std::string& full_name, bool ok) override;

  // editor_services
  hfg_file* get_model() override;
  void enable_undo(bool on) override;
  void enable_redo(bool on) override;
  void list_subobject_names(std::vector<std::string>& out) override;
  void list_path_names(std::vector<std::string>& out) override;
  void list_subsystem_names(std::vector<std::string>& out) override;

  main_panel_interface* get_main_panel() { return main_panel; }
  // The file Save writes to without asking: the one last opened or saved;
  // empty after New or when its format cannot be written.
  const std::string& save_target() const { return save_target_; }
  bool close_is_pending() const { return close_pending_; }

  wxStatusBar* status_bar = nullptr;
  wxToolBar* tool_bar = nullptr;
  wxMenuBar* menu_bar = nullptr;
  wxMenu* current_menu = nullptr;
  wxMenu* recent_menu = nullptr;
  wxFileHistory history;
  main_panel_interface* main_panel = nullptr;
  std::string current_path;
  wxProgressDialog* save_dialog = nullptr;
  int save_dialog_depth = 0;
  bool save_close_pending = false;
  bool save_dialogs_enabled = false;

 private:
  void build_menus();
  void build_tool_bar();
  wxMenu* begin_menu();
  void on_close(wxCloseEvent& e);
  void on_update_ui(wxUpdateUIEvent& e);
  // Lets the panel write the chunk panel being edited into the model.
  void write_back();
  void render();
  void set_render_mode(bool wireframe, bool solid);
  // Asks "Save changes to ...?" when the model holds unsaved edits. Runs
  // `then` at once (no edits, or No), after a good save (Yes), or never
  // (Cancel, or the save failed).
  void after_saving_question(std::function<void()> then);
  // Save without a dialog to save_target_ when its format can be written;
  // otherwise the Save As dialog. True when a save worker started.
  bool save_to_known_file();
  bool save_as_chosen_file();
  bool start_save(const std::string& name);
  void choose_and_open();
  // The file an import reads, chosen (open style, must exist) and made
  // absolute; empty when the user cancelled.
  std::string choose_import_file(wxWindow* parent, const wxString& title);
  void send_to_array(int window_id, bool next);
  void destroy_save_dialog();
  void shut_down();

  worker_options options;
  worker_set workers;
  message_box_presenter presenter;
  gui_request_relay relay;
  editor_services* previous_services = nullptr;
  std::string save_target_;
  std::string saving_path_;
  std::function<void()> after_save_;
  bool view_was_disabled_ = false;
  bool undo_enabled_ = false;
  bool redo_enabled_ = false;
  bool close_pending_ = false;
  bool shut_down_ = false;

  wxDECLARE_EVENT_TABLE();
};
