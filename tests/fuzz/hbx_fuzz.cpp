// libFuzzer target for the HBX reader: the whole open into the model, and
// the checks every later step relies on (parents in range). See README.md.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/hfg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hfg_file model;
  collecting_warning_sink warnings;
  if (model.load_hbx_bytes(data, size, nullptr, &warnings) == 0) {
    const int n = model.get_subobject_count();
    for (int i = 0; i < n; ++i) {
      int parent = model.subobjects[static_cast<std::size_t>(i)].parent;
      if (parent < -1 || parent >= n) std::abort();
      model.get_subobject_offset(i);
    }
  }
  return 0;
}
