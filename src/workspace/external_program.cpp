#include "workspace/external_program.h"

#include <wx/utils.h>

#include "workspace/logic/external_files.h"

namespace {

program_launcher& installed() {
  static program_launcher launcher;
  return launcher;
}

// The desktop's opener: the file's path travels as a single argument, never
// inside a command line built from it.
bool launch_default(const wxString& file, const wxString&) { return wxLaunchDefaultApplication(file); }

}  // namespace

program_launcher set_program_launcher(program_launcher launcher) {
  program_launcher old = installed();
  installed() = std::move(launcher);
  return old;
}

bool open_in_external_program(const std::string& name) {
  const external_file f = file_for_external_program(name);
  if (f.path.empty()) return false;
  const wxString file(f.path.c_str(), *wxConvFileName);
  const wxString extension(f.extension.c_str(), *wxConvFileName);
  const program_launcher& l = installed();
  return l ? l(file, extension) : launch_default(file, extension);
}
