// The smoothing pass of the COB import: every corner gets the mean of its
// polygon's normal and the normals of the polygons at its point that lie
// within the smoothing angle. The result is bit for bit what a scan of all
// corners in order gives (see polygons_sharing_point); the tables below only
// make the lookups cheap.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "cob/cob_import.h"
#include "cob/point_index.h"
#include "model/parallel_ranges.h"

std::vector<int> polygons_sharing_point(const std::vector<hfg_polygon>& polygons, const vector3d& point, int skip) {
  std::vector<int> out;
  for (std::size_t i = 0; i < polygons.size(); ++i) {
    if (static_cast<int>(i) == skip) continue;
    for (const hfg_polygon_vertex& v : polygons[i].verts)
      if (v.point == point) out.push_back(static_cast<int>(i));
  }
  return out;
}

namespace {

// The smoothing test, limit >= acos(q) / 3.1415 * 180 in float, decided on
// the cosine q of the angle: the angle falls as q rises, so the test holds
// from some q on. That q is found once per limit by bisection over the
// floats from -1 to 1; within a few hundred floats of it the angle is
// still computed, so that an answer never rests on the C library's acosf
// being monotonic to the last bit.
class cosine_test {
 public:
  explicit cosine_test(float limit) : limit_(limit) {
    if (!exact(1.0f)) {
      unsure_ = sure_ = 2.0f;  // nothing passes
      return;
    }
    if (exact(-1.0f)) {
      unsure_ = sure_ = -2.0f;  // everything passes
      return;
    }
    std::int64_t fails = key(-1.0f), passes = key(1.0f);
    while (passes - fails > 1) {
      std::int64_t mid = fails + (passes - fails) / 2;
      (exact(from_key(mid)) ? passes : fails) = mid;
    }
    const std::int64_t band = 256;
    unsure_ = from_key(std::max(passes - band, key(-1.0f)));
    sure_ = from_key(std::min(passes + band, key(1.0f)));
  }
  bool passes(float q) const {
    if (q >= sure_) return true;
    if (q < unsure_) return false;
    return exact(q);
  }

 private:
  bool exact(float q) const { return limit_ >= std::acos(q) / 3.1415f * 180.0f; }
  // Floats of [-1, 1] in order as integers (-0 and +0 alike).
  static std::int64_t key(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return (b & 0x80000000u) ? -static_cast<std::int64_t>(b & 0x7fffffffu) : static_cast<std::int64_t>(b);
  }
  static float from_key(std::int64_t k) {
    std::uint32_t b = k >= 0 ? static_cast<std::uint32_t>(k) : (static_cast<std::uint32_t>(-k) | 0x80000000u);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }

  float limit_;
  float unsure_ = 2.0f, sure_ = 2.0f;
};

// The cosine angle_between takes the arc cosine of, given both magnitudes;
// 1 (an angle of 0) when either vector is null. Written out rather than
// through dot() so that the loop over a point's polygons stays inline; the
// sum is formed in the same order, so the bits are the same.
float cosine_between(const vector3d& a, float ma, const vector3d& b, float mb) {
  if (ma == 0.0f || mb == 0.0f) return 1.0f;
  float q = (a.x * b.x + a.y * b.y + a.z * b.z) / (mb * ma);
  if (!(q >= -1.0f)) q = -1.0f;  // also catches a non-number
  if (q > 1.0f) q = 1.0f;
  return q;
}

// The cosine tests of the smoothing limits met so far (a file has a few).
class cosine_tests {
 public:
  const cosine_test& of(float limit) {
    std::uint32_t b;
    std::memcpy(&b, &limit, 4);
    if (last_ && b == last_bits_) return *last_;
    auto it = tests_.find(b);
    if (it == tests_.end()) it = tests_.emplace(b, cosine_test(limit)).first;
    last_bits_ = b;
    last_ = &it->second;
    return *last_;
  }

