/*
 * Builds a COLLADA 1.4.1 document from a model and writes it out as text. build_document fills the
 * DOM in a fixed order: textures first, then the subobject nodes that use their materials, then
 * the helper nodes that hang below those. Model coordinates (x, y, z) go out as (-x, z, y). Long
 * number lists are parked in held_ with a marker number in the DOM, and write_text puts the real
 * numbers in while it copies the DOM's output to a sink. That sink is a file for export_model and
 * a vector for document_text.
 */
#include "collada/dae_exporter.h"

#include "model/dae_result.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>

#include <dom/domFloat_array.h>
#include <dom/domP.h>
#include <dom/domPolylist.h>

#include "collada/dae_dom.h"
#include "collada/dae_text.h"
#include "model/io/atomic_file.h"
#include "model/text.h"

namespace {

// A constant instead of the clock, so two exports of the same model do not differ in their dates.
const char* const export_date = "2008-04-08T13:07:52";

// Keys of the de-duplication tables must be ordered: a NaN would break the
// ordering, so non-finite components become 0 first.
vector3d finite(const vector3d& v) {
  return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f,
          std::isfinite(v.z) ? v.z : 0.0f};
}
float finite(float f) { return std::isfinite(f) ? f : 0.0f; }

// Only the name is converted here. The id is stored as given, so it must already have come from
// unique_id.
void set_id_and_name(daeElement* e, const std::string& id, const std::string& name) {
  e->setAttribute("id", id.c_str());
  e->setAttribute("name", dae_name_text(name).c_str());
}

// The value of a "key=value" property up to the end of its line, trimmed.
std::string property_value_after(const std::string& text, size_t at) {
  // A missing line end means the value runs to the end of the text. The position may equal the
  // text's length, which gives an empty string; beyond that substr would throw. From " left wing
  // \r\nx" at 0 the result is "left wing".
  size_t end = text.find_first_of("\r\n", at);
  std::string v = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  size_t a = v.find_first_not_of(" \t");
  size_t b = v.find_last_not_of(" \t");
  if (a == std::string::npos) return std::string();
  return v.substr(a, b - a + 1);
}

// Reads the numbers of "$key:a,b,c"; false unless all three are readable.
bool read_vector_property(const std::string& text, const char* key, double out[3]) {
  // Only the first occurrence of the key is looked at. When a later number turns out unreadable,
  // out already holds the earlier ones, so callers may use it only after a true result.
  size_t at = text.find(key);
  if (at == std::string::npos) return false;
  size_t i = at + std::strlen(key);
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      if (i >= text.size() || text[i] != ',') return false;
      ++i;
    }
    size_t used = dae_parse_float(text.data() + i, text.size() - i, out[k]);
    if (used == 0) return false;
    i += used;
  }
  return true;
}


// The number of each distinct key in first-use order, for the shared
// position, normal and uv lists. Keys are finite and compare as floats, so
// -0 and +0 are one key (the first written stands for both): a flat
// open-addressing table on their bits, with -0 made +0.
template <int N>
class first_use_numbers {
 public:
  // The key's number; `added` tells whether it was new.
  int number(const float (&key)[N], bool& added) {
    // Growing before the look-up keeps the table at most half full, so the probe loop below is
    // certain to reach an empty slot. An empty table becomes 64 slots; with 32 keys stored, 2 * 33
    // exceeds 64 and it becomes 128. The mask has to be computed after this.
    if (2 * (static_cast<std::size_t>(count_) + 1) > slots_.size()) grow();
    bits k = canonical(key);
    std::size_t mask = slots_.size() - 1;
    // The key sits in its slot, so that a look-up touches one place of the
    // table (a mesh's table is far larger than the caches).
    for (std::size_t i = hash(k) & mask;; i = (i + 1) & mask) {
      slot& s = slots_[i];
      if (s.number < 0) {
        s.key = k;
        // Numbers run 0, 1, 2 without gaps. A caller that appends one tuple to its float list
        // whenever `added` is true can therefore use the number as the tuple's index.
        s.number = count_++;
        added = true;
        return s.number;
      }
      if (s.key == k) {
        added = false;
        return s.number;
      }
    }
  }

