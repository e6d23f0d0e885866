// Reader of the game's VP archives: one file holding a flat directory of
// named entries and their bytes. Read only; archives are never written.
//
// Layout (little-endian): a 16-byte header ("VPVP" in any letter case,
// int32 version 2, int32 directory offset, int32 entry count), the entries'
// data, and a directory of 44-byte records (int32 data offset, int32 size,
// 32 bytes of name cut at the first NUL, int32 timestamp). The directory is
// kept flat: folder records (size 0) are entries like any other.
//
// Archives come from anywhere in a texture folder, so nothing in them is
// trusted: the directory is clipped to the bytes the file has, and an entry
// whose data lies outside the file is refused when read.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "view/files/file_search.h"

struct vp_header {
  char signature[4] = {0, 0, 0, 0};
  std::int32_t version = 0;
  std::int32_t directory_offset = 0;
  std::int32_t entry_count = 0;
};

struct vp_entry {
  std::int32_t offset = 0;
  std::int32_t size = 0;
  std::string name;  // at most 32 bytes
  std::int32_t timestamp = 0;
};

// Results of vp_archive::read_directory below zero.
enum : int {
  vp_bad_signature = -1,  // not "VPVP"
  vp_bad_version = -2,    // version other than 2
  vp_damaged = -3,        // header cut short, negative directory offset or count
  vp_cannot_open = -4,    // the file cannot be opened
};

// Results of vp_archive::read_entry below zero.
enum : int {
  vp_entry_bad_index = -1,   // index outside 0 .. count - 1
  vp_entry_cannot_open = -2, // the archive file cannot be opened
  vp_entry_damaged = -3,     // data outside the file, or the file ended early
};

class vp_archive {
 public:
  vp_archive() = default;
  // open(path); an archive that cannot be opened or read has no entries.
  explicit vp_archive(const std::string& path);

  // Stores the path and reads the directory (the file is closed again
  // afterwards). False only when the file cannot be opened; a file that is
  // not an archive gives true and no entries (see directory_status).
  bool open(const std::string& path);

  // Reads the directory of `path` afresh: the entry count, or one of the
  // vp_bad_signature .. vp_cannot_open codes (then there are no entries).
  // A directory cut short by the end of the file keeps the entries read
  // completely; a count larger than the file can hold is clipped.
  int read_directory();
  // The same for an archive held whole in memory (the path is not used).
  int read_directory(const std::uint8_t* data, std::size_t size);
  // What the last read_directory returned.
  int directory_status() const { return status_; }

  int count() const { return static_cast<int>(entries.size()); }
  // The name of entry i; empty for an index outside the directory.
  std::string entry_name(int i) const;

  // The first entry after start (-1: from the first) whose name matches the
  // pattern with wildcard_match; both are folded to lower case first, the
  // stored names in place (later entry_name calls return them folded).
  // -1 when none.
  int find(int start, const std::string& pattern);
  // The first entry whose name equals `name` over at most 32 characters,
  // without regard to ASCII case; -1 when none.
  int find_exact(const std::string& name) const;

  // Reads entry i's bytes into buffer (replacing what it held) and returns
  // their number, or vp_entry_bad_index / vp_entry_cannot_open /
  // vp_entry_damaged. On vp_entry_cannot_open the buffer is left alone;
  // on every other failure it is empty.
  int read_entry(int i, std::vector<char>& buffer) const;
  // The same from the archive's bytes in memory (never vp_entry_cannot_open).
  int read_entry(int i, const std::uint8_t* data, std::size_t size, std::vector<char>& buffer) const;

  // Copies the entry named entry_name (find_exact) of the archive at
  // archive_path into out_path, which is replaced only once the whole entry
  // is written. False when there is no such entry, or it cannot be read or
  // written.
  static bool extract(const std::string& archive_path, const std::string& entry_name,
                      const std::string& out_path);

  std::vector<vp_entry> entries;
  vp_header header;
  std::string path;

 private:
  // Reads the 16 header bytes (got of them present) into `header`: a
  // negative code, or 0 and the number of directory records that fit.
  int parse_header(const unsigned char* head, std::size_t got, std::uint64_t file_size, std::uint64_t& wanted);
  // Appends the whole records among the first `wanted` of `records`.
  void parse_records(const unsigned char* records, std::size_t size, std::uint64_t wanted);
  // Where entry i's data lies; false when outside a file of file_size bytes.
  bool entry_range(int i, std::uint64_t file_size, std::uint64_t& begin, std::uint64_t& size) const;

  int status_ = vp_cannot_open;
};

// Searches one archive for name + ".*" from entry start + 1. On a hit:
// *path_out = archive_path + ":" + the entry's (folded) name, name = that
// name, *data = its bytes and *size = read_entry's result (which is negative
// when the entry could not be read; *data is then empty). Returns the entry
// index, or -1. Any of size, data and path_out may be null.
int find_texture_in_archive(const std::string& archive_path, std::string& name, int* size,
                            std::vector<char>* data, std::string* path_out, int start);

// Searches the archives listed in `archives` (which lie in `folder`), from
// archive *archive_index on: the first archive searched continues after
// entry `start`, every later one starts from its first entry. On a hit
// *archive_index is the archive's index in the listing and the entry index
// is returned; -1 when none. The other arguments are as above.
int find_texture_in_archives(const file_list& archives, std::string folder, std::string& name,
                             int* size, std::vector<char>* data, std::string* path_out,
                             int* archive_index, int start);
