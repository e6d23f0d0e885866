#include "model/result_messages.h"

#include "model/text.h"

const char* const generic_error_message = "No error message exists for this error, bitch at veldo!";
const char* const unsupported_format_message = "You have selected a non-supported file format";

model_format format_for_open(const std::string& path) {
  std::string ext = file_extension_lower(path);
  if (ext == ".hbx") return model_format::hbx;
  if (ext == ".pof") return model_format::pof;
  if (ext == ".cob") return model_format::cob;
  if (ext == ".scn") return model_format::scn;
  if (ext == ".dae") return model_format::dae;
  return model_format::none;
}

model_format format_for_save(const std::string& path) {
  model_format f = format_for_open(path);
  return f == model_format::scn ? model_format::none : f;
}

std::string open_result_message(model_format f, int code) {
  if (code == 0) return std::string();
  switch (f) {
    case model_format::hbx:
      if (code == 1) return "Could not open file";
      if (code == 2) return "File Signature is not HBX";
      if (code == 3) return "Unsupported HBX Version";
      if (code == 4) return "HBX file is damaged";
      break;
    case model_format::pof:
      if (code == 1) return "Could not open file";
      if (code == 2) return "Not a POF file";
      if (code == 3) return "Unsupported POF version";
      if (code == 4) return "POF file is damaged";
      break;
    case model_format::cob:
    case model_format::scn:
      if (code == -1) return "No groups defined";
      if (code == -2) return "Shield mesh is not triangluated";
      if (code == -3) return "Insig mesh is not triangulated";
      if (code == -4) return "Polygon > 20 points";
      if (code == -5) return "Geometry group contained no polymodels";
      if (code == -6)
        return "No Detail Geometry Present (Detail Geometry name cannot match \"insig*\", "
               "\"shield*\" or \"debris*\").";
      if (code == -7) return "Not a binary COB file";
      if (code == -8) return "Could not open file";
      if (code == -9) return "COB file is damaged";
      break;
    case model_format::dae:
      if (code == 1) return "Could not open file";
      if (code == 2) return "No detail0 found";
      break;
    case model_format::none:
      return unsupported_format_message;
  }
  return generic_error_message;
}

std::string save_result_message(model_format f, int code) {
  if (code == 0) return std::string();
  switch (f) {
    case model_format::hbx:
      if (code == 1) return "Could not open file for writing";
      if (code == 2) return "Could not write file";
      break;
    case model_format::pof:
      if (code == 1) return "POF Save Failed";
      if (code == 2) return "BSP Compilation Error Occured";
      break;
    case model_format::cob:
      if (code == 1) return "COB Save Failed";
      break;
    case model_format::dae:
      if (code == 1) return "Collada Save Failed";
      break;
    case model_format::scn:
    case model_format::none:
      return unsupported_format_message;
  }
  return generic_error_message;
}
