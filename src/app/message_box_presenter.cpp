/*
 * Shows modal message boxes over a given parent window, and saves the settings with a warning box
 * on the first failure only, which a file-wide flag remembers.
 */
#include "app/message_box_presenter.h"

#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "app/core/settings.h"

namespace {

bool settings_failure_reported = false;

}  // namespace

void message_box_presenter::show_message(const wxString& caption, const wxString& text) {
  long style = wxOK | wxCENTRE;
  // The caption is matched against the translated word: a caller who passes the untranslated one
  // gets no icon where the two differ.
  if (caption == wxGetTranslation("Error")) style |= wxICON_ERROR;
  wxMessageBox(text, caption, style, parent_);
}

bool save_settings_reporting(wxWindow* parent) {
  if (save_settings()) return true;
  if (!settings_failure_reported) {
    // Set before the box opens: its event loop could bring another failed save here.
    settings_failure_reported = true;
    const std::string path = settings_user_path();
    wxString where = wxString(path.c_str(), *wxConvFileName);
    wxString text =
        path.empty() ? wxString(_("The settings could not be written: no configuration folder is known."))
                     : wxString::Format(_("The settings could not be written to \"%s\". Changes stay in effect "
                                          "until the program ends."),
                                        where);
    wxMessageBox(text, _("Settings Not Saved"), wxOK | wxICON_WARNING | wxCENTRE, parent);
  }
  return false;
}

void reset_settings_report() { settings_failure_reported = false; }
