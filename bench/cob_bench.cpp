// Import and export of generated COB files of about 10k, 100k and 1M faces:
// one group holding a rippled grid of textured, auto-faceted triangles, so
// the smoothing pass looks up every corner's neighbours. Reports faces and
// file bytes per second and the time per face (the time per face at 1M
// should stay within 1.5 times that at 10k) and the peak memory, beside the
// fastest wall-clock time of five `assimp info FILE -r` of the same file,
// with its peak memory, when assimp is installed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include <sys/resource.h>

#include "cob/cob_file.h"
#include "model/hfg_file.h"
#include "support/temp_dir.h"

namespace {

temp_dir& bench_dir() {
  static temp_dir dir;
  return dir;
}

// A grid of (n + 1) x (n + 1) points, two triangles per cell.
std::string generated_cob(int faces) {
  static std::map<int, std::string> made;
  auto it = made.find(faces);
  if (it != made.end()) return it->second;
  int n = static_cast<int>(std::lround(std::sqrt(faces / 2.0)));
  cob_file f;
  f.add_group(make_cob_group("hull", {0, 0, 0}, cob_identity_position, 0, 999));
  cob_polymodel p = make_cob_polymodel("hull", 999, 1000, {0, 0, 0}, cob_identity_position);
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) {
      p.vertices.push_back({0.1f * x, 0.1f * y, 0.05f * std::sin(0.3f * x) * std::cos(0.2f * y)});
      p.uvs.push_back({static_cast<float>(x) / n, static_cast<float>(y) / n});
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      cob_face f1, f2;
      f1.material = f2.material = 0;
      for (int v : {a, b, d}) f1.corners.push_back({v, v});
      for (int v : {a, d, c}) f2.corners.push_back({v, v});
      p.faces.push_back(f1);
      p.faces.push_back(f2);
    }
  f.add_polymodel(p);
  cob_material m = make_cob_material("hull", 1000, 1001, 0, 60, ".bmp");
  m.facet = 'a';
  f.add_material(m);
  std::string path = bench_dir().file("grid" + std::to_string(faces) + ".cob");
  std::vector<std::uint8_t> bytes = f.write();
  write_bytes(path, bytes);
  made[faces] = path;
  return path;
}

// Peak resident memory of this process in MiB.
double own_peak_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

struct assimp_run {
  double seconds = -1;   // -1 when assimp is missing or fails
  double peak_mib = -1;  // -1 when /usr/bin/time is missing too
};

// `assimp info FILE -r`, timed, under /usr/bin/time for its peak memory
// (a child's own figure from getrusage would count this process's pages,
// which the child holds until it starts assimp).
assimp_run run_assimp(const std::string& path) {
  static std::map<std::string, assimp_run> runs;
  auto it = runs.find(path);
  if (it != runs.end()) return it->second;
  assimp_run r;
  if (std::system("command -v assimp >/dev/null 2>&1") == 0) {
    const bool timed = std::system("test -x /usr/bin/time") == 0;
    const std::string peak_file = bench_dir().file("assimp_peak.txt");
    const std::string command = (timed ? "/usr/bin/time -f %M -o '" + peak_file + "' " : std::string()) +
                                "assimp info '" + path + "' -r >/dev/null 2>&1";
    // The fastest of a few runs, as a benchmark's own time is steadier than
    // one run on a busy machine.
    for (int run = 0; run < 5; ++run) {
      auto t0 = std::chrono::steady_clock::now();
      if (std::system(command.c_str()) != 0) break;
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (r.seconds < 0 || seconds < r.seconds) r.seconds = seconds;
      std::ifstream in(peak_file);
      double kib;
      if (timed && in >> kib) r.peak_mib = std::max(r.peak_mib, kib / 1024.0);
    }
  }
  return runs[path] = r;
}

void BM_CobImport(benchmark::State& state) {
  std::string path = generated_cob(static_cast<int>(state.range(0)));
  std::size_t faces = 0;
  for (auto _ : state) {
    hfg_file m;
    basic_progress progress;
    if (m.load_cob(path, &progress, 1.0f, true) != 0) state.SkipWithError("import failed");
    faces = m.subobjects.empty() ? 0 : m.subobjects[0].polygons.size();
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * faces));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(read_bytes(path).size()));
  state.counters["s_per_face"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate |
                                                                                     benchmark::Counter::kInvert);
  // This process's peak so far: the largest import run yet, with the
  // benchmark's own memory (an upper bound of the import's peak).
  state.counters["peak_MiB"] = own_peak_mib();
  const assimp_run peer = run_assimp(path);
  state.counters["assimp_info_r_s"] = peer.seconds;
  state.counters["assimp_peak_MiB"] = peer.peak_mib;
}

void BM_CobExport(benchmark::State& state) {
  std::string path = generated_cob(static_cast<int>(state.range(0)));
  hfg_file m;
  basic_progress progress;
  if (m.load_cob(path, &progress, 1.0f, true) != 0) state.SkipWithError("import failed");
  std::string out = bench_dir().file("export.cob");
  for (auto _ : state) {
    if (m.save_cob(out, &progress, 1.0f) != 0) state.SkipWithError("export failed");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * m.subobjects[0].polygons.size()));
}

}  // namespace

BENCHMARK(BM_CobImport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CobExport)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
