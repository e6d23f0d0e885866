/*
 * Keeps the live colour table in step with the settings. The first load_editor_colors copies the
 * compiled-in table to default_editor_colors, then overwrites the live table with what
 * load_color_set reads, with that copy supplying the values of missing keys. write_editor_colors
 * stores the sets and then reloads, so the live table changes by reading back and not directly
 * from the argument. Reading and writing build their keys from the same group, set and slot
 * strings.
 */
#include "app/core/color_sets.h"

#include <wx/translation.h>

#include "app/core/settings.h"

namespace {

constexpr color_rgba rgb(int r, int g, int b) {
  return color_rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}

// Kept untranslated here, since color_set_label does the lookup at each call. The order must match
// color_set_index.
const char* const labels[color_set_count] = {
    "Gun Points", "Missile Points", "Thruster Points", "Glow Points", "Special Points", "Turrets",
    "Paths",      "Eye Points",     "Dock Points",     "ACEN Point",  "Wireframe Overlays"};

const char* const group = "/gr_options/editor_colors/";
// The order matches the pointer arrays in load_color_set and write_color_set. Set 0 with slot 1
// gives the group followed by "GPNT/selected/list/", under which R, G and B are kept.
const char* const slot_keys[3] = {"unselected/", "selected/list/", "selected/item/"};

}  // namespace

color_options editor_colors[color_set_count] = {
    {rgb(64, 64, 64), rgb(128, 64, 64), rgb(255, 192, 192)},     // GPNT
    {rgb(64, 64, 64), rgb(128, 64, 64), rgb(255, 192, 192)},     // MPNT
    {rgb(64, 64, 92), rgb(64, 64, 192), rgb(192, 192, 255)},     // FUEL
    {rgb(64, 64, 92), rgb(64, 64, 192), rgb(192, 192, 255)},     // GLOW
    {rgb(64, 64, 32), rgb(92, 92, 64), rgb(255, 255, 128)},      // SPCL
    {rgb(64, 64, 64), rgb(128, 92, 128), rgb(255, 128, 255)},    // TGUN
    {rgb(1, 0, 0), rgb(16, 0, 0), rgb(64, 32, 32)},              // PATH
    {rgb(92, 64, 64), rgb(64, 92, 64), rgb(225, 225, 255)},      // EYE
    {rgb(48, 48, 32), rgb(128, 128, 32), rgb(128, 255, 128)},    // DOCK
    {rgb(255, 128, 128), rgb(255, 128, 128), rgb(255, 128, 128)},  // ACEN
    {rgb(255, 255, 255), rgb(255, 200, 200), rgb(64, 64, 0)},    // OVERLAY
};
color_options default_editor_colors[color_set_count];
bool default_editor_colors_saved = false;

const char* const color_set_keys[color_set_count] = {"GPNT/", "MPNT/", "FUEL/", "GLOW/", "SPCL/",   "TGUN/",
                                                     "PATH/", "EYE/",  "DOCK/", "ACEN/", "OVERLAY/"};

wxString color_set_label(int set) {
  if (set < 0 || set >= color_set_count) return wxString();
  return wxGetTranslation(labels[set]);
}

wxString color_button_label(int set, int slot) {
  static const char* const points[3] = {"Unselected", "Selected List", "Selected Item"};
  static const char* const overlays[3] = {"Subobjects", "Textures", "Shields"};
  if (slot < 0 || slot > 2) return wxString();
  // A set other than COLOR_OVERLAY, even one out of range, gets the point labels; only the slot is
  // checked.
  return wxGetTranslation(set == COLOR_OVERLAY ? overlays[slot] : points[slot]);
}

void store_default_editor_colors() {
  for (int i = 0; i < color_set_count; ++i) default_editor_colors[i] = editor_colors[i];
  default_editor_colors_saved = true;
}

void load_color_set(color_rgba* unselected, color_rgba* selected_list, color_rgba* selected_item, int set) {
  if (set < 0 || set >= color_set_count) return;
  // Until store_default_editor_colors has run these components are all 0, so a missing key would
  // read as 0.
  const color_options& d = default_editor_colors[set];
  const color_rgba* defaults[3] = {&d.unselected, &d.selected_list, &d.selected_item};
  color_rgba* out[3] = {unselected, selected_list, selected_item};
  wxString prefix = wxString(group) + color_set_keys[set];
  settings_access s;
  for (int k = 0; k < 3; ++k) {
    wxString g = prefix + slot_keys[k];
    color_rgba c;
    // Values outside 0..255 wrap and are not clamped: 256 becomes 0, 300 becomes 44 and -1 becomes
    // 255.
    c.r = static_cast<std::uint8_t>(s.read_long(g, "R", defaults[k]->r) & 0xFF);
    c.g = static_cast<std::uint8_t>(s.read_long(g, "G", defaults[k]->g) & 0xFF);
    c.b = static_cast<std::uint8_t>(s.read_long(g, "B", defaults[k]->b) & 0xFF);
    c.a = 255;
    // A caller may pass null for a slot it does not want.
    if (out[k]) *out[k] = c;
  }
}

void load_editor_colors() {
  // Must precede the loop and happen once: a copy made after a load would turn the user's colours
  // into the defaults.
  if (!default_editor_colors_saved) store_default_editor_colors();
  for (int i = 0; i < color_set_count; ++i) {
    color_options& c = editor_colors[i];
    load_color_set(&c.unselected, &c.selected_list, &c.selected_item, i);
  }
}

void write_color_set(const color_options& colors, int set) {
  if (set < 0 || set >= color_set_count) return;
  const color_rgba* in[3] = {&colors.unselected, &colors.selected_list, &colors.selected_item};
  wxString prefix = wxString(group) + color_set_keys[set];
  settings_access s;
  for (int k = 0; k < 3; ++k) {
    wxString g = prefix + slot_keys[k];
    s.write(g, "R", static_cast<long>(in[k]->r));
    s.write(g, "G", static_cast<long>(in[k]->g));
    s.write(g, "B", static_cast<long>(in[k]->b));
  }
}

void write_editor_colors(const color_options sets[color_set_count]) {
  for (int i = 0; i < color_set_count; ++i) write_color_set(sets[i], i);
  // Alpha has no key, so the live sets end up with alpha 255 whatever the argument held.
  load_editor_colors();
}

color_rgba contrast_color(const color_rgba& c) {
  // The sum is computed as int, so it cannot overflow a byte: 64 gives 192, 127 gives 0, and 255
  // gives 383 % 255 = 128.
  return color_rgba{static_cast<std::uint8_t>((c.r + 128) % 255), static_cast<std::uint8_t>((c.g + 128) % 255),
                    static_cast<std::uint8_t>((c.b + 128) % 255), 255};
}
