/*
 * Turns strings and numbers of a model into text that a COLLADA document can carry, and reads them
 * back. Numbers go out through the formatters, which the join functions call once per value, and
 * come in through parsers that work on character ranges and report how far they got. Text is
 * tested for UTF-8 by one decoder, which the conversions in both directions share. The functions
 * work on their arguments alone and keep no changing state, so they need no order of calls.
 */
#include "collada/dae_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <regex>

#include "model/text.h"

namespace {

// Compares with fixed characters instead of calling isspace, so the locale has no say and bytes
// from 0x80 up, negative where char is signed, need no cast.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

bool dae_name_starts(const std::string& name, const char* prefix) {
  return ascii_istarts_with(name, prefix);
}

std::string dae_ordinal(int n) {
  std::string s = std::to_string(n);
  if (s.size() < 2) s = "0" + s;
  return s;
}

std::string dae_level_code(int level) { return std::string(1, static_cast<char>(48 + level)); }

// The tens part is not reduced, so the result keeps two characters past 99: 42 gives "42", 100
// gives ":0".
std::string dae_two_char_number(int n) {
  std::string s;
  s += static_cast<char>(48 + n / 10);
  s += static_cast<char>(48 + n % 10);
  return s;
}

int dae_number_after(const std::string& name, size_t length) {
  if (length >= name.size()) return -1;
  long long n = 0;
  size_t i = length;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    n = n * 10 + (name[i] - '0');
    // Tested after every digit, so a long run of digits returns before n can overflow. 1000000
    // itself still passes.
    if (n > 1000000) return -1;
  }
  if (i == length) return -1;
  return static_cast<int>(n);
}

void normalise_whitespace(std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  while (i < text.size()) {
    if (!is_space(text[i])) {
      out += text[i++];
      continue;
    }
    bool line = false;
    while (i < text.size() && is_space(text[i])) {
      if (text[i] == '\n' || text[i] == '\r') line = true;
      ++i;
    }
    // The separator is written only when more text follows, which drops trailing whitespace: "a
    // \r\n b " becomes "a\nb".
    if (i < text.size()) out += line ? '\n' : ' ';
  }
  text.swap(out);
}

void erase_property_line(std::string& text, const std::string& key) {
  size_t at = text.find(key);
  if (at == std::string::npos) return;
  size_t end = text.find_first_of("\r\n", at);
  if (end == std::string::npos) {
    text.erase(at);
    return;
  }
  // The line break goes too: CR LF counts as one.
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
  // Here end is the last character of the line break, hence the + 1 to take it along.
  text.erase(at, end + 1 - at);
}

std::string dae_strip_dollar(const std::string& name) {
  if (!name.empty() && name[0] == '$') return name.substr(1);
  return name;
}

