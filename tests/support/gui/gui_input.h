// Simulated keyboard and mouse for display tests that own their X server
// (hfg2_test(... DISPLAY SERIAL), which sets HFG2_OWNS_DISPLAY). Each helper
// fails the test and does nothing when the display is shared, because other
// windows would steal the keys.
//
//   ASSERT_TRUE(gui_test::click(*field));          // left click in its middle
//   gui_test::type_text("1:2:3");
//   gui_test::press_key(WXK_TAB);
//   gui_test::pump_until([&] { return !log.entries.empty(); });
#pragma once

#include <wx/defs.h>
#include <wx/window.h>

#include <string>

namespace gui_test {

// Whether HFG2_OWNS_DISPLAY is set; fails the test when it is not.
bool owns_display();

bool move_mouse_to(wxWindow& window, const wxPoint& offset = wxDefaultPosition);
// Left click at `offset` within the window (its middle by default).
bool click(wxWindow& window, const wxPoint& offset = wxDefaultPosition);
bool type_text(const std::string& ascii);
bool press_key(int keycode, int modifiers = wxMOD_NONE);

}  // namespace gui_test
