#include "workspace/logic/path_naming.h"

#include <cctype>

namespace {

// strtol's reading of a short tail: blanks, an optional sign, then the
// leading digits; 0 when there are none.
int read_leading_int(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') value = value * 10 + (s[i++] - '0');
  return negative ? -value : value;
}

}  // namespace

std::string next_path_name(const std::string& previous, int count) {
  if (count < 2) return "$Path01";
  const std::string head = previous.substr(0, 4);
  const std::string prefix = head == "$bay" || head == "$Bay" ? "$Bay" : "$Path";
  const size_t tail_length = previous.size() < 2 ? previous.size() : 2;
  const int next = read_leading_int(previous.substr(previous.size() - tail_length)) + 1;
  return prefix + (next < 10 ? "0" : "") + std::to_string(next);
}
