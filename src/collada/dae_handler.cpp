/*
 * Turns a COLLADA text into an hfg_file. Construction reads the text, indexes it as XML and opens
 * it in the DOM; populate_model, called after that, walks the nodes under the visual scene and
 * sends each to a reader chosen by its name prefix. Subobject trees are read recursively: node
 * transforms accumulate down the tree, polygons are converted into model axes, and the bounds of
 * the subobject and of the model grow with each corner. Results gather in the handler's own lists,
 * where parents are named by index, and move into the model at the end. Problems are mostly
 * reported through warn, and the element concerned is left out or cut short.
 */
#include "collada/dae_handler.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "collada/dae_dom.h"
#include "collada/dae_text.h"
#include "collada/dae_lists.h"
#include "collada/dae_xml.h"
#include "model/dae_result.h"
#include "model/polygon_filter.h"

namespace {

// Starting value for bounding boxes, used as +big for the minimum and -big for the maximum, so
// that the first point sets both ends.
const float big = 1e30f;
// Deeper node trees than this are not models (the XML parser itself stops
// far earlier); the bound keeps the recursive walk safe.
const int max_depth = 200;
// Bank and eye numbers above this are taken for damaged names.
const int max_number = 999;
// Input offsets above this cannot come from a sensible primitive.
const int max_offset = 64;

// Messages quote text from the document, which may be a whole number list. Up to 80 bytes are
// quoted whole; from 81 on the first 80 are kept and three dots added.
std::string quoted_excerpt(const std::string& text) {
  if (text.size() <= 80) return text;
  return text.substr(0, 80) + "...";
}

// One bad component discards the whole vector, so (1, inf, 2) gives (0, 0, 0) and not (1, 0, 2).
// Points pass through here before they can widen any bounds.
vector3d finite_or_zero(const vector3d& v) {
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return v;
  return make_vector(0, 0, 0);
}

// An absent offset counts as 0, which is a success. On false `out` is left as it was, so the
// caller must not go on with it.
bool parse_offset(const std::string& text, int& out) {
  long long v;
  if (text.empty()) {
    out = 0;
    return true;
  }
  if (!dae_parse_int(text, v) || v < 0 || v > max_offset) return false;
  out = static_cast<int>(v);
  return true;
}

// XML character references and the five named entities.
std::string xml_unescape(const std::string& t) {
  // Anything that is no usable reference stays as it is: the ampersand is copied alone and the
  // loop carries on with the character after it.
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '&') {
      out += t[i];
      continue;
    }
    // The longest numeric reference without leading zeros, "&#x10FFFF;", has its semicolon 9
    // places after the ampersand. The limit of 10 keeps a stray ampersand from pairing with a
    // semicolon far away.
    size_t end = t.find(';', i);
    if (end == std::string::npos || end - i > 10) {
      out += t[i];
      continue;
    }
    std::string name = t.substr(i + 1, end - i - 1);
    unsigned long code = 0;
    if (name == "amp") code = '&';
    else if (name == "lt") code = '<';
    else if (name == "gt") code = '>';
    else if (name == "quot") code = '"';
    else if (name == "apos") code = '\'';
    else if (name.size() > 1 && name[0] == '#') code = std::strtoul(name.c_str() + 1 + (name[1] == 'x'), nullptr, name[1] == 'x' ? 16 : 10);
    // A code still at 0 means that the name was not recognised or that the number came to nothing.
    if (code == 0 || code > 0x10FFFF) {
      out += t[i];
      continue;
    }
    // UTF-8 by hand, one to four bytes. For example "&#233;" is 0xE9 and takes the two-byte
    // branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    // Moves to the semicolon; the loop's own increment then steps past it.
    i = end;
  }
  return out;
}

// The image paths of the document as the file has them, by image id. The
// DOM keeps an image's init_from as a URI: it escapes blanks and drops
// paths with backslashes or non-ASCII letters, so the text is taken from
// the file itself.
std::map<std::string, std::string> raw_image_paths(const std::string& text) {
  std::map<std::string, std::string> out;
  // A plain text search and not a second parse. `at` moves forward on each round, before any
  // `continue`, so the loop ends on any input.
  size_t at = 0;
  while ((at = text.find("<image", at)) != std::string::npos) {
    size_t tag_end = text.find('>', at);
    if (tag_end == std::string::npos) break;
    // The character after "<image" must end the tag name; otherwise an element whose longer name
    // merely begins with "image" would be taken for one.
    char next = at + 6 < text.size() ? text[at + 6] : '>';
    if (next != ' ' && next != '\t' && next != '\n' && next != '\r' && next != '>') {
      at += 6;
      continue;
    }
    std::string tag = text.substr(at, tag_end - at);
    size_t close = text.find("</image>", tag_end);
    // The search for the next image resumes behind this start tag, whatever happens to this one
    // below.
    at = tag_end;
    // The blank or tab before "id=" keeps attributes such as "sid=" from matching. The quote
    // character then stands at id_at + 4 and the value starts at id_at + 5.
    size_t id_at = tag.find(" id=");
    if (id_at == std::string::npos) id_at = tag.find("\tid=");
    if (id_at == std::string::npos || id_at + 5 > tag.size()) continue;
    char quote = tag[id_at + 4];
    size_t id_end = tag.find(quote, id_at + 5);
    if (id_end == std::string::npos) continue;
    std::string id = xml_unescape(tag.substr(id_at + 5, id_end - id_at - 5));
    size_t from = text.find("<init_from>", tag_end);
    // An init_from behind this image's end tag belongs to a later image and must not be credited
    // to this id.
    if (from == std::string::npos || (close != std::string::npos && from > close)) continue;
    from += 11;
    size_t from_end = text.find("</init_from>", from);
    // With no end tag from here to the end of the text, later images could not have one either.
    if (from_end == std::string::npos) break;
    std::string path = xml_unescape(text.substr(from, from_end - from));
    // Trims the blanks and line breaks around the path; a path of nothing else becomes an empty
    // string. Since emplace does not overwrite, the first image with a given id wins.
    size_t a = path.find_first_not_of(" \t\r\n");
    size_t b = path.find_last_not_of(" \t\r\n");
    out.emplace(id, a == std::string::npos ? std::string() : path.substr(a, b - a + 1));
  }
  return out;
}

