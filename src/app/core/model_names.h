// The name lists behind the editors' suggestion buttons and pickers: which
// names of the edited model a field may offer.
#pragma once

#include <string>
#include <vector>

class hfg_file;

// `out` becomes one name per subobject, in index order.
void list_subobject_names(const hfg_file& model, std::vector<std::string>& out);
// `out` becomes one name per path, in index order.
void list_path_names(const hfg_file& model, std::vector<std::string>& out);
// Appends (never clears) the names a path may serve: first every special
// point whose properties hold "$special=subsystem" (empty names skipped, one
// leading '$' dropped), then every such subobject's name as it is.
void list_subsystem_names(const hfg_file& model, std::vector<std::string>& out);
