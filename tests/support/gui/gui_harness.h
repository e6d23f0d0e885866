// The toolkit under a display for GUI tests. Linking the OBJECT library
// hfg2_gui_test_support registers a GoogleTest environment that starts wx once
// for the whole binary (wxEntryStart + OnInit of the application object),
// turns every wx assertion into a test failure and loads the PNG handler.
//
//   TEST(my_panel, shows) {
//     wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t");
//     ...; frame->Show();
//     ASSERT_TRUE(gui_test::pump_until([&] { return frame->IsShownOnScreen(); }));
//     gui_test::save_screenshot(*frame, "my_panel");   // HFG2_SCREENSHOTS/my_panel.png
//     frame->Destroy(); gui_test::pump();
//   }
//
// The application object comes from a factory (default: a bare wxApp whose
// OnInit returns true). A test binary that wants the program's own
// application installs one during static initialisation:
//   static const bool use_app = (gui_test::set_app_factory([] { return new HFG2_App; }), true);
#pragma once

#include <wx/app.h>
#include <wx/window.h>

#include <functional>
#include <string>

namespace gui_test {

using app_factory = std::function<wxApp*()>;

// Replaces the factory (before the tests start); returns the previous one.
app_factory set_app_factory(app_factory factory);

// Whether the environment started the toolkit.
bool started();

// Runs the event loop for `ms` milliseconds (pending events, idle, paints).
void pump(int ms = 50);
// Pumps until `done` is true or `timeout_ms` have passed; returns `done()`.
bool pump_until(const std::function<bool()>& done, int timeout_ms = 3000);

// Copies what `window` shows on the screen (read back from the X server)
// into <folder>/<name>.png; false
// when the window is not shown or the file cannot be written.
bool save_screenshot_to(wxWindow& window, const std::string& folder, const std::string& name);

#ifdef HFG2_SCREENSHOTS
// The same into the test's screenshot folder (hfg2_test(... SCREENSHOTS name)).
inline bool save_screenshot(wxWindow& window, const std::string& name) {
  return save_screenshot_to(window, HFG2_SCREENSHOTS, name);
}
#endif

// Counts the wx assertions seen so far (each also failed its test).
int assertion_count();

}  // namespace gui_test
