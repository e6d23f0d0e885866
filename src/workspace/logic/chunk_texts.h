// The read-only summaries the header, subobject and shield panels show.
// The formats go through the translation lookup; numbers are written the
// same way whatever the process locale. The results are model text (names
// are the model's own bytes), shown as such by the display fields.
#pragma once

#include <string>
#include <vector>

#include "model/hfg_file.h"

// "H: .., W: .., D: .." of the header's box: height y, width x, depth z.
std::string header_info_text(const header_data& header);
// Polygon counts, box, size, radius and parent of `shown`, the record the
// subobject panel shows for subobject `index` of `model`. The parent reads
// "*NONE*" when negative and "*INVALID*" when it names no subobject.
std::string subobject_info_text(const hfg_file& model, int index, const hfg_sobj& shown);
std::string shield_info_text(size_t triangle_count);

// A printf-style format with the numbers written as in the "C" locale:
// conversions d, i (ints) and f (doubles) with an optional "0" flag, width
// and precision, and "%%". An argument missing or of the other kind is
// written as 0; a conversion it does not know is copied as it stands.
struct c_format_arg {
  c_format_arg(int v) : is_int(true), i(v) {}
  c_format_arg(long long v) : is_int(true), i(v) {}
  c_format_arg(double v) : is_int(false), d(v) {}
  c_format_arg(float v) : is_int(false), d(v) {}
  bool is_int;
  long long i = 0;
  double d = 0;
};
std::string c_format(const std::string& format, const std::vector<c_format_arg>& args);
// The translation of an English program text, as UTF-8.
std::string translated(const char* text);
