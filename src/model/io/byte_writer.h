// A little-endian writer that appends to a byte vector. Given a sink, it
// hands the bytes on whenever a chunk has gathered (and at flush()), so a
// large file is written without ever being held in memory whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/io/byte_sink.h"
#include "model/vector3d.h"

class byte_writer {
 public:
  byte_writer() = default;
  explicit byte_writer(byte_sink* sink) : sink_(sink) { out_.reserve(chunk + chunk / 4); }

  // The bytes not yet handed on (all of them without a sink).
  std::vector<std::uint8_t>& bytes() { return out_; }
  const std::vector<std::uint8_t>& bytes() const { return out_; }
  // Every byte written so far, handed on or not.
  std::size_t size() const { return handed_ + out_.size(); }

  void u8(std::uint8_t v) { append(&v, 1); }
  void u16(std::uint16_t v) {
    std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    append(b, 2);
  }
  void i16(std::int16_t v) { u16(static_cast<std::uint16_t>(v)); }
  void u32(std::uint32_t v) {
    std::uint8_t b[4];
    le32(b, v);
    append(b, 4);
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  void vec3(const vector3d& v) {
    std::uint8_t b[12];
    const float f[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
      std::uint32_t u;
      std::memcpy(&u, &f[i], 4);
      le32(b + 4 * i, u);
    }
    append(b, 12);
  }
  void raw(const void* p, std::size_t n) { append(static_cast<const std::uint8_t*>(p), n); }
  void raw(const std::string& s) { raw(s.data(), s.size()); }
  void zeros(std::size_t n) {
    out_.insert(out_.end(), n, 0);
    if (sink_ && out_.size() >= chunk) hand_on();
  }
  // The forms byte_cursor::length_string and int_list read back.
  void length_string(const std::string& s) {
    i32(static_cast<std::int32_t>(s.size()));
    raw(s);
  }
  void int_list(const std::vector<std::int32_t>& l) {
    i32(static_cast<std::int32_t>(l.size()));
    for (std::int32_t v : l) i32(v);
  }
  // Overwrites 4 bytes at pos (for sizes patched in after the fact); only
  // bytes not yet handed on to a sink can be patched.
  void patch_u32(std::size_t pos, std::uint32_t v) {
    if (pos < handed_ || pos - handed_ + 4 > out_.size()) return;
    le32(&out_[pos - handed_], v);
  }
  void patch_i32(std::size_t pos, std::int32_t v) { patch_u32(pos, static_cast<std::uint32_t>(v)); }

  // Hands what is left on to the sink; false when the sink failed at any
  // point. Without a sink there is nothing to do.
  bool flush() {
    if (sink_) hand_on();
    return ok_;
  }

 private:
  static constexpr std::size_t chunk = 1 << 20;

  static void le32(std::uint8_t* b, std::uint32_t v) {
    b[0] = static_cast<std::uint8_t>(v);
    b[1] = static_cast<std::uint8_t>(v >> 8);
    b[2] = static_cast<std::uint8_t>(v >> 16);
    b[3] = static_cast<std::uint8_t>(v >> 24);
  }
  void append(const std::uint8_t* p, std::size_t n) {
    out_.insert(out_.end(), p, p + n);
    if (sink_ && out_.size() >= chunk) hand_on();
  }
  void hand_on() {
    if (!out_.empty() && ok_) ok_ = sink_->put(out_.data(), out_.size());
    handed_ += out_.size();
    out_.clear();
  }

  std::vector<std::uint8_t> out_;
  byte_sink* sink_ = nullptr;
  std::size_t handed_ = 0;
  bool ok_ = true;
};
