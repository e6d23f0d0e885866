// A chunk panel over one vector3d (the model's auto-centre) for tests of the
// host and of whatever drives a host (main panel, view, workspace). It shows
// its value in a vector_ctrl and logs every operation the host forwards, with
// its arguments, so a test can check the order of calls.
//
//   int destroyed = 0;
//   auto* host = new model_editor_ctrl<vector3d, stub_vector_panel>(parent, &model, 2, &destroyed);
//   host->select_path({3, -1});
//   EXPECT_EQ(host->panel->calls, (std::vector<std::string>{"load", "select_path(3,-1)"}));
//
// The host passes its further constructor arguments on: (parent) or
// (parent, int* destroyed_counter).
#pragma once

#include <wx/sizer.h>
#include <wx/window.h>

#include <string>
#include <vector>

#include "editors/editor_ctrl.h"
#include "editors/editor_events.h"
#include "editors/model_editor_ctrl.h"
#include "editors/primitive_ctrl.h"
#include "model/hfg_file.h"

class stub_vector_panel : public editor_ctrl<vector3d> {
 public:
  explicit stub_vector_panel(wxWindow* parent, int* destroyed_counter = nullptr)
      : editor_ctrl<vector3d>(parent, "Stub", wxVERTICAL), destroyed(destroyed_counter) {
    field = new vector_ctrl(this, 0, 20, 200, 40, "Value");
    sizer->Add(field, 0, 0, 0);
    // Large enough for the field, so the host's fit finds it whole.
    SetSize(sizer->GetMinSize());
    sizer->Layout();
  }
  ~stub_vector_panel() override {
    if (destroyed) ++*destroyed;
  }

  vector3d get_value() override { return field->get_value(); }
  void set_value(const vector3d& v) override {
    ++set_value_calls;
    field->set_value(v);
  }

  void load_from_model(hfg_file* model) override {
    calls.push_back("load");
    min_size_at_load = GetMinSize();
    auto* host = dynamic_cast<model_editor_ctrl_base*>(GetParent());
    host_ready_at_load = host ? host->ready : true;
    set_value(model ? model->get_autocentre() : vector3d{0, 0, 0});
    if (send_edit_on_load) send_editor_event(*this, EDITOR_DATA_CHANGED, field->GetId());
  }
  void save_to_model(hfg_file* model) override {
    calls.push_back("save");
    if (model) model->set_autocentre(get_value());
  }
  void select_path(index_path path) override { calls.push_back("select_path(" + join(path) + ")"); }
  index_path get_selection_path() override {
    calls.push_back("get_selection_path");
    return selection_path;
  }
  overlay_point_set get_overlay_points() override {
    calls.push_back("get_overlay_points");
    overlay_point_set set;
    overlay_point p;
    p.position = get_value();
    p.radius = 1;
    set.lists.push_back({p});
    set.flags = overlay_own_radius;
    return set;
  }
  // The first point of the first list becomes the value.
  void set_overlay_points(const overlay_point_set& points) override {
    calls.push_back("set_overlay_points(" + std::to_string(points.lists.size()) + ")");
    if (!points.lists.empty() && !points.lists[0].empty()) set_value(points.lists[0][0].position);
  }
  void get_overlay_selection(int& list, int& item) override {
    calls.push_back("get_overlay_selection");
    list = overlay_list;
    item = overlay_item;
  }
  void set_overlay_selection(const int& list, const int& item) override {
    calls.push_back("set_overlay_selection(" + std::to_string(list) + "," + std::to_string(item) + ")");
    overlay_list = list;
    overlay_item = item;
  }
  wxSizer* int_query(wxWindow* parent) override {
    calls.push_back("int_query");
    query_parent = parent;
    return query_answer;
  }
  void transform(const tolvar::matrix& M, const vector3d& offset) override {
    calls.push_back("transform");
    set_value(M * get_value() + offset);
  }

  vector_ctrl* field = nullptr;
  std::vector<std::string> calls;
  int set_value_calls = 0;
  bool send_edit_on_load = false;  // sends EDITOR_DATA_CHANGED from load_from_model
  wxSize min_size_at_load;
  bool host_ready_at_load = true;
  index_path selection_path;  // what get_selection_path answers
  int overlay_list = -1, overlay_item = -1;
  wxWindow* query_parent = nullptr;
  wxSizer* query_answer = nullptr;  // what int_query answers

 private:
  static std::string join(const index_path& path) {
    std::string s;
    for (int v : path) s += (s.empty() ? "" : ",") + std::to_string(v);
    return s;
  }
  int* destroyed;
};