 private:
  std::map<std::uint32_t, cosine_test> tests_;
  std::uint32_t last_bits_ = 0;
  const cosine_test* last_ = nullptr;
};

bool same_bits(const vector3d& a, const vector3d& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool bits_less(const vector3d& a, const vector3d& b) { return std::memcmp(&a, &b, sizeof a) < 0; }
bool finite_point(const vector3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Counting sort of `items` into `count` buckets: start[k] .. start[k + 1]
// of the result are the values of bucket k, in the order they were given.
template <class Each>
void bucket(std::size_t count, std::size_t items, std::vector<int>& start, std::vector<int>& out, Each each) {
  start.assign(count + 1, 0);
  each([&](std::size_t k, int) { ++start[k + 1]; });
  for (std::size_t k = 0; k < count; ++k) start[k + 1] += start[k];
  out.resize(items);
  std::vector<int> fill(start.begin(), start.end() - 1);
  each([&](std::size_t k, int value) { out[static_cast<std::size_t>(fill[k]++)] = value; });
}

// Corners with the same bits are one "pattern": the patterns get numbers in
// first-use order. When a pattern is first met, the grid gives the earlier
// patterns equal to it; with the same pairs seen from the other side, the
// polygons at a point are those of every pattern equal to it, which is what
// a scan of all corners in order gives.
struct pattern_table {
  std::vector<int> of_corner;    // every corner's pattern, in polygon order
  std::vector<vector3d> point;   // the bits of each pattern (once numbered)
  std::vector<int> start;        // polygons of pattern k: polygons[start[k]] .. start[k + 1],
  std::vector<int> polygons;     //   in polygon order, once per corner
  std::vector<int> other_start;  // the other patterns equal to pattern k: others[other_start[k]] ..
  std::vector<int> others;       //   other_start[k + 1], increasing; both empty when there are none
  // Whether every point equals only itself: each finite pattern, no two
  // patterns equal, no list longer than `short_list` and no polygon of more
  // than 256 corners. Each corner's list is then its own pattern's, and
  // `corner_in_polygon` (beside `polygons`) says which corner of the
  // polygon each entry is.
  bool lone_points = false;
  std::vector<std::uint8_t> corner_in_polygon;

  std::size_t count() const { return point.size(); }

  void number(const std::vector<hfg_polygon>& polys, std::vector<int> corner_vertex,
              const std::vector<vector3d>& vertex_points, std::size_t short_list);
  void list_polygons(const std::vector<hfg_polygon>& polys, std::size_t short_list);
  void list_equal(const std::vector<std::pair<int, int>>& pairs);

 private:
  // The pattern of p: the one with exactly its bits, or a new one.
  int pattern_of(const vector3d& p);
  int pattern_of_vertex(const vector3d& p);
  int add_pattern(const vector3d& p);
  // A point that equals no other (not finite) as a pattern of its own.
  int add_pattern_alone(const vector3d& p) {
    earlier_.clear();
    return add_pattern(p);
  }

  point_index index_;
  std::vector<int> earlier_;
  std::vector<std::pair<int, int>> pairs_;  // (later, earlier) equal patterns
};

int pattern_table::pattern_of(const vector3d& p) {
  int k = index_.find_exact(p);
  if (k >= 0) return k;
  index_.find_all(p, earlier_);
  return add_pattern(p);
}

// The grid gives every earlier pattern equal to p; one with p's very bits is
// p's own, so the bit table is not needed (a point that is not finite
// equals nothing and always makes a new pattern).
int pattern_table::pattern_of_vertex(const vector3d& p) {
  index_.find_all(p, earlier_);
  for (int e : earlier_)
    if (same_bits(index_.point(e), p)) return e;
  return add_pattern(p);
}

// Files p as a new pattern, with the earlier patterns equal to it (in
// earlier_).
int pattern_table::add_pattern(const vector3d& p) {
  int k = index_.add(p);
  for (int e : earlier_) pairs_.emplace_back(k, e);
  return k;
}

void pattern_table::number(const std::vector<hfg_polygon>& polys, std::vector<int> corner_vertex,
                           const std::vector<vector3d>& vertex_points, std::size_t short_list) {
  if (!corner_vertex.empty()) {
    // Corners of one vertex have its bits: each vertex is looked up once,
    // from the compact list of vertex points rather than from the corners,
    // and the vertex numbers become the pattern numbers in place.
    const std::size_t vertex_count = vertex_points.size();
    index_ = point_index(point_index::bits_table::left_out);
    index_.reserve(vertex_count);
    // The vertices in the order of first use, so that the grid lookups,
    // which read its slots at random, can be started well ahead.
    std::vector<int> vertex_pattern(vertex_count, -1);
    std::vector<int> order;
    for (int v : corner_vertex)
      if (vertex_pattern[static_cast<std::size_t>(v)] == -1) {
        vertex_pattern[static_cast<std::size_t>(v)] = -2;
        order.push_back(v);
      }
    const std::size_t ahead = 16;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i + ahead < order.size()) index_.prefetch(vertex_points[static_cast<std::size_t>(order[i + ahead])]);
      const std::size_t vertex = static_cast<std::size_t>(order[i]);
      const vector3d& point_of_vertex = vertex_points[vertex];
      // A point that is not a number equals no point: each of its corners
      // makes a pattern of its own, as without the vertex numbers.
      vertex_pattern[vertex] = finite_point(point_of_vertex) ? pattern_of_vertex(point_of_vertex) : -1;
    }
    for (int& c : corner_vertex) {
      const std::size_t vertex = static_cast<std::size_t>(c);
      c = vertex_pattern[vertex] >= 0 ? vertex_pattern[vertex] : add_pattern_alone(vertex_points[vertex]);
    }
    of_corner = std::move(corner_vertex);
  } else {
    std::size_t total = 0;
    for (const hfg_polygon& p : polys) total += p.verts.size();
    of_corner.reserve(total);
    // Neighbouring polygons share corners: a small table of the patterns
    // met last answers most corners from the cache, before the index.
    const std::uint32_t recent_bits = 14;
    std::vector<int> recent(std::size_t(1) << recent_bits, -1);
    for (const hfg_polygon& p : polys)
      for (const hfg_polygon_vertex& v : p.verts) {
        std::uint32_t b[3];
        std::memcpy(b, &v.point, sizeof b);
        std::uint32_t h = (b[0] * 0x9E3779B1u ^ b[1] * 0x85EBCA77u ^ b[2] * 0xC2B2AE3Du) >> (32 - recent_bits);
        int k = recent[h];
        if (k < 0 || !same_bits(index_.point(k), v.point)) {
          k = pattern_of(v.point);
          if (finite_point(v.point)) recent[h] = k;
        }
        of_corner.push_back(k);
      }
  }
  // The index numbered its entries as the patterns are numbered.
  point = index_.take_points();
  index_ = point_index();
  list_polygons(polys, short_list);
  list_equal(pairs_);
  std::vector<std::pair<int, int>>().swap(pairs_);
}

void pattern_table::list_polygons(const std::vector<hfg_polygon>& polys, std::size_t short_list) {
  const std::size_t K = count();
  start.assign(K + 1, 0);
  for (int k : of_corner) ++start[static_cast<std::size_t>(k) + 1];
  lone_points = pairs_.empty();
  for (std::size_t k = 0; k < K && lone_points; ++k)
    lone_points = static_cast<std::size_t>(start[k + 1]) <= short_list && finite_point(point[k]);
  for (std::size_t k = 0; k < K; ++k) start[k + 1] += start[k];
  polygons.resize(of_corner.size());
  if (lone_points) corner_in_polygon.resize(of_corner.size());
  // Filled through start[k] itself, which then holds where bucket k ends,
  // that is where bucket k + 1 begins: one shift puts it back.
  std::size_t c = 0;
  for (std::size_t p = 0; p < polys.size(); ++p) {
    const std::size_t corners = polys[p].verts.size();
    // A corner number that does not fit in a byte: the lists stay, the
    // point-by-point pass does not apply.
    if (corners > 256 && lone_points) {
      lone_points = false;
      std::vector<std::uint8_t>().swap(corner_in_polygon);
    }
    for (std::size_t n = 0; n < corners; ++n) {
      const std::size_t at = static_cast<std::size_t>(start[static_cast<std::size_t>(of_corner[c++])]++);
      polygons[at] = static_cast<int>(p);
      if (lone_points) corner_in_polygon[at] = static_cast<std::uint8_t>(n);
    }
  }
  for (std::size_t k = K; k > 0; --k) start[k] = start[k - 1];
  start[0] = 0;
}

void pattern_table::list_equal(const std::vector<std::pair<int, int>>& pairs) {
  if (pairs.empty()) return;
  bucket(count(), 2 * pairs.size(), other_start, others, [&](auto&& put) {
    for (const auto& pr : pairs) {
      put(static_cast<std::size_t>(pr.first), pr.second);
      put(static_cast<std::size_t>(pr.second), pr.first);
    }
  });
  for (std::size_t k = 0; k < count(); ++k)
    std::sort(others.begin() + other_start[k], others.begin() + other_start[k + 1]);
}

// The table of stored points: a corner takes the list of the first stored
// point equal to it, or stores its own point with the polygons at it. Since
// a point is stored only when no earlier one equals it, the answer for a
// pattern never changes once found: it is kept in `answer_`.
class stored_points {
 public:
  // A list longer than this is kept grouped by normal (see below).
  static constexpr std::size_t group_from = 32;
  struct entry {
    int pattern;      // the stored point; -1 for a point that is not finite
    int begin, size;  // its list: in the pattern lists from begin, or (begin < 0) in `merged_` from -1 - begin
    int group;        // first group of normals (see below), -1 when not grouped
  };

