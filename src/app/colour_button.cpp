/*
 * The button's own background colour serves as the stored value: show_colour sets it, shown_colour
 * reads it back, and choose_button_colour starts from it and hands the user's choice to
 * show_colour.
 */
#include "app/colour_button.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "app/file_chooser.h"

namespace {

wxColour to_wx(const color_rgba& c) { return wxColour(c.r, c.g, c.b, c.a); }

wxBitmap swatch(const wxColour& c) {
  wxBitmap b(12, 12);
  wxMemoryDC dc(b);
  dc.SetBackground(wxBrush(c));
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(0, 0, 12, 12);
  // Detaches the bitmap from the device context, so that the drawing is complete before the bitmap
  // is returned.
  dc.SelectObject(wxNullBitmap);
  return b;
}

}  // namespace

void show_colour(wxButton& button, const color_rgba& colour) {
  button.SetBackgroundColour(to_wx(colour));
  button.SetForegroundColour(to_wx(contrast_color(colour)));
  button.SetBitmap(swatch(to_wx(colour)));
  button.Refresh();
}

color_rgba shown_colour(const wxButton& button) {
  const wxColour c = button.GetBackgroundColour();
  return color_rgba{c.Red(), c.Green(), c.Blue(), c.Alpha()};
}

bool choose_button_colour(wxWindow* parent, wxButton& button) {
  const wxColour chosen = choose_colour(parent, button.GetBackgroundColour(), button.GetLabel());
  // A cancelled chooser yields an invalid colour, and the button then keeps the one it had.
  if (!chosen.IsOk()) return false;
  show_colour(button, color_rgba{chosen.Red(), chosen.Green(), chosen.Blue(), chosen.Alpha()});
  return true;
}
