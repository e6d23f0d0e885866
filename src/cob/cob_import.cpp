// The conversion of a COB or SCN scene into the model, in fixed stages:
// shield, insignia, textures, subobjects (typing, polygons, smoothing and
// bounds), header, turrets, thrusters, special points and paths.
#include "cob/cob_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "cob/cob_conventions.h"
#include "cob/point_index.h"
#include "model/hfg_file.h"
#include "model/io/byte_cursor.h"
#include "model/polygon_filter.h"
#include "model/text.h"

std::vector<int> cob_group_polymodels(const cob_file& cob, int group) {
  std::vector<int> out;
  if (group < 0 || group >= static_cast<int>(cob.groups.size())) return out;
  std::int32_t id = cob.groups[static_cast<std::size_t>(group)].header.id;
  for (std::size_t i = 0; i < cob.polymodels.size(); ++i)
    if (cob.polymodels[i].header.parent_id == id) out.push_back(static_cast<int>(i));
  return out;
}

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
// 1 (an angle of 0) when either vector is null.
float cosine_between(const vector3d& a, float ma, const vector3d& b, float mb) {
  if (ma == 0.0f || mb == 0.0f) return 1.0f;
  float q = dot(a, b) / (mb * ma);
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

}  // namespace

void cob_smooth_polygons(std::vector<hfg_polygon>& polygons) {
  // Corners with the same bits are one "pattern": the patterns get numbers
  // in first-use order, each with the polygons of its corners (in polygon
  // order, once per corner). When a pattern is first met, the grid gives
  // the earlier patterns equal to it; with the same pairs seen from the
  // other side, the polygons at a point are those of every pattern equal to
  // it, which is what a scan of all corners in order gives.
  std::size_t total = 0;
  for (const hfg_polygon& p : polygons) total += p.verts.size();
  std::vector<int> corner_pattern;
  corner_pattern.reserve(total);
  std::vector<vector3d> pattern_point;
  std::vector<std::pair<int, int>> pairs;  // (later, earlier) equal patterns
  {
    point_index patterns;
    std::vector<int> earlier;
    // Neighbouring polygons share corners: a small table of the patterns
    // met last answers most corners from the cache, before the index.
    const std::uint32_t recent_bits = 14;
    std::vector<int> recent(std::size_t(1) << recent_bits, -1);
    for (const hfg_polygon& p : polygons)
      for (const hfg_polygon_vertex& v : p.verts) {
        std::uint32_t b[3];
        std::memcpy(b, &v.point, sizeof b);
        std::uint32_t h = (b[0] * 0x9E3779B1u ^ b[1] * 0x85EBCA77u ^ b[2] * 0xC2B2AE3Du) >> (32 - recent_bits);
        int k = recent[h];
        if (k < 0 || std::memcmp(&pattern_point[static_cast<std::size_t>(k)], &v.point, sizeof v.point) != 0) {
          k = patterns.find_exact(v.point);
          if (k < 0) {
            k = patterns.add_finding_equal(v.point, earlier);
            for (int e : earlier) pairs.emplace_back(k, e);
            pattern_point.push_back(v.point);
          }
          if (std::isfinite(v.point.x) && std::isfinite(v.point.y) && std::isfinite(v.point.z)) recent[h] = k;
        }
        corner_pattern.push_back(k);
      }
  }
  const std::size_t pattern_count = pattern_point.size();
  std::vector<int> pattern_start(pattern_count + 1, 0);  // polygons of pattern k: pattern_start[k] ..
  for (int k : corner_pattern) ++pattern_start[static_cast<std::size_t>(k) + 1];
  for (std::size_t k = 0; k < pattern_count; ++k) pattern_start[k + 1] += pattern_start[k];
  std::vector<int> pattern_polygons(total);
  {
    std::vector<int> fill(pattern_start.begin(), pattern_start.end() - 1);
    std::size_t c = 0;
    for (std::size_t p = 0; p < polygons.size(); ++p)
      for (std::size_t n = polygons[p].verts.size(); n > 0; --n)
        pattern_polygons[static_cast<std::size_t>(fill[static_cast<std::size_t>(corner_pattern[c++])]++)] =
            static_cast<int>(p);
  }
  // The other patterns equal to pattern k: others[other_start[k]] ..
  // other_start[k + 1], in increasing order.
  std::vector<int> other_start, others;
  if (!pairs.empty()) {
    other_start.assign(pattern_count + 1, 0);
    for (const auto& pr : pairs) {
      ++other_start[static_cast<std::size_t>(pr.first) + 1];
      ++other_start[static_cast<std::size_t>(pr.second) + 1];
    }
    for (std::size_t k = 0; k < pattern_count; ++k) other_start[k + 1] += other_start[k];
    others.resize(2 * pairs.size());
    std::vector<int> fill(other_start.begin(), other_start.end() - 1);
    for (const auto& pr : pairs) {
      others[static_cast<std::size_t>(fill[static_cast<std::size_t>(pr.first)]++)] = pr.second;
      others[static_cast<std::size_t>(fill[static_cast<std::size_t>(pr.second)]++)] = pr.first;
    }
    for (std::size_t k = 0; k < pattern_count; ++k)
      std::sort(others.begin() + other_start[k], others.begin() + other_start[k + 1]);
    std::vector<std::pair<int, int>>().swap(pairs);
  }
  std::vector<float> magnitudes(polygons.size());
  for (std::size_t p = 0; p < polygons.size(); ++p) magnitudes[p] = magnitude(polygons[p].normal);

  // The table of stored points: a corner takes the list of the first stored
  // point equal to it, or stores its own point with the polygons at it.
  // Since a point is stored only when no earlier one equals it, the answer
  // for a pattern never changes once found: it is kept in `answer`.
  std::vector<int> answer(pattern_count, -1);        // table entry of pattern k, -1 when not yet asked
  std::vector<int> stored_entry(pattern_count, -1);  // the entry storing pattern k's point
  struct entry {
    int pattern;      // the stored point; -1 for a point that is not finite
    int begin, size;  // its list: in pattern_polygons from begin, or (begin < 0) in `merged` from -1 - begin
    int group;        // first group of normals (see below), -1 when not grouped
  };
  std::vector<entry> table;
  std::vector<int> merged;  // the lists made of more than one pattern
  // A long list (many polygons at one point, as at the tip of a fan) is
  // also kept as its distinct face normals with their counts, so that each
  // corner there costs one test per normal rather than one per polygon.
  const std::size_t group_from = 32;
  std::vector<int> group_start;  // groups of grouped entry g: group_start[g] .. group_start[g + 1]
  std::vector<vector3d> group_normal;
  std::vector<int> group_count;
  std::vector<int> equal;
  std::vector<vector3d> normals;
  cosine_tests tests;
  auto same_bits = [](const vector3d& a, const vector3d& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  auto bits_less = [](const vector3d& a, const vector3d& b) { return std::memcmp(&a, &b, sizeof a) < 0; };
  std::size_t corner = 0;
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    const vector3d np = polygons[p].normal;
    const float mp = magnitudes[p];
    for (hfg_polygon_vertex& v : polygons[p].verts) {
      const std::size_t k = static_cast<std::size_t>(corner_pattern[corner++]);
      if (v.smoothing == -1.0f) continue;
      int t = answer[k];
      if (t < 0) {
        // The patterns equal to k, in increasing order; none for a point
        // that is not finite.
        equal.clear();
        if (std::isfinite(v.point.x) && std::isfinite(v.point.y) && std::isfinite(v.point.z)) {
          equal.push_back(static_cast<int>(k));
          if (!other_start.empty()) {
            equal.insert(equal.end(), others.begin() + other_start[k], others.begin() + other_start[k + 1]);
            std::sort(equal.begin(), equal.end());
          }
        }
        for (int e : equal) {
          int s = stored_entry[static_cast<std::size_t>(e)];
          if (s >= 0 && (t < 0 || s < t)) t = s;
        }
        if (t < 0) {
          t = static_cast<int>(table.size());
          entry en{-1, 0, 0, -1};
          if (!equal.empty()) {
            en.pattern = static_cast<int>(k);
            stored_entry[k] = t;
          }
          if (equal.size() == 1) {
            std::size_t e = static_cast<std::size_t>(equal[0]);
            en.begin = pattern_start[e];
            en.size = pattern_start[e + 1] - pattern_start[e];
          } else if (!equal.empty()) {
            en.begin = -1 - static_cast<int>(merged.size());
            for (int e : equal)
              merged.insert(merged.end(), pattern_polygons.begin() + pattern_start[static_cast<std::size_t>(e)],
                            pattern_polygons.begin() + pattern_start[static_cast<std::size_t>(e) + 1]);
            std::sort(merged.begin() + (-1 - en.begin), merged.end());
            en.size = static_cast<int>(merged.size()) - (-1 - en.begin);
          }
          const int* list = en.begin >= 0 ? pattern_polygons.data() + en.begin : merged.data() + (-1 - en.begin);
          if (static_cast<std::size_t>(en.size) > group_from) {
            normals.clear();
            for (int i = 0; i < en.size; ++i) normals.push_back(polygons[static_cast<std::size_t>(list[i])].normal);
            std::sort(normals.begin(), normals.end(), bits_less);
            en.group = static_cast<int>(group_start.size());
            group_start.push_back(static_cast<int>(group_normal.size()));
            for (std::size_t i = 0; i < normals.size(); ++i) {
              if (i > 0 && same_bits(normals[i], normals[i - 1])) {
                ++group_count.back();
              } else {
                group_normal.push_back(normals[i]);
                group_count.push_back(1);
              }
            }
          }
          table.push_back(en);
        }
        // A point that is not finite matches nothing, so each of its corners
        // stores it anew.
        if (!equal.empty()) answer[k] = t;
      }
      const entry& en = table[static_cast<std::size_t>(t)];
      const cosine_test& test = tests.of(v.smoothing);
      vector3d sum = np;
      int taken = 0;
      if (en.group >= 0) {
        // p itself stands in the list once for each of its corners at the point.
        const vector3d& stored = pattern_point[static_cast<std::size_t>(en.pattern)];
        int own = 0;
        for (const hfg_polygon_vertex& c : polygons[p].verts)
          if (c.point == stored) ++own;
        std::size_t g = static_cast<std::size_t>(en.group);
        std::size_t gb = static_cast<std::size_t>(group_start[g]);
        std::size_t ge = g + 1 < group_start.size() ? static_cast<std::size_t>(group_start[g + 1]) : group_normal.size();
        for (std::size_t i = gb; i < ge; ++i) {
          int count = group_count[i] - (same_bits(group_normal[i], np) ? own : 0);
          if (count <= 0) continue;
          if (test.passes(cosine_between(np, mp, group_normal[i], magnitude(group_normal[i])))) {
            sum += group_normal[i] * static_cast<float>(count);
            taken += count;
          }
        }
      } else {
        const int* list = en.begin >= 0 ? pattern_polygons.data() + en.begin : merged.data() + (-1 - en.begin);
        for (int i = 0; i < en.size; ++i) {
          std::size_t q = static_cast<std::size_t>(list[i]);
          if (q == p) continue;
          const vector3d& nq = polygons[q].normal;
          if (test.passes(cosine_between(np, mp, nq, magnitudes[q]))) {
            sum += nq;
            ++taken;
          }
        }
      }
      v.normal = sum / static_cast<float>(1 + taken);
    }
  }
}

