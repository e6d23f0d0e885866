/*
 * Finds, decodes and uploads the model's textures through DevIL, and owns the resulting OpenGL
 * names. texture_list::load passes a gl_image_loader to the texture search, which hands back file
 * paths or archive bytes; both end in load_with_image, where the bytes are checked, decoded, made
 * square and turned into a texture. Failure is -1 all the way up, and the loader collects the
 * failed items for one message at the end. Progress calls may yield to other code, so load and
 * clear cooperate through loading_ and aborted_: a clear in mid-load empties the table and the
 * load stops at its next check.
 */
#include "view/gl_headers.h"
#include "view/texture_list.h"

#include <IL/il.h>
#include <IL/ilu.h>
#define ILUT_USE_OPENGL
#include <IL/ilut.h>

#include <cmath>
#include <cstring>

#include "model/hfg_file.h"
#include "model/io/byte_cursor.h"

void ensure_image_library() {
  static bool done = false;
  if (done) return;
  done = true;
  ilInit();
  iluInit();
  ilutInit();
  // With a fixed origin DevIL flips images stored bottom-up while loading, so the rows reach
  // OpenGL in one order whatever the format.
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
}

namespace {

// Images larger than this are refused rather than decoded.
const std::size_t kMaxImageBytes = std::size_t(256) << 20;

int il_type_for_path(const std::string& path) {
  const std::string lowered = lower_copy(path);
  // The last table extension in the name decides ("a.dds.tga" is a TGA).
  int type = 0;
  std::size_t best = 0;
  for (const texture_extension& e : kTextureExtensions) {
    std::size_t at = lowered.rfind(e.ext);
    // The test for type 0 lets a match at position 0 count, since 0 is not greater than the
    // initial best. A result of 0 means no known extension, and load_image_file then gives up.
    if (at != std::string::npos && (type == 0 || at > best)) {
      type = e.il_type;
      best = at;
    }
  }
  return type;
}

// Decodes the bound DevIL image from memory, makes it square and uploads it.
int upload_bound_image(int il_type, const std::vector<std::uint8_t>& data) {
  // The checks run before the decoder sees the bytes. The size limit of 2^28 bytes also guarantees
  // that the cast to ILuint below loses nothing.
  if (data.empty() || data.size() > kMaxImageBytes || !plausible_image(il_type, data)) return -1;
  if (ilLoadL(static_cast<ILenum>(il_type), data.data(), static_cast<ILuint>(data.size())) != IL_TRUE)
    return -1;
  ILinfo info;
  iluGetImageInfo(&info);
  if (info.Width == 0 || info.Height == 0) return -1;
  ILuint side = info.Width > info.Height ? info.Width : info.Height;
  // The shorter side is stretched, so 256 x 64 becomes 256 x 256. Texture coordinates run from 0
  // to 1 across the image whatever its size, so the mapping on the model stays the same.
  if (side != info.Width || side != info.Height) iluScale(side, side, info.Depth);
  GLuint id = ilutGLBindTexImage();
  if (id == 0) return -1;
  return static_cast<int>(id);
}

// Wraps the decoding in a temporary DevIL image, which is deleted on success and failure alike;
// the OpenGL texture holds its own copy of the pixels.
int load_with_image(int il_type, const std::vector<std::uint8_t>& data) {
  ensure_image_library();
  ilutRenderer(ILUT_OPENGL);
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  int id = upload_bound_image(il_type, data);
  ilDeleteImages(1, &image);
  // DevIL queues its errors, so they are drained here to keep this image's errors from being
  // reported against a later one.
  while (ilGetError() != IL_NO_ERROR) {
  }
  return id;
}

// Takes the id by reference and resets it to -1, so deleting the same slot twice does nothing the
// second time.
void delete_texture(int& id) {
  if (id > 0) {
    GLuint name = static_cast<GLuint>(id);
    glDeleteTextures(1, &name);
  }
  id = -1;
}

}  // namespace

