// Saves that never destroy the old file: the bytes go to a temporary file
// beside the target, which replaces the target only once it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes `bytes` to `path` through a temporary file in the same folder and a
// rename. False (and the old file untouched) when anything fails.
bool write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool write_file_atomically(const std::string& path, const std::string& text);
// Whether a save to `path` can start: the target may be replaced and a
// temporary file can be made beside it (one is made and removed again).
bool can_write_file_atomically(const std::string& path);
