#include "app/hfg2_app.h"

#include <clocale>

#include <IL/il.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/splash.h>
#include <wx/utils.h>

#include "app/core/color_sets.h"
#include "app/main_window.h"
#include "app/message_box_presenter.h"
#include "app/pictures.h"
#include "app/core/settings.h"
#include "view/texture_list.h"

wxIMPLEMENT_APP_NO_MAIN(HFG2_App);

bool HFG2_App::OnInit() {
  main_window = nullptr;
  ensure_image_library();
  wxInitAllImageHandlers();

  wxSplashScreen* splash = nullptr;
  if (show_splash)
    splash = new wxSplashScreen(splash_picture(), wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 0, nullptr,
                                wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxFRAME_NO_TASKBAR);

  const bool settings_ok = open_settings();
  load_editor_colors();

  main_window = new HFG2_MainWindow(workers);
  if (!settings_ok) save_settings_reporting(main_window);

  // One file on the command line; anything after it is ignored. The name
  // is made absolute against the folder the program was started in.
  if (argc > 1) {
    wxFileName f(argv[1]);
    f.MakeAbsolute();
    main_window->open_file(f.GetFullPath(), true);
  }
  main_window->Show();
  // A window manager maps the frame some time after Show, and no GL context
  // can be made current before: wait for it (bounded), so the view's set-up
  // does not find it off the screen and leave the view dark.
  for (int i = 0; i < 400 && !main_window->IsShownOnScreen(); ++i) {
    wxYield();
    wxMilliSleep(5);
  }
  if (main_window->get_main_panel()) main_window->get_main_panel()->init_canvas_gl();
  SetTopWindow(main_window);
  if (splash) {
    if (splash_ms > 0) wxMilliSleep(static_cast<unsigned long>(splash_ms));
    splash->Destroy();
  }
  // Numbers in fields and files are written and read with a '.' whatever
  // the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  return true;
}

int HFG2_App::OnExit() {
  ilShutDown();
  close_settings();
  return wxApp::OnExit();
}
