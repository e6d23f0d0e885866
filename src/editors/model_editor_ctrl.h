// The scrolled window that hosts the chunk panel being edited. The main panel
// and the 3D view hold it only as model_editor_ctrl_base (the view through
// view_chunk_host); model_editor_ctrl<T, C> implements it for panel class C,
// an editor_ctrl<T>.
//
//   model_editor_ctrl_base* host =
//       new model_editor_ctrl<hfg_sobj, SOBJ_ctrl>(area, model, CHUNK_SOBJ, subobject_index);
//   host->select_path(path);
//   ... on every committed edit: host->save_to_model(model); host->push_undo_state();
//   ... Undo: host->push_undo_state(); host->undo(); host->save_to_model(model);
//
// The host passes every editor event on; its owner ignores those that arrive
// while `ready` is false (the panel being built and loaded).
#pragma once

#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "editors/editor_ctrl.h"
#include "editors/editor_events.h"
#include "model/vector3d.h"
#include "view/logic/overlay.h"
#include "view/logic/view_host.h"

class hfg_file;

class model_editor_ctrl_base : public wxScrolledWindow, public view_chunk_host {
 public:
  // A child of parent (id -1, both scroll bars); not ready until the derived
  // host has built, sized and loaded its panel.
  model_editor_ctrl_base(wxWindow* parent, int chunk_type);

  wxWindow* editor = nullptr;  // the hosted chunk panel
  bool ready = false;
  int chunk_type;

  virtual void load_from_model(hfg_file* model) = 0;
  virtual void save_to_model(hfg_file* model) = 0;
  virtual void select_path(index_path path) = 0;
  virtual index_path get_selection_path() = 0;
  overlay_point_set get_overlay_points() override = 0;
  void set_overlay_points(const overlay_point_set& points) override = 0;
  virtual void get_overlay_selection(int& list, int& item) = 0;
  virtual void set_overlay_selection(const int& list, const int& item) = 0;
  // The panel's value becomes its `current` and is recorded in its history.
  void push_undo_state() override = 0;
  // The history's undo or redo into `current`, then the panel shows
  // `current`, whether or not there was anything to undo or redo.
  virtual void undo() = 0;
  virtual void redo() = 0;
  // Undo and Redo switched from the panel's history.
  virtual void refresh_undo_state() = 0;
  // The history emptied, both commands off.
  virtual void reset_undo_history() = 0;
  // Grows by one with every push that recorded a changed value.
  virtual std::uint64_t history_revision() const { return 0; }
  virtual wxSizer* int_query(wxWindow* parent) = 0;
  // The panel's transform; then EDITOR_DATA_CHANGED (id 0) through this
  // window, so its owner writes the model; then the transformed value is the
  // history's only state (Undo and Redo off), so the next edit can be undone.
  void transform(const tolvar::matrix& M, const vector3d& offset) override = 0;
};

template <class T, class C>
class model_editor_ctrl : public model_editor_ctrl_base {
  static_assert(std::is_base_of<editor_ctrl<T>, C>::value, "C is a chunk panel editing T");

 public:
  // Builds C(this, args...), fits its minimum size to its children, loads it
  // from the model and lays it out; only then ready.
  template <class... Args>
  model_editor_ctrl(wxWindow* parent, hfg_file* model, int chunk_type, Args&&... args)
      : model_editor_ctrl_base(parent, chunk_type) {
    panel = new C(this, std::forward<Args>(args)...);
    editor = panel;
    fit_min_size_to_children(*panel);
    panel->load_from_model(model);
    wxBoxSizer* box = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(box);
    box->Add(panel, 1, 0, 0);
    box->Layout();
    ready = true;
  }

  C* panel = nullptr;

  void load_from_model(hfg_file* model) override { panel->load_from_model(model); }
  void save_to_model(hfg_file* model) override { panel->save_to_model(model); }
  void select_path(index_path path) override { panel->select_path(std::move(path)); }
  index_path get_selection_path() override { return panel->get_selection_path(); }
  overlay_point_set get_overlay_points() override { return panel->get_overlay_points(); }
  void set_overlay_points(const overlay_point_set& points) override { panel->set_overlay_points(points); }
  void get_overlay_selection(int& list, int& item) override { panel->get_overlay_selection(list, item); }
  void set_overlay_selection(const int& list, const int& item) override {
    panel->set_overlay_selection(list, item);
  }
  void push_undo_state() override { panel->push_undo_state(); }
  void undo() override {
    panel->history.undo(panel->current);
    panel->set_value(panel->current);
  }
  void redo() override {
    panel->history.redo(panel->current);
    panel->set_value(panel->current);
  }
  void refresh_undo_state() override { panel->history.refresh_undo_state(); }
  void reset_undo_history() override { panel->history.reset(); }
  std::uint64_t history_revision() const override { return panel->history.revision; }
  wxSizer* int_query(wxWindow* parent) override { return panel->int_query(parent); }
  void transform(const tolvar::matrix& M, const vector3d& offset) override {
    panel->transform(M, offset);
    send_editor_event(*this, EDITOR_DATA_CHANGED, 0);
    reset_undo_history();
    push_undo_state();
  }
};
