#include "editors/logic/value_text.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The span [begin, end) after leading blanks and one '+'; a '-' stays, since
// from_chars reads it itself.
const char* skip_prefix(const char* p, const char* end) {
  while (p < end && is_blank(*p)) ++p;
  if (p < end && *p == '+') {
    ++p;
    if (p < end && *p == '-') return end;  // one sign only
  }
  return p;
}

// A number must start with a digit, or a point followed by a digit, after an
// optional '-': this keeps "nan", "inf" and "-inf" out.
bool starts_number(const char* p, const char* end) {
  if (p < end && *p == '-') ++p;
  if (p < end && is_digit(*p)) return true;
  return p + 1 < end && *p == '.' && is_digit(p[1]);
}

// Whether the exponent of the decimal number at p (as far as from_chars
// would read it) is negative: tells an underflow from an overflow.
bool has_negative_exponent(const char* p, const char* end) {
  if (p < end && *p == '-') ++p;
  while (p < end && (is_digit(*p) || *p == '.')) ++p;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    return p < end && *p == '-';
  }
  return false;
}

double parse_double(const std::string& text) {
  const char* end = text.data() + text.size();
  const char* p = skip_prefix(text.data(), end);
  if (!starts_number(p, end)) return 0;
  const bool negative = *p == '-';
  double v = 0;
  auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    if (has_negative_exponent(p, end)) return 0;
    return negative ? -DBL_MAX : DBL_MAX;
  }
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

template <class Format>
std::string float_text(double v, Format format, int precision) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, format, precision);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

}  // namespace

std::string format_float(float v) { return float_text(v, std::chars_format::fixed, 6); }

std::string format_int(int v) { return std::to_string(v); }

std::string format_vector(const vector3d& v) {
  return format_float(v.x) + ":" + format_float(v.y) + ":" + format_float(v.z);
}

std::string format_matrix_row(float a, float b, float c) {
  auto e = [](float v) { return float_text(v, std::chars_format::scientific, 6); };
  return e(a) + ":" + e(b) + ":" + e(c);
}

std::string format_matrix_row(const tolvar::matrix& M, int r) {
  return format_matrix_row(M.at(r, 0), M.at(r, 1), M.at(r, 2));
}

float parse_float(const std::string& text) {
  const double v = parse_double(text);
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

int parse_int(const std::string& text) {
  const char* end = text.data() + text.size();
  const char* p = skip_prefix(text.data(), end);
  const bool negative = p < end && *p == '-';
  if (!(p < end && is_digit(*p)) && !(negative && p + 1 < end && is_digit(p[1]))) return 0;
  int v = 0;
  auto r = std::from_chars(p, end, v);
  if (r.ec == std::errc::result_out_of_range) return negative ? INT_MIN : INT_MAX;
  if (r.ec != std::errc()) return 0;
  return v;
}

vector3d parse_vector(const std::string& text) {
  vector3d v{0, 0, 0};
  std::string s = text;
  for (int i = 0; i < 3 && !s.empty(); ++i) {
    if (i > 0) s.erase(0, 1);  // the ':' that ended the previous number
    vector3d_component(v, i) = parse_float(s);
    const size_t colon = s.find(':');
    s.erase(0, colon == std::string::npos ? s.size() : colon);
  }
  return v;
}
