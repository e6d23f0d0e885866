/*
 * Keeps one wxFileConfig in memory, installed as the toolkit's global object, and moves it from
 * and to disk as a whole. open_settings picks a source, filters and parses its text and installs
 * the result; settings_access then serves typed reads and writes; save_settings serialises the
 * object to the user's path. The object, its current group and the path are shared state behind
 * one recursive mutex. Changes reach the disk only through save_settings.
 */
#include "app/core/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include "model/io/atomic_file.h"

const char* const appdir_marker = "<appdir>";
// These are stored in the settings as they stand; nothing here expands "<appdir>" or "~". The
// extern declarations in the header give the constants external linkage, which const objects
// otherwise lack.
const char* const first_run_texture_paths[3] = {"./", "<appdir>/textures/", "~/games/spacegame/"};

namespace {

// Recursive because locked functions call each other: open_settings calls save_settings, and
// holders of a settings_access call read_texture_paths.
std::recursive_mutex settings_mutex;
// Both guarded by settings_mutex.
wxFileConfig* settings_object = nullptr;
// Empty means there is nowhere to save, and save_settings then returns false.
std::string user_path;

// stat follows symbolic links, so a link to a regular file counts; a folder of that name does not.
bool file_exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Keeps the trailing slash so that a file name can be appended: "/opt/app/bin" gives "/opt/app/".
// Empty when the link cannot be read.
std::string executable_folder() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero; the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  std::string exe(buf, static_cast<std::size_t>(n));
  std::size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// mkdir -p for the folders above a file.
bool make_parent_folders(const std::string& file) {
  std::size_t slash = file.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  std::string dir = file.substr(0, slash);
  // Starts at 1 to skip the leading slash and stops at each later slash and at the end. For
  // "/a/b/c.ini" it makes "/a" and then "/a/b".
  for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
    if (pos != dir.size() && dir[pos] != '/') continue;
    std::string part = dir.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  // EEXIST is also reported when a plain file has that name, so the last part is checked to be a
  // folder.
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The toolkit's parser trips an assertion (a dialog in the program) on a
// key line without a name ("=value"); such a line holds nothing a reader
// could ask for, so it is dropped before parsing.
std::string without_nameless_keys(const std::string& text) {
  // Lines are copied with their own endings: "a=1\n =x\nb=2" becomes "a=1\nb=2". Blank lines are
  // kept.
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    std::size_t next = end == std::string::npos ? text.size() : end + 1;
    // "\r\n" is one ending; taken apart, a dropped line would leave its "\n" behind as an empty
    // line.
    if (end != std::string::npos && text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    std::size_t first = text.find_first_not_of(" \t", pos);
    bool nameless = first != std::string::npos && first < (end == std::string::npos ? text.size() : end) &&
                    text[first] == '=';
    if (!nameless) out.append(text, pos, next - pos);
    pos = next;
  }
  return out;
}

// The caller owns the result. A file that cannot be opened reads as empty text and gives an empty
// object, not an error. The parser takes in the whole stream in the constructor, so the local
// buffer may go afterwards.
wxFileConfig* read_config_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes = without_nameless_keys(
      std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  wxMemoryInputStream stream(bytes.data(), bytes.size());
  return new wxFileConfig(stream, wxConvAuto());
}

// An object made from a stream has no file name of its own, so Flush on it writes nothing to disk.
wxFileConfig* empty_config() {
  wxMemoryInputStream stream("", 0);
  return new wxFileConfig(stream, wxConvAuto());
}

// The toolkit deletes the global settings object itself when the
// application object exits; an object that is no longer installed is
// therefore not ours to delete any more.
void release_object() {
  if (settings_object && wxConfigBase::Get(false) == settings_object) {
    // Uninstalled before the delete, so the global pointer never refers to a deleted object.
    wxConfigBase::Set(nullptr);
    delete settings_object;
  }
  settings_object = nullptr;
}

// Takes ownership of config. The old object must be released before settings_object is
// overwritten, or it could no longer be found and deleted.
void install(wxFileConfig* config, const std::string& path) {
  release_object();
  settings_object = config;
  user_path = path;
  // Keeps wxConfigBase::Get from creating a default object of its own when none is installed.
  wxConfigBase::DontCreateOnDemand();
  wxConfigBase::Set(config);
}

void write_first_run_keys(wxConfigBase& c) {
  // With recording on, every read of an absent key writes its default: this
  // is how the first run fills the file.
  c.SetRecordDefaults(true);
  c.SetPath("/tpaths/");
  c.ReadLong("numpaths", 3);
  for (int i = 0; i < 3; ++i) c.Read(wxString::Format("path%d", i), wxString::FromUTF8(first_run_texture_paths[i]));
  c.SetPath("/convoptions/");
  // A new file starts at 20, while the readers fall back to 1.0 when an existing file lacks the
  // key.
  c.ReadDouble("cobscale", 20.0);
  c.ReadLong("use_geometry_filter", 1);
  c.SetPath("/gr_options/");
  c.ReadLong("use_vertex_buffer_objects", 0);
  c.SetPath("/");
  c.Flush();
  // Left on, recording would make later reads of absent keys add their fallbacks to the object.
  c.SetRecordDefaults(false);
}

}  // namespace

settings_location default_settings_location() {
  settings_location where;
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Relative values are to be ignored, so a stray setting never lands the
  // file in whatever folder the program happens to run in.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.config";
  }
  // With neither variable usable the path stays empty, and the settings live in memory only.
  if (!base.empty()) where.user_path = base + "/hfg2/hfg2.ini";
  std::string exe = executable_folder();
  if (!exe.empty()) where.beside_executable = exe + "hfg2.ini";
  return where;
}