  stored_points(const pattern_table& patterns, const std::vector<hfg_polygon>& polys)
      : patterns_(patterns), polys_(polys), answer_(patterns.count(), -1), stored_entry_(patterns.count(), -1) {}

  // The entry for a corner of pattern k at point p.
  const entry& at(std::size_t k, const vector3d& p);
  const int* list(const entry& en) const {
    return en.begin >= 0 ? patterns_.polygons.data() + en.begin : merged_.data() + (-1 - en.begin);
  }
  // The distinct normals of grouped entry en's list, with their counts.
  std::size_t groups_begin(const entry& en) const { return static_cast<std::size_t>(group_start_[static_cast<std::size_t>(en.group)]); }
  std::size_t groups_end(const entry& en) const {
    std::size_t g = static_cast<std::size_t>(en.group) + 1;
    return g < group_start_.size() ? static_cast<std::size_t>(group_start_[g]) : group_normal_.size();
  }
  const vector3d& group_normal(std::size_t i) const { return group_normal_[i]; }
  int group_count(std::size_t i) const { return group_count_[i]; }

 private:
  void equal_patterns(std::size_t k, const vector3d& p);
  int store(std::size_t k);
  void group_normals(entry& en);

  const pattern_table& patterns_;
  const std::vector<hfg_polygon>& polys_;
  std::vector<int> answer_;        // table entry of pattern k, -1 when not yet asked
  std::vector<int> stored_entry_;  // the entry storing pattern k's point
  std::vector<entry> table_;
  std::vector<int> merged_;  // the lists made of more than one pattern
  std::vector<int> equal_;
  // A long list (many polygons at one point, as at the tip of a fan) is
  // also kept as its distinct face normals with their counts, so that each
  // corner there costs one test per normal rather than one per polygon.
  std::vector<int> group_start_;  // groups of grouped entry g: group_start_[g] .. group_start_[g + 1]
  std::vector<vector3d> group_normal_;
  std::vector<int> group_count_;
  std::vector<vector3d> normals_;
};

// The patterns equal to k, in increasing order; none for a point that is
// not finite.
void stored_points::equal_patterns(std::size_t k, const vector3d& p) {
  equal_.clear();
  if (!finite_point(p)) return;
  equal_.push_back(static_cast<int>(k));
  if (patterns_.other_start.empty()) return;
  equal_.insert(equal_.end(), patterns_.others.begin() + patterns_.other_start[k],
                patterns_.others.begin() + patterns_.other_start[k + 1]);
  std::sort(equal_.begin(), equal_.end());
}

const stored_points::entry& stored_points::at(std::size_t k, const vector3d& p) {
  int t = answer_[k];
  if (t >= 0) return table_[static_cast<std::size_t>(t)];
  equal_patterns(k, p);
  for (int e : equal_) {
    int s = stored_entry_[static_cast<std::size_t>(e)];
    if (s >= 0 && (t < 0 || s < t)) t = s;
  }
  if (t < 0) t = store(k);
  // A point that is not finite matches nothing, so each of its corners
  // stores it anew.
  if (!equal_.empty()) answer_[k] = t;
  return table_[static_cast<std::size_t>(t)];
}

// Stores pattern k's point with the polygons of every pattern equal to it.
int stored_points::store(std::size_t k) {
  const int t = static_cast<int>(table_.size());
  entry en{-1, 0, 0, -1};
  if (!equal_.empty()) {
    en.pattern = static_cast<int>(k);
    stored_entry_[k] = t;
  }
  const std::vector<int>& start = patterns_.start;
  if (equal_.size() == 1) {
    std::size_t e = static_cast<std::size_t>(equal_[0]);
    en.begin = start[e];
    en.size = start[e + 1] - start[e];
  } else if (!equal_.empty()) {
    en.begin = -1 - static_cast<int>(merged_.size());
    for (int e : equal_)
      merged_.insert(merged_.end(), patterns_.polygons.begin() + start[static_cast<std::size_t>(e)],
                     patterns_.polygons.begin() + start[static_cast<std::size_t>(e) + 1]);
    std::sort(merged_.begin() + (-1 - en.begin), merged_.end());
    en.size = static_cast<int>(merged_.size()) - (-1 - en.begin);
  }
  if (static_cast<std::size_t>(en.size) > group_from) group_normals(en);
  table_.push_back(en);
  return t;
}

void stored_points::group_normals(entry& en) {
  const int* l = list(en);
  normals_.clear();
  for (int i = 0; i < en.size; ++i) normals_.push_back(polys_[static_cast<std::size_t>(l[i])].normal);
  std::sort(normals_.begin(), normals_.end(), bits_less);
  en.group = static_cast<int>(group_start_.size());
  group_start_.push_back(static_cast<int>(group_normal_.size()));
  for (std::size_t i = 0; i < normals_.size(); ++i) {
    if (i > 0 && same_bits(normals_[i], normals_[i - 1])) {
      ++group_count_.back();
    } else {
      group_normal_.push_back(normals_[i]);
      group_count_.push_back(1);
    }
  }
}

// A polygon's normal with its length, as the point-by-point pass gathers
// them.
struct face_normal {
  vector3d normal;
  float magnitude;
};

// The smoothing when every point equals only itself (pattern_table's
// lone_points), for the points [first, last): point by point, each corner
// there gets the same sum as smoothed_normal forms over the point's list,
// in the same order. The cosine of two polygons is the same either way
// round, so each pair's is computed once per point.
void smooth_lone_points(std::vector<hfg_polygon>& polys, const pattern_table& patterns, std::size_t first,
                        std::size_t last, std::size_t short_list) {
  cosine_tests tests;
  std::vector<face_normal> at(short_list);
  std::vector<float> cosine(short_list * short_list);
  for (std::size_t k = first; k < last; ++k) {
    const std::size_t b = static_cast<std::size_t>(patterns.start[k]);
    const std::size_t m = static_cast<std::size_t>(patterns.start[k + 1]) - b;
    const int* list = patterns.polygons.data() + b;
    const std::uint8_t* corner = patterns.corner_in_polygon.data() + b;
    for (std::size_t i = 0; i < m; ++i) {
      const vector3d& n = polys[static_cast<std::size_t>(list[i])].normal;
      at[i] = {n, magnitude(n)};
    }
    for (std::size_t i = 0; i < m; ++i)
      for (std::size_t j = i + 1; j < m; ++j)
        cosine[i * m + j] = cosine[j * m + i] =
            cosine_between(at[i].normal, at[i].magnitude, at[j].normal, at[j].magnitude);
    for (std::size_t i = 0; i < m; ++i) {
      hfg_polygon_vertex& v = polys[static_cast<std::size_t>(list[i])].verts[static_cast<std::size_t>(corner[i])];
      if (v.smoothing == -1.0f) continue;
      const cosine_test& test = tests.of(v.smoothing);
      vector3d sum = at[i].normal;
      int taken = 0;
      for (std::size_t j = 0; j < m; ++j) {
        if (list[j] == list[i]) continue;
        if (test.passes(cosine[i * m + j])) {
          const vector3d& nq = at[j].normal;
          sum = {sum.x + nq.x, sum.y + nq.y, sum.z + nq.z};
          ++taken;
        }
      }
      const float n = static_cast<float>(1 + taken);
      v.normal = {sum.x / n, sum.y / n, sum.z / n};
    }
  }
}

// The smoothed normal of corner v of polygon p, whose point is stored in en.
vector3d smoothed_normal(const stored_points& stored, const stored_points::entry& en, const pattern_table& patterns,
                         const std::vector<hfg_polygon>& polys, const std::vector<float>& magnitudes, std::size_t p,
                         const cosine_test& test) {
  const vector3d np = polys[p].normal;
  const float mp = magnitudes[p];
  vector3d sum = np;
  int taken = 0;
  if (en.group >= 0) {
    // p itself stands in the list once for each of its corners at the point.
    const vector3d& point = patterns.point[static_cast<std::size_t>(en.pattern)];
    int own = 0;
    for (const hfg_polygon_vertex& c : polys[p].verts)
      if (c.point == point) ++own;
    for (std::size_t i = stored.groups_begin(en), e = stored.groups_end(en); i < e; ++i) {
      const vector3d& n = stored.group_normal(i);
      int count = stored.group_count(i) - (same_bits(n, np) ? own : 0);
      if (count <= 0) continue;
      if (test.passes(cosine_between(np, mp, n, magnitude(n)))) {
        sum += n * static_cast<float>(count);
        taken += count;
      }
    }
  } else {
    const int* l = stored.list(en);
    for (int i = 0; i < en.size; ++i) {
      std::size_t q = static_cast<std::size_t>(l[i]);
      if (q == p) continue;
      const vector3d& nq = polys[q].normal;
      if (test.passes(cosine_between(np, mp, nq, magnitudes[q]))) {
        sum = {sum.x + nq.x, sum.y + nq.y, sum.z + nq.z};
        ++taken;
      }
    }
  }
  const float n = static_cast<float>(1 + taken);
  return {sum.x / n, sum.y / n, sum.z / n};
}

}  // namespace

