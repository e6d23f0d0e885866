#include "tools/convert_formats.h"

#include "pof/bsp_builder.h"

int open_model(hfg_file& model, const std::string& path, model_format f, warning_sink* warnings) {
  basic_progress progress;
  switch (f) {
    case model_format::hbx:
      return model.load_hbx(path, &progress, warnings);
    case model_format::pof:
      return model.load_pof(path, &progress, warnings);
    // As the open worker calls it when the settings hold no values: scale 1,
    // geometry filter on.
    case model_format::cob:
    case model_format::scn:
      return model.load_cob(path, &progress, 1.0f, true, warnings);
    case model_format::dae:
      return model.load_dae(path, &progress, false, false, false, warnings, true);
    default:
      return no_converter;
  }
}

int save_model(hfg_file& model, const std::string& path, model_format f, warning_sink* warnings) {
  basic_progress progress;
  (void)warnings;
  // The compile error flag speaks of the last save only, whatever its format.
  bsp_compile_error = false;
  switch (f) {
    case model_format::hbx:
      return model.save_hbx(path, &progress);
    case model_format::pof:
      return model.HBXSaveToPOF(path, &progress, warnings);
    case model_format::cob:
      return model.save_cob(path, &progress, 1.0f);
    case model_format::dae:
      return model.save_dae(path, &progress, 1, 0);
    default:
      return no_converter;
  }
}
