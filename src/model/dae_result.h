// Result codes of the COLLADA import and export (hfg_file::load_dae and
// save_dae). result_messages words them; tests compare against these names.
#pragma once

enum dae_import_result {
  dae_import_ok = 0,
  dae_import_cannot_open = 1,
  dae_import_no_detail_level = 2,  // no node named as detail level 0
};

enum dae_save_result {
  dae_save_ok = 0,
  dae_save_failed = 1,
};