bool open_settings(const settings_location& where) {
  std::lock_guard<std::recursive_mutex> lock(settings_mutex);
  if (file_exists(where.user_path)) {
    install(read_config_file(where.user_path), where.user_path);
    return true;
  }
  if (file_exists(where.beside_executable)) {
    // Read from one place but tied to the user's path, so a save never goes back to the
    // executable's folder.
    install(read_config_file(where.beside_executable), where.user_path);
    return true;
  }
  install(empty_config(), where.user_path);
  write_first_run_keys(*settings_object);
  return save_settings();
}

bool save_settings() {
  std::lock_guard<std::recursive_mutex> lock(settings_mutex);
  if (!settings_object || user_path.empty()) return false;
  wxMemoryOutputStream out;
  // Serialised to memory first, so a failure here comes before any file is touched.
  if (!settings_object->Save(out, wxConvUTF8)) return false;
  std::vector<std::uint8_t> bytes(out.GetLength());
  if (!bytes.empty()) out.CopyTo(bytes.data(), bytes.size());
  if (!make_parent_folders(user_path)) return false;
  return write_file_atomically(user_path, bytes);
}

void close_settings() {
  std::lock_guard<std::recursive_mutex> lock(settings_mutex);
  release_object();
  // With the path gone, save_settings returns false until the next open_settings, even if a
  // settings_access has made a new empty object meanwhile.
  user_path.clear();
}

std::string settings_user_path() {
  std::lock_guard<std::recursive_mutex> lock(settings_mutex);
  return user_path;
}

settings_access::settings_access() : lock_(settings_mutex) {}

wxConfigBase& settings_access::config() {
  // Another installed object, or none, means the toolkit has taken ours away, so the pointer is
  // dropped without a delete. The empty replacement below keeps the user's path.
  if (settings_object && wxConfigBase::Get(false) != settings_object) settings_object = nullptr;
  if (!settings_object) install(empty_config(), user_path);
  return *settings_object;
}

long settings_access::read_long(const wxString& group, const wxString& key, long fallback) {
  wxConfigBase& c = config();
  // Groups are passed as absolute paths, so it does not matter which group the previous call left
  // current.
  c.SetPath(group);
  long v = fallback;
  if (!c.Read(key, &v, fallback)) v = fallback;
  return v;
}

double settings_access::read_double(const wxString& group, const wxString& key, double fallback) {
  wxConfigBase& c = config();
  c.SetPath(group);
  double v = fallback;
  if (!c.Read(key, &v, fallback) || !std::isfinite(v)) v = fallback;
  return v;
}

wxString settings_access::read_string(const wxString& group, const wxString& key, const wxString& fallback) {
  wxConfigBase& c = config();
  c.SetPath(group);
  return c.Read(key, fallback);
}

void settings_access::write(const wxString& group, const wxString& key, long value) {
  wxConfigBase& c = config();
  c.SetPath(group);
  c.Write(key, value);
}

void settings_access::write(const wxString& group, const wxString& key, double value) {
  wxConfigBase& c = config();
  c.SetPath(group);
  c.Write(key, value);
}

void settings_access::write(const wxString& group, const wxString& key, const wxString& value) {
  wxConfigBase& c = config();
  c.SetPath(group);
  c.Write(key, value);
}

std::vector<std::string> read_texture_paths() {
  settings_access s;
  long n = s.read_long("/tpaths/", "numpaths", 0);
  // The count is clamped before reserve, where a negative one would turn into a huge size: -1
  // gives 0 and 1000 gives 256.
  if (n < 0) n = 0;
  if (n > max_texture_paths) n = max_texture_paths;
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(n));
  // An absent entry is kept as an empty string, so positions match key numbers: with path1 missing
  // from three, the result is path0, "", path2.
  for (long i = 0; i < n; ++i)
    paths.push_back(s.read_string("/tpaths/", wxString::Format("path%ld", i), wxString()).utf8_str().data());
  return paths;
}

conversion_options read_conversion_options() {
  settings_access s;
  conversion_options o;
  o.cob_scale = s.read_double("/convoptions/", "cobscale", 1.0);
  o.use_geometry_filter = s.read_long("/convoptions/", "use_geometry_filter", 1) == 1;
  // Any nonzero value mirrors, while the filter above needs exactly 1: a stored 2 turns mirroring
  // on and the filter off.
  o.mirror_x = s.read_long("/collada_options/", "mirror_x", 0) != 0;
  o.mirror_y = s.read_long("/collada_options/", "mirror_y", 0) != 0;
  o.mirror_z = s.read_long("/collada_options/", "mirror_z", 0) != 0;
  long helpers = s.read_long("/collada_options/", "export_helpers", 1);
  long props = s.read_long("/collada_options/", "export_properties_as_helpers", 0);
  // The exporter takes ints; a value beyond them is not one the program wrote.
  o.export_helpers = helpers < INT_MIN || helpers > INT_MAX ? 1 : static_cast<int>(helpers);
  // Where long is wider than int, a value such as 5000000000 falls back to the default of an
  // absent key instead of being cut to its low bits.
  o.export_properties_as_helpers = props < INT_MIN || props > INT_MAX ? 0 : static_cast<int>(props);
  return o;
}