void cob_smooth_polygons(std::vector<hfg_polygon>& polygons, std::vector<int> corner_vertex,
                         const std::vector<vector3d>& vertex_points) {
  pattern_table patterns;
  patterns.number(polygons, std::move(corner_vertex), vertex_points, stored_points::group_from);
  if (patterns.lone_points) {
    // Each corner belongs to one point: large meshes are smoothed in ranges
    // of points side by side.
    run_in_ranges(patterns.count(), std::size_t(1) << 16, [&](std::size_t first, std::size_t last) {
      smooth_lone_points(polygons, patterns, first, last, stored_points::group_from);
    });
    return;
  }
  std::vector<float> magnitudes(polygons.size());
  for (std::size_t p = 0; p < polygons.size(); ++p) magnitudes[p] = magnitude(polygons[p].normal);
  cosine_tests tests;
  stored_points stored(patterns, polygons);
  std::size_t corner = 0;
  for (std::size_t p = 0; p < polygons.size(); ++p)
    for (hfg_polygon_vertex& v : polygons[p].verts) {
      const std::size_t k = static_cast<std::size_t>(patterns.of_corner[corner++]);
      if (v.smoothing == -1.0f) continue;
      const stored_points::entry& en = stored.at(k, v.point);
      v.normal = smoothed_normal(stored, en, patterns, polygons, magnitudes, p, tests.of(v.smoothing));
    }
}
