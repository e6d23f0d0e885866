// libFuzzer target for the COLLADA import: the well-formedness check, the
// DOM and the whole import from the document's text, with the clean-up
// filter on. Slower than the binary readers (the DOM builds a tree per
// input). See README.md.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/hfg_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hfg_file model;
  collecting_warning_sink warnings;
  model.load_dae_text(std::string(reinterpret_cast<const char*>(data), size), nullptr, false, false, false, &warnings,
                      true);
  return 0;
}