// Replaces every number of the model that is not finite by 0 and counts
// them: huge but finite document values can still overflow once they are
// multiplied, summed or measured.
struct finite_pass {
  int replaced = 0;
  void f(float& v) {
    if (!std::isfinite(v)) v = 0, ++replaced;
  }
  void v(vector3d& x) { f(x.x), f(x.y), f(x.z); }
  // Visits the numbers in the finished model itself, so it has to run after everything has been
  // stored there. A float added to one of these structures is only covered once it gets a call
  // here.
  void run(hfg_file& m) {
    f(m.header.max_radius);
    f(m.header.mass);
    v(m.header.bbox_min);
    v(m.header.bbox_max);
    for (float& x : m.header.moment_of_inertia.m) f(x);
    for (hfg_sobj& s : m.subobjects) {
      f(s.radius);
      v(s.offset), v(s.geometric_center), v(s.bbox_min), v(s.bbox_max);
      for (hfg_polygon& p : s.polygons) {
        v(p.normal), v(p.centre);
        for (hfg_polygon_vertex& c : p.verts) v(c.point), v(c.normal), f(c.u), f(c.v);
      }
    }
    for (hfg_special& x : m.specials) v(x.point), f(x.radius);
    for (hfg_slot& b : m.weapon_banks)
      for (hfg_hardpoint& h : b.points) v(h.point), v(h.normal);
    for (hfg_turret& t : m.turrets) {
      v(t.normal);
      for (vector3d& p : t.fire_points) v(p);
    }
    for (hfg_dock_point& d : m.docks)
      for (hfg_hardpoint& h : d.points) v(h.point), v(h.normal);
    for (hfg_thruster& t : m.thrusters)
      for (hfg_thrust_glow& g : t.points) v(g.position), v(g.normal), f(g.radius);
    for (hfg_glow_array& g : m.glow_banks)
      for (hfg_thrust_glow& p : g.points) v(p.position), v(p.normal), f(p.radius);
    for (hfg_path& p : m.paths)
      for (hfg_pvert& x : p.verts) v(x.position), f(x.radius);
    for (hfg_shield_triangle& t : m.shield_triangles) {
      v(t.face_normal);
      for (vector3d& c : t.corners) v(c);
    }
    for (hfg_insig& in : m.insignia) {
      v(in.offset);
      for (hfg_insig_face& face : in.faces)
        for (int k = 0; k < 3; ++k) v(face.point[k]), f(face.u[k]), f(face.v[k]);
    }
    for (hfg_eye_pos& e : m.eyes) v(e.offset), v(e.normal);
  }
};

}  // namespace

long long dae_source::records() const {
  // Whole records only: 10 values at stride 3 make 3 records, and the odd value at the end is
  // never addressed. A source that was not read has 0 records, so no index into it passes the
  // check in read_polygons.
  if (!present || !data || stride <= 0) return 0;
  return static_cast<long long>(data->size()) / stride;
}

// ---------------------------------------------------------------- frame

DAEHandler::DAEHandler(hfg_file* model, AsyncProgress* progress, bool mirror_x, bool mirror_y, bool mirror_z,
                       warning_sink* warnings)
    : model_(model),
      progress_(progress),
      mirror_x_(mirror_x),
      mirror_y_(mirror_y),
      mirror_z_(mirror_z),
      warnings_(warnings) {
  // The session carries the DOM's messages to the warning sink, so it is set up before the DOM
  // object exists.
  session_.reset(new dae_session(warnings));
  document_.reset(new DAE(nullptr, nullptr, "1.4.1"));
}

DAEHandler::DAEHandler(const std::string& file_name, hfg_file* model, AsyncProgress* progress, bool mirror_x,
                       bool mirror_y, bool mirror_z, warning_sink* warnings)
    : DAEHandler(model, progress, mirror_x, mirror_y, mirror_z, warnings) {
  // Each early return below leaves the handler without a root element, which populate_model
  // answers with dae_import_cannot_open.
  file_name_ = file_name;
  // The file is read here and handed over as text: the DOM then never goes
  // looking for other files, and a path is never mistaken for a URI.
  std::ifstream in(file_name, std::ios::binary);
  std::error_code ec;
  // On some platforms a directory opens as a stream without an error, so it is ruled out
  // separately. The error_code form keeps the test from throwing.
  if (!in || std::filesystem::is_directory(file_name, ec)) return;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg gives -1 when the position cannot be had, as with an input that does not support
  // seeking.
  if (size < 0) return;
  in.seekg(0, std::ios::beg);
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && !in.read(&text[0], size)) return;
  open_text(text);
}

// The from_text_t tag tells this constructor from the one above, whose string is a file name and
// not the document itself.
DAEHandler::DAEHandler(from_text_t, const std::string& text, hfg_file* model, AsyncProgress* progress,
                       bool mirror_x, bool mirror_y, bool mirror_z, warning_sink* warnings)
    : DAEHandler(model, progress, mirror_x, mirror_y, mirror_z, warnings) {
  open_text(text);
}

// Opens the document in up to two tries: first with the text that the read-ahead prepared, which
// `fill` must then complete, and otherwise with the full text in a fresh DOM. Only once there is a
// root are the XML index attached, the raw image paths collected and the up axis read.
void DAEHandler::open_text(const std::string& text) {
  // A text that is not well-formed (a zero byte inside, too) is refused
  // before the DOM sees it.
  xml_.reset(new dae_xml_index);
  if (!xml_->parse(text)) {
    warn("Could not open file: not well-formed XML at " + xml_->problem());
    return;
  }
  // The document gets a fixed name of its own: a file name with blanks or
  // a "#" is no URI, and references are resolved inside the document only.
  const char* const uri = "file:///hfg2-import.dae";
  dae_read_ahead lists;
  if (lists.read(text, xml_->list_texts())) {
    // The DOM's messages wait until its document is known to be the one
    // the whole text makes.
    collecting_warning_sink held(static_cast<std::size_t>(-1));
    bool filled = false;
    {
      // The inner block limits this session to the first try, so that messages of a second parse
      // are not collected in `held` as well.
      dae_session quiet(&held);
      root_ = document_->openFromMemory(uri, lists.text().c_str());
      filled = root_ && lists.fill(*document_);
    }
    if (filled) {
      // These go straight to the sink and not through warn, so they do not count in
      // warnings_given_.
      if (warnings_)
        for (const std::string& w : held.items()) warnings_->warn(w);
    } else {
      // The first document may be half filled, so it is thrown away whole. Its held messages are
      // dropped with it, since the second parse gives its own.
      document_.reset(new DAE(nullptr, nullptr, "1.4.1"));
      root_ = document_->openFromMemory(uri, text.c_str());
    }
  } else {
    root_ = document_->openFromMemory(uri, text.c_str());
  }
  if (!root_) return;
  // Ties the index to the DOM's elements; resolve and reference look things up through it, so this
  // comes before any reading of nodes.
  xml_->attach(root_);
  raw_image_paths_ = raw_image_paths(text);
  // A document without an up_axis leaves up_axis_, forward_ and up_ at their initial values. The
  // three are set together here because convert_point chooses its mapping by up_axis_ alone.
  daeElement* up = dae_descendant(root_, "up_axis");
  if (up) {
    std::string t = dae_text(up);
    if (t == "X_UP") {
      // X up: the model gets the document's -Y as its x and X as its y
      // before the usual Y_UP mapping, so directions keep their meaning.
      up_axis_ = 0;
      forward_ = make_vector(0, 0, 1);
      up_ = make_vector(1, 0, 0);
    } else if (t == "Y_UP") {
      up_axis_ = 1;
      forward_ = make_vector(0, 0, 1);
      up_ = make_vector(0, 1, 0);
    } else {
      // Any other text ends up here, "Z_UP" among them.
      up_axis_ = 2;
      forward_ = make_vector(0, 1, 0);
      up_ = make_vector(0, 0, 1);
    }
  }
}