int cob_filter_polygons(std::vector<hfg_polygon>& polygons, warning_sink* warnings) {
  return filter_geometry(polygons, warnings);
}

namespace {

std::string printf_text(const char* fmt, int a, int b) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

void message(AsyncProgress& progress, const std::string& text) {
  progress.set_message(text);
  progress.notify();
}

// Counts of what the import repaired or dropped, reported once at the end.
struct import_notes {
  int bad_faces = 0;        // faces naming missing vertices, or with fewer than three corners
  int bad_uvs = 0;          // corners naming a missing uv
  int dropped_markers = 0;  // marker lights whose numbers name nothing
  int uncorrected = 0;      // polygons the clean-up filter could not split
  std::vector<std::string> texts;

  void report(warning_sink* sink) const {
    if (!sink) return;
    for (const std::string& t : texts) sink->warn(t);
    if (bad_faces)
      sink->warn(std::to_string(bad_faces) +
                 " faces were skipped: they name vertices the mesh does not have or have fewer than three corners.");
    if (bad_uvs)
      sink->warn(std::to_string(bad_uvs) + " polygon corners name texture coordinates the mesh does not have; they got (0, 0).");
    if (uncorrected)
      sink->warn(std::to_string(uncorrected) + " polygons could not be corrected by the geometry filter and were kept as they are.");
    if (dropped_markers)
      sink->warn(std::to_string(dropped_markers) + " marker lights were ignored: their numbers name no turret, thruster or path vertex.");
  }
};

// A face's corner points and uvs, checked against its polymodel. False when
// a corner names a missing vertex or the face has fewer than three corners.
bool face_corners(const cob_polymodel& pm, const cob_face& f, float scale, std::vector<vector3d>& points,
                  std::vector<cob_uv>& uvs, import_notes& notes) {
  points.clear();
  uvs.clear();
  if (f.corners.size() < 3) return false;
  for (const cob_corner& c : f.corners)
    if (c.vertex < 0 || static_cast<std::size_t>(c.vertex) >= pm.vertices.size()) return false;
  for (const cob_corner& c : f.corners) {
    points.push_back(cob_transform_point(pm.vertices[static_cast<std::size_t>(c.vertex)], pm.position, scale));
    if (c.uv >= 0 && static_cast<std::size_t>(c.uv) < pm.uvs.size()) {
      uvs.push_back(pm.uvs[static_cast<std::size_t>(c.uv)]);
    } else {
      uvs.push_back(cob_uv{0, 1});  // reads back as (0, 0)
      ++notes.bad_uvs;
    }
  }
  return true;
}

// Lookups over the scene, made once, so that no stage scans a whole list
// per group, face or marker. Groups and materials that a stage takes out
// are only flagged; the groups are compacted once, in order.
struct scene_index {
  std::unordered_map<std::int32_t, std::vector<int>> polymodels_of;  // parent id -> polymodels, file order
  std::map<std::pair<std::int32_t, std::int32_t>, int> material_at;  // (parent id, number) -> first material
  std::unordered_map<std::int32_t, std::vector<int>> materials_of;   // parent id -> materials
  std::vector<char> material_removed;
  std::vector<int> material_texture;  // texture index of each material, -1 for none
  std::vector<char> group_removed;

