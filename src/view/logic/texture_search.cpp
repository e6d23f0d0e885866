#include "view/logic/texture_search.h"

#include <filesystem>
#include <system_error>

const texture_extension kTextureExtensions[7] = {
    {".pcx", 0x0428}, {".dds", 0x0437}, {".jpg", 0x0425}, {".png", 0x042A},
    {".tga", 0x042D}, {".gif", 0x0436}, {".bmp", 0x0420}};

std::string fold_name(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) | 0x20);
  return out;
}

bool name_matches(const char* pattern, const char* text) {
  const char* star = nullptr;  // the most recent '*' of the pattern
  const char* resume = nullptr;
  while (*text) {
    if (*pattern == '*') {
      star = pattern++;
      resume = text;
    } else if (*pattern == '?' || *pattern == *text) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star + 1;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

std::string join_file_path(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

folder_listing list_folder(const std::string& dir) {
  folder_listing l;
  l.dir = dir;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_directory(ec2)) continue;
    std::string n = it->path().filename().string();
    if (!n.empty()) l.names.push_back(n);
  }
  return l;
}

namespace {

// The subfolder `a/b` of dir, each part matched without regard to case.
std::string find_subfolder(const std::string& dir, const std::vector<std::string>& parts) {
  std::string cur = dir;
  for (const std::string& part : parts) {
    std::string found;
    std::error_code ec;
    std::filesystem::directory_iterator it(cur, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code ec2;
      if (!it->is_directory(ec2)) continue;
      std::string n = it->path().filename().string();
      if (fold_name(n) == fold_name(part)) {
        found = n;
        if (n == part) break;  // an exact match wins over a folded one
      }
    }
    if (found.empty()) return join_file_path(join_file_path(dir, "data"), "maps");
    cur = join_file_path(cur, found);
  }
  return cur;
}

int find_next(const folder_listing& l, int start, const std::string& folded_pattern) {
  for (int i = start + 1; i < static_cast<int>(l.names.size()); ++i)
    if (name_matches(folded_pattern.c_str(), fold_name(l.names[i]).c_str())) return i;
  return -1;
}

bool loaded(int id) { return id != -1 && id != 0; }

}  // namespace

texture_search_paths prepare_texture_search(const std::vector<std::string>& paths, const std::string& cwd) {
  texture_search_paths s;
  s.paths = paths;
  s.folders.resize(2 * paths.size());
  s.archives.resize(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string& p = s.paths[i];
    if (p.empty()) continue;
    if (p.compare(0, 8, "<appdir>") == 0) p = cwd + p.substr(8);
    s.folders[2 * i] = list_folder(p);
    s.folders[2 * i + 1] = list_folder(find_subfolder(p, {"data", "maps"}));
    folder_listing all = s.folders[2 * i];
    s.archives[i].dir = p;
    for (const std::string& n : all.names)
      if (name_matches("*.vp", fold_name(n).c_str())) s.archives[i].names.push_back(n);
  }
  return s;
}

int find_and_load_texture(const std::string& name, std::string* path_out, const texture_search_paths& search,
                          texture_image_loader& loader, texture_archive_finder* archives) {
  path_out->clear();
  const std::string pattern = fold_name(name + ".*");
  for (size_t i = 0; i < search.paths.size(); ++i) {
    if (search.paths[i].empty()) continue;
    for (size_t f = 2 * i; f <= 2 * i + 1 && f < search.folders.size(); ++f) {
      const folder_listing& l = search.folders[f];
      for (int idx = find_next(l, -1, pattern); idx != -1; idx = find_next(l, idx, pattern)) {
        const std::string lowered = fold_name(l.names[idx]);
        for (const texture_extension& e : kTextureExtensions) {
          if (lowered.find(e.ext) == std::string::npos) continue;
          const std::string file = join_file_path(l.dir, l.names[idx]);
          int id = loader.load_file(file);
          if (loaded(id)) {
            *path_out = file;
            return id;
          }
        }
      }
    }
    if (!archives || i >= search.archives.size() || search.archives[i].names.empty()) continue;
    const folder_listing& vps = search.archives[i];
    int k = 0, start = -1;
    // Each hit moves past its entry, so the search ends after at most every
    // entry of every archive once.
    for (;;) {
      std::string entry;
      std::vector<std::uint8_t> data;
      int hit = archives->find(vps.dir, vps.names, name, &k, start, &entry, &data);
      if (hit < 0 || k < 0 || k >= static_cast<int>(vps.names.size())) break;
      const std::string lowered = fold_name(entry);
      int type = 0;
      for (const texture_extension& e : kTextureExtensions)
        if (lowered.find(e.ext) != std::string::npos) {
          type = e.il_type;
          break;
        }
      if (type == 0) {
        start = hit;
        continue;
      }
      // An archive image that does not load ends this folder's archive
      // search; the entry stays recorded as the texture's path.
      *path_out = join_file_path(vps.dir, vps.names[k]) + ":" + entry;
      int id = loader.load_memory(type, data);
      if (loaded(id)) return id;
      break;
    }
  }
  return -1;
}
