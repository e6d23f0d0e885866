/*
 * Sends each request for a file, folder or colour to an installed function, or to the toolkit's
 * dialog while none is installed. Each setter swaps its function and hands back the previous one,
 * so a caller can restore it later. The three holders are plain shared state without a lock.
 */
#include "app/file_chooser.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

namespace {

wxString toolkit_chooser(const file_chooser_request& r) {
  wxString folder, name;
  // Splits the default for the dialog: "/m/ship.pof" gives folder "/m" and name "ship.pof".
  // Without a default both stay empty.
  if (!r.default_file.empty()) {
    wxFileName f(r.default_file);
    folder = f.GetPath();
    name = f.GetFullName();
  }
  wxFileDialog dialog(r.parent, r.title, folder, name, r.wildcard, r.style);
  if (dialog.ShowModal() != wxID_OK) return wxString();
  return dialog.GetPath();
}

// Built empty on first use, so it exists even when a chooser is set during static initialisation.
file_chooser& installed() {
  static file_chooser c;
  return c;
}

folder_chooser& installed_folder_chooser() {
  static folder_chooser c;
  return c;
}

colour_chooser& installed_colour_chooser() {
  static colour_chooser c;
  return c;
}

}  // namespace

file_chooser set_file_chooser(file_chooser chooser) {
  file_chooser old = installed();
  installed() = std::move(chooser);
  return old;
}

wxString choose_file(const file_chooser_request& request) {
  // This refers to the installed function itself, not a copy, so a chooser must not replace itself
  // while it runs.
  const file_chooser& c = installed();
  return c ? c(request) : toolkit_chooser(request);
}

folder_chooser set_folder_chooser(folder_chooser chooser) {
  folder_chooser old = installed_folder_chooser();
  installed_folder_chooser() = std::move(chooser);
  return old;
}

wxString choose_folder(const wxString& message, const wxString& start) {
  const folder_chooser& c = installed_folder_chooser();
  return c ? c(message, start) : wxDirSelector(message, start, wxDD_DEFAULT_STYLE, wxDefaultPosition, nullptr);
}

colour_chooser set_colour_chooser(colour_chooser chooser) {
  colour_chooser old = installed_colour_chooser();
  installed_colour_chooser() = std::move(chooser);
  return old;
}

wxColour choose_colour(wxWindow* parent, const wxColour& initial, const wxString& caption) {
  const colour_chooser& c = installed_colour_chooser();
  // Cancelling gives a colour without a value, so the result needs an IsOk test before use.
  return c ? c(parent, initial, caption) : wxGetColourFromUser(parent, initial, caption);
}