std::string dae_float_text(float v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  // Six digits with sign and exponent fit easily in the buffer, so r.ec needs no test. 0.5 gives
  // "0.5", 1234567 gives "1.23457e+06".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

std::string dae_general_text(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

std::string int_to_text(int v) { return std::to_string(v); }

// Each value is followed by a blank, the last one too: {1, 2} gives "1 2 ".
std::string join_ints(const std::vector<int>& list) {
  std::string s;
  s.reserve(list.size() * 4);
  for (int v : list) {
    s += std::to_string(v);
    s += ' ';
  }
  return s;
}

std::string join_floats(const std::vector<float>& list) {
  std::string s;
  s.reserve(list.size() * 9);
  for (float v : list) {
    s += dae_float_text(v);
    s += ' ';
  }
  return s;
}

size_t dae_parse_float(const char* text, size_t length, double& out) {
  size_t i = 0;
  while (i < length && is_space(text[i])) ++i;
  if (i < length && text[i] == '+') ++i;
  // from_chars also takes "inf" and "nan"; neither is a number a model can hold.
  if (i < length && (text[i] == 'i' || text[i] == 'I' || text[i] == 'n' || text[i] == 'N')) return 0;
  double v = 0;
  auto r = std::from_chars(text + i, text + length, v, std::chars_format::general);
  // The letter test above does not see "-inf" behind its sign; isfinite rejects it here. On
  // failure out keeps its old value.
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  out = v;
  // Counted from text, so skipped blanks and a "+" are included and a caller can advance by the
  // result directly.
  return static_cast<size_t>(r.ptr - text);
}

// Text after the number is ignored: "12abc" gives 12 and true. On failure out is left unchanged.
bool dae_parse_int(const std::string& text, long long& out) {
  size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  long long v = 0;
  auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
  if (r.ec != std::errc()) return false;
  out = v;
  return true;
}

std::vector<double> dae_parse_float_list(const std::string& text, long long max) {
  std::vector<double> out;
  // Never reserve more than the text can hold: one value needs two characters.
  size_t cap = text.size() / 2 + 1;
  if (max >= 0 && static_cast<unsigned long long>(max) < cap) cap = static_cast<size_t>(max);
  // Bounds only the memory taken up front; a longer list still grows as values are added.
  out.reserve(std::min<size_t>(cap, 100000));
  const char* p = text.data();
  size_t n = text.size(), i = 0;
  while (max < 0 || static_cast<long long>(out.size()) < max) {
    while (i < n && is_space(p[i])) ++i;
    if (i >= n) break;
    double v;
    size_t used = dae_parse_float(p + i, n - i, v);
    if (used == 0) break;
    // A number must end at whitespace or the end of the text ("1x" is no number).
    if (i + used < n && !is_space(p[i + used])) break;
    out.push_back(v);
    i += used;
  }
  return out;
}

std::vector<long long> dae_parse_int_list(const std::string& text, long long max) {
  std::vector<long long> out;
  const char* p = text.data();
  size_t n = text.size(), i = 0;
  while (max < 0 || static_cast<long long>(out.size()) < max) {
    while (i < n && is_space(p[i])) ++i;
    if (i >= n) break;
    size_t j = i;
    if (p[j] == '+') ++j;
    long long v = 0;
    auto r = std::from_chars(p + j, p + n, v);
    // A lone "+" at the end leaves from_chars an empty range, which it reports as an error, so the
    // list ends here.
    if (r.ec != std::errc()) break;
    size_t end = static_cast<size_t>(r.ptr - p);
    // "3 4.5 6" gives only 3: from_chars stops at the point, which is not whitespace, and the 4 is
    // dropped.
    if (end < n && !is_space(p[end])) break;
    out.push_back(v);
    i = end;
  }
  return out;
}

std::string strip_path_and_extension(const std::string& path) {
  // The lazy group grows until at most one extension is left before the end: "maps/a.b.png" gives
  // "a.b". It needs one character, so ".png" stays whole, and a path ending in a slash gives an
  // empty string.
  static const std::regex pattern(R"(([^/\\]+?)(?:\.[^./\\]+)?$)");
  std::smatch m;
  if (!std::regex_search(path, m, pattern)) return std::string();
  return m[1].str();
}

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when it is not one.
size_t utf8_sequence(const std::string& s, size_t i, unsigned& code) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len;
  if (c < 0x80) {
    code = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and ends as 0xE9.
    code = (code << 6) | (d & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static const unsigned minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 AF, for example, decodes to 0x2F, below the 0x80 a two-byte form must reach.
  if (code < minimum[len] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned code;
    size_t len = utf8_sequence(s, i, code);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

char xml_safe(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return '?';
  return c;
}

}  // namespace

std::string dae_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Decided for the text as a whole: a single invalid byte sends every byte from 0x80 up through
  // the Latin-1 branch below.
  if (valid_utf8(text)) {
    for (char c : text) out += xml_safe(c);
    return out;
  }
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += xml_safe(c);
    } else {
      // Two bytes hold any Latin-1 character: E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string dae_from_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned code;
    size_t len = utf8_sequence(text, i, code);
    // One character that does not fit returns the input untouched, so the result is never half
    // converted.
    if (len == 0 || code > 0xFF) return text;
    out += static_cast<char>(code);
    i += len;
  }
  return out;
}

std::string dae_name_text(const std::string& name) {
  std::string s = dae_to_utf8(name);
  for (char& c : s)
    if (is_space(c)) c = '_';
  return s;
}

// Works byte by byte, so a two-byte UTF-8 character becomes two underscores. Different names can
// give the same id: "a b" and "a_b" both give "a_b".
std::string dae_id_text(const std::string& name) {
  std::string s;
  for (unsigned char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.';
    s += ok ? static_cast<char>(c) : '_';
  }
  // An NCName may not start with a digit, "-" or ".", so "2nd gun" becomes "_2nd_gun"; an empty
  // name becomes "_".
  if (s.empty() || !((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z') || s[0] == '_'))
    s = "_" + s;
  return s;
}
