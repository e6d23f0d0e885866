// Opening a file in the program the desktop associates with its type, for
// the textures panel's "open externally" button. The program is started
// through a replaceable launcher (by default the desktop's own opener,
// which gets the path as one argument and is not waited for), so that tests
// can record what would be started.
//
//   program_launcher old = set_program_launcher(
//       [&](const wxString& file, const wxString& extension) { started.push_back(file); return true; });
//   open_in_external_program("/mods/data.vp:hull.dds");   // a copy of the entry is opened
//   set_program_launcher(old);
#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

// Starts the program for `file` (of type `extension`, without the dot);
// false when nothing could be started.
using program_launcher = std::function<bool(const wxString& file, const wxString& extension)>;

// Installs a launcher (an empty one restores the default); returns the
// previous one.
program_launcher set_program_launcher(program_launcher launcher);

// Opens `name`, a texture file name as the view reports it (file-system
// bytes; an archive entry as "<archive>.vp:<entry>"). Nothing for an empty
// name or an entry that cannot be copied out. True when a program was
// started.
bool open_in_external_program(const std::string& name);
