/*
 * Maps a file path to a model format by its extension, and a format with a result code to the text
 * shown to the user. A caller picks the format for opening or saving, runs the operation, then
 * passes the same format and the code to the matching message function, because each format has
 * its own set of codes. Code 0 means success and gives an empty string.
 */
#include "model/result_messages.h"

#include "model/cob_result.h"
#include "model/dae_result.h"
#include "model/hbx_result.h"
#include "model/pof_result.h"
#include "model/text.h"

// Fallback for a nonzero code that the chosen format does not list.
const char* const generic_error_message = "No error message exists for this error, bitch at veldo!";
const char* const unsupported_format_message = "You have selected a non-supported file format";

// The extension is compared with its leading dot; a path with any other extension, or with none,
// gives none.
model_format format_for_open(const std::string& path) {
  std::string ext = file_extension_lower(path);
  if (ext == ".hbx") return model_format::hbx;
  if (ext == ".pof") return model_format::pof;
  if (ext == ".cob") return model_format::cob;
  if (ext == ".scn") return model_format::scn;
  if (ext == ".dae") return model_format::dae;
  return model_format::none;
}

// Scenes can be opened but not saved: "ship.scn" gives scn for opening and none here, while the
// other formats pass through unchanged.
model_format format_for_save(const std::string& path) {
  model_format f = format_for_open(path);
  return f == model_format::scn ? model_format::none : f;
}

std::string open_result_message(model_format f, int code) {
  // Tested before the format, so success gives an empty text even for none.
  if (code == 0) return std::string();
  // Each inner switch returns on a known code. An unknown one leaves it and reaches the outer
  // break, which keeps it from falling into the next format's codes and leads to the generic
  // message at the end.
  switch (f) {
    case model_format::hbx:
      switch (code) {
        case hbx_load_cannot_open: return "Could not open file";
        case hbx_load_bad_signature: return "File Signature is not HBX";
        case hbx_load_bad_version: return "Unsupported HBX Version";
        case hbx_load_damaged: return "HBX file is damaged";
      }
      break;
    case model_format::pof:
      switch (code) {
        case pof_open_cannot_open: return "Could not open file";
        case pof_open_not_pof: return "Not a POF file";
        case pof_open_old_version: return "Unsupported POF version";
        case pof_open_damaged: return "POF file is damaged";
      }
      break;
    // Both Caligari formats share one set of import codes, so a scene can also get the texts that
    // mention COB.
    case model_format::cob:
    case model_format::scn:
      switch (code) {
        case cob_import_no_groups: return "No groups defined";
        case cob_import_shield_not_triangles: return "Shield mesh is not triangluated";
        case cob_import_insignia_not_triangles: return "Insig mesh is not triangulated";
        case cob_import_polygon_too_large: return "Polygon > 20 points";
        case cob_import_group_without_polymodel: return "Geometry group contained no polymodels";
        case cob_import_no_detail_level:
          return "No Detail Geometry Present (Detail Geometry name cannot match \"insig*\", "
                 "\"shield*\" or \"debris*\").";
        case cob_import_not_binary: return "Not a binary COB file";
        case cob_import_cannot_open: return "Could not open file";
        case cob_import_damaged: return "COB file is damaged";
      }
      break;
    case model_format::dae:
      switch (code) {
        case dae_import_cannot_open: return "Could not open file";
        case dae_import_no_detail_level: return "No detail0 found";
      }
      break;
    case model_format::none:
      return unsupported_format_message;
  }
  return generic_error_message;
}

// Takes save codes only; the open codes of the same format are a separate set.
std::string save_result_message(model_format f, int code) {
  if (code == 0) return std::string();
  switch (f) {
    case model_format::hbx:
      if (code == hbx_save_cannot_write) return "Could not open file for writing";
      if (code == hbx_save_write_failed) return "Could not write file";
      break;
    case model_format::pof:
      if (code == pof_save_failed) return "POF Save Failed";
      if (code == pof_save_compile_error) return "BSP Compilation Error Occured";
      break;
    case model_format::cob:
      if (code == cob_save_failed) return "COB Save Failed";
      break;
    case model_format::dae:
      if (code == dae_save_failed) return "Collada Save Failed";
      break;
    // A scene is refused like an unknown format, in line with format_for_save, whatever the
    // nonzero code is.
    case model_format::scn:
    case model_format::none:
      return unsupported_format_message;
  }
  return generic_error_message;
}
