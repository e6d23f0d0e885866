// The program's choosers (model files, folders, colours), each behind one
// replaceable function: GTK's choosers do not hand back an answer given by
// the toolkit's dialog test hooks, so tests install their own.
#pragma once

#include <functional>

#include <wx/colour.h>
#include <wx/string.h>

class wxWindow;

struct file_chooser_request {
  wxWindow* parent = nullptr;  // may be null
  wxString title;
  wxString default_file;       // may be empty
  wxString wildcard;
  long style = 0;              // wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxFD_SAVE | wxFD_OVERWRITE_PROMPT
};

// Returns the chosen full name, or empty when the user cancelled.
using file_chooser = std::function<wxString(const file_chooser_request&)>;

// Installs a chooser (an empty one restores the toolkit's file dialog);
// returns the previous.
file_chooser set_file_chooser(file_chooser chooser);
wxString choose_file(const file_chooser_request& request);

// The folder chooser: `message` as its caption, starting at `start`, no
// parent. Empty when cancelled.
using folder_chooser = std::function<wxString(const wxString& message, const wxString& start)>;
folder_chooser set_folder_chooser(folder_chooser chooser);
wxString choose_folder(const wxString& message, const wxString& start);

// The colour chooser, starting at `initial`, captioned `caption`. An
// invalid colour when cancelled.
using colour_chooser = std::function<wxColour(wxWindow* parent, const wxColour& initial, const wxString& caption)>;
colour_chooser set_colour_chooser(colour_chooser chooser);
wxColour choose_colour(wxWindow* parent, const wxColour& initial, const wxString& caption);
