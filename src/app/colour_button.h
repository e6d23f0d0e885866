// A button that shows a colour: its background is the colour, its label
// the contrast colour, and a small swatch beside the label shows it too
// where the theme paints no button backgrounds.
#pragma once

#include <wx/button.h>

#include "app/core/color_sets.h"

void show_colour(wxButton& button, const color_rgba& colour);
// The colour the button holds (its background, alpha too).
color_rgba shown_colour(const wxButton& button);
// The colour chooser, started at the button's colour and captioned with its
// label; a chosen colour is shown on the button. False when cancelled.
bool choose_button_colour(wxWindow* parent, wxButton& button);
