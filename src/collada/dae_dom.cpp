/*
 * Wraps COLLADA DOM access in a per-thread session and a set of null-tolerant helpers. A session
 * puts its sink into a thread-local pointer, which the single error handler reads when the DOM
 * reports something, and switches the thread's numeric locale; its destructor undoes both. The
 * query helpers compare element names and return plain pointers into the document. The number
 * readers take the DOM's parsed values when the element has a known type and otherwise parse its
 * character data.
 */
#include "collada/dae_dom.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include <dae/daeErrorHandler.h>
#include <dom/domFloat_array.h>
#include <dom/domImage.h>
#include <dom/domMatrix.h>
#include <dom/domP.h>
#include <dom/domPolylist.h>
#include <dom/domRotate.h>
#include <dom/domScale.h>
#include <dom/domTranslate.h>

#include "collada/dae_text.h"

namespace {

// Null on a thread with no session, where messages are dropped. Being thread-local, it needs no
// lock and keeps sessions on different threads apart.
thread_local warning_sink* current_sink = nullptr;

// The DOM has one process-wide error handler; it forwards to the sink of the
// session running on the calling thread.
class routed_error_handler : public daeErrorHandler {
 public:
  void handleError(daeString msg) override { forward(msg); }
  void handleWarning(daeString msg) override { forward(msg); }

 private:
  static void forward(daeString msg) {
    if (!current_sink || !msg) return;
    std::string text(msg);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) current_sink->warn("COLLADA DOM: " + text);
  }
};

void install_handler() {
  static std::once_flag once;
  static routed_error_handler handler;
  std::call_once(once, [] { daeErrorHandler::setErrorHandler(&handler); });
}

template <class T>
std::vector<double> array_values(const T& a, long long max) {
  size_t n = a.getCount();
  // A negative max means no limit, and a max of 0 gives an empty vector.
  if (max >= 0 && static_cast<unsigned long long>(max) < n) n = static_cast<size_t>(max);
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) {
    double v = a[i];
    // A value that is not finite becomes 0 instead of being skipped, so the later numbers keep
    // their positions in the list.
    out[i] = std::isfinite(v) ? v : 0.0;
  }
  return out;
}

}  // namespace

dae_session::dae_session(warning_sink* sink) {
  install_handler();
  // Remembering the outer sink lets sessions nest. They have to end in reverse order, and on the
  // thread that began them, because both the sink and the locale belong to the thread.
  previous_sink_ = current_sink;
  current_sink = sink;
  // uselocale(0) only asks for the current locale. It is duplicated because newlocale takes over
  // its base on success; when newlocale fails the copy is still ours and must be freed here.
  locale_t here = duplocale(uselocale(static_cast<locale_t>(0)));
  if (here) {
    c_numeric_ = newlocale(LC_NUMERIC_MASK, "C", here);
    if (c_numeric_)
      previous_ = uselocale(c_numeric_);
    else
      freelocale(here);
  }
}

dae_session::~dae_session() {
  if (c_numeric_) {
    // The thread must leave the locale before it is freed; freeing one still in use is undefined.
    uselocale(previous_);
    freelocale(c_numeric_);
  }
  current_sink = previous_sink_;
}

std::string dae_element_name(daeElement* e) {
  if (!e) return std::string();
  daeString n = e->getElementName();
  return n ? std::string(n) : std::string();
}

bool dae_is(daeElement* e, const char* name) {
  if (!e) return false;
  daeString n = e->getElementName();
  return n && std::strcmp(n, name) == 0;
}

daeElement* dae_child(daeElement* e, const char* name) {
  if (!e) return nullptr;
  daeTArray<daeSmartRef<daeElement>> kids = e->getChildren();
  for (size_t i = 0; i < kids.getCount(); ++i)
    if (dae_is(kids[i], name)) return kids[i];
  return nullptr;
}

