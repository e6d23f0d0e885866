// Texts that name the program, its BSP compiler and the model file types.
#pragma once

#include <string>

extern const std::string version_number;        // "2.1"
extern const std::string release_stage;         // "Alpha"
extern const std::string build_stamp;           // "Dec  2 2010 19:20:42"
extern const std::string version_string;        // "HFG 2.1 Alpha Release(...)"
extern const std::string bsp_compiler_version;  // written into and searched for in POF info strings
extern const std::string file_type_filter;      // the wildcard of every model file dialog
