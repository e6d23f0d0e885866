#include <benchmark/benchmark.h>

#include "model/hfg_file.h"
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

}  // namespace
