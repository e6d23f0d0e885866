// A little-endian writer that appends to a byte vector.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/vector3d.h"

class byte_writer {
 public:
  std::vector<std::uint8_t>& bytes() { return out_; }
  const std::vector<std::uint8_t>& bytes() const { return out_; }
  std::size_t size() const { return out_.size(); }

  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void vec3(const vector3d& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  void raw(const void* p, std::size_t n) {
    const std::uint8_t* b = static_cast<const std::uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void raw(const std::string& s) { raw(s.data(), s.size()); }
  void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
  // The forms byte_cursor::length_string and int_list read back.
  void length_string(const std::string& s) {
    i32(static_cast<std::int32_t>(s.size()));
    raw(s);
  }
  void int_list(const std::vector<std::int32_t>& l) {
    i32(static_cast<std::int32_t>(l.size()));
    for (std::int32_t v : l) i32(v);
  }
  // Overwrites 4 bytes at pos (for sizes patched in after the fact).
  void patch_u32(std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void patch_i32(std::size_t pos, std::int32_t v) { patch_u32(pos, static_cast<std::uint32_t>(v)); }

 private:
  std::vector<std::uint8_t> out_;
};
