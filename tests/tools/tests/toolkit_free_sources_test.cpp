// The model and the file formats build and run without a toolkit or a
// graphics library (the converter, the sanitizer build and other programs
// link them alone): no source in their folders includes a wxWidgets or
// OpenGL header, nor a header of the libraries built on those.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The header an #include line names, "" for any other line. (Plain string
// work: std::regex draws a false maybe-uninitialized warning from GCC 12 in
// the sanitizer build.)
std::string included_header(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return "";
  const std::size_t end = line.find(line[i] == '<' ? '>' : '"', i + 1);
  return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// wxWidgets, OpenGL and its helpers (GLEW, GLU, GLUT), and the folders of
// our own libraries that need them.
bool needs_toolkit_or_gl(const std::string& header) {
  const std::string h = lower(header);
  for (const char* folder : {"wx/", "gl/", "view/", "app/", "editors/", "workspace/", "main/"})
    if (h.rfind(folder, 0) == 0) return true;
  for (const char* name : {"glew.h", "glu.h", "glut.h"})
    if (h == name) return true;
  return false;
}

TEST(toolkit_free_sources, include_lines_are_told_apart) {
  struct line_case {
    const char* line;
    const char* header;
    bool forbidden;
  };
  const line_case cases[] = {
      {"#include <wx/string.h>", "wx/string.h", true},
      {"  #  include \"wx/app.h\"  // why", "wx/app.h", true},
      {"#include <GL/gl.h>", "GL/gl.h", true},
      {"#include <GL/glew.h>", "GL/glew.h", true},
      {"#include <GL/glu.h>", "GL/glu.h", true},
      {"#include <glew.h>", "glew.h", true},
      {"#include <glu.h>", "glu.h", true},
      {"#include \"view/gl_canvas.h\"", "view/gl_canvas.h", true},
      {"#include \"app/core/settings.h\"", "app/core/settings.h", true},
      {"#include \"workspace/main_panel.h\"", "workspace/main_panel.h", true},
      {"#include \"editors/editor.h\"", "editors/editor.h", true},
      {"#include \"model/hfg_file.h\"", "model/hfg_file.h", false},
      {"#include \"collada/dae_dom.h\"", "collada/dae_dom.h", false},
      {"#include <dae.h>", "dae.h", false},
      {"#include <dom/domGeometry.h>", "dom/domGeometry.h", false},
      {"#include <libxml/tree.h>", "libxml/tree.h", false},
      {"#include <vector>", "vector", false},
      {"// #include <wx/string.h> is what this file must not do", "", false},
      {"const char* s = \"#include <wx/app.h>\";", "", false},
  };
  for (const line_case& c : cases) {
    EXPECT_EQ(included_header(c.line), c.header) << c.line;
    EXPECT_EQ(needs_toolkit_or_gl(included_header(c.line)), c.forbidden) << c.line;
  }
}

TEST(toolkit_free_sources, model_and_formats_include_no_toolkit_or_gl_header) {
  const fs::path src = fs::path(HFG2_TEST_DATA) / ".." / ".." / "src";
  for (const char* folder : {"model", "pof", "cob", "collada"}) {
    ASSERT_TRUE(fs::is_directory(src / folder)) << (src / folder);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      std::ifstream in(e.path());
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        const std::string header = included_header(line);
        EXPECT_FALSE(needs_toolkit_or_gl(header))
            << fs::relative(e.path(), src).string() << ":" << n << " includes " << header;
      }
    }
  }
}

}  // namespace
