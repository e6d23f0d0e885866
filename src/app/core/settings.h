// The settings file hfg2.ini: where it lives, what a first run writes, the
// one lock around every use of the settings object, and the whole-file save.
//
// The object is installed as the toolkit's global settings object, but
// nothing may use it except through settings_access: the open and save
// workers read it while the GUI thread writes it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <wx/confbase.h>
#include <wx/string.h>

struct settings_location {
  // The user's copy: always the one written.
  std::string user_path;
  // A copy beside the executable: read only, and only when the user's copy
  // does not exist; the next save creates the user's copy from it.
  std::string beside_executable;
};

// $XDG_CONFIG_HOME/hfg2/hfg2.ini (or ~/.config/hfg2/hfg2.ini), then
// hfg2.ini in the executable's folder.
settings_location default_settings_location();

// The first-run texture folders. "<appdir>" at the start of a folder stands
// for the program's working folder when the textures are searched.
extern const char* const appdir_marker;  // "<appdir>"
extern const char* const first_run_texture_paths[3];

// Reads the settings file (the user's copy, else the one beside the
// executable) and installs it. When neither exists this is the first run:
// the first-run keys are written and the user's copy is created. Replaces
// any object opened before. False only when a first-run file could not be
// written; the settings then stay in memory.
bool open_settings(const settings_location& where = default_settings_location());

// Writes the whole settings object to the user's copy through a temporary
// file and a rename, creating its folder when needed, so that a crash or a
// full disk never leaves a cut file behind. False when nothing was written
// (the old file is untouched); the caller decides how to tell the user.
bool save_settings();

// Uninstalls and deletes the settings object.
void close_settings();

// The user's copy that save_settings writes; empty before open_settings.
std::string settings_user_path();

// Exclusive use of the settings object for as long as it lives. Hold one
// around every sequence of SetPath and Read or Write calls. The lock is
// recursive, so helpers that take their own access may be called inside.
// Without open_settings, an empty object that lives in memory only is used.
class settings_access {
 public:
  settings_access();
  settings_access(const settings_access&) = delete;
  settings_access& operator=(const settings_access&) = delete;

  wxConfigBase& config();
  wxConfigBase* operator->() { return &config(); }

  // Reads `key` of `group` ("/convoptions/"); `fallback` when the key is
  // absent or does not read as a number. Doubles that are not finite count
  // as absent too.
  long read_long(const wxString& group, const wxString& key, long fallback);
  double read_double(const wxString& group, const wxString& key, double fallback);
  wxString read_string(const wxString& group, const wxString& key, const wxString& fallback);
  void write(const wxString& group, const wxString& key, long value);
  void write(const wxString& group, const wxString& key, double value);
  void write(const wxString& group, const wxString& key, const wxString& value);

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

// Texture folders ("/tpaths/"): "numpaths" entries "path0", "path1", ...
// as UTF-8 text. A negative count reads as none, and no more than
// max_texture_paths are read, whatever the file says.
const int max_texture_paths = 256;
std::vector<std::string> read_texture_paths();

// What the open and save workers pass to the converters, read under one
// lock. Defaults are those of absent keys.
struct conversion_options {
  double cob_scale = 1.0;             // "/convoptions/" "cobscale"
  bool use_geometry_filter = true;    // "use_geometry_filter" == 1
  bool mirror_x = false, mirror_y = false, mirror_z = false;  // "/collada_options/" != 0
  int export_helpers = 1;             // passed on as stored
  int export_properties_as_helpers = 0;
};
conversion_options read_conversion_options();
