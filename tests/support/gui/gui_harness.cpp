/*
 * Brings wx up once before the first test and takes it down after the last, without entering its
 * main loop. Tests therefore drive events themselves through pump and pump_until, and
 * save_screenshot_to pumps too before it copies. The factory, the started flag and the assertion
 * count sit in function-local statics, so they are ready at their first use, even during static
 * initialisation of another source file.
 */
#include "support/gui/gui_harness.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

namespace gui_test {
namespace {

class test_app : public wxApp {
 public:
  bool OnInit() override { return true; }
};

app_factory& factory() {
  static app_factory f = [] { return static_cast<wxApp*>(new test_app); };
  return f;
}

bool& started_flag() {
  static bool s = false;
  return s;
}

int& assertions() {
  static int n = 0;
  return n;
}

void fail_on_assert(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
  ++assertions();
  ADD_FAILURE() << "wx assertion " << cond.utf8_str().data() << " in " << func.utf8_str().data() << " at "
                << file.utf8_str().data() << ":" << line << ": " << msg.utf8_str().data();
}

class gui_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static because wx takes argc by reference and holds on to argv after SetUp returns.
    static int argc = 1;
    static char name[] = "hfg2_gui_test";
    static char* argv[] = {name, nullptr};
    // Comes before wxEntryStart, which uses an application object that is already set instead of
    // making one.
    wxApp::SetInstance(factory()());
    ASSERT_TRUE(wxEntryStart(argc, argv)) << "no display (run under xvfb-run)";
    // A failed toolkit assertion would open a dialog and block the run.
    wxSetAssertHandler(fail_on_assert);
    ASSERT_TRUE(wxTheApp->CallOnInit());
    // An application's own OnInit may have added the handler already; wxImage owns the new one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    // Reached only when both assertions passed, because ASSERT_TRUE returns from SetUp; TearDown
    // relies on this.
    started_flag() = true;
  }
  void TearDown() override {
    if (!started_flag()) return;
    wxEntryCleanup();
    started_flag() = false;
  }
};

::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new gui_environment);

}  // namespace

app_factory set_app_factory(app_factory f) {
  app_factory old = std::move(factory());
  factory() = std::move(f);
  return old;
}

bool started() { return started_flag(); }

int assertion_count() { return assertions(); }

void pump(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Runs at least one pass, so pump(0) still handles what is pending.
  do {
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase::GetActive()) wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
    else wxYield();
    wxTheApp->ProcessIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < end);
}

bool pump_until(const std::function<bool()>& done, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    // Asks once more at the deadline, as the last pump may have made it true.
    if (std::chrono::steady_clock::now() >= end) return done();
    pump(5);
  }
  return true;
}

bool save_screenshot_to(wxWindow& window, const std::string& folder, const std::string& name) {
  if (!window.IsShownOnScreen()) return false;
  pump(30);
  const wxRect r = window.GetScreenRect();
  if (r.width <= 0 || r.height <= 0) return false;
  wxBitmap bitmap(r.width, r.height, 24);
  {
    // The inner block ends the memory DC's hold on the bitmap before it is converted.
    wxMemoryDC memory(bitmap);
    // The window's own drawable, read back from the server: a blit from the
    // screen DC returns a stale picture under GTK 3.
    wxWindowDC source(&window);
    memory.Blit(0, 0, r.width, r.height, &source, 0, 0);
  }
  // The error is dropped: without the folder SaveFile fails and gives false.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = folder + "/" + name + ".png";
  return bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
}

}  // namespace gui_test