 private:
  using bits = std::array<std::uint32_t, N>;
  struct slot {
    bits key{};
    std::int32_t number = -1;  // -1 for an empty slot
  };
  static bits canonical(const float (&key)[N]) {
    bits b;
    for (int i = 0; i < N; ++i) {
      float f = key[i] == 0.0f ? 0.0f : key[i];
      std::memcpy(&b[static_cast<std::size_t>(i)], &f, 4);
    }
    return b;
  }
  static std::size_t hash(const bits& b) {
    std::uint64_t h = 0;
    for (std::uint32_t w : b) {
      h = (h ^ w) * 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    // The mask keeps only the low bits, so the last multiply and shift bring the influence of the
    // high bits down into them.
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
  void grow() {
    std::vector<slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    // After the swap, slots_ is the larger empty table and old holds the previous entries. Those
    // keys are distinct, so refilling only needs a free slot and no comparison, and each key keeps
    // its number.
    old.swap(slots_);
    std::size_t mask = slots_.size() - 1;
    for (const slot& s : old) {
      if (s.number < 0) continue;
      std::size_t i = hash(s.key) & mask;
      while (slots_[i].number >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<slot> slots_;  // a power of two long
  std::int32_t count_ = 0;
};

// ---- long number lists ----
// The DOM prints the doubles of a list as a stream of precision 16 does
// (printf's %.16g: the shorter of fixed and exponent form) and its unsigned
// values in decimal, one blank between two values. Formatting every value
// through its stream took most of the export's time, so the export hands
// the DOM a single marker number in place of each long list (float_array,
// p, vcount) and writes the list's text itself where the marker comes out.
// The bytes are the ones the DOM would write.

// Markers: 2^52 + n for float lists (a double the DOM prints as an
// integer, which no six-digit float of a model rounds to), 2^63 + n for
// index lists (above any index or count the export writes).
constexpr unsigned long long float_marker_base = 1ull << 52;
constexpr unsigned long long index_marker_base = 1ull << 63;

// The text the DOM writes for a float of a list: the float rounded to the
// six significant digits of its usual text (as the DOM would read that
// text), printed with 16; a number that is not finite is written as 0.
char* put_list_float(char* at, float f) {
  if (!std::isfinite(f)) {
    *at = '0';
    return at + 1;
  }
  // The caller must provide 32 characters at `at`. For example 1234567 becomes "1.23457e+06",
  // reads back as 1234570 and is printed as 1234570, while 0.1f goes through "0.1" and comes out
  // as 0.1 without the float's rounding digits.
  char six[32];
  auto r = std::to_chars(six, six + sizeof six, f, std::chars_format::general, 6);
  double d = 0.0;
  std::from_chars(six, r.ptr, d);
  return std::to_chars(at, at + 32, d, std::chars_format::general, 16).ptr;
}

class vector_sink : public byte_sink {
 public:
  // Keeps a reference, so the vector must outlive the sink. Data is appended to whatever the
  // vector already holds.
  explicit vector_sink(std::vector<char>& out) : out_(out) {}
  bool put(const std::uint8_t* data, std::size_t size) override {
    out_.insert(out_.end(), data, data + size);
    return true;
  }

 private:
  std::vector<char>& out_;
};

// The marker number at the start of an element's text that ends at `end`,
// or -1.
long long marker_at(const char* begin, const char* end, unsigned long long base) {
  unsigned long long v = 0;
  // The number has to fill the whole text. A real list such as "0 1 2" stops the parse at its
  // first blank and gives -1, as does an empty text or a number below the base.
  auto r = std::from_chars(begin, end, v);
  if (r.ec != std::errc() || r.ptr != end || v < base) return -1;
  return static_cast<long long>(v - base);
}

}  // namespace

// Text gathered into chunks and handed on to a sink.
class dae_text_chunks {
 public:
  explicit dae_text_chunks(byte_sink& sink) : sink_(sink), buffer_(1 << 20) {}
  // Room for at least n characters at the end (n well below the chunk size).
  char* room(std::size_t n) {
    // The space is only lent: the caller writes from the returned pointer and passes its new end
    // to commit before using this object again. A request larger than the buffer could not be met
    // even by flushing.
    if (buffer_.size() - used_ < n) flush();
    return buffer_.data() + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.data()); }
  void append(const char* p, std::size_t n) {
    if (buffer_.size() - used_ < n) {
      flush();
      // A piece at least as large as the buffer goes straight to the sink. The flush just before
      // it keeps the output in order.
      if (n >= buffer_.size()) {
        if (ok_) ok_ = sink_.put(reinterpret_cast<const std::uint8_t*>(p), n);
        return;
      }
    }
    std::memcpy(buffer_.data() + used_, p, n);
    used_ += n;
  }
  bool flush() {
    // After a failed put nothing more is sent, yet the buffer is still emptied. Callers can thus
    // go on appending without checks and learn of the failure from the final flush.
    if (used_ > 0 && ok_) ok_ = sink_.put(reinterpret_cast<const std::uint8_t*>(buffer_.data()), used_);
    used_ = 0;
    return ok_;
  }

 private:
  byte_sink& sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};


// Stores a float list in one of three ways: as text when the element is not a typed float_array,
// as parsed values when lists_through_dom_ is set, and otherwise as a marker with the values moved
// into held_.
void DAEExporter::hold_floats(daeElement* e, std::vector<float> values) {
  auto* fa = daeSafeCast<ColladaDOM141::domFloat_array>(e);
  if (!fa) {
    e->setCharData(join_floats(values));
    return;
  }
  ColladaDOM141::domListOfFloats& list = fa->getValue();
  if (lists_through_dom_) {
    // The numbers go in parsed, as the DOM would read the text join_floats
    // makes (each float as its six-digit text reads back).
    list.setCount(values.size());
    char buf[64];
    for (std::size_t i = 0; i < values.size(); ++i) {
      double d = 0.0;
      if (std::isfinite(values[i])) {
        auto r = std::to_chars(buf, buf + sizeof buf, values[i], std::chars_format::general, 6);
        std::from_chars(buf, r.ptr, d);
      }
      list[i] = d;
    }
    return;
  }
  // An empty list is written as an empty element: the DOM does that itself.
  if (values.empty()) return;
  list.setCount(1);
  // The marker is computed before push_back, so it names the position the list is about to take:
  // the first held list gets 2^52 + 0. Swapping the two statements would make each marker point
  // one list too far.
  list[0] = static_cast<double>(float_marker_base + held_.size());
  held_.push_back({std::move(values), {}, true});
}

void DAEExporter::hold_indices(daeElement* e, std::vector<int> values) {
  ColladaDOM141::domListOfUInts* list = nullptr;
  if (auto* p = daeSafeCast<ColladaDOM141::domP>(e)) list = &p->getValue();
  else if (auto* v = daeSafeCast<ColladaDOM141::domPolylist::domVcount>(e)) list = &v->getValue();
  // The DOM's index lists are unsigned, so a list with a negative value is written as plain text
  // instead. This check is also what makes the casts to unsigned below, and the one in
  // write_held_list, keep every value.
  bool negative = std::any_of(values.begin(), values.end(), [](int v) { return v < 0; });
  if (!list || negative) {
    e->setCharData(join_ints(values));
    return;
  }
  if (lists_through_dom_) {
    list->setCount(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) (*list)[i] = static_cast<unsigned long long>(values[i]);
    return;
  }
  if (values.empty()) return;
  list->setCount(1);
  (*list)[0] = index_marker_base + held_.size();
  // Float and index lists share held_ and its numbering, so an index list stored after two float
  // lists has the marker 2^63 + 2. The false flag lets write_text check that a marker and its
  // element are of the same kind.
  held_.push_back({{}, std::move(values), false});
}

void DAEExporter::write_held_list(dae_text_chunks& out, std::size_t n) {
  const held_list& l = held_[n];
  // Each value takes at most 32 characters and its blank.
  constexpr std::size_t widest = 33;
  std::size_t count = l.is_float ? l.floats.size() : l.indices.size();
  for (std::size_t i = 0; i < count;) {
    // Room is requested once for each block of 1024 values: 33 * 1024 is 33792 characters, well
    // inside the buffer of 1048576. The inner loop can then write without further checks.
    char* at = out.room(widest * 1024);
    for (std::size_t end = std::min(count, i + 1024); i < end; ++i) {
      // i counts over the whole list and not within the block, so the blank is left out only
      // before the very first value and blocks join with one blank between them.
      if (i > 0) *at++ = ' ';
      if (l.is_float)
        at = put_list_float(at, l.floats[i]);
      else
        at = std::to_chars(at, at + 32, static_cast<unsigned>(l.indices[i])).ptr;
    }
    out.commit(at);
  }
}

bool DAEExporter::write_text(byte_sink& sink) {
  std::vector<char> dom;
  if (!dom_text(dom)) return false;
  // The DOM's buffer may end in a terminating zero; the file does not.
  while (!dom.empty() && dom.back() == '\0') dom.pop_back();
  dae_text_chunks out(sink);
  const char* text = dom.data();
  const char* end = text + dom.size();
  // Everything before `copied` has been handed on. Text is copied only when a marker is found, so
  // untouched parts of the document go out in large pieces.
  const char* copied = text;
  // Every element that holds a list of the export's own is a <p>, <vcount>
  // or <float_array ...> whose whole text is a marker; markup in names and
  // properties has its "<" escaped, so these tags are the elements.
  for (const char* at = text; !held_.empty() && at < end;) {
    at = static_cast<const char*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
    if (!at) break;
    ++at;
    const char* content = nullptr;
    bool floats = false;
    std::size_t left = static_cast<std::size_t>(end - at);
    // Each length test comes before its memcmp so that nothing past the buffer's end is read.
    // Closing tags do not match, since a "/" follows their "<".
    if (left > 2 && std::memcmp(at, "p>", 2) == 0) {
      content = at + 2;
    } else if (left > 7 && std::memcmp(at, "vcount>", 7) == 0) {
      content = at + 7;
    } else if (left > 12 && std::memcmp(at, "float_array", 11) == 0 && (at[11] == ' ' || at[11] == '>')) {
      content = static_cast<const char*>(std::memchr(at + 11, '>', left - 11));
      if (content) ++content;
      floats = true;
    }
    if (!content) continue;
    const char* stop = static_cast<const char*>(std::memchr(content, '<', static_cast<std::size_t>(end - content)));
    // With no further "<" there is no complete element left. The rest of the text is still copied
    // after the loop.
    if (!stop) break;
    long long n = marker_at(content, stop, floats ? float_marker_base : index_marker_base);
    // A number that is out of range for held_, or that names a list of the other kind, is not a
    // marker of this export, and the text stays as the DOM wrote it.
    if (n >= 0 && static_cast<std::size_t>(n) < held_.size() && held_[static_cast<std::size_t>(n)].is_float == floats) {
      out.append(copied, static_cast<std::size_t>(content - copied));
      write_held_list(out, static_cast<std::size_t>(n));
      // Skips the marker itself: the next copy starts at the closing tag.
      copied = stop;
    }
    at = stop;
  }
  out.append(copied, static_cast<std::size_t>(end - copied));
  if (!dom.empty() && dom.back() != '\n') out.append("\n", 1);
  // This also reports a put that failed earlier, since the chunks remember it.
  return out.flush();
}

bool vector3d_less(const vector3d& a, const vector3d& b) {
  // With finite components, two vectors of which neither is less are equal, +0 and -0 included, so
  // such a pair counts as one key.
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

std::string vector_to_dae_text(const vector3d& v, const vector3d& d) {
  // Each component is divided by its own divisor before the axes change places, so no divisor may
  // be 0. With divisors of 1, (1, 2, 3) gives -1, 3 and 2.
  return dae_float_text(-(v.x / d.x)) + " " + dae_float_text(v.z / d.z) + " " + dae_float_text(v.y / d.y);
}

std::string matrix_text(const vector3d& position, const vector3d& normal, const vector3d& up,
                        const vector3d& selector, float scale, float divisor) {
  // A zero normal or up vector has no direction: the document's axes stand in.
  vector3d N = safe_normalize(normal);
  if (is_null_vector(N)) N = make_vector(0, 0, 1);
  vector3d U = safe_normalize(up);
  if (is_null_vector(U)) U = make_vector(1, 0, 0);
  // An up vector within about 26 degrees of the normal's line (a dot product beyond 0.9) is too
  // close to give a stable perpendicular. For a normal and an up vector of (1, 0, 0) the dot
  // product is 1, so (0, 1, 0) is used.
  if (float_abs(dot(N, U)) > 0.9f) U = make_vector(0, 1, 0);
  // Taking away the part of U that lies along N makes the two perpendicular. Both have length 1,
  // so their cross product does too and the three columns form an orthonormal frame.
  U = normalize(U - dot(N, U) * N);
  vector3d R = cross(N, U);
  vector3d cols[3];
  // The selector decides which local axis carries the normal: the first column for x, the second
  // for y, the third for anything else.
  if (selector.x != 0) {
    cols[0] = N, cols[1] = U, cols[2] = R;
  } else if (selector.y != 0) {
    cols[0] = U, cols[1] = N, cols[2] = R;
  } else {
    cols[0] = R, cols[1] = U, cols[2] = N;
  }
  auto M = [&](int r, int c) { return vector3d_component(cols[c], r); };
  // Maps a document axis to the model axis it comes from: document x from model x, y from z, and z
  // from y.
  const int o[3] = {0, 2, 1};
  std::string s;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The sign changes once for a row on model x and once for a column on model x, so the entry
      // where both meet keeps its sign. Scale affects only these nine entries; the position below
      // is divided by the divisor but not scaled.
      float v = M(o[i], o[j]) * scale / divisor;
      if (o[i] == 0) v = -v;
      if (o[j] == 0) v = -v;
      s += dae_float_text(v) + " ";
    }
    float t = vector3d_component(position, o[i]) / divisor;
    if (o[i] == 0) t = -t;
    s += dae_float_text(t) + " ";
  }
  s += "0 0 0 1";
  return s;
}

DAEExporter::DAEExporter(const std::string& file_name, hfg_file* model, int export_helpers,
                         int export_properties_as_helpers, AsyncProgress* progress)
    : document_(new DAE(nullptr, nullptr, "1.4.1")),
      file_name_(file_name),
      model_(model),
      export_helpers_(export_helpers != 0),
      export_properties_as_helpers_(export_properties_as_helpers != 0),
      progress_(progress) {
  // The document lives in memory under a fixed name of its own (a file name
  // with blanks or a "#" is no URI); the bytes reach the target through a
  // temporary file and a rename.
  document_uri_ = "file:///hfg2-export.dae";
  // One entry per subobject, null until its node is written. The model is kept as a pointer and
  // must outlive the exporter, and its subobjects must not grow in number after this.
  subobject_nodes_.assign(model->get_subobject_count(), nullptr);
}

DAEExporter::~DAEExporter() = default;

void DAEExporter::step(const std::string& text) {
  if (progress_) progress_->step(text);
}

std::string DAEExporter::unique_id(const std::string& name) {
  std::string base = dae_id_text(name);
  // A taken id gets "-2", then "-3" and so on. The result is recorded at once, so asking twice for
  // one name gives two ids; a caller that refers to an id later has to keep the string it got.
  std::string id = base;
  for (int n = 2; used_ids_.count(id); ++n) id = base + "-" + std::to_string(n);
  used_ids_.insert(id);
  return id;
}

daeElement* DAEExporter::add_node(daeElement* parent, const std::string& name) {
  daeElement* n = parent->add("node");
  // Only the id is made unique. The visible name stays as given, so many nodes can share a name
  // such as "helper".
  set_id_and_name(n, unique_id(name), name);
  return n;
}

bool DAEExporter::build_document() {
  // Meant to run once per exporter: used_ids_, the node lists and held_ keep what a run has put
  // into them.
  root_ = document_->add(document_uri_);
  if (!root_) return false;
  int n = model_->get_subobject_count();
  // The total matches the calls to step: one per subobject, plus header, textures, geometry and
  // the final save (4), plus the twelve helper sections when they are exported (16). A new step
  // needs its number raised here.
  if (progress_) progress_->set_total(n + (export_helpers_ ? 16 : 4));
  step("Adding header");
  write_header();
  step("Adding textures");
  write_textures();
  step("Adding geometry");
  write_geometry_nodes();
  if (export_helpers_) {
    step("Adding specials");
    // Specials and dockpoints must come before thrusters and paths, which look up their owners in
    // special_nodes_ and dock_nodes_.
    write_specials();
    step("Adding turrets");
    write_turrets();
    step("Adding dockpoints");
    write_docks();
    step("Adding thrusters");
    write_thrusters();
    step("Adding gunpoints");
    write_weapon_banks();
    step("Adding eyepoints");
    write_eyes();
    step("Adding shield");
    write_shield();
    step("Adding paths");
    write_paths();
    step("Adding glowpoints");
    write_glow_banks();
    step("Adding insignia");
    write_insignia();
    step("Adding mass");
    write_mass();
    step("Adding moment of inertia");
    write_moment_of_inertia();
  }
  return true;
}

bool DAEExporter::dom_text(std::vector<char>& out) {
  // An empty result counts as a failure, even if the DOM reports success.
  return document_->writeToMemory(document_uri_, out) && !out.empty();
}

bool DAEExporter::document_text(std::vector<char>& out) {
  // build_document must have run before this, since only the text is produced here. Whatever `out`
  // held before is dropped.
  out.clear();
  vector_sink sink(out);
  return write_text(sink);
}

int DAEExporter::export_model() {
  if (!build_document()) return dae_save_failed;
  step("Saving DAE");
  // The text goes to the file as it is made: a large document is never
  // held in memory whole a second time.
  atomic_file_writer file(file_name_);
  if (!file.is_open()) return dae_save_failed;
  if (!write_text(file)) return dae_save_failed;
  // commit is reached only after the whole text has been accepted; each earlier failure returns
  // without calling it.
  return file.commit() ? dae_save_ok : dae_save_failed;
}

void DAEExporter::write_header() {
  daeElement* asset = root_->add("asset");
  asset->add("contributor");
  asset->add("created")->setCharData(export_date);
  asset->add("modified")->setCharData(export_date);
  asset->add("up_axis")->setCharData("Z_UP");
  // The URL names the visual scene by the fixed id that write_geometry_nodes gives it, so the two
  // strings must stay the same.
  root_->add("scene instance_visual_scene")->setAttribute("url", "#Scene");
}

void DAEExporter::write_textures() {
  material_library_ = root_->add("library_materials");
  image_library_ = root_->add("library_images");
  effect_library_ = root_->add("library_effects");
  // texture_count_ and material_ids_ are filled here and read when geometry is written.
  // material_ids_ gets one id per texture in order, so a texture number indexes it directly.
  texture_count_ = model_->get_texture_count();
  material_ids_.clear();
  for (int t = 0; t < texture_count_; ++t) {
    const std::string& N = model_->get_texture(t);
    std::string img = unique_id(N + "-img");
    daeElement* image = image_library_->add("image");
    set_id_and_name(image, img, N + "-img");
    image->add("init_from")->setCharData(dae_to_utf8(N) + ".tga");

    std::string fx = unique_id(N + "-fx");
    daeElement* effect = effect_library_->add("effect");
    set_id_and_name(effect, fx, N + "-fx");
    daeElement* profile = effect->add("profile_COMMON");
    // The references run from material to effect, from the effect's texture to the sampler, from
    // there to the surface and on to the image. The two sids are looked up within their own
    // profile, so they do not go through unique_id.
    std::string surface_sid = dae_id_text(N + "-surface");
    std::string sampler_sid = dae_id_text(N + "-sampler");
    daeElement* p1 = profile->add("newparam");
    p1->setAttribute("sid", surface_sid.c_str());
    daeElement* surface = p1->add("surface");
    surface->setAttribute("type", "2D");
    surface->add("init_from")->setCharData(img);
    daeElement* p2 = profile->add("newparam");
    p2->setAttribute("sid", sampler_sid.c_str());
    p2->add("sampler2D source")->setCharData(surface_sid);
    daeElement* tex = profile->add("technique phong diffuse texture");
    tex->setAttribute("texture", sampler_sid.c_str());
    // CHANNEL1 must match the semantic that write_bind_material binds to the TEXCOORD input.
    tex->setAttribute("texcoord", "CHANNEL1");

    std::string mat = unique_id(N + "-mat");
    daeElement* material = material_library_->add("material");
    set_id_and_name(material, mat, N + "-mat");
    material->add("instance_effect")->setAttribute("url", ("#" + fx).c_str());
    material_ids_.push_back(mat);
  }
}

void DAEExporter::write_geometry_nodes() {
  geometry_library_ = root_->add("library_geometries");
  visual_scene_ = root_->add("library_visual_scenes visual_scene");
  visual_scene_->setAttribute("id", "Scene");
  visual_scene_->setAttribute("name", "Scene");
  // This id is set by hand, so it is recorded here before the first subobject node asks for one; a
  // subobject whose id would be the same then gets a suffix.
  used_ids_.insert("Scene");
  int n = model_->get_subobject_count();
  // Detail levels and debris go first because they pass a name of their own. The last loop passes
  // an empty name, so the remaining subobjects use their model name, and those already written are
  // passed over.
  for (int i = 0; i < model_->get_detail_level_count(); ++i) {
    int s = model_->get_detail_level(i);
    if (s >= 0 && s < n) write_subobject(s, "detail" + dae_level_code(i));
  }
  for (int i = 0; i < model_->get_debris_count(); ++i) {
    int s = model_->get_debris(i);
    if (s >= 0 && s < n) write_subobject(s, "debris" + dae_two_char_number(i + 1));
  }
  for (int i = 0; i < n; ++i) write_subobject(i, std::string());
}

void DAEExporter::write_subobject(int i, const std::string& name, int depth) {
  if (subobject_nodes_[i]) return;
  hfg_sobj& s = model_->get_subobject(i);
  daeElement* parent = visual_scene_;
  if (s.parent >= 0 && s.parent < model_->get_subobject_count() && s.parent != i) {
    // A parent listed after its child is written first, so that no subobject
    // is left out for its place in the list. The depth bound stops a cycle.
    if (!subobject_nodes_[s.parent] && depth < model_->get_subobject_count())
      write_subobject(s.parent, std::string(), depth + 1);
    parent = subobject_nodes_[s.parent];
    // The parent can still be missing when the depth bound stopped the recursion; the node then
    // hangs directly from the scene.
    if (!parent) parent = visual_scene_;
  }
  // Writing the parent may have written this subobject as well. With two subobjects that are each
  // other's parent, writing 0 asks for 1, which asks for 0 again; at depth 2 the bound puts 0
  // under the scene, 1 goes below it, and the first call must stop here.
  if (subobject_nodes_[i]) return;
  std::string node_name = name.empty() ? s.name : name;
  daeElement* node = parent->add("node");
  subobject_nodes_[i] = node;
  std::string id = unique_id(node_name);
  set_id_and_name(node, id, node_name);
  write_properties(node, s.properties);
  write_translate(node, s.offset, make_vector(1, 1, 1), false);
  step("Adding " + node_name);

  std::vector<std::vector<const hfg_polygon*>> groups(texture_count_ + 1);
  for (const hfg_polygon& p : s.polygons) {
    if (p.verts.empty()) continue;
    // The extra last group takes polygons without a usable texture. With 3 textures, a texture
    // number of -1 or 7 both lead to group 3.
    int t = (p.texture >= 0 && p.texture < texture_count_) ? p.texture : texture_count_;
    groups[t].push_back(&p);
  }
  std::string geometry_id = unique_id(id + "-geometry");
  daeElement* ig = node->add("instance_geometry");
  ig->setAttribute("url", ("#" + geometry_id).c_str());
  // These elements must exist before write_geometry runs, because write_bind_material searches the
  // node for technique_common to put its bindings in.
  ig->add("bind_material technique_common");
  write_geometry(groups, geometry_id, node);
  if (export_helpers_) write_rotation_helpers(node, s);
}

void DAEExporter::write_geometry(const std::vector<std::vector<const hfg_polygon*>>& groups,
                                 const std::string& G, daeElement* node) {
  daeElement* geometry = geometry_library_->add("geometry");
  set_id_and_name(geometry, G, G);
  daeElement* mesh = geometry->add("mesh");
  // The three tables serve all texture groups of the subobject, so a point used under two textures
  // is stored once and every primitive indexes the same lists.
  first_use_numbers<3> positions, normals;
  first_use_numbers<2> uvs;
  std::vector<float> pos_f, nrm_f, uv_f;
  // The ids are reserved before their elements exist because the primitives, written first,
  // already refer to them.
  std::string pos_id = unique_id(G + "-position");
  std::string nrm_id = unique_id(G + "-normals");
  std::string uv_id = unique_id(G + "-uv");
  std::string vtx_id = unique_id(G + "-vertex");
  for (size_t c = 0; c < groups.size(); ++c) {
    if (groups[c].empty()) continue;
    std::vector<int> counts, indices;
    for (const hfg_polygon* p : groups[c]) {
      counts.push_back(static_cast<int>(p->verts.size()));
      // Vertices go out last to first, which reverses the winding. The axis change is a rotation
      // and leaves the winding alone, so this loop is the only thing that turns it.
      for (size_t k = p->verts.size(); k-- > 0;) {
        const hfg_polygon_vertex& v = p->verts[k];
        vector3d pt = finite(v.point), nm = finite(v.normal);
        bool added;
        int pi = positions.number({pt.x, pt.y, pt.z}, added);
        // The key is the model's own point and the list gets the converted one. A triple is
        // appended exactly when its number is new, so number 2 stands for floats 6 to 8.
        if (added) pos_f.insert(pos_f.end(), {-pt.x, pt.z, pt.y});
        int ni = normals.number({nm.x, nm.y, nm.z}, added);
        if (added) nrm_f.insert(nrm_f.end(), {-nm.x, nm.z, nm.y});
        float u = finite(v.u), w = finite(v.v);
        int ti = uvs.number({u, w}, added);
        if (added) uv_f.insert(uv_f.end(), {u, 1.0f - w});
        // The order position, normal, uv must agree with the offsets 0, 1 and 2 that
        // write_primitives declares.
        indices.insert(indices.end(), {pi, ni, ti});
      }
    }
    write_primitives(mesh, {vtx_id, nrm_id, uv_id}, std::move(indices), std::move(counts), node,
                     static_cast<int>(c));
  }
  write_source(mesh, pos_id, std::move(pos_f), false);
  write_source(mesh, nrm_id, std::move(nrm_f), false);
  write_vertices(mesh, vtx_id, pos_id);
  write_source(mesh, uv_id, std::move(uv_f), true);
}

void DAEExporter::write_source(daeElement* mesh, const std::string& id, std::vector<float> values, bool two) {
  daeElement* source = mesh->add("source");
  set_id_and_name(source, id, id);
  daeElement* fa = source->add("float_array");
  std::string array_id = unique_id(id + "-array");
  fa->setAttribute("id", array_id.c_str());
  // Taken before the values are moved away. The array's count is in floats and the accessor's in
  // tuples: 24 floats are 8 points, or 12 uv pairs.
  int count = static_cast<int>(values.size());
  fa->setAttribute("count", int_to_text(count).c_str());
  hold_floats(fa, std::move(values));
  write_accessor(source, array_id, count / (two ? 2 : 3), two);
}

void DAEExporter::write_vertices(daeElement* mesh, const std::string& id, const std::string& positions) {
  daeElement* vertices = mesh->add("vertices");
  vertices->setAttribute("id", id.c_str());
  daeElement* in = vertices->add("input");
  in->setAttribute("semantic", "POSITION");
  in->setAttribute("source", ("#" + positions).c_str());
}

void DAEExporter::write_primitives(daeElement* mesh, const source_ids& ids, std::vector<int> indices,
                                   std::vector<int> counts, daeElement* node, int code) {
  // The code selects the inputs. From 0 up to texture_count_ - 1 it is a texture, and
  // texture_count_ means normals and uvs but no material. One above that is the insignia layout,
  // without normals and with uvs at offset 1, and -1 is the shield layout, without uvs. The
  // caller's index tuples must have the matching width.
  bool all_triangles = std::all_of(counts.begin(), counts.end(), [](int n) { return n == 3; });
  daeElement* prim = mesh->add(all_triangles ? "triangles" : "polylist");
  if (code >= 0 && code < texture_count_ && node)
    prim->setAttribute("material", write_bind_material(node, code).c_str());
  daeElement* in = prim->add("input");
  in->setAttribute("semantic", "VERTEX");
  in->setAttribute("offset", "0");
  in->setAttribute("source", ("#" + ids.vertex).c_str());
  if (code < texture_count_ + 1) {
    in = prim->add("input");
    in->setAttribute("semantic", "NORMAL");
    in->setAttribute("offset", "1");
    in->setAttribute("source", ("#" + ids.normals).c_str());
  }
  if (code >= 0) {
    in = prim->add("input");
    in->setAttribute("semantic", "TEXCOORD");
    in->setAttribute("offset", code == texture_count_ + 1 ? "1" : "2");
    in->setAttribute("source", ("#" + ids.uv).c_str());
  }
  // The polygon count has to be read before counts is moved into the vcount list. Triangles need
  // no vcount, as every entry would be 3.
  prim->setAttribute("count", int_to_text(static_cast<int>(counts.size())).c_str());
  if (!all_triangles) hold_indices(prim->add("vcount"), std::move(counts));
  hold_indices(prim->add("p"), std::move(indices));
}

std::string DAEExporter::write_bind_material(daeElement* node, int t) {
  // Adds the binding to the node and returns the symbol the primitive must use, which is the
  // material's id. write_geometry calls for each texture group once, so a node binds a material at
  // most once per group.
  daeElement* tc = dae_descendant(dae_child(node, "instance_geometry"), "technique_common");
  const std::string& mat = material_ids_[t];
  if (tc) {
    daeElement* im = tc->add("instance_material");
    im->setAttribute("symbol", mat.c_str());
    im->setAttribute("target", ("#" + mat).c_str());
    daeElement* bvi = im->add("bind_vertex_input");
    bvi->setAttribute("semantic", "CHANNEL1");
    bvi->setAttribute("input_semantic", "TEXCOORD");
    bvi->setAttribute("input_set", "1");
  }
  return mat;
}

void DAEExporter::write_accessor(daeElement* source, const std::string& array_id, int count, bool two) {
  daeElement* acc = source->add("technique_common accessor");
  acc->setAttribute("count", int_to_text(count).c_str());
  acc->setAttribute("source", ("#" + array_id).c_str());
  acc->setAttribute("stride", two ? "2" : "3");
  const char* names2[] = {"S", "T"};
  const char* names3[] = {"X", "Y", "Z"};
  for (int k = 0; k < (two ? 2 : 3); ++k) {
    daeElement* p = acc->add("param");
    p->setAttribute("type", "float");
    p->setAttribute("name", two ? names2[k] : names3[k]);
  }
}

void DAEExporter::write_translate(daeElement* parent, const vector3d& v, const vector3d& d, bool with_sid) {
  daeElement* t = parent->add("translate");
  if (with_sid) t->setAttribute("sid", "translate");
  t->setCharData(vector_to_dae_text(finite(v), d));
}

void DAEExporter::write_scale_element(daeElement* parent, const vector3d& s, const vector3d& d) {
  daeElement* e = parent->add("scale");
  e->setAttribute("sid", "scale");
  // Y and z change places as they do for points, but x keeps its sign: these are sizes and not
  // positions.
  e->setCharData(dae_float_text(s.x / d.x) + " " + dae_float_text(s.z / d.z) + " " + dae_float_text(s.y / d.y));
}

void DAEExporter::write_matrix_element(daeElement* parent, const vector3d& position, const vector3d& normal,
                                       const vector3d& up, const vector3d& selector, float scale,
                                       float divisor) {
  daeElement* e = parent->add("matrix");
  e->setAttribute("sid", "matrix");
  e->setCharData(matrix_text(finite(position), finite(normal), up, selector, finite(scale), divisor));
}

vector3d DAEExporter::absolute_offset(vector3d start, int s) const {
  int n = model_->get_subobject_count();
  // Walks from s up through its parents, adding each offset. A chain without a cycle has at most n
  // links, so the guard cuts short only a chain that loops.
  for (int guard = 0; s >= 0 && s < n && guard <= n; ++guard) {
    start += model_->subobjects[s].offset;
    s = model_->subobjects[s].parent;
  }
  return start;
}

// ---- model data ----

daeElement* DAEExporter::helper_node(daeElement* node) {
  if (!node) return nullptr;
  // A node gets one helper, made on first request and shared by everything placed below it later.
  // Null goes in and comes out, so callers can fall back to the scene.
  auto it = helpers_.find(node);
  if (it != helpers_.end()) return it->second;
  daeElement* h = add_node(node, "helper");
  helpers_[node] = h;
  return h;
}

daeElement* DAEExporter::write_properties(daeElement* node, std::string text) {
  if (!export_helpers_ || text.empty()) return nullptr;
  daeElement* helper = helper_node(node);
  // The text is a private copy, so these lines vanish only from the written properties.
  // write_rotation_helpers reads them from the subobject itself and turns them into "rotate" and
  // "vec" nodes.
  erase_property_line(text, "$rotate");
  erase_property_line(text, "$uvec");
  erase_property_line(text, "$fvec");
  normalise_whitespace(text);
  if (export_properties_as_helpers_) {
    daeElement* props = add_node(helper, "properties");
    std::string previous;
    size_t i = 0;
    while (i < text.size()) {
      size_t j = text.find_first_of(" \n", i);
      if (j == std::string::npos) j = text.size();
      std::string word = text.substr(i, j - i);
      // A word is skipped only when it repeats the one directly before it, ignoring case: "a A b
      // a" gives the nodes a, b and a.
      if (!word.empty() && !ascii_iequals(word, previous)) add_node(props, word);
      previous = word;
      i = j + 1;
    }
  } else {
    daeElement* tech = node->add("extra technique");
    tech->setAttribute("profile", "FCOLLADA");
    tech->add("user_properties")->setCharData(dae_to_utf8(text));
  }
  return helper;
}

void DAEExporter::write_rotation_helpers(daeElement* node, const hfg_sobj& s) {
  if (s.movement_type == 1 && s.movement_axis >= 1 && s.movement_axis <= 3) {
    // The speed travels as the scale of the matrix written below. Without a readable number it
    // stays 1, and the node's name tells whether the property was there at all.
    double speed = 1.0;
    size_t at = s.properties.find("$rotate=");
    if (at != std::string::npos) {
      double v;
      const std::string& p = s.properties;
      size_t from = at + 8;
      if (dae_parse_float(p.data() + from, p.size() - from, v) > 0) speed = v;
    }
    vector3d axis = make_vector(s.movement_axis == 1, s.movement_axis == 2, s.movement_axis == 3);
    daeElement* r = add_node(helper_node(node), at != std::string::npos ? "rotate" : "rotate-nospeed");
    // The selector puts the rotation axis in the second model column. Up is (1, 0, 0), which
    // matrix_text replaces when the axis is x itself.
    write_matrix_element(r, make_vector(0, 0, 0), axis, make_vector(1, 0, 0), make_vector(0, 1, 0),
                         static_cast<float>(speed), 1);
  }
  double f[3], u[3];
  if (read_vector_property(s.properties, "$fvec:", f) && read_vector_property(s.properties, "$uvec:", u)) {
    // x is negated here and once more by matrix_text, so the forward and up vectors reach the file
    // with the x sign the property gave them.
    vector3d F = make_vector(static_cast<float>(-f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]));
    vector3d U = make_vector(static_cast<float>(-u[0]), static_cast<float>(u[1]), static_cast<float>(u[2]));
    daeElement* v = add_node(helper_node(node), "vec");
    write_matrix_element(v, make_vector(0, 0, 0), F, U, make_vector(0, 0, 1), 1, 1);
  }
}

daeElement* DAEExporter::find_owner_node(const std::string& name, vector3d& position, vector3d& scale) {
  // The outputs get usable values first, so they are valid even when null is returned.
  position = make_vector(0, 0, 0);
  scale = make_vector(1, 1, 1);
  if (name.empty()) return nullptr;
  std::string look = name;
  // The second round tries the name with its leading "$" removed, or with one added: "engine" is
  // looked up again as "$engine". In each round subobjects are tried before specials.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (int i = 0; i < model_->get_subobject_count(); ++i) {
      if (ascii_iequals(model_->subobjects[i].name, look)) {
        position = absolute_offset(make_vector(0, 0, 0), i);
        if (subobject_nodes_[i]) return helper_node(subobject_nodes_[i]);
        break;
      }
    }
    for (int i = 0; i < model_->get_special_count(); ++i) {
      const hfg_special& sp = model_->specials[i];
      if (ascii_iequals(sp.name, look)) {
        // Points below a special are written divided by its radius; without a
        // usable radius they stay where the model has them.
        if (!(float_abs(sp.radius) > 1e-6f) || !std::isfinite(sp.radius)) break;
        // Position and scale describe the owner's frame. Callers subtract the first and divide by
        // the second to get coordinates local to the owner.
        position = sp.point;
        scale = make_vector(sp.radius, sp.radius, sp.radius);
        if (i < static_cast<int>(special_nodes_.size()) && special_nodes_[i])
          return helper_node(special_nodes_[i]);
        position = make_vector(0, 0, 0);
        scale = make_vector(1, 1, 1);
        break;
      }
    }
    look = (!look.empty() && look[0] == '$') ? look.substr(1) : "$" + look;
  }
  position = make_vector(0, 0, 0);
  scale = make_vector(1, 1, 1);
  return nullptr;
}

