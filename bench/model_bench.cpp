#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "model/hfg_file.h"
#include "model/io/atomic_file.h"
#include "support/model_fixtures.h"
#include "support/temp_dir.h"

namespace {

hfg_file big_model(int polygons) {
  hfg_file m = make_rich_model();
  hfg_sobj s;
  s.name = "bulk";
  for (int i = 0; i < polygons; ++i) {
    hfg_polygon p;
    p.verts.resize(3);
    for (int c = 0; c < 3; ++c) p.verts[c].point = {float(i), float(c), 0};
    s.polygons.push_back(p);
  }
  m.add_subobject(&s);
  return m;
}

void BM_HbxSaveLoad(benchmark::State& state) {
  temp_dir d;
  hfg_file m = big_model(static_cast<int>(state.range(0)));
  std::string path = d.file("b.hbx");
  for (auto _ : state) {
    m.save_hbx(path, nullptr);
    hfg_file back;
    benchmark::DoNotOptimize(back.load_hbx(path, nullptr));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(read_bytes(path).size()) * 2);
}
BENCHMARK(BM_HbxSaveLoad)->RangeMultiplier(4)->Range(1 << 10, 1 << 16);

// A file of about 128 MB: a million triangles of 128 bytes each. Load and
// save on their own, in bytes of the file per second; the save includes
// the flush to disk that every save makes before its rename.
const int million_triangles = 1000000;

struct big_file {
  temp_dir dir;
  hfg_file model = big_model(million_triangles);
  std::string path = dir.file("big.hbx");
  std::int64_t size = 0;
  big_file() {
    model.save_hbx(path, nullptr);
    size = static_cast<std::int64_t>(read_bytes(path).size());
  }
};

big_file& file_128mb() {
  static big_file f;
  return f;
}

void BM_HbxLoad128MB(benchmark::State& state) {
  big_file& f = file_128mb();
  for (auto _ : state) {
    hfg_file back;
    if (back.load_hbx(f.path, nullptr) != 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(state.iterations() * f.size);
}
BENCHMARK(BM_HbxLoad128MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HbxSave128MB(benchmark::State& state) {
  big_file& f = file_128mb();
  std::string out = f.dir.file("out.hbx");
  for (auto _ : state)
    if (f.model.save_hbx(out, nullptr) != 0) state.SkipWithError("save failed");
  state.SetBytesProcessed(state.iterations() * f.size);
}
BENCHMARK(BM_HbxSave128MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// Where a save's time goes, on the bytes of the same file: a plain write
// (create, write, close: the page cache takes the bytes) and the save's own
// write_file_atomically (temporary file, write, fsync, rename). The rest of
// a save is the encoding. Run with TMPDIR=/dev/shm beside the default to see
// what the disk costs.
void BM_PlainWrite128MB(benchmark::State& state) {
  big_file& f = file_128mb();
  std::vector<std::uint8_t> bytes = read_bytes(f.path);
  std::string out = f.dir.file("plain.bin");
  for (auto _ : state) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (fd >= 0 && left > 0) {
      ssize_t w = ::write(fd, p, left);
      if (w <= 0) break;
      p += w;
      left -= static_cast<std::size_t>(w);
    }
    if (fd < 0 || left > 0) state.SkipWithError("write failed");
    if (fd >= 0) ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * f.size);
}
BENCHMARK(BM_PlainWrite128MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AtomicWrite128MB(benchmark::State& state) {
  big_file& f = file_128mb();
  std::vector<std::uint8_t> bytes = read_bytes(f.path);
  std::string out = f.dir.file("atomic.bin");
  for (auto _ : state)
    if (!write_file_atomically(out, bytes)) state.SkipWithError("write failed");
  state.SetBytesProcessed(state.iterations() * f.size);
}
BENCHMARK(BM_AtomicWrite128MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The machine may be busy: the fastest of five runs counts (its time; the
// "min" of the rate is the slowest run's).
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The same load and save on grid1m.hbx in the folder HFG2_BENCH_MESHES
// names (the file the DAE and COB comparisons use), saved to TMPDIR.
std::string mesh_hbx() {
  const char* folder = std::getenv("HFG2_BENCH_MESHES");
  return folder && *folder ? std::string(folder) + "/grid1m.hbx" : std::string();
}

void BM_HbxLoadFile(benchmark::State& state) {
  std::string path = mesh_hbx();
  if (path.empty()) return state.SkipWithError("HFG2_BENCH_MESHES is not set");
  for (auto _ : state) {
    hfg_file back;
    if (back.load_hbx(path, nullptr) != 0) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(back);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(read_bytes(path).size()));
}
BENCHMARK(BM_HbxLoadFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

void BM_HbxSaveFile(benchmark::State& state) {
  std::string path = mesh_hbx();
  if (path.empty()) return state.SkipWithError("HFG2_BENCH_MESHES is not set");
  hfg_file m;
  if (m.load_hbx(path, nullptr) != 0) return state.SkipWithError("load failed");
  temp_dir d;
  std::string out = d.file("saved.hbx");
  for (auto _ : state)
    if (m.save_hbx(out, nullptr) != 0) state.SkipWithError("save failed");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(read_bytes(path).size()));
}
BENCHMARK(BM_HbxSaveFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true);

}  // namespace

// ---- model-wide operations ------------------------------------------------

#include <cmath>

#include "model/polygon_filter.h"

namespace {

hfg_polygon_vertex corner(const vector3d& p) {
  hfg_polygon_vertex v;
  v.point = p;
  v.normal = normalize(p);
  return v;
}

// A closed ellipsoid hull of about `polygons` quads (latitude-longitude
// grid). With `rough`, every tenth quad gets a concave notch and every 64th
// a 24-cornered cap, so the filter has work to do.
std::vector<hfg_polygon> hull(int polygons, bool rough) {
  const int rings = static_cast<int>(std::sqrt(polygons / 2.0));
  const int segments = polygons / rings;
  auto at = [&](int r, int s) {
    double th = M_PI * r / rings, ph = 2 * M_PI * s / segments;
    return vector3d{float(30 * std::sin(th) * std::cos(ph)), float(10 * std::cos(th)),
                    float(20 * std::sin(th) * std::sin(ph))};
  };
  std::vector<hfg_polygon> out;
  out.reserve(static_cast<size_t>(rings) * segments);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      hfg_polygon p;
      vector3d a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      const int k = static_cast<int>(out.size());
      // The quads at the poles have two coinciding corners; leave them be.
      const bool pole = r == 0 || r == rings - 1;
      if (rough && !pole && k % 64 == 0) {
        vector3d centre = (a + b + c + d) / 4.0f;
        vector3d e1 = (a - centre) * 0.5f, e2 = (b - centre) * 0.5f;
        for (int i = 0; i < 24; ++i) {
          double t = 2 * M_PI * i / 24;
          p.verts.push_back(corner(centre + e1 * float(std::cos(t)) + e2 * float(std::sin(t))));
        }
      } else if (rough && !pole && k % 10 == 0) {
        vector3d notch = (b + c) / 2.0f + ((a + d) / 2.0f - (b + c) / 2.0f) * 0.4f;
        for (const vector3d& v : {a, b, notch, c, d}) p.verts.push_back(corner(v));
      } else {
        for (const vector3d& v : {a, b, c, d}) p.verts.push_back(corner(v));
      }
      p.normal = safe_normalize(cross(c - a, b - a));
      out.push_back(std::move(p));
    }
  return out;
}

hfg_file hull_model(int polygons) {
  hfg_file m;
  hfg_sobj s;
  s.name = "detail0";
  s.polygons = hull(polygons, false);
  m.add_subobject(&s);
  m.header.detail_levels = {0};
  m.header.mass = 100;
  return m;
}

void BM_MomentOfInertia20x20(benchmark::State& state) {
  hfg_file m = hull_model(static_cast<int>(state.range(0)));
  bool ok = false;
  m.calc_moment_of_inertia(20, 20, &ok);
  if (!ok) state.SkipWithError("the estimate failed on the generated hull");
  for (auto _ : state) benchmark::DoNotOptimize(m.calc_moment_of_inertia(20, 20));
  state.counters["polygons"] = static_cast<double>(m.subobjects[0].polygons.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MomentOfInertia20x20)
    ->Arg(10000)->Arg(40000)->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_FilterGeometry(benchmark::State& state) {
  const std::vector<hfg_polygon> source = hull(static_cast<int>(state.range(0)), true);
  {
    std::vector<hfg_polygon> once = source;
    collecting_warning_sink w;
    int failures = filter_geometry(once, &w);
    if (failures != 0) state.SkipWithError("the filter failed on the generated hull");
    state.counters["pieces"] = static_cast<double>(once.size());
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<hfg_polygon> list = source;
    state.ResumeTiming();
    filter_geometry(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["polygons"] = static_cast<double>(source.size());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FilterGeometry)
    ->Arg(10000)->Arg(40000)->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
