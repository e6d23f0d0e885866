// What the preferences dialog shows and stores: the texture folders, the
// COB and COLLADA options, the vertex-buffer switch and the two light
// colours, read from and written to the settings object.
#pragma once

#include <vector>

#include <wx/string.h>

#include "app/core/color_sets.h"

struct preferences_values {
  std::vector<wxString> folders;    // "/tpaths/" path0 ...
  wxString cob_scale;               // as shown: "20.00"; written as typed when not empty
  bool geometry_filter = true;      // "/convoptions/" "use_geometry_filter" == 1
  bool vertex_buffers = false;      // "/gr_options/" "use_vertex_buffer_objects" == 1
  color_rgba ambient{25, 25, 25, 255};     // "/gr_options/ambient/" R G B
  color_rgba diffuse{230, 230, 230, 255};  // "/gr_options/diffuse/" R G B
  bool export_helpers = true;       // "/collada_options/" ... == 1
  bool export_properties = false;
  bool mirror_x = false, mirror_y = false, mirror_z = false;
};

// The stored values; a check box is ticked only for a stored 1, a colour
// keeps the low byte of each component, and the COB factor shows with two
// decimals and a '.' whatever the locale ("1.00" when absent).
preferences_values read_preferences();

// Stores `v`: the old "path0" ... "path(n-1)" go first (n the old
// "numpaths", 0 to 256), then the new count and list; the COB factor only
// when its text is not empty, exactly as typed; flags as 1 or 0. The object
// is flushed, the file not written (save_settings does that).
void write_preferences(const preferences_values& v);

// A COB scaling factor the converters can use: a finite number above 0,
// written with a '.' ("2.5", not "2,5").
bool valid_cob_scale(const wxString& text);
