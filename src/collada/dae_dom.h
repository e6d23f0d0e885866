// The small layer between the COLLADA code and COLLADA DOM 2.5: the session
// every DOM use runs in (C numeric locale on this thread, the DOM's own
// messages routed to a warning sink), element queries by element name, and
// number readers that take the DOM's already parsed values of typed
// elements.
#pragma once

#include <locale.h>

#include <string>
#include <vector>

#include <dae.h>

#include "model/warning_sink.h"

// For its lifetime: the DOM parses and prints numbers with the C library,
// which follows LC_NUMERIC, so this thread uses the "C" numeric conventions
// (other threads keep theirs); and the DOM's error messages go to `sink`
// (dropped when it is null) instead of the standard output.
class dae_session {
 public:
  explicit dae_session(warning_sink* sink);
  ~dae_session();
  dae_session(const dae_session&) = delete;
  dae_session& operator=(const dae_session&) = delete;

 private:
  locale_t c_numeric_ = nullptr;
  locale_t previous_ = nullptr;
  warning_sink* previous_sink_ = nullptr;
};

// The element's own name ("node", "triangles", "user_properties").
std::string dae_element_name(daeElement* e);
bool dae_is(daeElement* e, const char* name);
// The first child with that element name, or null.
daeElement* dae_child(daeElement* e, const char* name);
std::vector<daeElement*> dae_children(daeElement* e);
// Child elements named "node", in document order.
std::vector<daeElement*> dae_child_nodes(daeElement* e);
// The first element of that name below e (depth first), or null.
daeElement* dae_descendant(daeElement* e, const char* name);
std::string dae_attribute(daeElement* e, const char* name);
std::string dae_text(daeElement* e);
// The path an image's init_from holds, as the file has it: the DOM keeps it
// as a URI and would hand back an escaped or emptied text otherwise.
std::string dae_image_path(daeElement* init_from);

// The numbers an element holds: the DOM's parsed values for the typed
// elements (float_array, translate, scale, rotate, matrix, p, vcount), else
// the character data read as whitespace-separated numbers. Reading stops at
// `max` values when max >= 0.
std::vector<double> dae_numbers(daeElement* e, long long max = -1);
// The same for index lists (p, vcount); values below 0 are kept as -1.
std::vector<long long> dae_indices(daeElement* e);

// An index list read in place: the DOM's parsed values of a p or vcount
// element, or (for anything else) the numbers of its text. Values that do
// not fit an int read as -1.
class dae_index_list {
 public:
  explicit dae_index_list(daeElement* e);
  size_t size() const { return size_; }
  long long operator[](size_t i) const {
    if (typed_) {
      unsigned long long v = (*typed_)[i];
      return v > 0x7fffffffULL ? -1 : static_cast<long long>(v);
    }
    return text_[i];
  }

 private:
  const daeTArray<unsigned long long>* typed_ = nullptr;
  std::vector<long long> text_;
  size_t size_ = 0;
};
