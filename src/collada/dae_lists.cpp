#include "collada/dae_lists.h"

#include <charconv>
#include <cstring>

#include <dom/domFloat_array.h>
#include <dom/domP.h>
#include <dom/domPolylist.h>

namespace {

// Markers: 2^52 + n for float lists (a double the DOM reads exactly) and
// 2^63 + n for index lists, n the list's number.
constexpr unsigned long long float_marker_base = 1ull << 52;
constexpr unsigned long long index_marker_base = 1ull << 63;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The values of [at, end) when every whitespace-separated token is a plain
// number: for floats what std::from_chars reads whole (no sign but "-", no
// "inf", "nan" or hexadecimal, nothing out of range), for indices decimal
// digits that fit. False for anything else, which the DOM reads itself.
bool read_floats(const char* at, const char* end, std::vector<double>& out) {
  while (at < end) {
    while (at < end && is_blank(*at)) ++at;
    if (at == end) break;
    const char* token = at;
    while (at < end && !is_blank(*at)) ++at;
    // sscanf and from_chars agree on plain decimals of any length; the
    // bound only keeps odd tokens for the DOM.
    if (at - token > 40 || *token == '+') return false;
    for (const char* c = token; c < at; ++c)
      if (!((*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == '+' || *c == 'e' || *c == 'E')) return false;
    double v = 0;
    auto r = std::from_chars(token, at, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != at) return false;
    out.push_back(v);
  }
  return !out.empty();
}

bool read_indices(const char* at, const char* end, std::vector<unsigned long long>& out) {
  while (at < end) {
    while (at < end && is_blank(*at)) ++at;
    if (at == end) break;
    unsigned long long v = 0;
    const char* token = at;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) v = v * 10 + static_cast<unsigned>(*at - '0');
    if (at == token || at - token > 18 || (at < end && !is_blank(*at))) return false;
    out.push_back(v);
  }
  return !out.empty();
}

}  // namespace

bool dae_read_ahead::read(const std::string& text, const std::vector<dae_xml_index::list_text>& places) {
  lists_.clear();
  text_.clear();
  const char* base = text.data();
  const char* end = base + text.size();
  std::size_t copied = 0;
  for (const dae_xml_index::list_text& place : places) {
    if (place.offset < copied || place.offset > text.size()) continue;
    const char* content = base + place.offset;
    const char* stop = static_cast<const char*>(std::memchr(content, '<', static_cast<std::size_t>(end - content)));
    if (!stop) continue;
    // The text must end with the element (in well-formed text the next end
    // tag is the element's own): a comment, CDATA or child inside is the
    // DOM's to read.
    if (end - stop < 2 || stop[1] != '/') continue;
    list l;
    l.is_float = place.floats;
    bool plain = place.floats ? read_floats(content, stop, l.floats) : read_indices(content, stop, l.indices);
    if (!plain) continue;
    if (text_.empty()) text_.reserve(text.size() / 64 + 4096);
    text_.append(text, copied, place.offset - copied);
    text_ += std::to_string((place.floats ? float_marker_base : index_marker_base) + lists_.size());
    for (const char* c = content; c < stop; ++c)
      if (*c == '\n' || *c == '\r') text_ += *c;
    copied = static_cast<std::size_t>(stop - base);
    lists_.push_back(std::move(l));
  }
  if (lists_.empty()) return false;
  text_.append(text, copied, std::string::npos);
  return true;
}

namespace {

// The number of the list whose marker a typed list holds, or -1.
template <class T>
long long marker_of(const daeTArray<T>& values, unsigned long long base, std::size_t lists) {
  if (values.getCount() != 1) return -1;
  T v = values[0];
  if (!(v >= static_cast<T>(base)) || !(v < static_cast<T>(base + lists))) return -1;
  unsigned long long n = static_cast<unsigned long long>(v) - base;
  if (static_cast<T>(base + n) != v) return -1;
  return static_cast<long long>(n);
}

template <class T>
void put(daeTArray<T>& to, const std::vector<T>& from) {
  to.setCount(from.size());
  for (std::size_t i = 0; i < from.size(); ++i) to[i] = from[i];
}

}  // namespace

bool dae_read_ahead::fill(DAE& dae) {
  using namespace ColladaDOM141;
  daeDatabase* db = dae.getDatabase();
  if (!db) return false;
  std::vector<bool> found(lists_.size(), false);
  auto take = [&](long long n, bool floats) {
    if (n < 0 || found[static_cast<std::size_t>(n)] || lists_[static_cast<std::size_t>(n)].is_float != floats)
      return false;
    found[static_cast<std::size_t>(n)] = true;
    return true;
  };
  for (daeElement* e : db->typeLookup(domFloat_array::ID())) {
    auto* fa = daeSafeCast<domFloat_array>(e);
    if (!fa) continue;
    long long n = marker_of(fa->getValue(), float_marker_base, lists_.size());
    if (n < 0) continue;
    if (!take(n, true)) return false;
    put(fa->getValue(), lists_[static_cast<std::size_t>(n)].floats);
  }
  auto indices = [&](daeTArray<unsigned long long>& values) {
    long long n = marker_of(values, index_marker_base, lists_.size());
    if (n < 0) return true;
    if (!take(n, false)) return false;
    put(values, lists_[static_cast<std::size_t>(n)].indices);
    return true;
  };
  for (daeElement* e : db->typeLookup(domP::ID()))
    if (auto* p = daeSafeCast<domP>(e))
      if (!indices(p->getValue())) return false;
  for (daeElement* e : db->typeLookup(domPolylist::domVcount::ID()))
    if (auto* v = daeSafeCast<domPolylist::domVcount>(e))
      if (!indices(v->getValue())) return false;
  for (bool f : found)
    if (!f) return false;
  return true;
}
