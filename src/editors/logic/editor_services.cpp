/*
 * Routes the editors' requests through one shared pointer to the installed services object. Name
 * lists and command switches are forwarded to it, while the label functions fetch the model
 * through current_model() and read it afresh on each call.
 */
#include "editors/logic/editor_services.h"

#include "model/hfg_file.h"

namespace {

// Not owned: replacing it deletes nothing, so the installer must remove it before the object dies.
editor_services* installed = nullptr;

}  // namespace

editor_services* set_editor_services(editor_services* services) {
  editor_services* old = installed;
  installed = services;
  return old;
}

editor_services* current_editor_services() { return installed; }

void get_subobject_names(std::vector<std::string>& out) {
  // Without services, out is left untouched rather than cleared.
  if (installed) installed->list_subobject_names(out);
}

void get_path_names(std::vector<std::string>& out) {
  if (installed) installed->list_path_names(out);
}

void get_subsystem_names(std::vector<std::string>& out) {
  if (installed) installed->list_subsystem_names(out);
}

void enable_undo_command(bool enable) {
  if (installed) installed->enable_undo(enable);
}

void enable_redo_command(bool enable) {
  if (installed) installed->enable_redo(enable);
}

hfg_file* current_model() { return installed ? installed->get_model() : nullptr; }

std::string get_texture_name(int i) {
  hfg_file* m = current_model();
  if (!m || i < 0 || i >= m->get_texture_count()) return "";
  return m->textures[static_cast<size_t>(i)];
}

std::string get_special_name(int i) {
  hfg_file* m = current_model();
  if (!m || i < 0 || i >= m->get_special_count()) return "";
  return m->specials[static_cast<size_t>(i)].name;
}

std::string get_turret_subobject_name(int i) {
  hfg_file* m = current_model();
  if (!m || i < 0 || i >= m->get_turret_count()) return "";
  const int base = m->turrets[static_cast<size_t>(i)].base_subobject;
  // A valid turret can still hold a base outside the subobjects: with 3 of them, base -1 or 3
  // gives "".
  if (base < 0 || base >= m->get_subobject_count()) return "";
  return m->subobjects[static_cast<size_t>(base)].name;
}
