// Saves that never destroy the old file: the bytes go to a temporary file
// beside the target, which replaces the target only once it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What stopped a save.
enum class write_failure {
  none,
  open,   // the temporary file could not be made (or the target may not be replaced)
  write,  // the bytes could not all be written, flushed or renamed into place
};

// Writes `bytes` to `path` through a temporary file in the same folder and a
// rename. False (and the old file untouched, the temporary file removed)
// when anything fails; `why` (optional) says what. A write over the
// process's file-size limit fails as a write: the first save ignores
// SIGXFSZ, which would otherwise end the program with the temporary file
// left behind.
bool write_file_atomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                           write_failure* why = nullptr);
bool write_file_atomically(const std::string& path, const std::string& text, write_failure* why = nullptr);
// Whether a save to `path` can start: the target may be replaced and a
// temporary file can be made beside it (one is made and removed again).
bool can_write_file_atomically(const std::string& path);
