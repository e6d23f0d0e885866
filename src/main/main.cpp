// The program's entry: registers the workspace's main panel, then hands over
// to the toolkit, which builds HFG2_App and runs its start-up, loop and exit.
#include <wx/app.h>

#include "app/hfg2_app.h"
#include "workspace/main_panel.h"

int main(int argc, char** argv) {
  set_main_panel_factory([](wxWindow* parent, main_panel_host& host) -> main_panel_interface* {
    return new main_panel(parent, host);
  });
  wxApp::SetInstance(new HFG2_App);
  return wxEntry(argc, argv);
}
