/*
 * Turns a texture name into a path another program can open. split_vp_name decides the route: a
 * plain file is passed through, while an archive entry is extracted into a new folder, and `path`
 * is set only once that has worked.
 */
#include "workspace/logic/external_files.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "view/files/vp_archive.h"
#include "workspace/logic/model_imports.h"

namespace fs = std::filesystem;

namespace {

// A new folder only this process knows of; empty when none can be made.
std::string make_private_folder(const std::string& base) {
  std::error_code ec;
  fs::path root = base.empty() ? fs::temp_directory_path(ec) : fs::path(base);
  if (ec || root.empty()) return std::string();
  std::string pattern = (root / "hfg2-texture-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data())) return std::string();
  return std::string(buffer.data());
}

}  // namespace

external_file file_for_external_program(const std::string& name, const std::string& temp_folder) {
  external_file out;
  if (name.empty()) return out;
  const texture_file_name parts = split_vp_name(name);
  if (parts.archive.empty()) {
    out.path = name;
    out.extension = parts.extension;
    return out;
  }
  const std::string file = entry_file_name(parts.entry);
  // These names would make the copy's path point at a folder instead of a file inside the new one.
  if (file.empty() || file == "." || file == "..") return out;
  const std::string folder = make_private_folder(temp_folder);
  if (folder.empty()) return out;
  const std::string copy = (fs::path(folder) / file).string();
  if (!vp_archive::extract(parts.archive, parts.entry, copy)) {
    // Passing an error code keeps a failed removal from throwing; the caller still gets the empty
    // result.
    std::error_code ec;
    fs::remove_all(folder, ec);
    return out;
  }
  out.path = copy;
  out.extension = parts.extension;
  out.copied = true;
  return out;
}
