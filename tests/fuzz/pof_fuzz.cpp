// libFuzzer target for the POF reader: the chunk reader on its own (and a
// save of what it read), the same bytes as one subobject's BSP data, and the
// whole open into the model. See README.md for how to build and run it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/hfg_file.h"
#include "pof/bsp_walk.h"
#include "pof/pof_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  POF pof;
  if (pof.load(data, size) == pof_load_ok) {
    std::vector<std::uint8_t> out;
    pof.save(out);
  }
  std::vector<hfg_polygon> polygons;
  bsp_read_polygons(data, size, polygons);
  hfg_file model;
  collecting_warning_sink warnings;
  model.load_pof_bytes(data, size, nullptr, &warnings);
  return 0;
}