  explicit scene_index(const cob_file& cob)
      : material_removed(cob.materials.size(), 0), material_texture(cob.materials.size(), -1),
        group_removed(cob.groups.size(), 0) {
    for (std::size_t i = 0; i < cob.polymodels.size(); ++i)
      polymodels_of[cob.polymodels[i].header.parent_id].push_back(static_cast<int>(i));
    for (std::size_t i = 0; i < cob.materials.size(); ++i) {
      const cob_material& m = cob.materials[i];
      material_at.emplace(std::make_pair(m.header.parent_id, static_cast<std::int32_t>(m.number)), static_cast<int>(i));
      materials_of[m.header.parent_id].push_back(static_cast<int>(i));
    }
  }

  const std::vector<int>& polymodels(const cob_file& cob, int group) const {
    static const std::vector<int> none;
    auto it = polymodels_of.find(cob.groups[static_cast<std::size_t>(group)].header.id);
    return it == polymodels_of.end() ? none : it->second;
  }

  int material(const cob_polymodel& pm, const cob_face& f) const {
    if (f.is_hole()) return -1;
    auto it = material_at.find(std::make_pair(pm.header.id, static_cast<std::int32_t>(f.material)));
    if (it == material_at.end() || material_removed[static_cast<std::size_t>(it->second)]) return -1;
    return it->second;
  }

