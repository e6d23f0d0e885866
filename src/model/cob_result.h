// Result codes of the COB/SCN import and the COB export (hfg_file::load_cob
// and save_cob). result_messages words them; tests compare against these
// names.
#pragma once

enum cob_import_result {
  cob_import_ok = 0,
  cob_import_no_groups = -1,
  cob_import_shield_not_triangles = -2,
  cob_import_insignia_not_triangles = -3,
  cob_import_polygon_too_large = -4,
  cob_import_group_without_polymodel = -5,
  cob_import_no_detail_level = -6,
  cob_import_not_binary = -7,  // not a binary COB file (an ASCII COB, or another file)
  cob_import_cannot_open = -8,
  cob_import_damaged = -9,     // a chunk, string or count runs past its chunk or the file
};

enum cob_save_result {
  cob_save_ok = 0,
  cob_save_failed = 1,
};