std::vector<daeElement*> dae_children(daeElement* e) {
  std::vector<daeElement*> out;
  if (!e) return out;
  daeTArray<daeSmartRef<daeElement>> kids = e->getChildren();
  out.reserve(kids.getCount());
  for (size_t i = 0; i < kids.getCount(); ++i) out.push_back(kids[i]);
  return out;
}

std::vector<daeElement*> dae_child_nodes(daeElement* e) {
  std::vector<daeElement*> out;
  for (daeElement* c : dae_children(e))
    if (dae_is(c, "node")) out.push_back(c);
  return out;
}

daeElement* dae_descendant(daeElement* e, const char* name) {
  if (!e) return nullptr;
  // Iterative, so that a deep document cannot exhaust the stack.
  std::vector<daeElement*> todo = {e};
  // The children of x are all tested before one of them is entered, so a direct child wins over a
  // match nested under an earlier sibling. Pushing them in reverse makes the first child the next
  // one popped.
  while (!todo.empty()) {
    daeElement* x = todo.back();
    todo.pop_back();
    std::vector<daeElement*> kids = dae_children(x);
    for (daeElement* k : kids)
      if (dae_is(k, name)) return k;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(*it);
  }
  return nullptr;
}

std::string dae_attribute(daeElement* e, const char* name) {
  if (!e || !e->hasAttribute(name)) return std::string();
  return e->getAttribute(name);
}

std::string dae_text(daeElement* e) {
  if (!e) return std::string();
  return e->getCharData();
}

std::string dae_image_path(daeElement* e) {
  if (!e) return std::string();
  using namespace ColladaDOM141;
  if (auto* f = daeSafeCast<domImage::domInit_from>(e)) return f->getValue().originalStr();
  return dae_text(e);
}

std::vector<double> dae_numbers(daeElement* e, long long max) {
  if (!e) return {};
  using namespace ColladaDOM141;
  if (auto* a = daeSafeCast<domFloat_array>(e)) return array_values(a->getValue(), max);
  if (auto* t = daeSafeCast<domTranslate>(e)) return array_values(t->getValue(), max);
  if (auto* s = daeSafeCast<domScale>(e)) return array_values(s->getValue(), max);
  if (auto* r = daeSafeCast<domRotate>(e)) return array_values(r->getValue(), max);
  if (auto* m = daeSafeCast<domMatrix>(e)) return array_values(m->getValue(), max);
  return dae_parse_float_list(dae_text(e), max);
}

std::vector<long long> dae_indices(daeElement* e) {
  if (!e) return {};
  using namespace ColladaDOM141;
  const domListOfUInts* list = nullptr;
  if (auto* p = daeSafeCast<domP>(e)) list = &p->getValue();
  if (auto* v = daeSafeCast<domPolylist::domVcount>(e)) list = &v->getValue();
  if (!list) return dae_parse_int_list(dae_text(e));
  std::vector<long long> out(list->getCount());
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned long long v = (*list)[i];
    // Negative text wraps around in the DOM's unsigned list.
    out[i] = v > 0x7fffffffULL ? -1 : static_cast<long long>(v);
  }
  return out;
}

// For a typed element, typed_ points into the element's own value, so the element must outlive
// this list and keep its value unchanged. Text is parsed into text_ and brought into range here,
// which is why operator[] checks only typed values.
dae_index_list::dae_index_list(daeElement* e) {
  if (!e) return;
  using namespace ColladaDOM141;
  if (auto* p = daeSafeCast<domP>(e)) typed_ = &p->getValue();
  else if (auto* v = daeSafeCast<domPolylist::domVcount>(e)) typed_ = &v->getValue();
  if (typed_) {
    size_ = typed_->getCount();
    return;
  }
  text_ = dae_parse_int_list(dae_text(e));
  for (long long& x : text_)
    if (x < 0 || x > 0x7fffffff) x = -1;
  size_ = text_.size();
}
