// Byte-wise text helpers that never depend on the locale.
#pragma once

#include <string>

// ASCII-only case fold: 'A'..'Z' become 'a'..'z', every other byte is kept.
std::string ascii_lower(const std::string& s);
bool ascii_iequals(const std::string& a, const std::string& b);
bool ascii_istarts_with(const std::string& s, const std::string& prefix);
// The file name's own extension (after the last '.' of the last path
// component), folded to lower case, with the dot: ".pof". Empty when none.
std::string file_extension_lower(const std::string& path);
