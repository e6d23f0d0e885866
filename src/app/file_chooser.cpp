#include "app/file_chooser.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace {

wxString toolkit_chooser(const file_chooser_request& r) {
  wxString folder, name;
  if (!r.default_file.empty()) {
    wxFileName f(r.default_file);
    folder = f.GetPath();
    name = f.GetFullName();
  }
  wxFileDialog dialog(r.parent, r.title, folder, name, r.wildcard, r.style);
  if (dialog.ShowModal() != wxID_OK) return wxString();
  return dialog.GetPath();
}

file_chooser& installed() {
  static file_chooser c;
  return c;
}

}  // namespace

file_chooser set_file_chooser(file_chooser chooser) {
  file_chooser old = installed();
  installed() = std::move(chooser);
  return old;
}

wxString choose_file(const file_chooser_request& request) {
  const file_chooser& c = installed();
  return c ? c(request) : toolkit_chooser(request);
}
