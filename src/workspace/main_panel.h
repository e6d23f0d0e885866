// The main window's client area: the model tree on the left, the 3D view in
// the middle, on the right the "Load" and "Transform" buttons above the host
// of the chunk panel being edited. It owns the edited model and is the one
// place where edits reach it: every editor event of the panels, every
// progress event of an open, a texture load or an import load, the buttons
// that act on the whole model and the tree's events end here.
//
//   set_main_panel_factory([](wxWindow* parent, main_panel_host& host) {
//     return new main_panel(parent, host);
//   });
//
// The rules it follows that need no window live in workspace/logic
// (tree_entries.h, subobject_commands.h, model_imports.h).
#pragma once

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/main_panel_interface.h"
#include "app/core/progress_channel.h"
#include "app/stored_view_settings.h"
#include "model/hfg_file.h"
#include "view/view_owner.h"
#include "workspace/logic/chunk_types.h"
#include "workspace/logic/tree_entries.h"

class model_editor_ctrl_base;
class wxBoxSizer;
class wxButton;
class wxGauge;
class wxGL_HBXCanvas;
class wxProgressDialog;
class wxSplitterWindow;
class wxStatusBar;

// Raised to have the main panel rebuild its tree; nothing in the program
// posts it, but a control may.
wxDECLARE_EVENT(REBUILD_TREE, wxCommandEvent);

// Window ids of the main panel's own windows.
enum main_panel_window_id {
  ID_VIEW = 6057,
  ID_TIMER = 6058,
  ID_LOAD = 6066,
  ID_SPARE_BUTTON = 6067,
  ID_TRANSFORM = 6068,
};

// The data of a tree item: the chunk and index path it names.
class tree_node_id : public wxTreeItemData, public tree_node {
 public:
  tree_node_id(int chunk, std::vector<int> p, bool drag, bool copy_flag)
      : tree_node{chunk, std::move(p), drag, copy_flag} {}
  explicit tree_node_id(const tree_node& n) : tree_node(n) {}
  tree_node_id(const tree_node_id& other) : wxTreeItemData(), tree_node(other) {}
};

// The host for chunk type t (an unknown type gives the header host, gun and
// weapon points the gun-point host); the subobject host shows subobject a.
model_editor_ctrl_base* create_host(int t, wxWindow* parent, hfg_file* model, int a);

// The decimal text of n.
wxString int_to_wxstring(int n);

// Deletes every child of `item`.
void delete_tree_children(wxTreeCtrl* tree, const wxTreeItemId& item);

class main_panel : public wxPanel, public main_panel_interface, public view_owner {
 public:
  main_panel(wxWindow* parent, main_panel_host& host);
  ~main_panel() override;

  // main_panel_interface
  wxWindow* window() override { return this; }
  hfg_file* model() override { return &model_; }
  wxGL_HBXCanvas* view() override { return view_; }
  void init_canvas_gl() override;
  void open_file(const std::string& name, bool no_dialog) override;
  void undo() override;
  void redo() override;
  void global_import(const std::string& name) override;
  void import_non_subobject_data(const std::string& name) override;
  void reset_model() override;
  void reload_current_panel() override;
  void set_gauge(int value) override;
  bool is_modified() const override { return modified_; }
  void set_modified(bool modified) override { modified_ = modified; }

  // view_owner
  view_chunk_host* current_host() override;
  bool open_in_progress() override { return opening_; }
  view_settings& settings() override { return settings_; }
  AsyncProgress* make_texture_progress() override;
  void clear_show_dialog() override { show_progress_dialog = false; }

  bool Destroy() override;

  // Loads another model file into `target` on a worker while this thread
  // waits (every window disabled meanwhile); true when no error was reported.
  bool load_model_sync(const std::string& path, hfg_file* target);

  // The tree (6.102 in the workspace's terms: labels from the model).
  void rebuild_tree();
  void select_item(int chunk_type, const std::vector<int>& path);
  bool select_tree_item(int chunk_type, const std::vector<int>& path, const wxTreeItemId& item);

