// libFuzzer target for the VP archive reader: the directory, the name
// searches and every entry read from the archive's bytes. See README.md.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "view/files/vp_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vp_archive archive;
  archive.read_directory(data, size);
  if (static_cast<std::size_t>(archive.count()) * 44 > size) std::abort();
  archive.find_exact("hull01.dds");
  archive.find(-1, "*.dds");
  for (int i = -1; i <= archive.count(); ++i) {
    std::vector<char> bytes;
    int n = archive.read_entry(i, data, size, bytes);
    if (n >= 0 && (static_cast<std::size_t>(n) != bytes.size() || bytes.size() > size)) std::abort();
  }
  return 0;
}