DAEHandler::~DAEHandler() {
  // Run in the destructor body, this releases the document while session_ still exists, whatever
  // order the members are declared in.
  subobjects_.clear();
  document_.reset();
}

void DAEHandler::warn(const std::string& text) {
  // Counted even when there is no sink, because read_subobject compares the count before and after
  // to see whether a problem has already been reported.
  ++warnings_given_;
  if (warnings_) warnings_->warn(text);
}

void DAEHandler::step(const std::string& text) {
  if (progress_) progress_->step(text);
}

vector3d DAEHandler::convert_point(const vector3d& v, const tolvar::matrix& M) const {
  // M works in the document's axes, so it is applied before the axes are exchanged; the mirrors
  // come last and act on the model's axes. With an identity M, (1, 2, 3) of a Z-up document
  // becomes (-1, 3, 2), and with mirror_x_ on (1, 3, 2). No translation is added, so directions
  // can go through here as well as points.
  vector3d w = M * v;
  vector3d p;
  if (up_axis_ == 1) {
    p = make_vector(-w.x, -w.y, w.z);
  } else if (up_axis_ == 0) {
    // (x, y, z) in an X-up document is (-y, x, z) in a Y-up one.
    p = make_vector(w.y, -w.x, w.z);
  } else {
    p = make_vector(-w.x, w.z, w.y);
  }
  if (mirror_x_) p.x = -p.x;
  if (mirror_y_) p.y = -p.y;
  if (mirror_z_) p.z = -p.z;
  return finite_or_zero(p);
}

// Gives only the part of the node's transform that turns and scales. A translate element is passed
// over here, since node_position turns it into the subobject's offset; applying it to the vertices
// too would move them twice.
tolvar::matrix DAEHandler::node_transform(daeElement* node, const tolvar::matrix& parent) const {
  tolvar::matrix acc = parent;
  // COLLADA composes a node's transforms in document order, each on the
  // right of what came before: parent x T1 x T2 ...
  for (daeElement* e : dae_children(node)) {
    std::string name = dae_element_name(e);
    if (name == "rotate") {
      std::vector<double> v = dae_numbers(e, 4);
      // Missing numbers become 0 and surplus ones are cut, so the four reads below are always in
      // range.
      v.resize(4, 0.0);
      vector3d axis = make_vector(float(v[0]), float(v[1]), float(v[2]));
      // A rotation without a usable axis has no meaning and is skipped, leaving what was
      // accumulated so far.
      if (is_null_vector(safe_normalize(axis))) continue;
      tolvar::matrix D = tolvar::matrix::from_direction(axis);
      tolvar::matrix R = tolvar::matrix::rotation_x_degrees(float(v[3]));
      // A turn about any axis, built from one about x: D brings the axis onto x, R turns by the
      // angle in degrees, and the inverse of D brings it back.
      acc = acc * (D.invert() * R * D);
    } else if (name == "scale") {
      std::vector<double> v = dae_numbers(e, 3);
      // Missing factors become 1 and not 0, so that a short list does not flatten the geometry.
      v.resize(3, 1.0);
      tolvar::matrix S(float(v[0]), 0, 0, 0, float(v[1]), 0, 0, 0, float(v[2]));
      acc = acc * S;
    } else if (name == "matrix") {
      std::vector<double> v = dae_numbers(e, 16);
      if (v.size() < 16) v.resize(16, 0.0);
      std::vector<float> f(v.begin(), v.end());
      acc = acc * tolvar::matrix(f);
    }
  }
  // Products of large factors can overflow. Each bad element is replaced on its own here, before
  // children inherit the matrix.
  for (float& x : acc.m)
    if (!std::isfinite(x)) x = 0;
  return acc;
}

// The node's position relative to its parent, in model axes. It is converted with the parent's
// matrix, because a node's own rotation and scale do not move its origin. A translate takes
// precedence over the translation in a matrix; with neither, the node sits on its parent's origin.
vector3d DAEHandler::node_position(daeElement* node, const tolvar::matrix& parent) const {
  vector3d p;
  if (daeElement* t = dae_child(node, "translate")) {
    std::vector<double> v = dae_numbers(t, 3);
    v.resize(3, 0.0);
    p = make_vector(float(v[0]), float(v[1]), float(v[2]));
  } else if (daeElement* m = dae_child(node, "matrix")) {
    std::vector<double> v = dae_numbers(m, 16);
    v.resize(16, 0.0);
    // The 16 numbers stand row by row, so the translation is the last number of each of the first
    // three rows: positions 3, 7 and 11.
    p = make_vector(float(v[3]), float(v[7]), float(v[11]));
  } else {
    return make_vector(0, 0, 0);
  }
  return convert_point(p, parent);
}

// Takes a point relative to subobject `s` to model space by adding the offsets of `s` and of its
// ancestors. A point at z = 1 in a subobject with offset 2, under a parent with offset 10, comes
// out at z = 13. An index of -1 returns the point unchanged, and the guard ends the walk even if
// the parents formed a loop.
vector3d DAEHandler::absolute_offset(vector3d p, int s) const {
  int n = static_cast<int>(subobjects_.size());
  for (int guard = 0; s >= 0 && s < n && guard <= n; ++guard) {
    p += subobjects_[s]->offset;
    s = subobjects_[s]->parent;
  }
  return p;
}