  // Handlers, public so that tests can drive them as the toolkit would.
  void on_tree_sel_changed(wxTreeEvent& event);
  void on_tree_begin_drag(wxTreeEvent& event);
  void on_tree_end_drag(wxTreeEvent& event);
  void on_model_edited(wxCommandEvent& event);
  void on_model_edited_fwd(wxCommandEvent& event);
  void on_editor_selection_changed(wxCommandEvent& event);
  void on_editor_value_applied(wxCommandEvent& event);
  void on_bsp_debug_toggled(wxCommandEvent& event);
  void on_rebuild_tree_event(wxCommandEvent& event);
  void on_point_picked(wxCommandEvent& event);
  void on_copy_subobject(wxCommandEvent& event);
  void on_delete_subobject(wxCommandEvent& event);
  void on_transform(wxCommandEvent& event);
  void on_progress_start(wxAsyncProgressStartEvt& event);
  void on_progress_update(wxAsyncProgressUpdateEvt& event);
  void on_open_finished(wxAsyncProgressEndEvt& event);
  void on_progress_end(wxAsyncProgressEndEvt& event);
  void on_size(wxSizeEvent& event);
  void on_paint(wxPaintEvent& event);
  // Commands on more than the current chunk (main_panel_imports.cpp).
  void on_load_button(wxCommandEvent& event);
  void on_reload_textures(wxCommandEvent& event);
  void on_open_texture_externally(wxCommandEvent& event);
  void on_recalc_moi(wxCommandEvent& event);

  // The fixed items, indexed by tree_category.
  wxTreeItemId fixed_item(tree_category c) const { return fixed_items_[static_cast<int>(c)]; }

  wxSplitterWindow* outer_splitter = nullptr;
  wxSplitterWindow* inner_splitter = nullptr;
  wxTreeCtrl* tree = nullptr;
  tree_node_id* dragged = nullptr;
  model_editor_ctrl_base* host = nullptr;
  wxBoxSizer* control_sizer = nullptr;
  wxPanel* control_panel = nullptr;
  wxButton* load_button = nullptr;
  wxButton* transform_button = nullptr;
  wxStatusBar* status_bar = nullptr;
  wxWindow* frame = nullptr;
  wxGauge* gauge = nullptr;
  bool closing = false;
  bool rebuilding_tree = false;
  bool selecting_item = false;
  wxProgressDialog* progress_dialog = nullptr;
  int dialog_depth = 0;
  bool close_pending = false;
  bool show_progress_dialog = true;

 private:
  // The host replaced by one for chunk type t (subobject a); `host` is null
  // while the old one goes.
  void replace_host(int t, int a);
  // The view draws the panel's points and highlights its selection.
  void show_panel_points();
  // Writes the panel into the model (before a command that reads the whole
  // model); sets the modified flag when that changed the panel's history.
  void write_back();
  // Records the panel's state in its history; a recorded change marks the
  // model modified.
  void record_state();
  void close_progress_dialog();
  void set_status_text(const wxString& text);
  void layout_host();
  void widen_control_panel();
  void place_status_fields(int width);
  // Tree and editing area off while an open runs.
  void enable_editing(bool on);
  // The active subobject for a tree path: the path's own, else detail level 0.
  int subobject_for(int chunk, const std::vector<int>& path) const;
  // The imports (main_panel_imports.cpp): whether one may start now; the
  // end of a command that changed the model (one major edit); what follows
  // every import, loaded or not.
  bool can_import() const;
  void finish_model_command();
  void after_import_command();
  // The road of the whole-model imports: the other file loaded, `apply`
  // run on this model with it, the panel reloaded, one major edit.
  void import_whole_model(const std::string& path, const std::function<void(const hfg_file&)>& apply);

  main_panel_host& owner_;
  hfg_file model_;
  stored_view_settings settings_;
  wxGL_HBXCanvas* view_ = nullptr;
  std::vector<wxTreeItemId> fixed_items_;
  std::string opening_name_;
  bool opening_ = false;
  bool modified_ = false;
};