  // The group leaves the conversion, with the materials of its polymodels.
  void remove_group(const cob_file& cob, int group) {
    for (int p : polymodels(cob, group)) {
      auto it = materials_of.find(cob.polymodels[static_cast<std::size_t>(p)].header.id);
      if (it == materials_of.end()) continue;
      for (int m : it->second) material_removed[static_cast<std::size_t>(m)] = 1;
    }
    group_removed[static_cast<std::size_t>(group)] = 1;
  }

  void compact_groups(cob_file& cob) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < cob.groups.size(); ++i)
      if (!group_removed[i]) {
        if (out != i) cob.groups[out] = std::move(cob.groups[i]);
        ++out;
      }
    cob.groups.resize(out);
    group_removed.assign(out, 0);
  }
};

bool contains(const std::string& s, const char* text) { return s.find(text) != std::string::npos; }

// The largest number read right after `prefix` in the names that begin with
// it (case ignored). Numbers above `limit`, and digit runs too long to read,
// are counted in `dropped` and ignored.
long highest_number(const std::vector<std::string>& names, const std::string& prefix, long limit, int& dropped) {
  long best = 0;
  for (const std::string& n : names) {
    if (!cob_name_starts(n, prefix)) continue;
    long v;
    if (!cob_read_number(n, prefix.size(), v)) {
      std::size_t p = prefix.size();
      if (p < n.size() && n[p] >= '0' && n[p] <= '9') ++dropped;
      continue;
    }
    if (v > limit) {
      ++dropped;
      continue;
    }
    best = std::max(best, v);
  }
  return best;
}

// The number n for which `text` from `pos` begins with n written as "%02d"
// followed by `after`: the digit run there, when it is how n is written
// (two digits, or more without a leading zero). -1 when there is none.
long formatted_number(const std::string& text, std::size_t pos, char after, std::size_t* end = nullptr) {
  long n;
  std::size_t e;
  if (!cob_read_number(text, pos, n, &e)) return -1;
  std::size_t digits = e - pos;
  if (digits < 2 || (digits > 2 && text[pos] == '0')) return -1;
  if (after && (e >= text.size() || text[e] != after)) return -1;
  if (end) *end = e;
  return n;
}

}  // namespace

int hfg_file::load_cob(const std::string& path, AsyncProgress* progress, float scale, bool use_filter,
                       warning_sink* warnings) {
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, bytes)) {
    if (progress) {
      message(*progress, "Clearing active model");
      message(*progress, "Loading COB");
    }
    reset();
    return cob_import_cannot_open;
  }
  return load_cob_bytes(bytes.data(), bytes.size(), progress, scale, use_filter, warnings);
}

