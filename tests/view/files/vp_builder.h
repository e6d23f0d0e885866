// Builds VP archives in memory for tests: data first, directory last, as
// the game's own tools write them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Fill it through chained calls, then call build, which leaves the builder unchanged. The items
// stay public so that tests can compare them with what was read back.
struct vp_builder {
  struct item {
    std::string name;
    std::vector<std::uint8_t> data;
    std::int32_t timestamp;
  };
  std::vector<item> items;
  // Needs at least 4 characters, because build copies exactly 4 bytes from it.
  std::string signature = "VPVP";
  std::int32_t version = 2;

  vp_builder& add(const std::string& name, const std::string& data, std::int32_t ts = 0) {
    items.push_back({name, std::vector<std::uint8_t>(data.begin(), data.end()), ts});
    return *this;
  }
  // A folder record (size 0), as real archives use for "data", "maps" and "..".
  vp_builder& folder(const std::string& name) { return add(name, ""); }

  // Writes the low byte first on any host: -2 becomes FE FF FF FF. The caller must ensure that at
  // + 4 does not exceed the size.
  static void put32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(u >> (8 * k));
  }
  static void push32(std::vector<std::uint8_t>& b, std::int32_t v) {
    b.resize(b.size() + 4);
    put32(b, b.size() - 4, v);
  }

  std::vector<std::uint8_t> build() const {
    std::vector<std::uint8_t> b(16, 0);
    std::memcpy(b.data(), signature.data(), 4);
    put32(b, 4, version);
    // Offsets are noted while the data is appended, since the directory that needs them is written
    // afterwards.
    std::vector<std::int32_t> offsets;
    for (const item& it : items) {
      offsets.push_back(static_cast<std::int32_t>(b.size()));
      b.insert(b.end(), it.data.begin(), it.data.end());
    }
    // The size at this point is the directory's start. A single entry "abcd" gives data at 16,
    // directory at 20 and 64 bytes in total.
    put32(b, 8, static_cast<std::int32_t>(b.size()));
    put32(b, 12, static_cast<std::int32_t>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
      push32(b, offsets[i]);
      push32(b, static_cast<std::int32_t>(items[i].data.size()));
      std::uint8_t name[32] = {};
      // Longer names are cut at 32 bytes and shorter ones padded with zeros; a full one has no
      // terminator.
      std::memcpy(name, items[i].name.data(), std::min<std::size_t>(32, items[i].name.size()));
      b.insert(b.end(), name, name + 32);
      push32(b, items[i].timestamp);
    }
    return b;
  }
};
