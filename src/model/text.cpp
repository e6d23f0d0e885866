/*
 * Folds, compares and splits text by byte value. The comparisons, the extension lookup and the
 * path matching all rest on ascii_lower.
 */
#include "model/text.h"

std::string ascii_lower(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

bool ascii_iequals(const std::string& a, const std::string& b) {
  return a.size() == b.size() && ascii_lower(a) == ascii_lower(b);
}

bool ascii_istarts_with(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && ascii_lower(s.substr(0, prefix.size())) == ascii_lower(prefix);
}

std::string file_extension_lower(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  // In "a.b/c" the last dot, at 1, lies before the name's start at 4, so the result is empty.
  if (dot == std::string::npos || dot < start) return std::string();
  return ascii_lower(path.substr(dot));
}

bool path_attached(const std::string& parent, const std::string& name) {
  // Besides the empty rule, this keeps substr(1) below from throwing.
  if (parent.empty()) return false;
  if (ascii_iequals(parent, name)) return true;
  if (ascii_iequals(parent.substr(1), name)) return true;
  if (!name.empty() && ascii_iequals(parent, name.substr(1))) return true;
  return false;
}