// `point` is relative to subobject `s`, whose box and radius grow first; only then is it shifted
// into model space for the model's own bounds. With an `s` outside the list, such as -1, the point
// is taken as already in model space. Radii are measured from the origin of the respective frame
// and not from the centre of the box.
void DAEHandler::update_bounds(const vector3d& point, int s) {
  vector3d p = point;
  if (s >= 0 && s < static_cast<int>(subobjects_.size())) {
    hfg_sobj& o = *subobjects_[s];
    if (o.bbox_min.x > p.x) o.bbox_min.x = p.x;
    if (o.bbox_min.y > p.y) o.bbox_min.y = p.y;
    if (o.bbox_min.z > p.z) o.bbox_min.z = p.z;
    if (o.bbox_max.x < p.x) o.bbox_max.x = p.x;
    if (o.bbox_max.y < p.y) o.bbox_max.y = p.y;
    if (o.bbox_max.z < p.z) o.bbox_max.z = p.z;
    float r = magnitude(p);
    if (r > o.radius) o.radius = r;
    // Without this mark populate_model resets the subobject's box to zero.
    subobject_has_points_[s] = true;
    p = absolute_offset(p, s);
  }
  if (model_min_.x > p.x) model_min_.x = p.x;
  if (model_min_.y > p.y) model_min_.y = p.y;
  if (model_min_.z > p.z) model_min_.z = p.z;
  if (model_max_.x < p.x) model_max_.x = p.x;
  if (model_max_.y < p.y) model_max_.y = p.y;
  if (model_max_.z < p.z) model_max_.z = p.z;
  float r = magnitude(p);
  if (r > model_radius_) model_radius_ = r;
}

std::shared_ptr<std::vector<float>> DAEHandler::read_float_list(const std::string& text, long long count) {
  // A negative `count` means that no length is known, and then no shortfall is reported. A short
  // list is still returned as it is, so the caller has to check its size before indexing.
  std::vector<double> v = dae_parse_float_list(text, count);
  auto out = std::make_shared<std::vector<float>>(v.begin(), v.end());
  if (count >= 0 && static_cast<long long>(out->size()) < count)
    warn("Found " + std::to_string(out->size()) + " items \"" + quoted_excerpt(text) + "\", expected " +
         std::to_string(count) + ". This may break something later...");
  return out;
}

void DAEHandler::read_int_list(const std::string& text, std::vector<int>& out, long long count) {
  std::vector<long long> v = dae_parse_int_list(text, count);
  out.clear();
  out.reserve(v.size());
  // Values that do not fit become -1, which is no valid index. A bare cast could turn 4294967297
  // into a believable 1.
  for (long long x : v) out.push_back(x < 0 || x > 0x7fffffff ? -1 : static_cast<int>(x));
  if (count >= 0 && static_cast<long long>(out.size()) < count)
    warn("Found " + std::to_string(out.size()) + " items \"" + quoted_excerpt(text) + "\", expected " +
         std::to_string(count) + ". This may break something later...");
}

// Finds the element for a "#id" reference, or gives null. An empty reference gives null without a
// message, which leaves the wording to find.
daeElement* DAEHandler::resolve(const std::string& reference) {
  if (reference.size() < 2 || reference[0] != '#') {
    if (!reference.empty()) warn("Reference \"" + quoted_excerpt(reference) + "\" does not point into this document");
    return nullptr;
  }
  if (!root_) return nullptr;
  // The fragment is a URI's: its %XX escapes stand for the bytes of the id
  // as the XML holds it. An id that itself holds "%20" is found as written.
  const std::string fragment = reference.substr(1);
  const std::string decoded = dae_percent_decode(fragment);
  if (xml_) {
    if (daeElement* e = xml_->element_with_id(decoded)) return e;
    if (daeElement* e = xml_->element_with_id(fragment)) return e;
  }
  // Falls back to the DOM's own id table when the index has no match, accepting only elements that
  // belong to this document.
  daeDatabase* db = document_->getDatabase();
  if (!db) return nullptr;
  for (const std::string& id : {decoded, fragment})
    for (daeElement* e : db->idLookup(id))
      if (e && e->getDocument() == root_->getDocument()) return e;
  return nullptr;
}

// resolve with a message for the user, where `loss` says what will be missing as a result.
// References that do not begin with "#" are passed over here because resolve has already reported
// them.
daeElement* DAEHandler::find(const std::string& reference, const std::string& what, const std::string& loss) {
  daeElement* e = resolve(reference);
  if (!e && (reference.empty() || reference[0] == '#')) {
    // Each pair of kind and reference is reported once, so a missing material shared by hundreds
    // of primitives gives one warning.
    std::string key = what + '\n' + reference;
    if (missing_references_.insert(key).second) {
      if (reference.empty())
        warn("A " + what + " reference is empty; " + loss);
      else
        warn("The " + what + " \"" + quoted_excerpt(reference) + "\" is not in the document; " + loss);
    }
  }
  return e;
}

std::string DAEHandler::reference(daeElement* e, const char* attribute) const {
  return xml_ ? xml_->attribute(e, attribute) : dae_attribute(e, attribute);
}

// ---------------------------------------------------------------- geometry

dae_source DAEHandler::read_source(const std::string& reference) {
  // `present` is set only at the very end, so each early return hands back a source that the
  // callers treat as absent.
  dae_source s;
  daeElement* e = find(reference, "source", "the polygons that use it are not read");
  if (!e) return s;
  // The reference may name a vertices element instead of a source; its input is then followed one
  // step to the real source.
  if (daeElement* in = dae_child(e, "input")) {
    e = find(this->reference(in, "source"), "source", "the polygons that use it are not read");
    // A vertices element naming another vertices element leads nowhere.
    if (!e || dae_child(e, "input")) return s;
  }
  daeElement* acc = dae_child(dae_child(e, "technique_common"), "accessor");
  if (!acc) return s;
  // COLLADA's default stride is 1. The upper limit keeps products of index and stride small.
  long long stride = 1;
  std::string st = dae_attribute(acc, "stride");
  if (!st.empty() && (!dae_parse_int(st, stride) || stride < 1 || stride > 1000)) {
    warn("Source \"" + quoted_excerpt(reference) + "\" has the stride " + st + "; it is not read");
    return s;
  }
  s.stride = static_cast<int>(stride);
  int coords = 0, texs = 0, k = 0, highest = -1;
  bool sx = false, sy = false, sz = false, ss = false, stt = false;
  // A parameter's place among the children is its place in the record, so `k` also advances for
  // names that are not used. An unnamed parameter followed by S and T gives s = 1 and t = 2. Only
  // the first letter of a name is looked at.
  for (daeElement* p : dae_children(acc)) {
    std::string name = dae_attribute(p, "name");
    char c = name.empty() ? '\0' : name[0];
    if (c == 'X') s.x = k, sx = true, ++coords, highest = std::max(highest, k);
    else if (c == 'Y') s.y = k, sy = true, ++coords, highest = std::max(highest, k);
    else if (c == 'Z') s.z = k, sz = true, ++coords, highest = std::max(highest, k);
    else if (c == 'S') s.s = k, ss = true, ++texs, highest = std::max(highest, k);
    else if (c == 'T') s.t = k, stt = true, ++texs, highest = std::max(highest, k);
    ++k;
  }
  if (coords != 3 && texs != 2) {
    warn("Incorrect number of coordinate axes found!");
    return s;
  }
  // The count alone is not enough: parameters X, X and Y also make three coordinates, yet has_xyz
  // stays false and DAEInputs drops the source.
  s.has_xyz = sx && sy && sz;
  s.has_st = ss && stt;
  // A parameter beyond the stride would read into the next record and, for the last record, past
  // the end of the data. Stride 2 with X, Y and Z has its highest place at 2 and is refused.
  if (highest >= s.stride) {
    warn("Source \"" + quoted_excerpt(reference) + "\" has the stride " + std::to_string(s.stride) + " but " +
         std::to_string(highest + 1) + " parameters; it is not read");
    return s;
  }
  daeElement* array = find(this->reference(acc, "source"), "float array", "the polygons that use it are not read");
  if (!array) return s;
  long long count = -1;
  std::string ct = dae_attribute(array, "count");
  // An unreadable or negative count is treated like a missing one: the values are read without a
  // length check.
  if (!ct.empty() && (!dae_parse_int(ct, count) || count < 0)) count = -1;
  std::vector<double> values = dae_numbers(array, count);
  s.data = std::make_shared<std::vector<float>>(values.begin(), values.end());
  if (count >= 0 && static_cast<long long>(values.size()) < count)
    warn("Found " + std::to_string(values.size()) + " items \"" + quoted_excerpt(dae_text(array)) +
         "\", expected " + std::to_string(count) + ". This may break something later...");
  // A source shorter than announced is still usable, because records() goes by the values really
  // read and read_polygons refuses indices beyond them.
  s.present = true;
  return s;
}

