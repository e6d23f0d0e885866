// libFuzzer entry for opening POF files: the POF reader, the BSP walk and the
// conversion into the model. Built only with -DHFG2_FUZZ=ON and clang:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHFG2_FUZZ=ON \
//         -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
//         -DHFG2_SANITIZE=ON -DHFG2_HEADLESS=ON -DHFG2_BUILD_BENCH=OFF
//   cmake --build build-fuzz --target pof_fuzz && build-fuzz/tests/pof/pof_fuzz -max_total_time=60
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "model/hfg_file.h"
#include "pof/bsp_walk.h"
#include "pof/pof_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The object on its own, then saved again: what loads must also save.
  POF pof;
  if (pof.load(data, size) == pof_load_ok) {
    std::vector<std::uint8_t> out;
    pof.save(out);
  }
  // The same bytes as one subobject's BSP data.
  std::vector<hfg_polygon> polygons;
  bsp_read_polygons(data, size, polygons);
  // The whole open, through a file as the program does it.
  static const std::string path = "/dev/shm/hfg2-pof-fuzz-" + std::to_string(::getpid()) + ".pof";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    hfg_file model;
    collecting_warning_sink warnings;
    model.load_pof(path, nullptr, &warnings);
  }
  return 0;
}
