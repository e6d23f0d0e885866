// Result codes of the POF import and export (hfg_file::load_pof and
// HBXSaveToPOF). result_messages words them; tests compare against these
// names.
#pragma once

enum pof_open_result {
  pof_open_ok = 0,
  pof_open_cannot_open = 1,
  pof_open_not_pof = 2,      // the signature is not "PSPO"
  pof_open_old_version = 3,  // a version below the oldest this program reads
  pof_open_damaged = 4,      // a chunk whose length or contents are wrong before the end of the file
};

enum pof_save_result {
  pof_save_ok = 0,
  pof_save_failed = 1,         // the file could not be written
  pof_save_compile_error = 2,  // a subobject could not be compiled; nothing was written
};
