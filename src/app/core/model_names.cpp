/*
 * Collects names from a model for the editors: the subobject and path lists replace what the
 * output held, while the subsystem list is appended to it.
 */
#include "app/core/model_names.h"

#include "model/hfg_file.h"

namespace {

bool is_subsystem(const std::string& properties) {
  // A case-sensitive substring test, so the text may stand anywhere in the properties.
  return properties.find("$special=subsystem") != std::string::npos;
}

}  // namespace

void list_subobject_names(const hfg_file& model, std::vector<std::string>& out) {
  out.resize(model.subobjects.size());
  for (std::size_t i = 0; i < model.subobjects.size(); ++i) out[i] = model.subobjects[i].name;
}

void list_path_names(const hfg_file& model, std::vector<std::string>& out) {
  out.resize(model.paths.size());
  for (std::size_t i = 0; i < model.paths.size(); ++i) out[i] = model.paths[i].name;
}

void list_subsystem_names(const hfg_file& model, std::vector<std::string>& out) {
  for (const hfg_special& s : model.specials) {
    if (!is_subsystem(s.properties)) continue;
    // Only one '$' is dropped: "$engine" becomes "engine", "$$a" becomes "$a", and a lone "$"
    // becomes empty and is skipped below.
    std::string name = !s.name.empty() && s.name[0] == '$' ? s.name.substr(1) : s.name;
    // An empty entry would read as a separator in a suggestion menu.
    if (!name.empty()) out.push_back(name);
  }
  for (const hfg_sobj& s : model.subobjects)
    if (is_subsystem(s.properties)) out.push_back(s.name);
}