int hfg_file::load_cob_bytes(const std::uint8_t* data, std::size_t size, AsyncProgress* progress_in, float scale,
                             bool use_filter, warning_sink* warnings) {
  basic_progress own_progress;
  AsyncProgress& progress = progress_in ? *progress_in : own_progress;
  scale = cob_usable_scale(scale);
  import_notes notes;
  // On failure the model is left empty rather than half converted.
  auto fail = [&](int code) {
    reset();
    notes.report(warnings);
    return code;
  };

  message(progress, "Clearing active model");
  reset();
  message(progress, "Loading COB");
  cob_file cob;
  std::string load_error_text;
  switch (cob.load_bytes(data, size, &load_error_text)) {
    case cob_load_ok:
      break;
    case cob_load_cannot_open:
      return fail(cob_import_cannot_open);
    case cob_load_damaged:
      notes.texts.push_back("The COB file is damaged: " + load_error_text + ".");
      return fail(cob_import_damaged);
    default:
      return fail(cob_import_not_binary);
  }
  if (cob.groups.empty()) return fail(cob_import_no_groups);
  progress.set_total(4 * static_cast<int>(cob.groups.size()) + 8);
  progress.increment();
  progress.notify();
  message(progress, "Processing Shields");

  scene_index scene(cob);
  std::vector<vector3d> points;
  std::vector<cob_uv> uvs;

  // Shield: the last group named shield*, fanned into triangles.
  int shield = -1;
  for (std::size_t g = 0; g < cob.groups.size(); ++g)
    if (cob_name_starts(cob.groups[g].name, "shield")) shield = static_cast<int>(g);
  if (shield >= 0) {
    for (int pi : scene.polymodels(cob, shield)) {
      const cob_polymodel& pm = cob.polymodels[static_cast<std::size_t>(pi)];
      for (const cob_face& f : pm.faces) {
        if (!face_corners(pm, f, scale, points, uvs, notes)) {
          ++notes.bad_faces;
          continue;
        }
        for (std::size_t k = 2; k < points.size(); ++k) {
          hfg_shield_triangle t;
          t.corners[0] = points[0];
          t.corners[1] = points[k - 1];
          t.corners[2] = points[k];
          t.face_normal = safe_normalize(triangle_normal(t.corners[0], t.corners[1], t.corners[2]));
          add_shield_triangle(&t);
        }
      }
    }
    scene.remove_group(cob, shield);
  }

  // Insignia: one record per InsgLOD group, with the faces of all its
  // polymodels.
  progress.step("Processing Insignia");
  for (std::size_t g = 0; g < cob.groups.size(); ++g) {
    if (scene.group_removed[g] || !cob_name_starts(cob.groups[g].name, "InsgLOD")) continue;
    hfg_insig ins;
    const std::string& name = cob.groups[g].name;
    long lod = 0;
    bool negative = name.size() > 7 && name[7] == '-';
    if (cob_read_number(name, negative ? 8 : 7, lod)) ins.lod = static_cast<int>(negative ? -lod : lod);
    ins.offset = cob_marker_point(cob.groups[g], scale);
    for (int pi : scene.polymodels(cob, static_cast<int>(g))) {
      const cob_polymodel& pm = cob.polymodels[static_cast<std::size_t>(pi)];
      for (const cob_face& f : pm.faces) {
        if (f.corners.size() > 3) return fail(cob_import_insignia_not_triangles);
        if (!face_corners(pm, f, scale, points, uvs, notes)) {
          ++notes.bad_faces;
          continue;
        }
        int mi = scene.material(pm, f);
        const cob_material* m = mi < 0 ? nullptr : &cob.materials[static_cast<std::size_t>(mi)];
        hfg_insig_face face;
        for (int c = 0; c < 3; ++c) {
          face.point[c] = points[static_cast<std::size_t>(c)];
          cob_uv_to_model(uvs[static_cast<std::size_t>(c)], m, face.u[c], face.v[c]);
        }
        ins.faces.push_back(face);
      }
    }
    add_insignia(&ins);
    scene.remove_group(cob, static_cast<int>(g));
  }
  scene.compact_groups(cob);

  // Textures, in material order; a material without a file name gives none.
  progress.step("Processing Textures");
  {
    std::unordered_map<std::string, int> texture_index;
    for (std::size_t i = 0; i < cob.materials.size(); ++i) {
      if (scene.material_removed[i]) continue;
      std::string t = cob_texture_name(cob.materials[i].texture);
      if (t.empty()) continue;
      auto it = texture_index.find(t);
      if (it == texture_index.end()) {
        it = texture_index.emplace(t, get_texture_count()).first;
        add_texture(t);
      }
      scene.material_texture[i] = it->second;
    }
  }

  progress.step("Processing Objects");
  const int G = static_cast<int>(cob.groups.size());
  progress.set_total(4 * G + 8);
  if (G == 0) return fail(cob_import_no_groups);

  // Parents and absolute positions of all groups first, so that a parent
  // later in the file, a group that is its own parent and a cycle of parents
  // are all known before any subobject is made. A cycle is broken at the
  // first of its groups met in file order, which becomes a root.
  std::vector<int> parent(static_cast<std::size_t>(G));
  std::vector<vector3d> absolute(static_cast<std::size_t>(G));
  std::unordered_map<std::int32_t, int> group_with_id;  // first group of each id
  for (int i = 0; i < G; ++i) group_with_id.emplace(cob.groups[static_cast<std::size_t>(i)].header.id, i);
  std::unordered_map<std::string, int> pivot_lights;  // light name -> last light of that name
  std::unordered_set<std::int32_t> detail_marked;     // ids named by a "detail" light's parent
  for (std::size_t l = 0; l < cob.lights.size(); ++l) {
    pivot_lights[cob.lights[l].name] = static_cast<int>(l);
    if (ascii_iequals(cob.lights[l].name, "detail")) detail_marked.insert(cob.lights[l].header.parent_id);
  }
  for (int i = 0; i < G; ++i) {
    const cob_group& grp = cob.groups[static_cast<std::size_t>(i)];
    auto pit = group_with_id.find(grp.header.parent_id);
    parent[static_cast<std::size_t>(i)] = pit == group_with_id.end() ? -1 : pit->second;
    std::string lower = ascii_lower(grp.name);
    vector3d abs = cob_marker_point(grp, scale);
    int best = -1;
    for (const std::string& key : {"center_" + lower, "c_" + lower}) {
      auto it = pivot_lights.find(key);
      if (it != pivot_lights.end()) best = std::max(best, it->second);
    }
    if (best >= 0) abs = cob_marker_point(cob.lights[static_cast<std::size_t>(best)], scale);
    absolute[static_cast<std::size_t>(i)] = abs;
  }
  for (int i = 0; i < G; ++i) {
    int j = parent[static_cast<std::size_t>(i)];
    for (int steps = 0; j >= 0 && j != i && steps <= G; ++steps) j = parent[static_cast<std::size_t>(j)];
    if (j == i) {
      notes.texts.push_back("Group \"" + cob.groups[static_cast<std::size_t>(i)].name +
                            "\" was its own ancestor; it is now a root.");
      parent[static_cast<std::size_t>(i)] = -1;
    }
  }

  int detail_counter = -1;
  for (int i = 0; i < G; ++i) {
    const cob_group& grp = cob.groups[static_cast<std::size_t>(i)];
    progress.step(printf_text("Processing Objects (%d/%d) [Typing]", i, G));
    hfg_sobj s;
    s.parent = parent[static_cast<std::size_t>(i)];
    s.name = grp.name;
    s.movement_type = 0;
    s.movement_axis = 0;
    bool debris = cob_name_starts(grp.name, "debris");
    if (debris) {
      s.parent = -1;
      add_debris(i);
    } else if (cob_name_starts(grp.name, "detail") || s.parent == -1) {
      s.parent = -1;
      add_detail_level(i);
      ++detail_counter;
    }
    // A "detail" light under the group marks a detail level too; debris stays
    // debris, and a group is listed once.
    if (!debris && detail_marked.count(grp.header.id)) {
      s.parent = -1;
      if (std::find(header.detail_levels.begin(), header.detail_levels.end(), i) == header.detail_levels.end())
        add_detail_level(i);
    }
    s.name = ascii_lower(s.name);
    if (contains(s.name, "turret") && detail_counter == 0) {
      bool base = contains(s.name, "base");
      bool arm = contains(s.name, "arm") || contains(s.name, "barrel");
      if (!base && !arm) s.properties = cob_turret_properties;
      if (base) {
        s.properties = cob_turret_properties;
        s.movement_type = 1;
        s.movement_axis = 1;  // x
      }
      if (arm) {
        s.movement_type = 1;
        s.movement_axis = 2;  // y
      }
    }
    s.geometric_center = absolute[static_cast<std::size_t>(i)];
    if (debris) s.offset = s.geometric_center;
    else if (s.parent >= 0) s.offset = s.geometric_center - absolute[static_cast<std::size_t>(s.parent)];
    else s.offset = {0, 0, 0};
    s.bbox_min = s.bbox_max = {0, 0, 0};

    progress.step(printf_text("Processing Objects (%d/%d) [Polygons]", i, G));
    const std::vector<int>& polys = scene.polymodels(cob, i);
    if (polys.empty()) return fail(cob_import_group_without_polymodel);
    for (int pi : polys) {
      const cob_polymodel& pm = cob.polymodels[static_cast<std::size_t>(pi)];
      s.polygons.reserve(s.polygons.size() + pm.faces.size());
      for (const cob_face& f : pm.faces) {
        if (!face_corners(pm, f, scale, points, uvs, notes)) {
          ++notes.bad_faces;
          continue;
        }
        int mi = scene.material(pm, f);
        const cob_material* m = mi < 0 ? nullptr : &cob.materials[static_cast<std::size_t>(mi)];
        hfg_polygon poly;
        poly.texture = mi < 0 ? -1 : scene.material_texture[static_cast<std::size_t>(mi)];
        poly.verts.resize(points.size());
        for (std::size_t c = 0; c < points.size(); ++c) {
          hfg_polygon_vertex& v = poly.verts[c];
          v.point = points[c] - s.geometric_center;
          if (poly.texture >= 0) cob_uv_to_model(uvs[c], m, v.u, v.v);
        }
        poly.normal = safe_normalize(triangle_normal(poly.verts[0].point, poly.verts[1].point, poly.verts[2].point));
        if (m) {
          float smoothing = cob_material_smoothing(*m);
          for (hfg_polygon_vertex& v : poly.verts) {
            v.normal = poly.normal;
            v.smoothing = smoothing;
          }
        }
        s.polygons.push_back(std::move(poly));
      }
    }
    if (use_filter) notes.uncorrected += cob_filter_polygons(s.polygons, nullptr);

    progress.step(printf_text("Processing Objects (%d/%d) [Smoothing/Bounding]", i, G));
    cob_smooth_polygons(s.polygons);
    for (const hfg_polygon& p : s.polygons)
      for (const hfg_polygon_vertex& v : p.verts) expand_bounding_box(s.bbox_max, s.bbox_min, v.point);
    s.radius = box_radius(s.bbox_max, s.bbox_min, {0, 0, 0});

    progress.step(printf_text("Processing Objects (%d/%d) [Adding]", i, G));
    add_subobject(nullptr);  // the entry and its cache slot; the subobject moves in
    subobjects.back() = std::move(s);
  }

  if (get_detail_level_count() == 0) return fail(cob_import_no_detail_level);
  smoothing_computed = true;

  // Header: every subobject's box at its own absolute position.
  message(progress, "Generating Header data");
  header.mass_center = subobjects[static_cast<std::size_t>(header.detail_levels[0])].geometric_center;
  vector3d bmin{0, 0, 0}, bmax{0, 0, 0};
  for (const hfg_sobj& s : subobjects) {
    expand_bounding_box(bmax, bmin, s.bbox_max + s.geometric_center);
    expand_bounding_box(bmax, bmin, s.bbox_min + s.geometric_center);
  }
  header.bbox_min = bmin;
  header.bbox_max = bmax;
  header.max_radius = box_radius(bmax, bmin, header.mass_center);
  vector3d d = bmax - bmin;
  header.mass = float_abs(d.x * d.y * d.z);

  // Marker lights by kind and number, read once. Numbers in names are
  // bounded by the markers that exist: a list is never made longer than 99
  // or the number of its markers, whichever is larger.
  std::vector<std::string> light_names;
  light_names.reserve(cob.lights.size());
  std::map<long, std::vector<int>> fire_lights, glow_lights, path_lights;  // number -> lights, file order
  long engine_markers = 0, path_markers = 0;
  for (std::size_t l = 0; l < cob.lights.size(); ++l) {
    const std::string& n = cob.lights[l].name;
    light_names.push_back(n);
    std::size_t end;
    long k;
    if (cob_name_starts(n, "turret") && (k = formatted_number(n, 6, '-', &end)) >= 0 &&
        cob_name_starts(n.substr(end), "-Fp"))
      fire_lights[k].push_back(static_cast<int>(l));
    if (cob_name_starts(n, "EngGlow")) {
      ++engine_markers;
      if ((k = formatted_number(n, 7, '-')) >= 0) glow_lights[k].push_back(static_cast<int>(l));
    }
    if (cob_name_starts(n, "Path")) {
      ++path_markers;
      if ((k = formatted_number(n, 4, '-')) >= 0) path_lights[k].push_back(static_cast<int>(l));
    }
  }
  auto lights_numbered = [](const std::map<long, std::vector<int>>& m, long k) -> const std::vector<int>& {
    static const std::vector<int> none;
    auto it = m.find(k);
    return it == m.end() ? none : it->second;
  };

  // Turrets: numbered by the digits after "turret" in subobject names.
  progress.step("Processing Turrets");
  {
    // Each subobject is a candidate of the turret numbers whose "%02d" form
    // follows one of the "turret"s in its name.
    std::vector<std::string> tails;
    std::map<long, std::vector<int>> candidates;
    for (std::size_t k = 0; k < subobjects.size(); ++k) {
      const std::string& n = subobjects[k].name;
      std::size_t at = n.find("turret");
      if (at == std::string::npos) continue;
      tails.push_back(n.substr(at));
      for (; at != std::string::npos; at = n.find("turret", at + 1)) {
        std::size_t p = at + 6, e = p;
        while (e < n.size() && e - p < 10 && n[e] >= '0' && n[e] <= '9') ++e;
        for (std::size_t len = 2; len <= e - p; ++len) {
          if (len > 2 && n[p] == '0') break;
          long t;
          if (!cob_read_number(n.substr(p, len), 0, t)) break;
          std::vector<int>& c = candidates[t];
          if (c.empty() || c.back() != static_cast<int>(k)) c.push_back(static_cast<int>(k));
        }
      }
    }
    long limit = std::max<long>(99, static_cast<long>(tails.size()));
    long highest = highest_number(tails, "turret", limit, notes.dropped_markers);
    for (long t = 1; t <= highest; ++t) {
      hfg_turret tur;
      // Detail levels often repeat the turret under the same name; the
      // turret is that of detail 0, whatever the order of the groups.
      std::vector<int> order = lights_numbered(candidates, t);
      if (!header.detail_levels.empty()) {
        const int detail0 = header.detail_levels[0];
        std::stable_partition(order.begin(), order.end(),
                              [&](int k) { return find_detail_level_root(k) == detail0; });
      }
      for (int k : order) {
        const std::string& n = subobjects[static_cast<std::size_t>(k)].name;
        bool base = contains(n, "base"), arm = contains(n, "arms") || contains(n, "barrels");
        if (!base && !arm) {
          tur.base_subobject = tur.arm_subobject = k;
        } else {
          if (base && tur.base_subobject == -1) tur.base_subobject = k;
          if (arm && tur.arm_subobject == -1) tur.arm_subobject = k;
        }
        if (tur.base_subobject != -1 && tur.arm_subobject != -1) break;
      }
      add_turret(tur);
    }
    // Fire points are written relative to the arm, which carries the guns.
    for (std::size_t k = 0; k < turrets.size(); ++k) {
      hfg_turret& tur = turrets[k];
      int frame = valid_subobject(tur.arm_subobject) ? tur.arm_subobject : tur.base_subobject;
      vector3d sum{0, 0, 0};
      for (int l : lights_numbered(fire_lights, static_cast<long>(k + 1))) {
        if (!valid_subobject(frame)) {
          ++notes.dropped_markers;
          continue;
        }
        vector3d fp = cob_marker_point(cob.lights[static_cast<std::size_t>(l)], scale) -
                      subobjects[static_cast<std::size_t>(frame)].geometric_center;
        tur.fire_points.push_back(fp);
        sum += fp;
      }
      if (!tur.fire_points.empty()) tur.normal = safe_normalize(sum / static_cast<float>(tur.fire_points.size()));
    }
  }

  progress.step("Processing Engines");
  {
    long limit = std::max<long>(99, engine_markers);
    long highest = highest_number(light_names, "EngGlow", limit, notes.dropped_markers);
    thrusters.assign(static_cast<std::size_t>(highest), hfg_thruster());
    for (long k = 0; k < highest; ++k) {
      hfg_thruster& th = thrusters[static_cast<std::size_t>(k)];
      th.properties = cob_engine_properties(static_cast<int>(k + 1));
      for (int l : lights_numbered(glow_lights, k + 1)) {
        hfg_thrust_glow g;
        g.position = cob_marker_point(cob.lights[static_cast<std::size_t>(l)], scale);
        g.normal = {0, 0, -1};
        g.radius = 20;
        th.points.push_back(g);
      }
    }
  }

  progress.step("Processing Special");
  for (const cob_light& l : cob.lights) {
    if (!cob_name_starts(l.name, "SPCL=")) continue;
    hfg_special sp;
    sp.name = "$" + l.name.substr(5);
    sp.point = cob_marker_point(l, scale);
    sp.properties = "$special=subsystem";
    sp.radius = 50;
    add_special(&sp);
  }

  progress.step("Processing Paths");
  {
    long limit = std::max<long>(99, path_markers);
    long highest = highest_number(light_names, "Path", limit, notes.dropped_markers);
    paths.assign(static_cast<std::size_t>(highest), hfg_path());
    for (long k = 0; k < highest; ++k) {
      hfg_path& path_rec = paths[static_cast<std::size_t>(k)];
      path_rec.name = cob_path_name(static_cast<int>(k + 1));
      const std::vector<int>& lights = lights_numbered(path_lights, k + 1);
      const std::size_t prefix = 4 + cob_two_digits(static_cast<int>(k + 1)).size() + 1;  // "Path" NN "-"
      long vertex_limit = std::max<long>(99, static_cast<long>(lights.size()));
      long count = 0;
      for (int l : lights) {
        long c;
        if (!cob_read_number(light_names[static_cast<std::size_t>(l)], prefix, c)) continue;
        if (c > vertex_limit) {
          ++notes.dropped_markers;
          continue;
        }
        if (c > 0) {
          count = c;
          break;
        }
      }
      // The file carries no radius for path vertices.
      hfg_pvert pv;
      pv.radius = 1.0f;
      path_rec.verts.assign(static_cast<std::size_t>(count), pv);
      const std::string count_text = cob_two_digits(static_cast<int>(count)) + "-";
      for (int l : lights) {
        const std::string& n = light_names[static_cast<std::size_t>(l)];
        if (n.compare(prefix, count_text.size(), count_text) != 0) continue;
        long v;
        if (!cob_read_number(n, prefix + count_text.size(), v) || v < 1 || v > count) {
          ++notes.dropped_markers;
          continue;
        }
        path_rec.verts[static_cast<std::size_t>(v - 1)].position = cob_marker_point(cob.lights[static_cast<std::size_t>(l)], scale);
      }
    }
  }

  check_references(warnings);
  notes.report(warnings);
  return cob_import_ok;
}
