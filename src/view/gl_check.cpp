#include "view/gl_headers.h"
#include "view/gl_check.h"

#include <mutex>
#include <set>
#include <utility>

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/string.h>

namespace {

void default_reporter(const std::string& caption, const std::string& text) {
  if (!wxTheApp) return;
  wxString c = wxString::FromUTF8(caption.c_str()), t = wxString::FromUTF8(text.c_str());
  // Never a modal box inside a paint handler: the box's own repaint would
  // draw again and raise the same error.
  wxTheApp->CallAfter([c, t] { wxMessageBox(t, c, wxOK | wxCENTRE); });
}

gl_error_reporter& reporter() {
  static gl_error_reporter r = default_reporter;
  return r;
}

std::set<std::pair<std::string, int>>& reported() {
  static std::set<std::pair<std::string, int>> s;
  return s;
}

}  // namespace

gl_error_reporter set_gl_error_reporter(gl_error_reporter r) {
  gl_error_reporter old = reporter();
  reporter() = r ? std::move(r) : gl_error_reporter(default_reporter);
  return old;
}

void reset_gl_error_locations() { reported().clear(); }

unsigned gl_check(const char* file, int line) {
  GLenum err = glGetError();
  if (err == GL_NO_ERROR) return 0;
  // Drain the other pending flags so that they are not blamed on the next check.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  if (!reported().insert({file ? file : "", line}).second) return err;
  const char* what = reinterpret_cast<const char*>(gluErrorString(err));
  wxString location = wxString::Format(_("%s (%d)"), wxString::FromUTF8(file ? file : ""), line);
  wxString text = _("Warning OGL reported \"") + wxString::FromUTF8(what ? what : "unknown error") +
                  _("\" at ") + location + _("\n please report this issue");
  reporter()(std::string(_("OpenGL Error").utf8_str()), std::string(text.utf8_str()));
  return err;
}
