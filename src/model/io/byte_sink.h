// Where a writer that produces a file piece by piece hands its bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class byte_sink {
 public:
  virtual ~byte_sink() = default;
  // False when the bytes could not be taken (the sink has failed).
  virtual bool put(const std::uint8_t* data, std::size_t size) = 0;
};
