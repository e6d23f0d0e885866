// A little-endian reader over a block of bytes that refuses, rather than
// performs, any read past its end. Every binary reader (HBX, POF, COB, VP,
// BSP data) goes through it. Reads throw load_error with the absolute file
// offset; each public load function catches it once and returns a code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/io/load_error.h"
#include "model/vector3d.h"

class byte_cursor {
 public:
  byte_cursor() = default;
  byte_cursor(const std::uint8_t* data, std::size_t size, std::size_t base_offset = 0)
      : data_(data), size_(size), base_(base_offset) {}
  explicit byte_cursor(const std::vector<std::uint8_t>& bytes)
      : byte_cursor(bytes.data(), bytes.size()) {}

  std::size_t remaining() const { return size_ - pos_; }
  std::size_t position() const { return pos_; }
  // Absolute offset in the file of the next byte.
  std::size_t offset() const { return base_ + pos_; }
  bool at_end() const { return pos_ == size_; }
  const std::uint8_t* current() const { return data_ + pos_; }

  void require(std::size_t n, const char* what = "data") const {
    if (n > remaining()) short_read(what);
  }
  void skip(std::size_t n, const char* what = "data") {
    require(n, what);
    pos_ += n;
  }
  void seek(std::size_t pos) {
    if (pos > size_) throw load_error("seek past the end", base_ + size_);
    pos_ = pos;
  }

  std::uint8_t u8(const char* what = "byte") {
    require(1, what);
    return data_[pos_++];
  }
  std::uint16_t u16(const char* what = "u16") {
    require(2, what);
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::int16_t i16(const char* what = "i16") { return static_cast<std::int16_t>(u16(what)); }
  std::uint32_t u32(const char* what = "u32") {
    require(4, what);
    std::uint32_t v = static_cast<std::uint32_t>(data_[pos_]) |
                      (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
                      (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) |
                      (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  std::int32_t i32(const char* what = "int") { return static_cast<std::int32_t>(u32(what)); }
  float f32(const char* what = "float") {
    std::uint32_t v = u32(what);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  vector3d vec3(const char* what = "vector") {
    vector3d v;
    v.x = f32(what);
    v.y = f32(what);
    v.z = f32(what);
    return v;
  }
  void bytes(void* out, std::size_t n, const char* what = "bytes");
  std::vector<std::uint8_t> byte_vector(std::size_t n, const char* what = "bytes");
  // n raw bytes as text, cut at the first zero byte.
  std::string fixed_string(std::size_t n, const char* what = "string");
  // An int length, then that many bytes of text (cut at the first zero byte).
  std::string length_string(const char* what = "string") {
    std::size_t n = read_count(1, what);
    return fixed_string(n, what);
  }
  // An int count, then that many ints.
  std::vector<std::int32_t> int_list(const char* what = "count") {
    std::size_t n = read_count(4, what);
    std::vector<std::int32_t> l(n);
    for (std::int32_t& v : l) v = i32(what);
    return l;
  }

  // A count read from the file, checked so that `count` elements of at least
  // `min_element_size` bytes each can still fit in what remains. Negative
  // counts are refused. Call before allocating.
  std::size_t count(std::int32_t n, std::size_t min_element_size, const char* what = "count") const;
  std::size_t read_count(std::size_t min_element_size, const char* what = "count") {
    std::int32_t n = i32(what);
    return count(n, min_element_size, what);
  }

  // A cursor over the next n bytes; this cursor moves past all n of them,
  // whatever the child reads.
  byte_cursor sub(std::size_t n, const char* what = "chunk") {
    require(n, what);
    byte_cursor c(data_ + pos_, n, base_ + pos_);
    pos_ += n;
    return c;
  }

 private:
  // The throw lives out of line, so that the small reads above stay small
  // enough to be inlined where a loader calls them millions of times.
  [[noreturn]] void short_read(const char* what) const;

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  std::size_t base_ = 0;
};

// Reads a whole file into memory. False when it cannot be opened or read.
// Files larger than max_bytes are refused rather than read.
bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& out,
                     std::size_t max_bytes = std::size_t(1) << 31);
