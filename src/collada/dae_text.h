// Text helpers shared by the COLLADA import and export: the node-name
// conventions (ordinals, level codes, prefix tests, numbers in names), the
// property-text normaliser and number formatting and parsing that never
// depend on the C locale.
#pragma once

#include <string>
#include <vector>

#include "model/vector3d.h"

// Case-insensitive (ASCII only) prefix test of a node name.
bool dae_name_starts(const std::string& name, const char* prefix);

// "01" ... "99", then "100": at least two digits, zero-filled.
std::string dae_ordinal(int n);
// The one-character code of a detail level: '0' + level ("0".."9", ":", ";"...).
std::string dae_level_code(int level);
// "debris" suffix: the two characters '0' + n / 10 and '0' + n % 10.
std::string dae_two_char_number(int n);
// The number right after a prefix of `length` characters: every leading
// decimal digit (so gunbank100 is bank 100). -1 when no digit follows or the
// number does not fit.
int dae_number_after(const std::string& name, size_t length);

// Leading and trailing whitespace removed; each inner run of whitespace
// becomes one line feed when it holds a CR or LF, else one blank.
void normalise_whitespace(std::string& text);
// Removes the first occurrence of `key` up to the end of its line, the line
// break included.
void erase_property_line(std::string& text, const std::string& key);
// A name without a leading "$" (only that character is dropped).
std::string dae_strip_dollar(const std::string& name);

// Six significant digits, the shorter of fixed and exponent form, "-0" for a
// negative zero; "0" for a value that is not finite.
std::string dae_float_text(float v);
// Like dae_float_text but trailing zeros removed in the %g manner
// (1, 0.5, -2, 1e-05): the form property lines take.
std::string dae_general_text(double v);
std::string int_to_text(int v);
std::string join_ints(const std::vector<int>& list);
std::string join_floats(const std::vector<float>& list);

// Parses the longest decimal number at the start of `text` (after blanks).
// Returns the number of characters used (0 when none).
size_t dae_parse_float(const char* text, size_t length, double& out);
bool dae_parse_int(const std::string& text, long long& out);

// Whitespace-separated numbers. Reading stops at the first token that is not
// a number, or after `max` values when max >= 0.
std::vector<double> dae_parse_float_list(const std::string& text, long long max = -1);
std::vector<long long> dae_parse_int_list(const std::string& text, long long max = -1);

// The texture name made from an image path: its last component without its
// last extension.
std::string strip_path_and_extension(const std::string& path);

// The model keeps 8-bit text; XML needs UTF-8. Text that already is valid
// UTF-8 is kept, other bytes are taken as Latin-1. Control characters that
// XML cannot carry become '?'.
std::string dae_to_utf8(const std::string& text);
// Back: UTF-8 whose characters all lie below U+0100 becomes Latin-1 bytes;
// anything else is kept as it is.
std::string dae_from_utf8(const std::string& text);
// A name as the `name` attribute can carry it: the DOM cuts such names at
// the first whitespace, so whitespace becomes '_'.
std::string dae_name_text(const std::string& name);
// An NCName-safe id built from a name.
std::string dae_id_text(const std::string& name);
