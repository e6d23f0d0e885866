// The colour sets of the 3D view's points: for each kind of point one
// colour for the lists that are not selected, one for the selected list
// and one for the selected point; an eleventh set holds the colours of the
// wireframe overlays. Loaded from the settings file at start-up and after
// the colour options dialog.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

struct color_rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const color_rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  bool operator!=(const color_rgba& o) const { return !(*this == o); }
};

struct color_options {
  color_rgba unselected;     // points of the lists that are not selected
  color_rgba selected_list;  // the other points of the selected list
  color_rgba selected_item;  // the selected point
  bool operator==(const color_options& o) const {
    return unselected == o.unselected && selected_list == o.selected_list && selected_item == o.selected_item;
  }
  bool operator!=(const color_options& o) const { return !(*this == o); }
};

// Set indices, in the order of the settings prefixes below.
enum color_set_index {
  COLOR_GPNT, COLOR_MPNT, COLOR_FUEL, COLOR_GLOW, COLOR_SPCL, COLOR_TGUN,
  COLOR_PATH, COLOR_EYE, COLOR_DOCK, COLOR_ACEN, COLOR_OVERLAY,
};
const int color_set_count = 11;

// The live sets, holding the compiled-in defaults until load_editor_colors.
// In the overlay set: unselected = outline of the active subobject,
// selected_list = outline of the highlighted texture's faces,
// selected_item = the shield mesh. GUI thread only.
extern color_options editor_colors[color_set_count];
// A copy of the compiled-in sets, made once before anything is read.
extern color_options default_editor_colors[color_set_count];
extern bool default_editor_colors_saved;

// Titles ("Gun Points" ...) through the translation lookup, and the
// settings prefixes ("GPNT/" ...) under "/gr_options/editor_colors/".
wxString color_set_label(int set);
extern const char* const color_set_keys[color_set_count];
// The three button labels of a set: Unselected, Selected List, Selected
// Item; for the overlay set Subobjects, Textures, Shields.
wxString color_button_label(int set, int slot);

void store_default_editor_colors();
// Reads the nine keys of `set` ("unselected/R" ... "selected/item/B"),
// each defaulting to the same component of default_editor_colors; keeps
// the low byte of each value, alpha 255. A set index outside 0..10 leaves
// the colours alone.
void load_color_set(color_rgba* unselected, color_rgba* selected_list, color_rgba* selected_item, int set);
// store_default_editor_colors once, then every set from the settings.
void load_editor_colors();
// The nine keys of one set, as integers 0..255 (no save of the file).
void write_color_set(const color_options& colors, int set);
// All 99 keys; then the live sets follow the settings (load_editor_colors).
void write_editor_colors(const color_options sets[color_set_count]);

// The text colour on a button of background c: each of R, G, B plus 128
// modulo 255, alpha 255.
color_rgba contrast_color(const color_rgba& c);
