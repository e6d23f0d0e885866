#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "view/logic/bsp_debug.h"

namespace {

class recording_sink : public bsp_debug_sink {
 public:
  void set_color(float r, float g, float) override { color = r > 0 ? 'R' : g > 0 ? 'G' : '?'; }
  void box(const vector3d& a, const vector3d& b) override {
    colors.push_back(color);
    lo.push_back(a);
    hi.push_back(b);
  }
  char color = '?';
  std::string colors_str() const { return std::string(colors.begin(), colors.end()); }
  std::vector<char> colors;
  std::vector<vector3d> lo, hi;
};

struct bsp_bytes {
  std::vector<std::uint8_t> b;
  size_t at() const { return b.size(); }
  void i32(std::int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF));
  }
  void f32(float f) {
    std::int32_t v;
    std::memcpy(&v, &f, 4);
    i32(v);
  }
  void vec(float x, float y, float z) { f32(x); f32(y); f32(z); }
  void defpoints() {  // an empty DEFPOINTS record
    i32(1); i32(20); i32(0); i32(0); i32(20);
  }
  void eof() { i32(0); i32(0); }
  void boundbox(float a, float b2, float c, float d, float e, float f) {
    i32(5); i32(32); vec(a, b2, c); vec(d, e, f);
  }
  // A SORTNORM whose links are given relative to its own start.
  size_t sortnorm(std::int32_t front, std::int32_t back, std::int32_t l1, std::int32_t l2, std::int32_t l3) {
    size_t start = at();
    i32(4); i32(80); vec(0, 0, 1); vec(0, 0, 0); i32(0);
    i32(front); i32(back); i32(l1); i32(l2); i32(l3);
    vec(-10, -10, -10); vec(10, 10, 10);
    return start;
  }
  void patch(size_t pos, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b[pos + k] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
  }
};

int walk(const bsp_bytes& b, recording_sink& s) { return bsp_debug_walk(b.b.data(), b.b.size(), 0, s); }

TEST(BspDebug, SingleLeafIsOneGreenBoxInModelSpace) {
  bsp_bytes b;
  b.defpoints();
  b.boundbox(1, 2, 3, 4, 5, 6);
  b.eof();
  recording_sink s;
  EXPECT_EQ(walk(b, s), 1);
  EXPECT_EQ(s.colors_str(), "G");
  EXPECT_FLOAT_EQ(s.lo[0].x, -1);
  EXPECT_FLOAT_EQ(s.lo[0].y, 2);
  EXPECT_FLOAT_EQ(s.hi[0].x, -4);
  EXPECT_FLOAT_EQ(s.hi[0].z, 6);
}

// DEFPOINTS, SORTNORM, front leaf, EOF, back leaf, EOF, and the EOF that
// list1..3 point at.
bsp_bytes split_tree() {
  bsp_bytes b;
  b.defpoints();
  size_t sn = b.sortnorm(0, 0, 0, 0, 0);
  size_t front = b.at();
  b.boundbox(1, 1, 1, 2, 2, 2);
  b.eof();
  size_t back = b.at();
  b.boundbox(3, 3, 3, 4, 4, 4);
  b.eof();
  size_t end = b.at();
  b.eof();
  b.patch(sn + 36, static_cast<std::int32_t>(front - sn));
  b.patch(sn + 40, static_cast<std::int32_t>(back - sn));
  for (int k = 0; k < 3; ++k) b.patch(sn + 44 + 4 * k, static_cast<std::int32_t>(end - sn));
  return b;
}

TEST(BspDebug, SplitRootThenFrontThenBack) {
  bsp_bytes b = split_tree();
  recording_sink s;
  EXPECT_EQ(walk(b, s), 3);
  EXPECT_EQ(s.colors_str(), "RGG");
  EXPECT_FLOAT_EQ(s.lo[1].x, -1);
  EXPECT_FLOAT_EQ(s.lo[2].x, -3);
}

TEST(BspDebug, EmptyBytesDrawNothing) {
  recording_sink s;
  EXPECT_EQ(bsp_debug_walk(nullptr, 0, 0, s), 0);
  std::vector<std::uint8_t> one(1, 4);
  EXPECT_EQ(bsp_debug_walk(one.data(), one.size(), 0, s), 0);
}

TEST(BspDebug, BrokenLinksEndTheWalk) {
  // Links back to the record itself or to an earlier one, and a record whose
  // size is below the head size.
  bsp_bytes b;
  b.defpoints();
  size_t sn = b.sortnorm(0, -20, 0x7FFFFFFF, -0x7FFFFFFF, 0);
  b.patch(sn + 36, 0);
  recording_sink s;
  EXPECT_EQ(walk(b, s), 1);
  bsp_bytes tiny;
  tiny.i32(1);
  tiny.i32(3);  // a DEFPOINTS claiming 3 bytes
  tiny.boundbox(0, 0, 0, 1, 1, 1);
  recording_sink t;
  EXPECT_EQ(walk(tiny, t), 0);
}

TEST(BspDebug, SharedSubtreesAreVisitedOnce) {
  // Forty split nodes in a row, each pointing front and back at the next:
  // walked as a tree that would be 2^40 visits.
  bsp_bytes b;
  const int n = 40;
  for (int i = 0; i < n; ++i) b.sortnorm(80, 80, 0, 0, 0);
  b.boundbox(0, 0, 0, 1, 1, 1);
  b.eof();
  recording_sink s;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(walk(b, s), n + 1);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}

TEST(BspDebug, TruncationsAndMutationsStayInside) {
  bsp_bytes good = split_tree();
  for (size_t n = 0; n <= good.b.size(); ++n) {
    recording_sink s;
    // A fresh copy of exactly n bytes so that the sanitizers see any over-read.
    std::vector<std::uint8_t> cut(good.b.begin(), good.b.begin() + n);
    bsp_debug_walk(cut.data(), cut.size(), 0, s);
  }
  std::mt19937 rng(1234);
  for (int round = 0; round < 20000; ++round) {
    std::vector<std::uint8_t> m = good.b;
    int flips = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < flips; ++k) m[rng() % m.size()] = static_cast<std::uint8_t>(rng());
    recording_sink s;
    EXPECT_LE(bsp_debug_walk(m.data(), m.size(), rng() % (m.size() + 8), s), static_cast<int>(m.size()));
  }
}

}  // namespace
