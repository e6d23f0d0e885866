// Dispatch from a file's format to the load and save functions of the
// format libraries, as the open and save workers do it.
#pragma once

#include <string>

#include "model/hfg_file.h"
#include "model/result_messages.h"

// Result code of the format's loader; -1000 when the format is not built in.
int open_model(hfg_file& model, const std::string& path, model_format f, warning_sink* warnings);
int save_model(hfg_file& model, const std::string& path, model_format f, warning_sink* warnings = nullptr);

const int format_not_built = -1000;
