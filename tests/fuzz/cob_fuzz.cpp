// libFuzzer target for the COB reader: the chunk reader on its own (and a
// write of what it read), then the whole import into the model with the
// clean-up filter on, as the program opens a COB. See README.md.
#include <cstddef>
#include <cstdint>

#include "cob/cob_file.h"
#include "model/hfg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  cob_file cob;
  if (cob.load_bytes(data, size) == cob_load_ok) cob.write();
  hfg_file model;
  collecting_warning_sink warnings;
  if (model.load_cob_bytes(data, size, nullptr, 20.0f, true, &warnings) == 0)
    for (int i = 0; i < model.get_subobject_count(); ++i) model.get_subobject_offset(i);
  return 0;
}
