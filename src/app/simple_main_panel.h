// The main panel the program shows until the workspace takes its place: the
// 3D view of the edited model, its open road and the status-bar gauge. It
// has no tree and no chunk panels, so undo, redo and the imports do nothing.
#pragma once

#include <string>

#include <wx/panel.h>

#include "app/main_panel_interface.h"
#include "app/progress_channel.h"
#include "app/stored_view_settings.h"
#include "model/hfg_file.h"
#include "view/view_owner.h"

class wxGauge;
class wxProgressDialog;
class wxGL_HBXCanvas;

class simple_main_panel : public wxPanel, public main_panel_interface, public view_owner {
 public:
  simple_main_panel(wxWindow* parent, main_panel_host& host);
  ~simple_main_panel() override;

  // main_panel_interface
  wxWindow* window() override { return this; }
  hfg_file* model() override { return &model_; }
  wxGL_HBXCanvas* view() override { return view_; }
  void init_canvas_gl() override;
  void open_file(const std::string& name, bool no_dialog) override;
  void undo() override {}
  void redo() override {}
  void global_import(const std::string&) override {}
  void import_non_subobject_data(const std::string&) override {}
  void reset_model() override;
  void reload_current_panel() override {}
  void set_gauge(int value) override;
  bool is_modified() const override { return modified_; }
  void set_modified(bool modified) override { modified_ = modified; }

  // view_owner
  view_chunk_host* current_host() override { return nullptr; }
  bool open_in_progress() override { return opening_; }
  view_settings& settings() override { return settings_; }
  AsyncProgress* make_texture_progress() override;
  void clear_show_dialog() override { show_dialog_ = false; }

  bool Destroy() override;

 private:
  void on_progress_start(wxAsyncProgressStartEvt& e);
  void on_progress_update(wxAsyncProgressUpdateEvt& e);
  void on_open_end(wxAsyncProgressEndEvt& e);
  void on_textures_end(wxAsyncProgressEndEvt& e);
  void on_data_changed(wxCommandEvent& e);
  void on_status_bar_size(wxSizeEvent& e);
  void on_first_paint(wxPaintEvent& e);
  void close_open_dialog();

  main_panel_host& host_;
  hfg_file model_;
  stored_view_settings settings_;
  wxGL_HBXCanvas* view_ = nullptr;
  wxGauge* gauge_ = nullptr;
  wxProgressDialog* open_dialog_ = nullptr;
  std::string opening_name_;
  bool opening_ = false;
  bool show_dialog_ = false;
  bool modified_ = false;
  bool closing_ = false;
  bool gl_pending_ = false;
};