daeElement* DAEExporter::find_dock_helper(int path, vector3d& position) {
  // Dock nodes are written without a translation of their own, so the offset to subtract is zero.
  position = make_vector(0, 0, 0);
  for (int d = 0; d < model_->get_dock_count(); ++d) {
    const hfg_dock_point& dock = model_->docks[d];
    for (int p : dock.paths)
      if (p == path && d < static_cast<int>(dock_nodes_.size())) return helper_node(dock_nodes_[d]);
  }
  return nullptr;
}

void DAEExporter::write_specials() {
  for (int i = 0; i < model_->get_special_count(); ++i) {
    const hfg_special& sp = model_->specials[i];
    bool subsystem = sp.properties.find("$special=subsystem") != std::string::npos;
    daeElement* node = add_node(visual_scene_, (subsystem ? "subsystem" : "special") + dae_strip_dollar(sp.name));
    write_translate(node, sp.point, make_vector(1, 1, 1), true);
    float r = finite(sp.radius);
    write_scale_element(node, make_vector(r, r, r), make_vector(1, 1, 1));
    // One entry per special, in model order, so that find_owner_node can use the special's number
    // as the index.
    special_nodes_.push_back(node);
    write_properties(node, sp.properties);
  }
}

void DAEExporter::write_turrets() {
  int n = model_->get_subobject_count();
  for (int i = 0; i < model_->get_turret_count(); ++i) {
    const hfg_turret& t = model_->turrets[i];
    // A turret needs both its subobjects: the fire points are named after
    // the base and placed in the arm's helper.
    if (t.base_subobject < 0 || t.base_subobject >= n || t.arm_subobject < 0 || t.arm_subobject >= n) continue;
    daeElement* parent = helper_node(subobject_nodes_[t.arm_subobject]);
    if (!parent) parent = visual_scene_;
    // The name tells whether base and arm are one subobject ("firepoints") or two
    // ("multifirepoints"), and ends in the turret's number counted from 0.
    daeElement* node = add_node(parent, (t.base_subobject == t.arm_subobject ? "firepoints" : "multifirepoints") +
                                            int_to_text(i));
    const std::string& base = model_->subobjects[t.base_subobject].name;
    for (size_t j = 0; j < t.fire_points.size(); ++j) {
      daeElement* c = add_node(node, base + "-" + dae_ordinal(static_cast<int>(j) + 1));
      write_matrix_element(c, t.fire_points[j], t.normal, make_vector(1, 0, 0), make_vector(0, 1, 0), 1, 1);
    }
  }
}

