// Every pop-up menu of the editors goes through choose_from_popup_menu, so
// tests can answer it (GTK's menus do not answer wxTEST_DIALOG):
//
//   int id = choose_from_popup_menu(*this, menu);   // wxID_NONE: nothing picked
//
//   // in a test:
//   auto old = set_popup_menu_chooser([](wxWindow&, wxMenu&) { return 2; });
//   ...
//   set_popup_menu_chooser(old);
//
// The default shows the menu at the mouse and waits for it to close
// (wxWindow::GetPopupMenuSelectionFromUser).
#pragma once

#include <wx/menu.h>
#include <wx/window.h>

#include <functional>

using popup_menu_chooser = std::function<int(wxWindow&, wxMenu&)>;

// Installs `chooser` (an empty one restores the default) and returns the
// previous one.
popup_menu_chooser set_popup_menu_chooser(popup_menu_chooser chooser);
int choose_from_popup_menu(wxWindow& window, wxMenu& menu);
