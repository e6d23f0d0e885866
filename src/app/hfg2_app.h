// The application object: start-up (image library, settings, colour sets,
// the main window, the file named on the command line) and exit.
#pragma once

#include <wx/app.h>

#include "app/core/model_workers.h"

class HFG2_MainWindow;

class HFG2_App : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;

  HFG2_MainWindow* main_window = nullptr;

  // Start-up choices the program leaves as they are; tests shorten them.
  bool show_splash = true;
  int splash_ms = 500;
  // What the main window's workers use (tests: no start delay, stub converters).
  worker_options workers;
};

wxDECLARE_APP(HFG2_App);
