/*
 * Lists the folders and archives of every search path once, then matches texture names against
 * those listings and hands candidates to a loader until one gives a usable id. The search relies
 * on the slot layout made by the preparation step: path i owns folders 2i and 2i + 1 and archive
 * list i. The loose files of a path come before its archives, and one path is finished before the
 * next begins.
 */
#include "view/logic/texture_search.h"

#include "view/files/vp_archive.h"

const texture_extension kTextureExtensions[7] = {
    {".pcx", 0x0428}, {".dds", 0x0437}, {".jpg", 0x0425}, {".png", 0x042A},
    {".tga", 0x042D}, {".gif", 0x0436}, {".bmp", 0x0420}};

namespace {

std::string joined(const std::string& dir, const std::string& name) {
  std::string out = name;
  join_path(&out, name, dir);
  return out;
}

bool loaded(int id) { return id != -1 && id != 0; }

}  // namespace

int vp_texture_finder::find(const file_list& archives, const std::string& name, int* archive_index, int start,
                            std::string* entry_name, std::vector<std::uint8_t>* data) {
  std::string s = name;
  int size = 0;
  std::vector<char> bytes;
  std::string path;
  int hit = find_texture_in_archives(archives, archives.dir, s, &size, &bytes, &path, archive_index, start);
  // On a miss the entry name and data of the caller are left as they were.
  if (hit < 0) return -1;
  *entry_name = s;
  data->assign(bytes.begin(), bytes.end());
  // A negative size drops the bytes, and the caller takes empty data as an entry it cannot load.
  if (size < 0) data->clear();
  return hit;
}

texture_search_paths prepare_texture_search(const std::vector<std::string>& paths, const std::string& cwd) {
  texture_search_paths s;
  s.paths = paths;
  // Sized for all paths up front, so a skipped empty path keeps its empty slots and the later ones
  // stay aligned.
  s.folders.resize(2 * paths.size());
  s.archives.resize(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string& p = s.paths[i];
    if (p.empty()) continue;
    // "<appdir>" stands for the working folder; the rest of the text
    // normally starts with a separator, so none is added.
    if (p.compare(0, 8, "<appdir>") == 0) p = cwd + p.substr(8);
    s.folders[2 * i].fill(p, "*");
    s.folders[2 * i + 1].fill(join_path_nocase(p, "data/maps/"), "*");
    s.archives[i].fill(p, "*.vp");
  }
  return s;
}

int find_and_load_texture(const std::string& name, std::string* path_out, const texture_search_paths& search,
                          texture_image_loader& loader, texture_archive_finder* archives) {
  path_out->clear();
  const std::string pattern = name + ".*";
  for (size_t i = 0; i < search.paths.size(); ++i) {
    if (search.paths[i].empty()) continue;
    for (size_t f = 2 * i; f <= 2 * i + 1 && f < search.folders.size(); ++f) {
      const file_list& l = search.folders[f];
      // Passing the last index back in resumes after it, and -1 starts at the first name.
      for (int idx = l.find_next(-1, pattern); idx != -1; idx = l.find_next(idx, pattern)) {
        const std::string lowered = lower_copy(l.names[idx]);
        for (const texture_extension& e : kTextureExtensions) {
          if (lowered.find(e.ext) == std::string::npos) continue;
          const std::string file = joined(l.dir, l.names[idx]);
          int id = loader.load_file(file);
          if (loaded(id)) {
            *path_out = file;
            return id;
          }
        }
      }
    }
    // A null finder turns the archive search off.
    if (!archives || i >= search.archives.size() || search.archives[i].names.empty()) continue;
    const file_list& vps = search.archives[i];
    // k carries the current archive from call to call, while start is the last entry already seen
    // in it.
    int k = 0, start = -1;
    // Each hit moves past its entry, so the search ends after at most every
    // entry of every archive once.
    for (;;) {
      std::string entry;
      std::vector<std::uint8_t> data;
      const int before = k;
      int hit = archives->find(vps, name, &k, start, &entry, &data);
      // An archive index that moves backwards or past the list also stops the loop, which keeps it
      // finite and keeps vps.names[k] in range.
      if (hit < 0 || k < before || k >= vps.size()) break;
      const std::string lowered = lower_copy(entry);
      int type = 0;
      // The first extension in table order that occurs in the name decides the type.
      for (const texture_extension& e : kTextureExtensions)
        if (lowered.find(e.ext) != std::string::npos) {
          type = e.il_type;
          break;
        }
      if (type == 0) {
        // No known image extension, so go on after this entry in the same archive.
        start = hit;
        continue;
      }
      // An archive image that does not load ends this folder's archive
      // search; the entry stays recorded as the texture's path.
      *path_out = joined(vps.dir, vps.names[k]) + ":" + entry;
      int id = data.empty() ? -1 : loader.load_memory(type, data);
      if (loaded(id)) return id;
      // Only this path's archive search ends; the next search path is still tried.
      break;
    }
  }
  // The path can be non-empty here, naming the last archive entry that did not load.
  return -1;
}