void DAEExporter::write_docks() {
  for (int a = 0; a < model_->get_dock_count(); ++a) {
    const hfg_dock_point& d = model_->docks[a];
    std::string name = "dockpoint" + dae_ordinal(a + 1);
    daeElement* node = add_node(visual_scene_, name);
    write_properties(node, d.properties);
    // Pushed for each dock in order, even one without points, because find_dock_helper indexes
    // this list by dock number.
    dock_nodes_.push_back(node);
    for (size_t k = 0; k < d.points.size(); ++k) {
      daeElement* c = add_node(node, name + "-" + dae_ordinal(static_cast<int>(k) + 1));
      write_matrix_element(c, d.points[k].point, d.points[k].normal, make_vector(1, 0, 0),
                           make_vector(0, 1, 0), 1, 1);
    }
  }
}

void DAEExporter::write_thrusters() {
  for (const hfg_thruster& t : model_->thrusters) {
    vector3d position = make_vector(0, 0, 0), scale = make_vector(1, 1, 1);
    daeElement* owner = nullptr;
    static const std::string key = "$engine_subsystem=";
    // The owner is recognised only when the properties begin with this key, which is why the value
    // can be read from key.size() onward.
    if (ascii_istarts_with(t.properties, key)) {
      std::string owner_name = property_value_after(t.properties, key.size());
      owner = find_owner_node(owner_name, position, scale);
    }
    daeElement* parent = owner ? owner : visual_scene_;
    if (!owner) position = make_vector(0, 0, 0), scale = make_vector(1, 1, 1);
    daeElement* node = add_node(parent, "thrusters");
    for (const hfg_thrust_glow& g : t.points) {
      daeElement* c = add_node(node, "thruster");
      // Below a special, the node's own translate and scale apply, so both are undone here. With
      // the special at (0, 0, -10) and radius 5, a glow at (0, 0, -20) with radius 10 is written
      // at model position (0, 0, -2) with scale 2.
      write_matrix_element(c, g.position - position, g.normal, make_vector(1, 0, 0), make_vector(0, 0, 1),
                           g.radius, scale.x);
    }
  }
}

