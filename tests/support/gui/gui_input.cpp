/*
 * Sends synthetic mouse and keyboard input through wxUIActionSimulator, then pumps the event loop
 * so that handlers get a chance to run before the helper returns. Every sender first passes
 * owns_display, click by way of move_mouse_to. The result tells whether the simulator accepted the
 * input, not whether a widget reacted.
 */
#include "support/gui/gui_input.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <cstdlib>

#include "support/gui/gui_harness.h"

namespace gui_test {

bool owns_display() {
  if (std::getenv("HFG2_OWNS_DISPLAY")) return true;
  ADD_FAILURE() << "simulated input needs a display of its own: register the test with DISPLAY SERIAL";
  return false;
}

bool move_mouse_to(wxWindow& window, const wxPoint& offset) {
  if (!owns_display()) return false;
  const wxSize size = window.GetSize();
  // A 200 by 40 window gives (100, 20); an explicit offset of (-1, -1) means the same as none.
  const wxPoint local = offset == wxDefaultPosition ? wxPoint(size.x / 2, size.y / 2) : offset;
  wxUIActionSimulator sim;
  const bool ok = sim.MouseMove(window.ClientToScreen(local));
  pump(30);
  return ok;
}

bool click(wxWindow& window, const wxPoint& offset) {
  if (!move_mouse_to(window, offset)) return false;
  wxUIActionSimulator sim;
  const bool ok = sim.MouseClick();
  pump(50);
  return ok;
}

bool type_text(const std::string& ascii) {
  if (!owns_display()) return false;
  wxUIActionSimulator sim;
  const bool ok = sim.Text(ascii.c_str());
  pump(50);
  return ok;
}

bool press_key(int keycode, int modifiers) {
  if (!owns_display()) return false;
  wxUIActionSimulator sim;
  const bool ok = sim.Char(keycode, modifiers);
  pump(50);
  return ok;
}

}  // namespace gui_test
