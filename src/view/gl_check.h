// Reporting of OpenGL errors found after drawing work. Each source location
// is reported at most once per run, and never from inside drawing: the
// report is handed to a reporter that the toolkit side defers to the event
// loop, so a persistent error cannot open one box per frame.
#pragma once

#include <functional>
#include <string>

// Receives the finished text of one report ("Warning OGL reported ...").
using gl_error_reporter = std::function<void(const std::string& caption, const std::string& text)>;

// Replaces the reporter; the default shows a deferred message box. Returns the old one.
gl_error_reporter set_gl_error_reporter(gl_error_reporter r);

// Reads glGetError; when it is not zero and `file`:`line` has not reported
// before, reports it. Drawing continues either way. Returns the error.
unsigned gl_check(const char* file, int line);

// Forgets which locations have reported (for tests).
void reset_gl_error_locations();

#define HFG2_GL_CHECK() gl_check(__FILE__, __LINE__)