void DAEExporter::write_weapon_banks() {
  // Guns and missiles are numbered separately: types 0, 1, 0 give the first gun bank, the first
  // missile bank and the second gun bank.
  int guns = 0, missiles = 0;
  for (const hfg_slot& b : model_->weapon_banks) {
    // Every type other than 0 is a missile bank, and is counted as one.
    std::string name = b.type == 0 ? "gunbank" + dae_ordinal(++guns) : "missilebank" + dae_ordinal(++missiles);
    daeElement* node = add_node(visual_scene_, name);
    for (size_t k = 0; k < b.points.size(); ++k) {
      daeElement* c = add_node(node, name + "-" + dae_ordinal(static_cast<int>(k) + 1));
      write_matrix_element(c, b.points[k].point, b.points[k].normal, make_vector(1, 0, 0),
                           make_vector(0, 1, 0), 1, 1);
    }
  }
}

void DAEExporter::write_eyes() {
  int n = model_->get_subobject_count();
  for (int i = 0; i < model_->get_eye_count(); ++i) {
    const hfg_eye_pos& e = model_->eyes[i];
    daeElement* parent = visual_scene_;
    // An eye whose parent number is out of range, or has no node, is placed directly in the scene.
    if (e.parent_subobject >= 0 && e.parent_subobject < n && subobject_nodes_[e.parent_subobject])
      parent = helper_node(subobject_nodes_[e.parent_subobject]);
    daeElement* node = add_node(parent, "eyepoint" + dae_ordinal(i + 1));
    write_matrix_element(node, e.offset, e.normal, make_vector(1, 0, 0), make_vector(0, 1, 0), 1, 1);
  }
}

