// Result codes of the HBX reader and writer (hfg_file::load_hbx and
// save_hbx). result_messages words them; tests compare against these names.
#pragma once

enum hbx_load_result {
  hbx_load_ok = 0,
  hbx_load_cannot_open = 1,
  hbx_load_bad_signature = 2,  // the first four bytes are not "HBX1"
  hbx_load_bad_version = 3,    // below 100 or above 102
  hbx_load_damaged = 4,        // a count, length or section runs past the end of the file
};

enum hbx_save_result {
  hbx_save_ok = 0,
  hbx_save_cannot_write = 1,  // the file could not be created
  hbx_save_write_failed = 2,  // it was created, but writing it failed
};