DAEInputs::DAEInputs(daeElement* primitive, DAEHandler& h) {
  // Collects where each kind of index sits within a corner and reads the sources behind them.
  // `largest` follows the highest offset seen, from which the number of indices per corner is
  // derived. If a semantic occurs more than once, the last one read is kept.
  int largest = 0;
  bool bad = false;
  for (daeElement* c : dae_children(primitive)) {
    if (!dae_is(c, "input")) continue;
    std::string semantic = dae_attribute(c, "semantic");
    int off = 0;
    if (!parse_offset(dae_attribute(c, "offset"), off)) {
      bad = true;
      continue;
    }
    if (semantic == "VERTEX") {
      largest = std::max(largest, off);
      daeElement* v = h.find(h.reference(c, "source"), "source", "the polygons that use it are not read");
      // The inputs inside a vertices element have no offset of their own: positions, and normals
      // given there, share the index of the VERTEX input.
      for (daeElement* in : dae_children(v)) {
        if (!dae_is(in, "input")) continue;
        std::string sem = dae_attribute(in, "semantic");
        if (sem == "POSITION") {
          vertex_offset = off;
          positions = h.read_source(h.reference(in, "source"));
        } else if (sem == "NORMAL") {
          normal_offset = off;
          normals = h.read_source(h.reference(in, "source"));
        }
      }
    } else if (semantic == "NORMAL") {
      normal_offset = off;
      largest = std::max(largest, off);
      normals = h.read_source(h.reference(c, "source"));
    } else if (semantic == "TEXCOORD") {
      texcoord_offset = off;
      largest = std::max(largest, off);
      texcoords = h.read_source(h.reference(c, "source"));
    } else if (!dae_attribute(c, "offset").empty()) {
      // Inputs that are not read still take up room in the index list. With VERTEX, NORMAL,
      // TEXCOORD and COLOR at 0 to 3 the stride must be 4, or every corner after the first would
      // be read from the wrong place.
      largest = std::max(largest, off);
    }
  }
  index_stride = largest + 1;
  if (bad) {
    h.warn("An input of a " + dae_element_name(primitive) + " element has an unusable offset; it is not read");
    // With one offset unknown the stride is unknown too, so no index can be placed. Clearing the
    // positions makes read_polygons skip the whole primitive.
    positions.present = false;
  }
  if (positions.present && !positions.has_xyz) positions.present = false;
  if (normals.present && !normals.has_xyz) normals.present = false;
  if (texcoords.present && !texcoords.has_st) texcoords.present = false;
}

void DAEHandler::read_bind_material(daeElement* ig, std::map<std::string, std::string>& map) {
  // emplace keeps the first target of a symbol. read_subobject calls this again for the companion
  // node with the same map, so the main node's bindings win.
  daeElement* tc = dae_child(dae_child(ig, "bind_material"), "technique_common");
  for (daeElement* c : dae_children(tc))
    if (dae_is(c, "instance_material")) map.emplace(dae_attribute(c, "symbol"), reference(c, "target"));
}

// Follows the chain from symbol to material, effect, image and path, and returns the texture's
// index in the model. A break anywhere in the chain gives -1, meaning untextured; a symbol without
// a binding does so without a warning.
int DAEHandler::material_image(const std::string& symbol, const std::map<std::string, std::string>& map) {
  auto it = map.find(symbol);
  if (it == map.end()) return -1;
  const std::string untextured = "its polygons are untextured";
  daeElement* material = find(it->second, "material", untextured);
  daeElement* ie = dae_child(material, "instance_effect");
  if (!ie) return -1;
  daeElement* effect = find(reference(ie, "url"), "effect", untextured);
  daeElement* surface_from = dae_descendant(effect, "init_from");
  if (!surface_from) return -1;
  // The surface names its image by id, as text rather than as a URI.
  std::string id = dae_text(surface_from);
  // The id is looked up exactly as written first. Going through find second decodes percent
  // escapes and reports the image if it is missing.
  daeElement* image = xml_ ? xml_->element_with_id(id) : nullptr;
  if (!image) image = find("#" + id, "image", untextured);
  daeElement* from = dae_descendant(image, "init_from");
  if (!from) return -1;
  auto raw = raw_image_paths_.find(id);
  return texture_index(raw != raw_image_paths_.end() ? raw->second : dae_image_path(from));
}

