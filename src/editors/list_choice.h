// The labelled choices of the pickers: an int or a vector with the text the
// user sees (8-bit, UTF-8 when valid, as model strings are).
//
//   std::vector<list_choice> choices;
//   names_to_choices(get_subobject_names(), choices);  // (name i, i)
#pragma once

#include <string>
#include <vector>

#include "model/vector3d.h"

struct list_choice {
  std::string label;
  int value = 0;
};

struct vector3d_choice {
  std::string label;
  vector3d value{0, 0, 0};
};

inline bool operator==(const list_choice& a, const list_choice& b) {
  return a.value == b.value && a.label == b.label;
}
inline bool operator!=(const list_choice& a, const list_choice& b) { return !(a == b); }

// choices becomes one choice per name, (name i, i); returns the count.
int names_to_choices(const std::vector<std::string>& names, std::vector<list_choice>& choices);