bool plausible_image(int il_type, const std::vector<std::uint8_t>& d) {
  // The length is compared first, so short data fails the test instead of being read past its end.
  auto starts = [&](const char* sig, std::size_t n) { return d.size() >= n && std::memcmp(d.data(), sig, n) == 0; };
  switch (il_type) {
    case 0x0437: return d.size() >= 128 && starts("DDS ", 4);              // DDS: magic + header
    case 0x042A: return starts("\x89PNG\r\n\x1a\n", 8);                    // PNG
    case 0x0425: return d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8;     // JPEG SOI
    case 0x0436: return starts("GIF87a", 6) || starts("GIF89a", 6);        // GIF
    case 0x0420: return d.size() >= 54 && starts("BM", 2);                 // BMP: both headers
    case 0x0428: return d.size() >= 128 && d[0] == 0x0A;                   // PCX: 128-byte header
    // TGA has no signature at its start, so the image type byte at offset 2 is checked instead,
    // once the 18-byte header is known to be there.
    case 0x042D: return d.size() >= 18 && (d[2] == 1 || d[2] == 2 || d[2] == 3 || d[2] == 9 ||
                                           d[2] == 10 || d[2] == 11);      // TGA image types
    default: return false;
  }
}

int load_image_file(const std::string& path) {
  int type = il_type_for_path(path);
  if (type == 0) return -1;
  std::vector<std::uint8_t> bytes;
  if (!read_whole_file(path, bytes, kMaxImageBytes)) return -1;
  return load_with_image(type, bytes);
}

int load_image_memory(int il_type, const std::vector<std::uint8_t>& data) { return load_with_image(il_type, data); }

unsigned make_emblem_texture() {
  // A roundel: a white ring around a red disc with a white star-like cross,
  // transparent outside. Any 128 x 128 RGBA picture serves as the emblem.
  const int N = 128;
  std::vector<std::uint8_t> px(N * N * 4, 0);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      // Measuring from pixel centres keeps the picture symmetric: columns 63 and 64 lie at -0.5
      // and +0.5.
      float dx = x + 0.5f - N / 2.0f, dy = y + 0.5f - N / 2.0f;
      float r = std::sqrt(dx * dx + dy * dy);
      std::uint8_t* p = &px[(y * N + x) * 4];
      if (r > 62) continue;
      bool ring = r > 52;
      bool cross = std::fabs(dx) < 6 || std::fabs(dy) < 6;
      p[0] = 255;
      // Red is full everywhere inside the disc, so green and blue alone decide between white and
      // red. At dx = dy = 20.5 the radius is about 29, outside both ring and cross, which gives
      // 255, 30, 30.
      p[1] = p[2] = (ring || cross) ? 255 : 30;
      p[3] = 255;
    }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // No mipmaps are uploaded, and OpenGL's default minifying filter needs them; without this line
  // the texture would count as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, N, N, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

texture_list::~texture_list() {
  // Without a current context the names cannot be deleted here; the view
  // releases them at its shut-down while its context is current.
  slots.clear();
  names.clear();
}

namespace {
// Remembers what could not be decoded so that load can name it. Archive data arrives as bare bytes
// without a name, hence the fixed text.
class gl_image_loader : public texture_image_loader {
 public:
  int load_file(const std::string& path) override {
    int id = load_image_file(path);
    if (id == -1) failed.push_back(path);
    return id;
  }
  int load_memory(int type, const std::vector<std::uint8_t>& data) override {
    int id = load_image_memory(type, data);
    if (id == -1) failed.push_back("archive entry");
    return id;
  }
  std::vector<std::string> failed;
};
}  // namespace

