// The model's COLLADA entry points, called by the open and save workers.
#include "collada/dae_dom.h"
#include "collada/dae_exporter.h"
#include "collada/dae_handler.h"
#include "model/hfg_file.h"

int hfg_file::load_dae(const std::string& path, AsyncProgress* progress, bool mirror_x, bool mirror_y,
                       bool mirror_z, warning_sink* warnings, bool use_filter) {
  DAEHandler handler(path, this, progress, mirror_x, mirror_y, mirror_z, warnings);
  handler.set_geometry_filter(use_filter);
  int result = handler.populate_model();
  check_references(warnings);
  return result;
}

int hfg_file::load_dae_text(const std::string& text, AsyncProgress* progress, bool mirror_x, bool mirror_y,
                            bool mirror_z, warning_sink* warnings, bool use_filter) {
  DAEHandler handler(DAEHandler::from_text_t{}, text, this, progress, mirror_x, mirror_y, mirror_z, warnings);
  handler.set_geometry_filter(use_filter);
  int result = handler.populate_model();
  repair_parents(warnings);
  return result;
}

int hfg_file::save_dae(const std::string& path, AsyncProgress* progress, int export_helpers,
                       int export_properties_as_helpers) {
  // The DOM parses the text of small elements and prints every number with
  // the C library: the C numeric conventions hold while the document is
  // built and written.
  dae_session session(nullptr);
  DAEExporter exporter(path, this, export_helpers, export_properties_as_helpers, progress);
  return exporter.export_model();
}
