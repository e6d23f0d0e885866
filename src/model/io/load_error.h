// The one error type of the binary readers: what went wrong and where.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

class load_error : public std::runtime_error {
 public:
  load_error(const std::string& what, std::size_t offset)
      : std::runtime_error(what + " at offset " + std::to_string(offset)), offset_(offset) {}
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};
