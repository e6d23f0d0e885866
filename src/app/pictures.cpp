/*
 * Turns pictures compiled in as XPM data into wx bitmaps and an icon, and paints the splash
 * picture with drawing calls. The tool pictures and the icon pass through one helper that makes a
 * given background colour transparent; the splash has no mask. Nothing is cached: each call builds
 * its picture anew.
 */
#include "app/pictures.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "model/program_texts.h"

namespace {

#include "app/pictures/tool_grid.xpm"
#include "app/pictures/tool_import.xpm"
#include "app/pictures/tool_lock_x.xpm"
#include "app/pictures/tool_lock_y.xpm"
#include "app/pictures/tool_lock_z.xpm"
#include "app/pictures/tool_new.xpm"
#include "app/pictures/tool_open.xpm"
#include "app/pictures/tool_orthographic.xpm"
#include "app/pictures/tool_perspective.xpm"
#include "app/pictures/tool_plane_xy.xpm"
#include "app/pictures/tool_plane_xz.xpm"
#include "app/pictures/tool_plane_yz.xpm"
#include "app/pictures/tool_redo.xpm"
#include "app/pictures/tool_save.xpm"
#include "app/pictures/tool_solid.xpm"
#include "app/pictures/tool_textured.xpm"
#include "app/pictures/tool_undo.xpm"
#include "app/pictures/tool_wireframe.xpm"
#include "app/pictures/window_icon.xpm"

// Indexed by tool_picture_index, so the order must match that enum; a missing entry at the end
// would still compile and leave a null pointer.
const char* const* const tool_xpms[tool_picture_count] = {
    tool_new_xpm,         tool_open_xpm,        tool_save_xpm,     tool_import_xpm,   tool_undo_xpm,
    tool_redo_xpm,        tool_plane_xz_xpm,    tool_plane_xy_xpm, tool_plane_yz_xpm, tool_lock_x_xpm,
    tool_lock_y_xpm,      tool_lock_z_xpm,      tool_perspective_xpm, tool_orthographic_xpm, tool_grid_xpm,
    tool_textured_xpm,    tool_solid_xpm,       tool_wireframe_xpm};

wxBitmap masked(const char* const* xpm, const wxColour& transparent) {
  wxBitmap b(xpm);
  // The bitmap takes ownership of the new mask.
  if (b.IsOk()) b.SetMask(new wxMask(b, transparent));
  return b;
}

}  // namespace

wxBitmap tool_picture(int index) {
  // tool_picture_count itself is refused too.
  if (index < 0 || index >= tool_picture_count) return wxBitmap();
  return masked(tool_xpms[index], wxColour(212, 208, 200));
}

wxIcon window_icon() {
  wxIcon icon;
  icon.CopyFromBitmap(masked(window_icon_xpm, wxColour(0, 128, 128)));
  return icon;
}

wxBitmap splash_picture() {
  wxBitmap b(640, 480);
  wxMemoryDC dc(b);
  // A dark sky fading to blue, a horizon grid and the program's name.
  dc.GradientFillLinear(wxRect(0, 0, 640, 480), wxColour(10, 14, 30), wxColour(30, 60, 110), wxDOWN);
  dc.SetPen(wxPen(wxColour(70, 110, 170), 1));
  for (int k = -12; k <= 12; ++k) dc.DrawLine(320 + k * 20, 300, 320 + k * 90, 480);
  // The gap grows by 4 each time: y is 300, 306, 316, 330, 348 and so on to 460.
  for (int y = 300, step = 6; y < 480; y += step, step += 4) dc.DrawLine(0, y, 640, y);
  dc.SetPen(wxPen(wxColour(220, 225, 235), 2));
  dc.SetBrush(wxBrush(wxColour(160, 170, 190)));
  const wxPoint hull[] = {{180, 220}, {330, 180}, {470, 215}, {330, 245}};
  dc.DrawPolygon(4, hull);
  dc.SetTextForeground(wxColour(235, 240, 250));
  wxFont big(wxFontInfo(48).Bold().Family(wxFONTFAMILY_SWISS));
  dc.SetFont(big);
  const wxString name = "Hullforge 2";
  wxSize s = dc.GetTextExtent(name);
  dc.DrawText(name, (640 - s.x) / 2, 70);
  dc.SetFont(wxFontInfo(11).Family(wxFONTFAMILY_SWISS));
  const wxString version = wxString::FromUTF8(version_string.c_str());
  s = dc.GetTextExtent(version);
  dc.DrawText(version, (640 - s.x) / 2, 150);
  // Releases the bitmap from the DC before the caller gets it.
  dc.SelectObject(wxNullBitmap);
  return b;
}
