#include "model/polygon_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

const char* const uncorrectable_geometry_message =
    "*ERROR*:uncorectable geometry encountered! \n\nTruly this is the darkest of hours.";
const char* const uncorrectable_geometry_caption = "Think about the CHILDREN damnit!!!!!!!";

namespace {

constexpr int max_corners = 20;
// Corner turns whose direction deviates from the winding normal by more than
// about 2.56 degrees count as warped.
constexpr float warp_limit = 0.999f;
// Diagonal searches on a huge hostile polygon are cubic in its corner count.
// Past this many tests (candidate diagonals and segment pairs) for one
// polygon, or for one whole list, a polygon that still needs a diagonal is
// reported instead of searched. Real meshes stay far below either.
// The list's allowance grows with its corners, so a large real mesh never
// runs short.
constexpr std::int64_t polygon_search_budget = 10000000;
constexpr std::int64_t list_search_base = 10000000;
constexpr std::int64_t list_search_per_corner = 2000;

struct search_budget {
  std::int64_t polygon = polygon_search_budget;
  std::int64_t* list = nullptr;
  bool spend() {
    if (list && --*list < 0) return false;
    return --polygon >= 0;
  }
  bool left() const { return polygon >= 0 && (!list || *list >= 0); }
};

bool finite(const vector3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct corner_turns {
  vector3d d{0, 0, 0};  // winding normal, zero when the corners span no area
  bool has_d = false;
  std::vector<vector3d> unit;  // unit turn per corner, zero where undefined
};

// The normal of the polygon's enclosed area (twice the area in length),
// right-handed about the corner order. Summing the corner turns instead
// would agree for a convex polygon but can point the wrong way for a
// strongly concave one, whose concave corners then look convex.
vector3d area_normal(const hfg_polygon& p) {
  const size_t n = p.verts.size();
  vector3d sum{0, 0, 0};
  if (n == 0) return sum;
  const vector3d origin = p.verts[0].point;
  for (size_t t = 0; t < n; ++t) {
    vector3d c = cross(p.verts[t].point - origin, p.verts[(t + 1) % n].point - origin);
    if (finite(c)) sum += c;
  }
  return sum;
}

corner_turns compute_turns(const hfg_polygon& p) {
  corner_turns r;
  const size_t n = p.verts.size();
  r.unit.assign(n, vector3d{0, 0, 0});
  vector3d sum{0, 0, 0};
  std::vector<vector3d> turn(n);
  for (size_t t = 0; t < n; ++t) {
    const vector3d& cur = p.verts[t].point;
    const vector3d& next = p.verts[(t + 1) % n].point;
    const vector3d& prev = p.verts[(t + n - 1) % n].point;
    vector3d c = cross(next - cur, prev - cur);
    if (!finite(c)) c = vector3d{0, 0, 0};
    turn[t] = c;
    sum += c;
  }
  // A polygon that encloses no area (one crossing itself into two equal
  // loops) falls back to the turns.
  vector3d a = area_normal(p);
  if (magnitude(a) > 0 && std::isfinite(magnitude(a))) sum = a;
  float m = magnitude(sum);
  if (m > 0 && std::isfinite(m)) {
    r.d = sum / m;
    r.has_d = true;
  }
  for (size_t t = 0; t < n; ++t) {
    float l = magnitude(turn[t]);
    if (l > 0 && std::isfinite(l)) r.unit[t] = turn[t] / l;
  }
  return r;
}

// The corners whose unit turn, against the winding normal, is at most
// `limit`; corners without a defined turn are never listed.
std::vector<int> corners_at_most(const corner_turns& ct, float limit) {
  std::vector<int> out;
  if (!ct.has_d) return out;
  for (size_t t = 0; t < ct.unit.size(); ++t) {
    if (is_null_vector(ct.unit[t])) continue;
    if (dot(ct.unit[t], ct.d) <= limit) out.push_back(static_cast<int>(t));
  }
  return out;
}

struct diagonal_search {
  const hfg_polygon& p;
  const vector3d& d;
  search_budget* budget;

  // A diagonal A-X is valid when X lies inside the polygon's corner at A and
  // the diagonal crosses no edge that does not end at A or X.
  bool valid(int A, int X) const {
    const int n = static_cast<int>(p.verts.size());
    if (!budget->spend()) return false;
    auto pt = [&](int i) -> const vector3d& { return p.verts[((i % n) + n) % n].point; };
    float a_next = edge_angle(pt(A - 1), pt(A + 1), pt(A), d);
    float a_x = edge_angle(pt(A - 1), pt(X), pt(A), d);
    // An angle that cannot be computed (coinciding points) lets the test pass.
    if (a_next >= a_x) return false;
    for (int e = 0; e < n; ++e) {
      int f = (e + 1) % n;
      if (e == A || e == X || f == A || f == X) continue;
      if (!budget->spend()) return false;
      if (!segments_clear(pt(e), pt(f), pt(A), pt(X))) return false;
    }
    return true;
  }
};

enum class fix_result { nothing_listed, split, no_diagonal };

fix_result fix(std::vector<hfg_polygon>& list, int i, const std::vector<int>& L, const vector3d& d,
               search_budget* budget) {
  if (L.empty()) return fix_result::nothing_listed;
  const int n = static_cast<int>(list[i].verts.size());
  const int k = static_cast<int>(L.size());
  int A = -1, X = -1;
  {
    diagonal_search s{list[i], d, budget};
    auto next = [n](int c) { return (c + 1) % n; };
    // A single listed corner tries the opposite corner first; it is tested
    // like every other diagonal, since the opposite corner need not be
    // visible from it.
    if (k == 1) {
      int o = (L[0] + n / 2) % n;
      if (s.valid(L[0], o)) A = L[0], X = o;
    }
    for (int a = 0; a < k && A < 0 && budget->left(); ++a)
      for (int b = a + 1; b < k && A < 0 && budget->left(); ++b) {
        if (L[b] == next(L[a]) || L[a] == next(L[b])) continue;
        if (s.valid(L[a], L[b])) A = L[a], X = L[b];
      }
    for (int a = 0; a < k && A < 0 && budget->left(); ++a)
      for (int c = 2; c <= n - 2 && A < 0 && budget->left(); ++c) {
        int C = (L[a] + c) % n;
        if (s.valid(L[a], C)) A = L[a], X = C;
      }
  }
  if (A < 0) return fix_result::no_diagonal;
  return split_polygon(list, i, A, X) ? fix_result::split : fix_result::no_diagonal;
}

// The normal of a piece: the model's polygons face against their corner
// order. A piece whose corners span no area keeps the normal it came from.
vector3d piece_normal(const hfg_polygon& p, const vector3d& fallback) {
  vector3d r = safe_normalize(-1.0f * area_normal(p));
  if (!finite(r) || is_null_vector(r)) return fallback;
  return r;
}

}  // namespace

float edge_angle(const vector3d& a, const vector3d& b, const vector3d& c, const vector3d& n) {
  vector3d x = a - c, y = b - c;
  float lx = magnitude(x), ly = magnitude(y);
  if (!(lx > 0) || !(ly > 0)) return std::nanf("");
  x = x / lx;
  y = y / ly;
  float q = dot(x, y);
  // Rounding can push the cosine of nearly equal directions past 1.
  if (q > 1) q = 1;
  if (q < -1) q = -1;
  float angle = std::acos(q);
  if (dot(cross(y, x), n) > 0) angle = static_cast<float>(6.283185307179586 - angle);
  return angle;
}

bool segments_clear(const vector3d& p1, const vector3d& p2, const vector3d& q1, const vector3d& q2,
                    vector3d* out1, vector3d* out2) {
  const float lp = magnitude(p2 - p1), lq = magnitude(q2 - q1);
  if (!(lp > 0) || !(lq > 0)) return false;
  const vector3d u = (p2 - p1) / lp, v = (q2 - q1) / lq;
  const vector3d w = cross(u, v);
  if (magnitude(w) < 1e-6f) {
    // Parallel: clear unless both lie on one line and their spans overlap.
    const float scale = std::fmax(1.0f, std::fmax(lp, lq));
    if (magnitude(cross(q1 - p1, u)) > 1e-6f * scale) return true;
    float a = dot(q1 - p1, u), b = dot(q2 - p1, u);
    float lo = std::fmin(a, b), hi = std::fmax(a, b);
    return hi < 0 || lo > lp;
  }
  const vector3d m = normalize(cross(u, w));
  const vector3d l = normalize(cross(v, w));
  const float e = dot(l, u);
  if (e == 0) return true;
  const float s = -dot(l, p1 - q1) / e;
  const float g = dot(m, v);
  if (g == 0) return true;
  const float r = -dot(m, q1 - p1) / g;
  if (out1) *out1 = p1 + s * u;
  if (out2) *out2 = q1 + r * v;
  return s < 0 || r < 0 || s > lp || r > lq;
}

bool split_polygon(std::vector<hfg_polygon>& list, int i, int u, int w) {
  if (i < 0 || i >= static_cast<int>(list.size())) return false;
  const int n = static_cast<int>(list[i].verts.size());
  const int lo = std::min(u, w), hi = std::max(u, w);
  if (n <= 3 || lo < 0 || hi >= n || hi - lo <= 1 || (lo == 0 && hi == n - 1)) return false;

  list.push_back(list[i]);
  hfg_polygon& a = list[i];
  hfg_polygon& b = list.back();
  const vector3d source_normal = a.normal;
  std::vector<hfg_polygon_vertex> corners = a.verts;

  a.verts.assign(corners.begin() + lo, corners.begin() + hi + 1);
  b.verts.assign(corners.begin(), corners.begin() + lo + 1);
  b.verts.insert(b.verts.end(), corners.begin() + hi, corners.end());
  a.normal = piece_normal(a, source_normal);
  b.normal = piece_normal(b, source_normal);
  return true;
}

bool fix_polygon(std::vector<hfg_polygon>& list, int i, const std::vector<int>& corners,
                 const vector3d& d) {
  if (i < 0 || i >= static_cast<int>(list.size())) return false;
  const int n = static_cast<int>(list[i].verts.size());
  for (int c : corners)
    if (c < 0 || c >= n) return false;
  search_budget budget;
  return fix(list, i, corners, d, &budget) == fix_result::split;
}

namespace {

bool filter_one(std::vector<hfg_polygon>& list, int i, warning_sink* warnings,
                std::int64_t* list_budget) {
  if (i < 0 || i >= static_cast<int>(list.size())) return true;
  search_budget budget;
  budget.list = list_budget;
  bool failed = false;
  // Each split leaves polygon i with fewer corners, after which it is
  // examined afresh; the pieces appended to the list wait for their turn.
  // Only the final state counts: a polygon whose concave corners could not
  // be paired but that a warped-corner split corrected is not reported.
  for (;;) {
    failed = false;
    if (list[i].verts.size() < 4) break;
    corner_turns ct = compute_turns(list[i]);
    fix_result r = fix(list, i, corners_at_most(ct, 0.0f), ct.d, &budget);
    if (r == fix_result::split) continue;
    if (r == fix_result::no_diagonal) failed = true;

    ct = compute_turns(list[i]);
    r = fix(list, i, corners_at_most(ct, warp_limit), ct.d, &budget);
    if (r == fix_result::split) continue;
    if (r == fix_result::no_diagonal) failed = true;

    const int n = static_cast<int>(list[i].verts.size());
    if (n > max_corners && split_polygon(list, i, 0, n / 2)) continue;
    break;
  }
  if (failed && warnings) warnings->warn(uncorrectable_geometry_message);
  return !failed;
}

}  // namespace

bool filter_polygon(std::vector<hfg_polygon>& list, int i, warning_sink* warnings) {
  return filter_one(list, i, warnings, nullptr);
}

int filter_geometry(std::vector<hfg_polygon>& list, warning_sink* warnings) {
  int failures = 0;
  std::int64_t list_budget = list_search_base;
  for (const hfg_polygon& p : list)
    list_budget += list_search_per_corner * static_cast<std::int64_t>(p.verts.size());
  for (size_t i = 0; i < list.size(); ++i)
    if (!filter_one(list, static_cast<int>(i), warnings, &list_budget)) ++failures;
  return failures;
}
