// Helpers of the COLLADA tests: hand-written documents, imports that collect
// their warnings, and simple queries on written documents.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/hfg_file.h"
#include "support/recording_progress.h"
#include "support/temp_dir.h"

// Binary mode keeps CR and LF as they are in the file. A file that cannot be opened gives an empty
// string, just like an empty file.
inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// Replaces an existing file. The stream closes on return, so a reader called next finds the
// complete text.
inline void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A COLLADA 1.4.1 document: optional up axis, library text and scene nodes.
inline std::string dae_document(const std::string& nodes, const std::string& libraries = "",
                                const std::string& up_axis = "Z_UP") {
  // An empty axis drops the whole asset element, for documents that do not state one.
  std::string asset = up_axis.empty() ? "" : "<asset><up_axis>" + up_axis + "</up_axis></asset>";
  // The pieces are pasted in unescaped, so callers pass finished XML.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">" +
         asset + libraries +
         "<library_visual_scenes><visual_scene id=\"Scene\">" + nodes +
         "</visual_scene></library_visual_scenes>"
         "<scene><instance_visual_scene url=\"#Scene\"/></scene></COLLADA>\n";
}

// A geometry `id` of one primitive: positions (x y z ...), and the p list.
inline std::string dae_geometry(const std::string& id, const std::string& positions, int floats,
                                const std::string& primitive) {
  // Other ids are derived from `id`: "tri" gives "tri-pos", "tri-arr" and "tri-vtx". The float
  // count must match the positions and be a multiple of 3; 9 floats give an accessor count of 3.
  return "<geometry id=\"" + id + "\"><mesh><source id=\"" + id + "-pos\"><float_array id=\"" + id +
         "-arr\" count=\"" + std::to_string(floats) + "\">" + positions +
         "</float_array><technique_common><accessor source=\"#" + id + "-arr\" count=\"" +
         std::to_string(floats / 3) +
         "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
         "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source><vertices id=\"" + id +
         "-vtx\"><input semantic=\"POSITION\" source=\"#" + id + "-pos\"/></vertices>" + primitive +
         "</mesh></geometry>";
}

inline std::string dae_triangles(const std::string& id, int count, const std::string& p) {
  // Refers to the "-vtx" id that dae_geometry writes, so both need the same `id`. With one input
  // at offset 0, p holds three indices per triangle.
  return "<triangles count=\"" + std::to_string(count) + "\"><input semantic=\"VERTEX\" source=\"#" + id +
         "-vtx\" offset=\"0\"/><p>" + p + "</p></triangles>";
}

// A node `name` instancing geometry `geometry`, with extra content.
inline std::string dae_node(const std::string& name, const std::string& geometry, const std::string& inner = "") {
  // Without a geometry the node is a plain group or helper, holding just `inner`.
  std::string g = geometry.empty() ? "" : "<instance_geometry url=\"#" + geometry + "\"/>";
  return "<node id=\"" + name + "\" name=\"" + name + "\">" + g + inner + "</node>";
}

// One triangle geometry "tri" with the document points (1,2,3), (4,5,6), (7,8,9).
inline std::string one_triangle_library() {
  return "<library_geometries>" +
         dae_geometry("tri", "1 2 3 4 5 6 7 8 9", 9, dae_triangles("tri", 1, "0 1 2")) +
         "</library_geometries>";
}

struct dae_import {
  // Differs from the 0 of a successful load, so an import that was not run cannot pass for one.
  int result = -99;
  hfg_file model;
  std::vector<std::string> warnings;
  std::vector<std::string> steps;
};

inline dae_import import_dae_text(const std::string& text, bool mx = false, bool my = false, bool mz = false) {
  temp_dir dir;
  std::string path = dir.file("in.dae");
  write_text(path, text);
  dae_import r;
  collecting_warning_sink sink;
  recording_progress progress;
  r.result = r.model.load_dae(path, &progress, mx, my, mz, &sink);
  // Sink and progress end with this function, so their lists go into the result after the load has
  // filled them.
  r.warnings = sink.items();
  r.steps = progress.steps;
  return r;
}

// Looks for a part of the text, so tests need not repeat whole messages. An empty part matches as
// soon as there is one warning.
inline bool has_warning(const dae_import& r, const std::string& part) {
  for (const std::string& w : r.warnings)
    if (w.find(part) != std::string::npos) return true;
  return false;
}