void DAEExporter::write_shield() {
  if (model_->get_shield_triangle_count() == 0) return;
  daeElement* node = add_node(visual_scene_, "shield");
  std::string G = unique_id("shield-geometry");
  node->add("instance_geometry")->setAttribute("url", ("#" + G).c_str());
  daeElement* geometry = geometry_library_->add("geometry");
  set_id_and_name(geometry, G, "shield-geometry");
  daeElement* mesh = geometry->add("mesh");
  std::string base = unique_id("shield");
  std::map<vec_key, int> positions, normals;
  std::vector<float> pos_f, nrm_f;
  std::vector<int> indices, counts;
  for (const hfg_shield_triangle& t : model_->shield_triangles) {
    vector3d nm = finite(t.face_normal);
    // size() is evaluated before the key goes in, so a new key gets the next free number; a known
    // key keeps its own and `second` is false. The one face normal serves all three corners.
    auto ni = normals.emplace(vec_key{nm}, static_cast<int>(normals.size()));
    if (ni.second) nrm_f.insert(nrm_f.end(), {-nm.x, nm.z, nm.y});
    for (int c = 2; c >= 0; --c) {
      vector3d pt = finite(t.corners[c]);
      auto pi = positions.emplace(vec_key{pt}, static_cast<int>(positions.size()));
      if (pi.second) pos_f.insert(pos_f.end(), {-pt.x, pt.z, pt.y});
      indices.insert(indices.end(), {pi.first->second, ni.first->second});
    }
    counts.push_back(3);
  }
  source_ids ids{unique_id(base + "-vertex"), unique_id(base + "-normals"), std::string()};
  std::string pos_id = unique_id(base + "-position");
  // No node means no material binding, and -1 declares only position and normal, matching the
  // index pairs built above.
  write_primitives(mesh, ids, std::move(indices), std::move(counts), nullptr, -1);
  write_source(mesh, pos_id, std::move(pos_f), false);
  write_source(mesh, ids.normals, std::move(nrm_f), false);
  write_vertices(mesh, ids.vertex, pos_id);
}

