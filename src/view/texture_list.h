// The view's table of loaded textures: per model texture a base, a shine and
// a glow image, found in the search folders and VP archives and turned into
// OpenGL textures. Needs the view's GL context to be current while loading
// and clearing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/async_progress.h"
#include "view/logic/texture_search.h"

class hfg_file;

enum texture_kind { texture_base = 0, texture_shine = 1, texture_glow = 2 };

struct texture_slot {
  int base_id = -1, shine_id = -1, glow_id = -1;  // GL texture names; -1 none
  std::string base_path, shine_path, glow_path;  // file, or archive:entry; empty when not found
};

class texture_list {
 public:
  texture_list() = default;
  texture_list(const texture_list&) = delete;
  texture_list& operator=(const texture_list&) = delete;
  ~texture_list();

  // Loads every texture of `model` from `paths` ("<appdir>" stands for
  // `cwd`), reporting to `progress` (total 3 per texture) and deleting it at
  // the end. Sets the progress error when an image was found but could not
  // be decoded. `archives` may be null (no archive search).
  void load(const hfg_file* model, const std::vector<std::string>& paths, const std::string& cwd,
            AsyncProgress* progress, texture_archive_finder* archives);

  // -1 for any index outside the names; kind 1 shine, 2 glow, else base.
  int get_id(int index, int kind) const;
  // Empty for any index outside the slots.
  std::string get_path(int index, int kind) const;
  // False only for a texture named exactly "invisible"; true outside the names.
  bool is_visible(int index) const;
  // Deletes the slots' textures and empties the table (the emblem stays).
  void clear();
  // Also deletes the emblem; for the view's shut-down, with its context current.
  void release_all();

  // The insignia picture, uploaded by the first load; 0 before.
  unsigned emblem_id() const { return emblem_; }
  bool loading() const { return loading_; }

  std::vector<texture_slot> slots;
  std::vector<std::string> names;

 private:
  unsigned emblem_ = 0;
  bool loading_ = false;
  bool aborted_ = false;
};

// Initialises the image library once (origin upper left); later calls do
// nothing. The application calls it at start-up, the loaders before use.
void ensure_image_library();

// Loads one image file into a square OpenGL texture; -1 when it cannot.
int load_image_file(const std::string& path);
// The same from bytes of the given image-library type.
int load_image_memory(int il_type, const std::vector<std::uint8_t>& data);

// True when `data` starts the way an image of `il_type` must (a cheap guard
// that keeps obviously foreign bytes away from the decoders).
bool plausible_image(int il_type, const std::vector<std::uint8_t>& data);

// Creates the built-in 128 x 128 RGBA insignia picture as a GL texture.
unsigned make_emblem_texture();
