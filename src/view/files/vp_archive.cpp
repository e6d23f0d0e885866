/*
 * Reads the directory of a VP archive and fetches entries from it, either from a file or from
 * bytes the caller holds. Both forms of read_directory go through parse_header, which limits the
 * number of records, and then parse_records, which fills entries. No file stays open: read_entry
 * opens the path again and checks the entry's range against the size found then. The texture
 * searches at the end build an archive for each lookup and join find, entry_name and read_entry.
 */
#include "view/files/vp_archive.h"

#include <algorithm>
#include <cstring>

#include "model/io/atomic_file.h"
#include "model/text.h"

namespace {

const std::size_t header_size = 16;
// 44 is offset 4, size 4, name 32 and timestamp 4.
const std::size_t record_size = 44;
const std::size_t name_size = 32;

std::int32_t get_i32(const unsigned char* p) {
  std::uint32_t v = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                    (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  return static_cast<std::int32_t>(v);
}

// Opens for reading as raw bytes; the size is that of the file at opening.
bool open_raw(const std::string& path, std::ifstream& in, std::uint64_t& size) {
  in.open(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff end = in.tellg();
  in.seekg(0, std::ios::beg);
  // tellg gives -1 when it fails, which must not become a huge unsigned size.
  if (end < 0 || !in) return false;
  size = static_cast<std::uint64_t>(end);
  return true;
}

}  // namespace

vp_archive::vp_archive(const std::string& p) { open(p); }

// False means only that the file could not be opened. One with a bad header still gives true, with
// no entries and the reason in status_.
bool vp_archive::open(const std::string& p) {
  entries.clear();
  header = vp_header();
  path = p;
  status_ = read_directory();
  return status_ != vp_cannot_open;
}

int vp_archive::read_directory() {
  entries.clear();
  header = vp_header();
  std::ifstream in;
  std::uint64_t file_size = 0;
  if (!open_raw(path, in, file_size)) return status_ = vp_cannot_open;

  unsigned char head[header_size] = {};
  in.read(reinterpret_cast<char*>(head), header_size);
  // A short read is judged by the byte count, not the stream state: parse_header refuses anything
  // under 16 bytes, so the failed stream is not used further.
  std::size_t got = static_cast<std::size_t>(in.gcount());
  std::uint64_t wanted = 0;
  int status = parse_header(head, got, file_size, wanted);
  if (status < 0) return status_ = status;
  // Only the records the header's clipped count covers are read.
  std::vector<unsigned char> records(static_cast<std::size_t>(wanted * record_size));
  in.seekg(static_cast<std::streamoff>(header.directory_offset), std::ios::beg);
  if (!records.empty()) in.read(reinterpret_cast<char*>(records.data()), static_cast<std::streamsize>(records.size()));
  // If the read falls short, only the bytes that arrived are passed on, and parse_records drops a
  // record cut off at the end.
  std::size_t have = in ? records.size() : static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
  parse_records(records.data(), have, wanted);
  return status_ = count();
}

int vp_archive::read_directory(const std::uint8_t* data, std::size_t size) {
  entries.clear();
  header = vp_header();
  std::uint64_t wanted = 0;
  int status = parse_header(data, std::min<std::size_t>(size, header_size), size, wanted);
  if (status < 0) return status_ = status;
  std::size_t offset = static_cast<std::size_t>(header.directory_offset);
  // A directory offset beyond the data yields no entries and a count of 0, not an error code.
  if (offset <= size) parse_records(data + offset, size - offset, wanted);
  return status_ = count();
}

int vp_archive::parse_header(const unsigned char* head, std::size_t got, std::uint64_t file_size,
                             std::uint64_t& wanted) {
  wanted = 0;
  // The signature is checked before the length: 3 bytes give vp_bad_signature, while 10 bytes that
  // start correctly give vp_damaged.
  if (got > 0) std::memcpy(header.signature, head, std::min<std::size_t>(got, 4));
  if (got < 4) return vp_bad_signature;
  for (int k = 0; k < 4; ++k)
    if ((head[k] | 0x20) != static_cast<unsigned char>("vpvp"[k])) return vp_bad_signature;
  if (got < header_size) return vp_damaged;
  header.version = get_i32(head + 4);
  header.directory_offset = get_i32(head + 8);
  header.entry_count = get_i32(head + 12);
  if (header.version != 2) return vp_bad_version;
  if (header.directory_offset < 0 || header.entry_count < 0) return vp_damaged;
  // Only records that lie wholly inside the file can be read, whatever the
  // header claims; this bounds the allocation by the file's own size.
  std::uint64_t offset = static_cast<std::uint64_t>(header.directory_offset);
  // The offset is compared first because the unsigned subtraction would wrap. In a file of 1000
  // bytes with the directory at 900, 100 / 44 leaves room for 2 records, so a header claiming 5
  // gets wanted = 2.
  std::uint64_t fit = offset <= file_size ? (file_size - offset) / record_size : 0;
  wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(header.entry_count), fit);
  return 0;
}

void vp_archive::parse_records(const unsigned char* records, std::size_t size, std::uint64_t wanted) {
  std::uint64_t whole = std::min<std::uint64_t>(wanted, size / record_size);
  entries.reserve(static_cast<std::size_t>(whole));
  for (std::uint64_t k = 0; k < whole; ++k) {
    const unsigned char* rec = records + k * record_size;
    vp_entry e;
    e.offset = get_i32(rec);
    e.size = get_i32(rec + 4);
    const char* n = reinterpret_cast<const char*>(rec + 8);
    // A name may fill all 32 bytes with no terminator; the search then stops at the end of the
    // field.
    e.name.assign(n, static_cast<std::size_t>(std::find(n, n + name_size, '\0') - n));
    e.timestamp = get_i32(rec + 40);
    entries.push_back(std::move(e));
  }
}

std::string vp_archive::entry_name(int i) const {
  if (i < 0 || i >= count()) return std::string();
  return entries[static_cast<std::size_t>(i)].name;
}

// Folds the stored names as it passes them, which is why it is not const: entry_name gives the
// lower-case form of a hit afterwards.
int vp_archive::find(int start, const std::string& pattern) {
  std::string p = ascii_lower(pattern);
  for (int i = start < -1 ? 0 : start + 1; i < count(); ++i) {
    std::string& n = entries[static_cast<std::size_t>(i)].name;
    n = ascii_lower(n);
    if (wildcard_match(p, n)) return i;
  }
  return -1;
}

int vp_archive::find_exact(const std::string& name) const {
  // The wanted name is cut to 32 bytes, the most a record can hold, so a longer name still finds
  // its shortened entry.
  std::string want = ascii_lower(name.substr(0, std::min(name.size(), name_size)));
  for (int i = 0; i < count(); ++i)
    if (ascii_lower(entries[static_cast<std::size_t>(i)].name) == want) return i;
  return -1;
}

// The index must already be checked by the caller. Comparing size with what remains behind begin
// avoids a sum: in a file of 1000 bytes, begin 900 with size 200 fails because only 100 remain.
bool vp_archive::entry_range(int i, std::uint64_t file_size, std::uint64_t& begin, std::uint64_t& size) const {
  const vp_entry& e = entries[static_cast<std::size_t>(i)];
  if (e.offset < 0 || e.size < 0) return false;
  begin = static_cast<std::uint64_t>(e.offset);
  size = static_cast<std::uint64_t>(e.size);
  return begin <= file_size && size <= file_size - begin;
}

int vp_archive::read_entry(int i, std::vector<char>& buffer) const {
  std::ifstream in;
  std::uint64_t file_size = 0;
  // This comes before the index check and before the buffer is cleared, so when the file cannot be
  // opened the buffer keeps its old content.
  if (!open_raw(path, in, file_size)) return vp_entry_cannot_open;
  buffer.clear();
  if (i < 0 || i >= count()) return vp_entry_bad_index;
  std::uint64_t begin = 0, size = 0;
  if (!entry_range(i, file_size, begin, size)) return vp_entry_damaged;
  buffer.resize(static_cast<std::size_t>(size));
  in.seekg(static_cast<std::streamoff>(begin), std::ios::beg);
  // An empty entry reads nothing and gcount stays 0, so it passes the check below and returns 0.
  if (size) in.read(buffer.data(), static_cast<std::streamsize>(size));
  if (!in || static_cast<std::uint64_t>(in.gcount()) != size) {
    // The file changed under us; never hand out bytes that were not read.
    buffer.clear();
    return vp_entry_damaged;
  }
  return static_cast<int>(size);
}

// The data must be the same bytes the directory was read from, since the offsets count from their
// start.
int vp_archive::read_entry(int i, const std::uint8_t* data, std::size_t data_size, std::vector<char>& buffer) const {
  buffer.clear();
  if (i < 0 || i >= count()) return vp_entry_bad_index;
  std::uint64_t begin = 0, size = 0;
  if (!entry_range(i, data_size, begin, size)) return vp_entry_damaged;
  buffer.assign(data + begin, data + begin + size);
  return static_cast<int>(size);
}

bool vp_archive::extract(const std::string& archive_path, const std::string& entry_name,
                         const std::string& out_path) {
  vp_archive archive(archive_path);
  // An archive that failed to open has no entries, so this lookup also covers that case.
  int i = archive.find_exact(entry_name);
  if (i < 0) return false;
  std::vector<char> bytes;
  if (archive.read_entry(i, bytes) < 0) return false;
  return write_file_atomically(out_path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

int find_texture_in_archive(const std::string& archive_path, std::string& name, int* size,
                            std::vector<char>* data, std::string* path_out, int start) {
  vp_archive archive(archive_path);
  // name comes in without its extension, and the pattern accepts any.
  int hit = archive.find(start, name + ".*");
  if (hit < 0) return -1;
  // name now holds the full entry name, such as "hull.dds" for "hull"; to search on, the caller
  // must pass the bare name again.
  name = archive.entry_name(hit);
  if (path_out) *path_out = archive_path + ":" + name;
  std::vector<char> scratch;
  int n = archive.read_entry(hit, data ? *data : scratch);
  // A hit whose bytes cannot be read is still returned as a hit; size then holds the negative code
  // and data is empty.
  if (n < 0 && data) data->clear();
  if (size) *size = n;
  return hit;
}

int find_texture_in_archives(const file_list& archives, std::string folder, std::string& name,
                             int* size, std::vector<char>* data, std::string* path_out,
                             int* archive_index, int start) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  int first = archive_index ? std::max(*archive_index, 0) : 0;
  for (int k = first; k < archives.size(); ++k) {
    // start counts only in the first archive searched. After a hit at entry 7 of archive 2,
    // passing both back resumes at entry 8 there, and archive 3 is searched from its first entry.
    int from = k == first ? start : -1;
    int hit = find_texture_in_archive(folder + archives.names[static_cast<std::size_t>(k)], name, size,
                                      data, path_out, from);
    if (hit >= 0) {
      if (archive_index) *archive_index = k;
      return hit;
    }
  }
  return -1;
}
