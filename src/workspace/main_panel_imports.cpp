// The main panel's commands that take data from another file, reload or
// open textures, and recalculate the moment of inertia.
#include "workspace/main_panel.h"

bool main_panel::load_model_sync(const std::string&, hfg_file*) { return false; }
void main_panel::global_import(const std::string&) {}
void main_panel::import_non_subobject_data(const std::string&) {}
void main_panel::on_load_button(wxCommandEvent&) {}
void main_panel::on_reload_textures(wxCommandEvent&) {}
void main_panel::on_open_texture_externally(wxCommandEvent&) {}
void main_panel::on_recalc_moi(wxCommandEvent&) {}
