// What the editor controls need from the program around them: the edited
// model, the Undo/Redo command switches and the name lists the pickers and
// suggestion buttons offer. The main window installs its implementation once
// (set_editor_services(this)) and removes it when it closes; editors never
// reach the application object themselves. Tests install a fake
// (tests/support/fake_editor_services.h).
//
//   struct my_window_services : editor_services {
//     hfg_file* get_model() override { return &model; }
//     void enable_undo(bool on) override { ... }
//     void enable_redo(bool on) override { ... }
//     void list_subobject_names(std::vector<std::string>& out) override; ...
//   };
//   editor_services* old = set_editor_services(&services);
//   std::vector<std::string> names; get_subobject_names(names);
//
// With no services installed every list is empty, every label "", and the
// enabling calls do nothing.
#pragma once

#include <string>
#include <vector>

class hfg_file;

class editor_services {
 public:
  virtual ~editor_services() = default;

  // The edited model, or null while there is none.
  virtual hfg_file* get_model() = 0;
  // The main window's Undo and Redo commands (menu and tool bar).
  virtual void enable_undo(bool enable) = 0;
  virtual void enable_redo(bool enable) = 0;

  // The name lists the pickers and suggestion buttons offer, in model order:
  // every subobject's name, every path's name, and the names a path may
  // serve (special points and subobjects marked as subsystems).
  virtual void list_subobject_names(std::vector<std::string>& out) = 0;
  virtual void list_path_names(std::vector<std::string>& out) = 0;
  virtual void list_subsystem_names(std::vector<std::string>& out) = 0;
};

// Installs `services` (null to remove) and returns the one installed before.
editor_services* set_editor_services(editor_services* services);
editor_services* current_editor_services();

// Forwarders to the installed services.
void get_subobject_names(std::vector<std::string>& out);
void get_path_names(std::vector<std::string>& out);
void get_subsystem_names(std::vector<std::string>& out);
void enable_undo_command(bool enable);
void enable_redo_command(bool enable);
hfg_file* current_model();

// Item labels for list controls, read from the current model: texture name
// i, special point name i, the name of turret i's base subobject. "" when
// there is no model or an index (for the turret also its base) is out of range.
std::string get_texture_name(int i);
std::string get_special_name(int i);
std::string get_turret_subobject_name(int i);
