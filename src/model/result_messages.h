// The one table that turns a loader's or saver's result code into the
// message the user reads. The open and save workers and the command-line
// driver use it alike.
#pragma once

#include <string>

enum class model_format { none, hbx, pof, cob, scn, dae };

// The format chosen by the file name's own extension, compared without
// regard to case. ".scn" opens only; model_format::none when unsupported.
model_format format_for_open(const std::string& path);
model_format format_for_save(const std::string& path);

extern const char* const generic_error_message;      // for codes without a text of their own
extern const char* const unsupported_format_message;  // "You have selected a non-supported file format"

// Empty for code 0.
std::string open_result_message(model_format f, int code);
std::string save_result_message(model_format f, int code);
