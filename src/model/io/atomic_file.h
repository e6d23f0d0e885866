// Saves that never destroy the old file: the bytes go to a temporary file
// beside the target, which replaces the target only once it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/io/byte_sink.h"

// What stopped a save.
enum class write_failure {
  none,
  open,   // the temporary file could not be made (or the target may not be replaced)
  write,  // the bytes could not all be written, flushed or renamed into place
};

// A save in progress, for writers that produce a file piece by piece
// instead of holding all of it in memory: the pieces go to a temporary file
// beside the target, and commit() flushes it to the disk and renames it
// over the target. Until then (and when anything fails) the target is
// untouched; the temporary file is removed unless the commit succeeded.
class atomic_file_writer : public byte_sink {
 public:
  explicit atomic_file_writer(const std::string& target);
  ~atomic_file_writer() override;
  atomic_file_writer(const atomic_file_writer&) = delete;
  atomic_file_writer& operator=(const atomic_file_writer&) = delete;

  // False when the temporary file could not be made or the target may not
  // be replaced; writes and the commit then fail.
  bool is_open() const { return fd_ >= 0; }
  // False once a write has failed; later writes are not tried.
  bool put(const std::uint8_t* data, std::size_t size) override;
  bool put(const std::string& text) { return put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()); }
  // The data reach the disk (fsync) before the rename, so that the old file
  // is only replaced by one that is really there. False when anything
  // failed; `why` (optional) says what.
  bool commit(write_failure* why = nullptr);

 private:
  void discard();

  std::string path_;       // the file the rename replaces
  std::vector<char> name_;  // the temporary file's name
  int fd_ = -1;
  bool ok_ = true;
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
bool write_file_atomically(const std::string& path, const void* data, std::size_t size,
                           write_failure* why = nullptr);
// Whether a save to `path` can start: the target may be replaced and a
// temporary file can be made beside it (one is made and removed again).
bool can_write_file_atomically(const std::string& path);
