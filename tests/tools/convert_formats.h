// Dispatch from a file's format to the load and save functions of the
// format libraries, as the open and save workers do it.
#pragma once

#include <string>

#include "model/hfg_file.h"
#include "model/result_messages.h"

// Result code of the format's loader or saver; no_converter for a format
// without one (no format at all, or a save as SCN, which is read only).
int open_model(hfg_file& model, const std::string& path, model_format f, warning_sink* warnings);
int save_model(hfg_file& model, const std::string& path, model_format f, warning_sink* warnings = nullptr);

const int no_converter = -1000;