void DAEExporter::write_paths() {
  for (int i = 0; i < model_->get_path_count(); ++i) {
    const hfg_path& p = model_->paths[i];
    vector3d position, scale;
    // The owner is sought by the path's parent name first, then as the dock that lists this path,
    // and the scene is the last resort. Position and scale must be set again with each fallback,
    // since they belong to the owner found.
    daeElement* owner = find_owner_node(p.parent, position, scale);
    if (!owner) {
      owner = find_dock_helper(i, position);
      scale = make_vector(1, 1, 1);
    }
    if (!owner) {
      owner = visual_scene_;
      position = make_vector(0, 0, 0);
      scale = make_vector(1, 1, 1);
    }
    std::string name = dae_strip_dollar(p.name);
    daeElement* node = add_node(owner, name);
    for (size_t k = 0; k < p.verts.size(); ++k) {
      daeElement* c = add_node(node, name + "-" + dae_ordinal(static_cast<int>(k) + 1));
      write_translate(c, p.verts[k].position - position, scale, true);
      float r = finite(p.verts[k].radius);
      // The radius is divided by the owner's scale just like the position, so that a special's own
      // scale brings both back to model size.
      write_scale_element(c, make_vector(r, r, r), scale);
    }
  }
}

void DAEExporter::write_glow_banks() {
  int n = model_->get_subobject_count();
  for (const hfg_glow_array& g : model_->glow_banks) {
    daeElement* parent = visual_scene_;
    if (g.parent_subobject >= 0 && g.parent_subobject < n && subobject_nodes_[g.parent_subobject])
      parent = helper_node(subobject_nodes_[g.parent_subobject]);
    daeElement* node = add_node(parent, "glowbank");
    // The bank's numbers have no elements of their own, so they are appended to the properties as
    // key=value lines and written along with them.
    std::string text = g.properties + "\ntype=" + int_to_text(g.type) + "\non=" + int_to_text(g.on_time) +
                       "\noff=" + int_to_text(g.off_time) + "\ndisplacement=" + int_to_text(g.displacement_time) +
                       "\nlod=" + int_to_text(g.lod);
    write_properties(node, text);
    for (const hfg_thrust_glow& p : g.points) {
      daeElement* c = add_node(node, "glowpoint");
      float r = finite(p.radius);
      write_scale_element(c, make_vector(r, r, r), make_vector(1, 1, 1));
      write_translate(c, p.position, make_vector(1, 1, 1), true);
    }
  }
}

