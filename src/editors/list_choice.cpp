/*
 * Turns names into picker choices by overwriting the caller's vector; entries it held before are
 * lost.
 */
#include "editors/list_choice.h"

int names_to_choices(const std::vector<std::string>& names, std::vector<list_choice>& choices) {
  choices.resize(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    choices[i].label = names[i];
    choices[i].value = static_cast<int>(i);
  }
  return static_cast<int>(names.size());
}