// One index per distinct path, compared as written, so repeated use of an image adds no second
// texture. The counter must rise exactly once per add_texture call, since polygons store this
// number as their texture.
int DAEHandler::texture_index(const std::string& path) {
  auto it = image_paths_.find(path);
  if (it != image_paths_.end()) return it->second;
  int index = texture_counter_++;
  image_paths_.emplace(path, index);
  std::string p = path;
  // A file URI carries its path percent-escaped.
  if (p.compare(0, 5, "file:") == 0) {
    std::string d;
    // Starts behind the 5 characters of "file:". An escape needs two hex digits after the percent
    // sign, so "%20" becomes a blank while a lone "%" is copied.
    for (size_t i = 5; i < p.size(); ++i) {
      if (p[i] == '%' && i + 2 < p.size() && std::isxdigit(static_cast<unsigned char>(p[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(p[i + 2]))) {
        d += static_cast<char>(std::strtol(p.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
      } else {
        d += p[i];
      }
    }
    p = d;
  }
  model_->add_texture(strip_path_and_extension(dae_from_utf8(p)));
  return index;
}

// Adds the polygons of one triangles or polylist element to subobject `so`. Count, corner numbers
// and every index are checked before the first polygon is built, so an element refused for one of
// these adds nothing and the build loop can index without further tests.
void DAEHandler::read_polygons(daeElement* primitive, int so, const tolvar::matrix& M,
                               const std::map<std::string, std::string>& map) {
  DAEInputs in(primitive, *this);
  if (!in.positions.present) return;
  hfg_sobj& s = *subobjects_[so];
  std::string kind = dae_element_name(primitive);
  long long count = 0;
  std::string ct = dae_attribute(primitive, "count");
  if (!dae_parse_int(ct, count) || count < 0) {
    warn("A " + kind + " element of " + s.name + " has no usable count; it is not read");
    return;
  }
  dae_index_list p(dae_child(primitive, "p"));
  std::vector<long long> corners;
  if (daeElement* vc = dae_child(primitive, "vcount")) {
    std::vector<long long> v = dae_indices(vc);
    if (static_cast<long long>(v.size()) < count) {
      warn("Found " + std::to_string(v.size()) + " items \"" + quoted_excerpt(dae_text(vc)) + "\", expected " +
           std::to_string(count) + ". This may break something later...");
      // A short vcount lowers the number of polygons to what is there; entries beyond `count` are
      // ignored.
      count = static_cast<long long>(v.size());
    }
    corners.assign(v.begin(), v.begin() + count);
  } else {
    // Without a vcount every polygon is a triangle; never more than the
    // index list can hold.
    if (count > static_cast<long long>(p.size())) count = static_cast<long long>(p.size()) + 1;
    // For an oversized count the one extra polygon is deliberate: it makes the check of the total
    // below fail, while the allocation stays in proportion to the real list.
    corners.assign(static_cast<size_t>(count), 3);
  }
  const long long stride = in.index_stride;
  long long total = 0;
  for (long long& n : corners) {
    // Tested one by one and not just as a sum, because a negative entry could otherwise cancel out
    // one that is too large.
    if (n < 0 || n > static_cast<long long>(p.size())) {
      total = -1;
      break;
    }
    total += n;
  }
  // Each corner takes `stride` indices: two triangles with stride 3 need 2 * 3 * 3 = 18. Surplus
  // indices at the end do no harm.
  if (total < 0 || total * stride > static_cast<long long>(p.size())) {
    warn("A " + kind + " element of " + s.name + " asks for more indices than its p list holds; it is not read");
    return;
  }
  // Every index must name a record of its source.
  struct check {
    int offset;
    const dae_source* source;
  };
  std::vector<check> checks = {{in.vertex_offset, &in.positions}};
  if (in.normals.present && in.normal_offset >= 0) checks.push_back({in.normal_offset, &in.normals});
  if (in.texcoords.present && in.texcoord_offset >= 0) checks.push_back({in.texcoord_offset, &in.texcoords});
  for (const check& c : checks) {
    long long records = c.source->records();
    for (long long k = 0; k < total; ++k) {
      // Corner `k` starts at k * stride, and the input's offset picks the index within it. Corner
      // 4 with stride 3 and offset 1 reads p[13].
      long long r = p[static_cast<size_t>(k * stride + c.offset)];
      if (r < 0 || r >= records) {
        warn("A " + kind + " element of " + s.name + " uses the index " + std::to_string(r) +
             " outside its source of " + std::to_string(records) + " records; it is not read");
        return;
      }
    }
  }
  bool use_normals = in.normals.present && in.normal_offset >= 0;
  bool use_uv = in.texcoords.present && in.texcoord_offset >= 0;
  // Done only after all the checks, because it may add a texture to the model, and a refused
  // element should leave none behind.
  int t = material_image(dae_attribute(primitive, "material"), map);
  long long c = 0;
  int short_polygons = 0;
  s.polygons.reserve(s.polygons.size() + corners.size());
  const std::vector<float>& P = *in.positions.data;
  for (long long n : corners) {
    if (n < 3) {
      // Fewer than three corners make no face.
      c += n;
      ++short_polygons;
      continue;
    }
    hfg_polygon poly;
    poly.texture = t;
    poly.verts.resize(static_cast<size_t>(n));
    vector3d centre = make_vector(0, 0, 0), normal_sum = make_vector(0, 0, 0);
    // `c` runs forward through the index list while `k` runs backward through the polygon, so
    // corners listed as a, b, c are stored as c, b, a. This reverses the winding.
    for (long long k = n; k-- > 0; ++c) {
      size_t b = static_cast<size_t>(c * stride);
      hfg_polygon_vertex& v = poly.verts[static_cast<size_t>(k)];
      // Turns a record number into a position in the flat array: record 5 at stride 3 starts at
      // value 15.
      size_t r = static_cast<size_t>(p[b + in.vertex_offset]) * in.positions.stride;
      v.point = convert_point(make_vector(P[r + in.positions.x], P[r + in.positions.y], P[r + in.positions.z]), M);
      update_bounds(v.point, so);
      centre += v.point;
      if (use_normals) {
        const std::vector<float>& N = *in.normals.data;
        size_t q = static_cast<size_t>(p[b + in.normal_offset]) * in.normals.stride;
        v.normal = convert_point(make_vector(N[q + in.normals.x], N[q + in.normals.y], N[q + in.normals.z]), M);
        normal_sum += v.normal;
      }
      if (use_uv) {
        const std::vector<float>& T = *in.texcoords.data;
        size_t q = static_cast<size_t>(p[b + in.texcoord_offset]) * in.texcoords.stride;
        v.u = T[q + in.texcoords.s];
        // The texture's vertical axis is turned over: a T of 0.25 becomes a v of 0.75.
        v.v = 1.0f - T[q + in.texcoords.t];
      }
      v.smoothing = 180;
    }
    // Normalising the sum gives the mean direction of the corner normals. It is null when there
    // are none or when they cancel each other out.
    vector3d normal = safe_normalize(normal_sum);
    // Without usable corner normals the face normal comes from the corners.
    if (is_null_vector(normal))
      normal = safe_normalize(triangle_normal(poly.verts[0].point, poly.verts[1].point, poly.verts[2].point));
    // Corners on one line or in one spot give no direction either; a fixed unit vector then keeps
    // the normal from being null.
    if (is_null_vector(normal)) normal = make_vector(0, 0, 1);
    poly.normal = normal;
    poly.centre = centre / static_cast<float>(n);
    s.polygons.push_back(std::move(poly));
  }
  if (short_polygons > 0)
    warn(std::to_string(short_polygons) + " polygons of " + s.name + " have fewer than three corners; they are left out");
}

// ---------------------------------------------------------------- run

bool DAEHandler::read_subobject(daeElement* node, int parent, const tolvar::matrix& P, int depth) {
  // Reads a node, its companion and its child subobjects. `P` is the transform accumulated above
  // this node. A false return comes before anything is stored, so the caller knows that no index
  // was used up; a failed child does not make its parent fail.
  std::string name = dae_attribute(node, "name");
  if (depth > max_depth) {
    warn("The subobject " + name + " lies too deep in the node tree; it is not read");
    return false;
  }
  daeElement* g = dae_child(node, "instance_geometry");
  if (!g) {
    warn("instance_geometry not found for subobject " + name);
    return false;
  }
  std::map<std::string, std::string> materials;
  read_bind_material(g, materials);
  step("Processing " + name);
  // Remembered so that the test further down can tell whether anything was said about this
  // subobject in the meantime.
  const long long warnings_before = warnings_given_;
  daeElement* mesh =
      dae_child(find(reference(g, "url"), "geometry", "the subobject " + name + " has no polygons from it"), "mesh");

  auto s = std::make_shared<hfg_sobj>();
  s->bbox_min = make_vector(big, big, big);
  s->bbox_max = make_vector(-big, -big, -big);
  s->name = dae_from_utf8(name);
  s->parent = parent;
  s->offset = node_position(node, P);
  int me = static_cast<int>(subobjects_.size());
  // Stored before any polygon is read, because read_polygons and update_bounds reach the subobject
  // through this index. It also gives a parent a lower index than its children.
  // subobject_has_points_ must grow in step.
  subobjects_.push_back(s);
  subobject_has_points_.push_back(false);
  // The offset is relative to the parent, so the offsets of the parent and everything above it are
  // added.
  s->geometric_center = parent == -1 ? make_vector(0, 0, 0) : absolute_offset(s->offset, parent);
  // The offset above uses the parent's transform, while the vertices and the child nodes use this
  // one, which includes the node's own rotation and scale.
  tolvar::matrix A = node_transform(node, P);
  for (daeElement* c : dae_children(mesh)) {
    if (dae_is(c, "triangles") || dae_is(c, "polylist"))
      read_polygons(c, me, A, materials);
    else if (dae_is(c, "tristrips") || dae_is(c, "trifans") || dae_is(c, "polygons") || dae_is(c, "lines") ||
             dae_is(c, "linestrips"))
      warn("The " + dae_element_name(c) + " element of " + name + " is not read (only triangles and polylist are)");
  }
  std::string id = reference(node, "id");
  if (!id.empty()) {
    // A node whose id is this one plus "-trans" holds further polygons of the same subobject. They
    // are read with this node's transform and added to the same list. resolve is used instead of
    // find because having no such node is normal.
    daeElement* companion = resolve("#" + id + "-trans");
    if (daeElement* cg = dae_child(companion, "instance_geometry")) {
      read_bind_material(cg, materials);
      daeElement* cmesh = dae_child(
          find(reference(cg, "url"), "geometry", "the subobject " + name + " has no polygons from it"), "mesh");
      for (daeElement* c : dae_children(cmesh))
        if (dae_is(c, "triangles") || dae_is(c, "polylist")) read_polygons(c, me, A, materials);
    }
  }
  // A subobject never ends up empty in silence: when nothing above said
  // why, this does.
  if (s->polygons.empty() && warnings_given_ == warnings_before)
    warn("The geometry \"" + quoted_excerpt(reference(g, "url")) + "\" of subobject " + name +
         " holds no triangles or polylist with polygons; the subobject has none");
  if (use_filter_ && !s->polygons.empty()) {
    // An unchanged number of polygons skips the loop below, leaving the centres as read_polygons
    // set them.
    std::size_t before = s->polygons.size();
    uncorrected_ += filter_geometry(s->polygons, nullptr);
    // The pieces of a split polygon keep the centre of the whole.
    for (std::size_t i = 0; i < s->polygons.size() && s->polygons.size() != before; ++i) {
      hfg_polygon& poly = s->polygons[i];
      vector3d c = make_vector(0, 0, 0);
      for (const hfg_polygon_vertex& v : poly.verts) c += v.point;
      if (!poly.verts.empty()) poly.centre = c / static_cast<float>(poly.verts.size());
    }
  }
  // If several nodes qualify as helper, the last one is used.
  daeElement* helper = nullptr;
  // Sorted by name, so the numbering of child subobjects follows their names and not their order
  // in the document. Equal names are all kept.
  std::multimap<std::string, daeElement*> children;
  for (daeElement* c : dae_children(node)) {
    if (dae_is(c, "node")) {
      std::string cn = dae_attribute(c, "name");
      // The rotation helper carries no geometry; a child subobject whose
      // name merely begins with "helper" does, and is read as a subobject.
      if (dae_name_starts(cn, "helper") && !dae_child(c, "instance_geometry"))
        helper = c;
      else if (cn.find("-trans") == std::string::npos)
        children.emplace(cn, c);
    } else if (dae_is(c, "extra")) {
      if (daeElement* up = dae_descendant(c, "user_properties")) s->properties = dae_from_utf8(dae_text(up));
    }
  }
  // Each child goes one level deeper, which is what the max_depth test at the top counts.
  for (auto& c : children) read_subobject(c.second, me, A, depth + 1);
  if (helper) read_subobject_helper(helper, me, parent, A);
  return true;
}

int DAEHandler::populate_model() {
  // Meant to run once per handler, as the collected subobjects are moved out into the model.
  // Without an opened document nothing is touched; a missing detail level, by contrast, is only
  // reported after the model has been filled.
  if (!root_) return dae_import_cannot_open;
  if (progress_) {
    progress_->set_total(200);
    progress_->set_message("Opening and Reading DAE");
    progress_->notify();
  }
  texture_counter_ = 0;
  // -1 stands for "no mass given" and is tested again near the end.
  model_->set_mass(-1);
  daeElement* scene = dae_descendant(root_, "visual_scene");
  std::vector<daeElement*> top = dae_child_nodes(scene);
  // Many top-level nodes must not run the bar past its end.
  if (progress_ && static_cast<int>(top.size()) > 197) progress_->set_total(static_cast<int>(top.size()) + 3);
  // Details and debris are only collected in the first pass. Sorting them by name, compared as
  // text, and reading all details before any debris fixes the numbering of the subobjects.
  std::multimap<std::string, daeElement*> details, debris;
  tolvar::matrix I;
  // No subobject exists yet during this pass, which is why the readers that take a parent are
  // given -1. A name that matches no prefix is skipped without a message.
  for (daeElement* node : top) {
    std::string name = dae_attribute(node, "name");
    step("Processing " + name);
    if (dae_name_starts(name, "subsystem")) {
      read_special(node, true);
    } else if (dae_name_starts(name, "special")) {
      read_special(node, false);
    } else if (dae_name_starts(name, "shield")) {
      read_shield(node);
    } else if (dae_name_starts(name, "thrusters")) {
      read_thrusters(node, std::string(), I, make_vector(0, 0, 0));
    } else if (dae_name_starts(name, "insigLOD")) {
      read_insignia(node);
    } else if (dae_name_starts(name, "debris")) {
      debris.emplace(name, node);
    } else if (dae_name_starts(name, "dockpoint")) {
      read_dock(node);
    } else if (dae_name_starts(name, "bay")) {
      read_path(node, std::string(), I, make_vector(0, 0, 0), -1);
    } else if (dae_name_starts(name, "detail")) {
      details.emplace(name, node);
    } else if (dae_name_starts(name, "eyepoint")) {
      // 8 is the length of "eyepoint"; a node with nothing after it is ignored.
      if (name.size() > 8) set_eye(node, name, I, -1);
    } else if (dae_name_starts(name, "gunbank") || dae_name_starts(name, "missilebank")) {
      bool gun = dae_name_starts(name, "gunbank");
      // The lengths of the two prefixes, behind which the bank number starts.
      size_t len = gun ? 7 : 11;
      if (name.size() <= len) continue;
      int n = dae_number_after(name, len);
      if (n < 1 || n > max_number) {
        warn("Ignored the node " + name + ": its bank number is missing, 0 or too large");
        continue;
      }
      std::vector<hfg_slot>& list = gun ? gun_banks_ : missile_banks_;
      // Banks are placed by number and not by order in the document: "gunbank3" goes to slot 2,
      // and the list grows to 3 with empty slots for banks not seen yet. A repeated number
      // replaces the earlier bank.
      if (static_cast<int>(list.size()) < n) list.resize(static_cast<size_t>(n));
      list[static_cast<size_t>(n - 1)] = read_weapon_bank(node, gun ? 0 : 1);
    } else if (dae_name_starts(name, "mass")) {
      read_mass(node);
    } else if (dae_name_starts(name, "moi")) {
      read_moment_of_inertia(node);
    } else if (dae_name_starts(name, "glowbank")) {
      // Written for banks whose parent has no node of its own.
      read_glow_bank(node, -1, I);
    }
  }
  for (auto& d : details) {
    // The node itself takes the next free index and its children the ones after it, so the size
    // before the call is the root's index. It is used only if the read succeeded.
    int index = static_cast<int>(subobjects_.size());
    if (read_subobject(d.second, -1, I, 0)) model_->add_detail_level(index);
  }
  for (auto& d : debris) {
    int index = static_cast<int>(subobjects_.size());
    if (read_subobject(d.second, -1, I, 0)) model_->add_debris(index);
  }

  // One step for each item finalised below plus three for radius, bounding box and mass. It has to
  // be worked out before subobjects_ is emptied.
  int remaining = static_cast<int>(subobjects_.size() + specials_.size() + docks_.size() + missile_banks_.size()) + 3;
  if (progress_) {
    // The total grows along with the position, so the bar has exactly `remaining` steps left: base
    // 203 with 10 remaining gives a total of 213.
    int base = std::max(203, progress_->get_done());
    progress_->set_total(base + remaining);
    progress_->set_done(base);
  }
  // The subobjects move into the model: a large mesh is not copied again.
  std::vector<hfg_sobj> list;
  list.reserve(subobjects_.size());
  for (size_t i = 0; i < subobjects_.size(); ++i) {
    step("Finalising " + subobjects_[i]->name);
    hfg_sobj& s = *subobjects_[i];
    // A subobject without points still has its inverted starting box of +1e30 and -1e30, which
    // must not reach the model.
    if (!subobject_has_points_[i]) {
      s.bbox_min = make_vector(0, 0, 0);
      s.bbox_max = make_vector(0, 0, 0);
    }
    list.push_back(std::move(s));
  }
  // The entries have been moved from and are hollow now. absolute_offset and update_bounds find
  // nothing from here on, so all reading of nodes has to be finished by this point.
  subobjects_.clear();
  hfg_bsp_cache fresh;
  fresh.changed = true;
  model_->subobjects = std::move(list);
  // One cache entry per subobject, each marked as changed, so the two lists stay equally long.
  model_->bsp_cache.assign(model_->subobjects.size(), fresh);
  for (auto& sp : specials_) {
    step("Finalising " + sp->name);
    model_->add_special(sp.get());
  }
  for (auto& d : docks_) {
    step("Finalising " + d->properties);
    model_->add_dock(d.get());
  }
  model_->set_eye_list(eyes_);
  std::vector<hfg_slot> banks = gun_banks_;
  size_t guns = gun_banks_.size();
  // Guns come first and missiles behind them: with 2 gun banks, missile bank 0 lands in slot 2.
  banks.resize(guns + missile_banks_.size());
  for (size_t i = 0; i < missile_banks_.size(); ++i) {
    step("Finalising gun " + std::to_string(i));
    banks[guns + i] = missile_banks_[i];
  }
  model_->set_weapon_bank_list(banks);
  step("Setting radius");
  model_->set_max_radius(model_radius_);
  step("Setting bounding box");
  model_->set_bbox_min(model_min_);
  model_->set_bbox_max(model_max_);
  step("Setting mass");
  // Without a mass from the document the volume of the model's bounding box is used: a box of 10
  // by 20 by 30 gives 6000. The product is formed in double for the sake of large models.
  if (model_->get_mass() == -1) {
    double v = (double(model_max_.y) - model_min_.y) * (double(model_max_.x) - model_min_.x) *
               (double(model_max_.z) - model_min_.z);
    model_->set_mass(static_cast<float>(v));
  }
  if (uncorrected_ > 0)
    warn(std::to_string(uncorrected_) +
         " polygons could not be corrected by the geometry filter and were kept as they are.");
  // Comes after the last setter, so that the derived values, such as the mass and the radius, are
  // covered too.
  finite_pass pass;
  pass.run(*model_);
  if (pass.replaced > 0)
    warn(std::to_string(pass.replaced) + " numbers of the document overflowed and were set to 0");
  if (model_->get_detail_level_count() == 0) return dae_import_no_detail_level;
  return dae_import_ok;
}
