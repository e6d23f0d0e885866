// Where the view finds a texture's images: for every search folder, first
// the folder itself, then its data/maps subfolder, then the VP archives in
// it. Image decoding and archive reading are passed in, so the order and the
// resulting paths can be checked without a graphics context.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "view/files/file_search.h"

// Decodes images into graphics-library textures. A result of -1 or 0 means
// nothing was loaded.
class texture_image_loader {
 public:
  virtual ~texture_image_loader() = default;
  virtual int load_file(const std::string& path) = 0;
  // `type` is the image library's type for the entry's extension.
  virtual int load_memory(int type, const std::vector<std::uint8_t>& data) = 0;
};

// Finds "name.*" inside the archives of one folder.
class texture_archive_finder {
 public:
  virtual ~texture_archive_finder() = default;
  // Searches archives.names[*archive_index ..] (files of archives.dir), the
  // first from entry start + 1, later ones from their first entry. On a hit
  // sets *archive_index, *entry_name (as the archive lists it), *data (the
  // entry's bytes; empty when they could not be read) and returns the entry
  // index; -1 when none.
  virtual int find(const file_list& archives, const std::string& name, int* archive_index, int start,
                   std::string* entry_name, std::vector<std::uint8_t>* data) = 0;
};

// The archive search over the game's VP archives.
class vp_texture_finder : public texture_archive_finder {
 public:
  int find(const file_list& archives, const std::string& name, int* archive_index, int start,
           std::string* entry_name, std::vector<std::uint8_t>* data) override;
};

// The listings of every search path, made once per load.
struct texture_search_paths {
  std::vector<std::string> paths;
  std::vector<file_list> folders;   // 2 per path: the folder, its data/maps
  std::vector<file_list> archives;  // 1 per path: its *.vp files
};

// The image extensions in search order with the image library's type of each.
struct texture_extension {
  const char* ext;
  int il_type;
};
extern const texture_extension kTextureExtensions[7];

// Replaces a leading "<appdir>" by `cwd`, then lists every non-empty path.
// data/maps is looked up without regard to letter case; archives are the
// files whose folded name matches "*.vp".
texture_search_paths prepare_texture_search(const std::vector<std::string>& paths, const std::string& cwd);

// The texture id of the first image found for `name`, or -1; *path_out is
// the file path, or the archive path, ':' and the entry name, or empty.
int find_and_load_texture(const std::string& name, std::string* path_out, const texture_search_paths& search,
                          texture_image_loader& loader, texture_archive_finder* archives);
