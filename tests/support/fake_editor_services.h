// A stand-in for the main window's editor services (no toolkit): a model, the
// name lists, and the Undo/Redo switches with a log of every call. It installs
// itself on construction and puts the previous services back on destruction.
//
//   fake_editor_services services;          // now current_editor_services()
//   services.model = &m;
//   services.subobject_names = {"a", "b"};
//   ...
//   EXPECT_EQ(services.log, (std::vector<std::string>{"redo(0)", "undo(1)"}));
#pragma once

#include <string>
#include <vector>

#include "editors/logic/editor_services.h"

class fake_editor_services : public editor_services {
 public:
  fake_editor_services() : previous_(set_editor_services(this)) {}
  ~fake_editor_services() override { set_editor_services(previous_); }
  fake_editor_services(const fake_editor_services&) = delete;
  fake_editor_services& operator=(const fake_editor_services&) = delete;

  hfg_file* get_model() override { return model; }
  void enable_undo(bool on) override {
    undo_enabled = on;
    log.push_back(on ? "undo(1)" : "undo(0)");
  }
  void enable_redo(bool on) override {
    redo_enabled = on;
    log.push_back(on ? "redo(1)" : "redo(0)");
  }
  // Appends the names given here.
  void list_subobject_names(std::vector<std::string>& out) override {
    out.insert(out.end(), subobject_names.begin(), subobject_names.end());
  }
  void list_path_names(std::vector<std::string>& out) override {
    out.insert(out.end(), path_names.begin(), path_names.end());
  }
  void list_subsystem_names(std::vector<std::string>& out) override {
    out.insert(out.end(), subsystem_names.begin(), subsystem_names.end());
  }

  hfg_file* model = nullptr;
  std::vector<std::string> subobject_names, path_names, subsystem_names;
  bool undo_enabled = false, redo_enabled = false;
  std::vector<std::string> log;

 private:
  editor_services* previous_;
};
