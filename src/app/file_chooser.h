// The model file dialogs, behind one replaceable function: GTK's choosers
// do not hand back an answer given by the toolkit's dialog test hooks, so
// tests install their own chooser.
#pragma once

#include <functional>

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