// Takes ownership of `progress` on every path, including the refusal below. A null model gives an
// empty table, but the emblem is still created.
void texture_list::load(const hfg_file* model, const std::vector<std::string>& paths, const std::string& cwd,
                        AsyncProgress* progress, texture_archive_finder* archives) {
  if (loading_) {  // a nested load from inside a progress yield: refuse it
    delete progress;
    return;
  }
  // Clearing before loading_ is set keeps clear from treating this load as one to be aborted.
  if (!slots.empty() || !names.empty()) clear();
  loading_ = true;
  aborted_ = false;
  // Work on a copy of the names: the model may change while the loader yields.
  const std::vector<std::string> wanted = model ? model->textures : std::vector<std::string>();
  const int n = static_cast<int>(wanted.size());
  slots.assign(n, texture_slot());
  names.assign(n, std::string());

  ensure_image_library();
  ilutRenderer(ILUT_OPENGL);
  if (emblem_ == 0) emblem_ = make_emblem_texture();

  const texture_search_paths search = prepare_texture_search(paths, cwd);
  gl_image_loader loader;
  // The two step calls and the closing increment account for the three units per texture, so 4
  // textures make a total of 12.
  if (progress) progress->set_total(3 * n);
  for (int i = 0; i < n && !aborted_; ++i) {
    // In range because the loop condition has just seen aborted_ false, so no clear has emptied
    // the table since it was sized.
    names[i] = wanted[i];
    const std::string m = "Loading Texture \"" + wanted[i] + "\"";
    texture_slot slot;
    if (progress) {
      progress->set_message(m);
      progress->notify();
    }
    // Reporting progress may have let other code run, so the flag is read again before more images
    // are loaded.
    if (aborted_) break;
    slot.base_id = find_and_load_texture(wanted[i], &slot.base_path, search, loader, archives);
    if (progress) progress->step(m + "-shine");
    if (aborted_) break;
    slot.shine_id = find_and_load_texture(wanted[i] + "-shine", &slot.shine_path, search, loader, archives);
    if (progress) progress->step(m + "-glow");
    if (aborted_) break;
    slot.glow_id = find_and_load_texture(wanted[i] + "-glow", &slot.glow_path, search, loader, archives);
    // The slot is stored once its three images have been tried; until then get_id answers -1 for
    // this texture.
    if (i < static_cast<int>(slots.size())) slots[i] = slot;
    if (progress) {
      progress->increment();
      progress->notify();
    }
  }
  if (progress && !loader.failed.empty()) {
    std::string text = "These texture images could not be read:";
    for (const std::string& f : loader.failed) text += "\n" + f;
    progress->set_error_code(1);
    progress->set_error();
    progress->set_message(text);
  }
  if (progress) progress->finish();
  // Still set during finish, so a load started from there would be refused as well.
  loading_ = false;
  delete progress;
}

int texture_list::get_id(int index, int kind) const {
  // Both tables are checked because they are public and separate, and either could be shorter than
  // the other.
  if (index < 0 || index >= static_cast<int>(names.size()) || index >= static_cast<int>(slots.size())) return -1;
  const texture_slot& s = slots[index];
  return kind == texture_shine ? s.shine_id : kind == texture_glow ? s.glow_id : s.base_id;
}

std::string texture_list::get_path(int index, int kind) const {
  if (index < 0 || index >= static_cast<int>(slots.size())) return std::string();
  const texture_slot& s = slots[index];
  return kind == texture_shine ? s.shine_path : kind == texture_glow ? s.glow_path : s.base_path;
}

bool texture_list::is_visible(int index) const {
  if (index < 0 || index >= static_cast<int>(names.size())) return true;
  return names[index] != "invisible";
}

void texture_list::clear() {
  // Only the flag is set here; the running load notices it and does its own finishing and deleting
  // of the progress object.
  if (loading_) aborted_ = true;  // a load in progress stops at its next step
  for (texture_slot& s : slots) {
    delete_texture(s.base_id);
    delete_texture(s.shine_id);
    delete_texture(s.glow_id);
  }
  slots.clear();
  names.clear();
}

// The emblem is kept apart from the slots so that a reload can reuse it. Zeroing the name makes a
// later load create it again.
void texture_list::release_all() {
  clear();
  if (emblem_) {
    GLuint e = emblem_;
    glDeleteTextures(1, &e);
    emblem_ = 0;
  }
}
