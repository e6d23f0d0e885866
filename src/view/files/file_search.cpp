/*
 * Lists folders and finds names in them, with letter case folded. file_list::fill keeps the
 * matching names in sorted order and find_next steps through them, both folding pattern and name
 * with lower_copy before wildcard_match. join_path_nocase instead resolves a path one component at
 * a time against the entries on disk.
 */
#include "view/files/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "model/text.h"

std::string lower_copy(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = static_cast<char>(static_cast<unsigned char>(c) | 0x20u);
  return r;
}

bool wildcard_match(const char* pattern, const char* text) {
  const char* p = pattern ? pattern : "";
  const char* t = text ? text : "";
  // After a mismatch, retry one character further behind the latest '*'.
  // One backtrack point is enough: a later '*' makes every earlier one
  // irrelevant, so this never takes more than |pattern| * |text| steps.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*t) {
    if (*p == '*') {
      star = p++;
      resume = t;
    } else if (*p == '?' || (*p != '\0' && *p == *t)) {
      ++p;
      ++t;
    } else if (star) {
      // With "*ab" on "aab" the first 'a' matches, then 'b' fails on the second 'a'; the search
      // restarts behind the star at that second 'a' and succeeds.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

bool join_path(std::string* out, const std::string& name, const std::string& dir) {
  if (dir.empty() || !out) return false;
  if (dir.back() == '/')
    *out = dir + name;
  else
    *out = dir + "/" + name;
  return true;
}

namespace {

bool is_directory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` whose name equals `name` without regard to ASCII case,
// preferring an exact match; `name` itself when none exists.
std::string match_component(const std::string& dir, const std::string& name) {
  std::string exact;
  if (!join_path(&exact, name, dir)) exact = name;
  // A directory with the exact spelling is taken at once, without listing its parent.
  if (is_directory(exact)) return name;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::vector<std::string> hits;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != ".." && ascii_iequals(n, name)) hits.push_back(n);
  }
  ::closedir(d);
  if (hits.empty()) return name;
  // readdir promises no order, so sorting makes the choice among several spellings repeatable; by
  // bytes, "MAPS" comes before "Maps".
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

}  // namespace

std::string join_path_nocase(const std::string& dir, const std::string& relative) {
  std::string result = dir;
  std::size_t pos = 0;
  while (pos < relative.size()) {
    std::size_t slash = relative.find('/', pos);
    std::string part = relative.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? relative.size() : slash + 1;
    // Leading or doubled slashes give empty parts, which are dropped.
    if (part.empty()) continue;
    std::string next;
    // Each part is looked up in the path resolved so far, so the spelling found for one folder is
    // used to open it for the next.
    std::string matched = match_component(result, part);
    // join_path refuses an empty dir; the first part then starts a path relative to the current
    // directory.
    if (!join_path(&next, matched, result)) next = matched;
    result = next;
  }
  if (!relative.empty() && relative.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
  return result;
}

void file_list::fill(const std::string& folder, const std::string& pattern) {
  names.clear();
  dir = folder;
  if (folder.empty()) return;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  std::string p = lower_copy(pattern);
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n.empty() || n == "." || n == "..") continue;
    if (!wildcard_match(p, lower_copy(n))) continue;
    std::string full;
    // stat needs the folder in front, as the entry's name alone would be sought in the current
    // directory. It follows links, so a link to a folder is left out too.
    join_path(&full, n, folder);
    struct stat st;
    // Entries that cannot be examined (a dangling link) cannot be read either.
    if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
}

int file_list::find_next(int start, const std::string& pattern) const {
  std::string p = lower_copy(pattern);
  // Passing the last hit back continues behind it: start 4 looks from index 5. Values below -1
  // begin at the first name.
  int from = start < -1 ? 0 : start + 1;
  for (int i = from; i < size(); ++i)
    if (wildcard_match(p, lower_copy(names[static_cast<std::size_t>(i)]))) return i;
  return -1;
}