void DAEExporter::write_insignia() {
  std::map<int, int> counters;
  for (const hfg_insig& in : model_->insignia) {
    // Each lod has its own counter starting at 1, so insignia with lods 0, 0 and 1 are numbered
    // 1-1, 1-2 and 2-1.
    int& counter = counters.emplace(in.lod, 1).first->second;
    std::string name = "insigLOD" + dae_ordinal(in.lod + 1) + "-" + dae_ordinal(counter);
    ++counter;
    daeElement* node = add_node(visual_scene_, name);
    write_translate(node, in.offset, make_vector(1, 1, 1), false);
    std::string G = unique_id(name + "-geometry");
    node->add("instance_geometry")->setAttribute("url", ("#" + G).c_str());
    daeElement* geometry = geometry_library_->add("geometry");
    set_id_and_name(geometry, G, name + "-geometry");
    daeElement* mesh = geometry->add("mesh");
    std::string base = unique_id(name);
    std::map<vec_key, int> positions;
    std::map<uv_key, int> uvs;
    std::vector<float> pos_f, uv_f;
    std::vector<int> indices, counts;
    for (const hfg_insig_face& f : in.faces) {
      for (int c = 2; c >= 0; --c) {
        vector3d pt = finite(f.point[c]);
        auto pi = positions.emplace(vec_key{pt}, static_cast<int>(positions.size()));
        if (pi.second) pos_f.insert(pos_f.end(), {-pt.x, pt.z, pt.y});
        uv_key uk{finite(f.u[c]), finite(f.v[c])};
        auto ti = uvs.emplace(uk, static_cast<int>(uvs.size()));
        if (ti.second) uv_f.insert(uv_f.end(), {uk.u, 1.0f - uk.v});
        indices.insert(indices.end(), {pi.first->second, ti.first->second});
      }
      counts.push_back(3);
    }
    source_ids ids{unique_id(base + "-vertex"), std::string(), unique_id(base + "-uv")};
    std::string pos_id = unique_id(base + "-position");
    // This code leaves out normals and material and puts the uvs at offset 1, which fits the
    // position and uv pairs in indices.
    write_primitives(mesh, ids, std::move(indices), std::move(counts), nullptr, texture_count_ + 1);
    write_source(mesh, pos_id, std::move(pos_f), false);
    write_source(mesh, ids.uv, std::move(uv_f), true);
    write_vertices(mesh, ids.vertex, pos_id);
  }
}

void DAEExporter::write_mass() {
  daeElement* node = add_node(visual_scene_, "mass");
  // The value is carried by the name of a child node, as it is for the moment of inertia.
  add_node(node, dae_float_text(model_->get_mass()));
}

void DAEExporter::write_moment_of_inertia() {
  std::vector<float> m(9, 0.0f);
  model_->get_moment_of_inertia(m);
  bool any = false;
  std::string text;
  for (float v : m) {
    if (v != 0) any = true;
    text += dae_float_text(v) + ",";
  }
  // A matrix of nine zeros writes no node. Otherwise the text becomes a node name holding the nine
  // numbers, each followed by a comma, the last one too.
  if (!any) return;
  daeElement* node = add_node(visual_scene_, "moi");
  add_node(node, text);
}
