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

// Whether a path whose parent is `parent` serves the subobject or special
// point called `name`: the two are equal, or equal once one of them loses
// its first character ("$engine" serves "engine" and the other way round),
// folded as ASCII. An empty parent serves nothing.
bool path_attached(const std::string& parent, const std::string& name);
