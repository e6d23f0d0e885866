/*
 * Moves the preferences between a plain struct and the shared settings object. read_preferences
 * fills the struct key by key, with a default for each absent key, and write_preferences puts it
 * back under the same groups and keys. Each holds one settings_access from start to end, so
 * another thread using that lock sees the list and the options change together. The COB factor
 * travels as text, so what was typed is what gets stored.
 */
#include "app/core/preferences_store.h"

#include <charconv>
#include <cmath>

#include "app/core/settings.h"

namespace {

const char* const rgb_keys[3] = {"R", "G", "B"};

// The fallback applies to each component on its own. The mask wraps instead of clamping: 300
// becomes 44, 256 becomes 0 and -1 becomes 255. Alpha is not stored and reads as 255.
color_rgba read_color(settings_access& s, const wxString& group, long fallback) {
  long c[3];
  for (int i = 0; i < 3; ++i) c[i] = s.read_long(group, rgb_keys[i], fallback) & 0xFF;
  return color_rgba{static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]),
                    static_cast<std::uint8_t>(c[2]), 255};
}

void write_color(settings_access& s, const wxString& group, const color_rgba& c) {
  s.write(group, rgb_keys[0], static_cast<long>(c.r));
  s.write(group, rgb_keys[1], static_cast<long>(c.g));
  s.write(group, rgb_keys[2], static_cast<long>(c.b));
}

long flag(bool on) { return on ? 1 : 0; }

// Two decimals and a '.', whatever LC_NUMERIC says (the toolkit's own
// "C" formatting follows the process locale here).
wxString two_decimals(float v) {
  // The largest float has 39 digits before the point, so sign, point and two decimals need at most
  // 43 characters.
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, static_cast<double>(v),
                                               std::chars_format::fixed, 2);
  if (r.ec != std::errc()) return wxString("1.00");
  // to_chars writes no terminating zero, so the length has to come from r.ptr.
  return wxString::FromAscii(text, static_cast<size_t>(r.ptr - text));
}

}  // namespace

preferences_values read_preferences() {
  preferences_values v;
  settings_access s;
  // read_texture_paths takes its own settings_access while s holds the lock; this works only
  // because the mutex is recursive.
  for (const std::string& p : read_texture_paths()) v.folders.push_back(wxString::FromUTF8(p.c_str()));
  const double scale = s.read_double("/convoptions/", "cobscale", 1.0);
  v.cob_scale = two_decimals(static_cast<float>(scale));
  v.geometry_filter = s.read_long("/convoptions/", "use_geometry_filter", 1) == 1;
  v.vertex_buffers = s.read_long("/gr_options/", "use_vertex_buffer_objects", 0) == 1;
  v.ambient = read_color(s, "/gr_options/ambient/", 25);
  v.diffuse = read_color(s, "/gr_options/diffuse/", 230);
  v.export_helpers = s.read_long("/collada_options/", "export_helpers", 1) == 1;
  v.export_properties = s.read_long("/collada_options/", "export_properties_as_helpers", 0) == 1;
  v.mirror_x = s.read_long("/collada_options/", "mirror_x", 0) == 1;
  v.mirror_y = s.read_long("/collada_options/", "mirror_y", 0) == 1;
  v.mirror_z = s.read_long("/collada_options/", "mirror_z", 0) == 1;
  return v;
}

void write_preferences(const preferences_values& v) {
  settings_access s;
  wxConfigBase& c = s.config();
  // Only the keys of the old list go: a count above it is not the
  // program's, and keys beyond the old count were never read.
  long old = s.read_long("/tpaths/", "numpaths", 0);
  if (old < 0) old = 0;
  if (old > max_texture_paths) old = max_texture_paths;
  // DeleteEntry gets bare key names, which are looked up in the current group.
  c.SetPath("/tpaths/");
  // The old entries must go before the new ones are written. Going from 3 folders to 1 deletes
  // path0 to path2 and then writes path0, so no stale path1 or path2 stays in the file. The group
  // itself survives, since a count above 0 means numpaths is still in it.
  for (long i = 0; i < old; ++i) c.DeleteEntry(wxString::Format("path%ld", i), true);
  s.write("/tpaths/", "numpaths", static_cast<long>(v.folders.size()));
  for (std::size_t i = 0; i < v.folders.size(); ++i)
    s.write("/tpaths/", wxString::Format("path%zu", i), v.folders[i]);
  c.Flush();

  write_color(s, "/gr_options/ambient/", v.ambient);
  write_color(s, "/gr_options/diffuse/", v.diffuse);
  s.write("/gr_options/", "use_vertex_buffer_objects", flag(v.vertex_buffers));
  if (!v.cob_scale.empty()) s.write("/convoptions/", "cobscale", v.cob_scale);
  s.write("/convoptions/", "use_geometry_filter", flag(v.geometry_filter));
  s.write("/collada_options/", "export_helpers", flag(v.export_helpers));
  s.write("/collada_options/", "export_properties_as_helpers", flag(v.export_properties));
  s.write("/collada_options/", "mirror_x", flag(v.mirror_x));
  s.write("/collada_options/", "mirror_y", flag(v.mirror_y));
  s.write("/collada_options/", "mirror_z", flag(v.mirror_z));
  // The current group is state of the shared object, so it is put back to the root.
  c.SetPath("/");
  c.Flush();
}

// ToCDouble succeeds only when the whole text is a number, so an empty text and "2.5x" fail.
// Infinity and NaN can parse, which is why isfinite is tested as well.
bool valid_cob_scale(const wxString& text) {
  double v = 0;
  return text.ToCDouble(&v) && std::isfinite(v) && v > 0;
}
