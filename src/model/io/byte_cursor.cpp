/*
 * Supplies the cursor's bulk reads, its count check and the loading of a whole file. The reads
 * call require() before touching the data and move pos_ last, so a refused read leaves the cursor
 * in place. Cursor failures are thrown as load_error, while read_whole_file returns false.
 */
#include "model/io/byte_cursor.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

void byte_cursor::short_read(const char* what) const {
  throw load_error(std::string("unexpected end of file reading ") + what, offset());
}

void byte_cursor::bytes(void* out, std::size_t n, const char* what) {
  require(n, what);
  // memcpy must not be given null pointers, even for zero bytes.
  if (n) std::memcpy(out, data_ + pos_, n);
  pos_ += n;
}

std::vector<std::uint8_t> byte_cursor::byte_vector(std::size_t n, const char* what) {
  require(n, what);
  std::vector<std::uint8_t> v(data_ + pos_, data_ + pos_ + n);
  pos_ += n;
  return v;
}

std::string byte_cursor::fixed_string(std::size_t n, const char* what) {
  require(n, what);
  const char* p = reinterpret_cast<const char*>(data_ + pos_);
  std::size_t len = 0;
  while (len < n && p[len] != '\0') ++len;
  std::string s(p, len);
  // Moves past the whole field, however short the text: "ab" in an 8-byte field still advances 8.
  pos_ += n;
  return s;
}

std::size_t byte_cursor::count(std::int32_t n, std::size_t min_element_size, const char* what) const {
  if (n < 0) throw load_error(std::string("negative ") + what, offset());
  std::size_t c = static_cast<std::size_t>(n);
  std::size_t unit = min_element_size ? min_element_size : 1;
  // Dividing avoids the overflow c * unit could cause; with 100 bytes left and unit 24, at most 4
  // elements pass.
  if (c > remaining() / unit) throw load_error(std::string(what) + " larger than the data left", offset());
  return c;
}

bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& out, std::size_t max_bytes) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Only regular files: a device such as /dev/zero or a pipe would be read
  // until the limit, and a folder cannot be read at all.
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  // Only a reservation; the loop enforces the limit on bytes actually read.
  if (static_cast<std::uint64_t>(st.st_size) <= max_bytes) out.reserve(static_cast<std::size_t>(st.st_size));
  bool ok = true;
  std::uint8_t buf[1 << 16];
  for (;;) {
    std::size_t n = std::fread(buf, 1, sizeof buf, f);
    if (n) {
      if (out.size() + n > max_bytes) {
        ok = false;
        break;
      }
      out.insert(out.end(), buf, buf + n);
    }
    // A short read means end of file or an error; ferror tells which.
    if (n < sizeof buf) {
      if (std::ferror(f)) ok = false;
      break;
    }
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}
