/*
 * Keeps one replaceable function that answers the pop-up menus, starting with wx's own menu
 * display.
 */
#include "editors/popup_menu.h"

#include <utility>

namespace {

int show_menu(wxWindow& window, wxMenu& menu) { return window.GetPopupMenuSelectionFromUser(menu); }

popup_menu_chooser& chooser() {
  static popup_menu_chooser current = show_menu;
  return current;
}

}  // namespace

popup_menu_chooser set_popup_menu_chooser(popup_menu_chooser next) {
  popup_menu_chooser old = std::move(chooser());
  // Calling an empty std::function would throw, so show_menu takes its place.
  chooser() = next ? std::move(next) : popup_menu_chooser(show_menu);
  return old;
}

int choose_from_popup_menu(wxWindow& window, wxMenu& menu) { return chooser()(window, menu); }
