// The name the path list gives a path the user has just added.
#pragma once

#include <string>

// `previous` is the name of the path before the new one and `count` the
// number of paths in the list, the new one included. With fewer than two
// paths the name is "$Path01". Otherwise it counts on from the last (at most)
// two characters of `previous`, read as a decimal integer (leading blanks and
// one sign allowed, 0 when no digit follows), with at least two digits:
// "$Path09" -> "$Path10". The prefix is "$Bay" after a name starting with
// "$bay" or "$Bay", else "$Path". Only two characters are read, so "$Path100"
// is followed by "$Path01".
std::string next_path_name(const std::string& previous, int count);
