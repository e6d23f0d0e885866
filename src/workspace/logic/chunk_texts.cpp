/*
 * Builds the summaries by putting model values through translated printf-style formats. Each
 * summary function collects its numbers as c_format_arg values and passes them to c_format, which
 * parses the format and has number_text write each number with std::to_chars, a conversion that
 * ignores the process locale. Arguments are taken strictly left to right, so a translated format
 * must keep its conversions in the order of the English text. No state is kept between calls.
 */
#include "workspace/logic/chunk_texts.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <wx/translation.h>

namespace {

// A null `a` is a missing argument and counts as 0. An argument of the other kind is converted: an
// int 3 under f gives "3.000000", a double 2.7 under d gives "2". A negative `precision` means the
// format gave none.
std::string number_text(const c_format_arg* a, char conversion, int precision) {
  char buf[512];
  std::to_chars_result r;
  if (conversion == 'f') {
    double v = a ? (a->is_int ? static_cast<double>(a->i) : a->d) : 0.0;
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision < 0 ? 6 : precision);
    // The parser lets a precision grow to 999, more than the 512 bytes can hold; to_chars then
    // reports an error and the number becomes "0".
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
  }
  long long v = a ? (a->is_int ? a->i : static_cast<long long>(a->d)) : 0;
  r = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v);
  std::string digits(buf, r.ptr);
  // An int's precision is its least number of digits.
  if (precision > 0 && static_cast<int>(digits.size()) < precision)
    digits.insert(0, precision - digits.size(), '0');
  // The sign goes on after the zero fill, so precision counts digits only: -5 with precision 3
  // gives "-005".
  return (v < 0 ? "-" : "") + digits;
}

}  // namespace

std::string c_format(const std::string& format, const std::vector<c_format_arg>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // `i` stays on the '%' while `j` reads flags, width and precision, so an unknown conversion
    // can still be copied from its start.
    size_t j = i + 1;
    bool zero = false, left = false;
    while (j < format.size() && (format[j] == '0' || format[j] == '-')) {
      (format[j] == '0' ? zero : left) = true;
      ++j;
    }
    int width = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 100)
      width = width * 10 + (format[j++] - '0');
    int precision = -1;
    if (j < format.size() && format[j] == '.') {
      precision = 0;
      ++j;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9' && precision < 100)
        precision = precision * 10 + (format[j++] - '0');
    }
    if (j >= format.size() || (format[j] != 'd' && format[j] != 'i' && format[j] != 'f')) {
      // Copies up to but not including the character at `j`, which the next round handles as
      // ordinary text or as a new '%'. "%5s" thus comes out unchanged and uses up no argument; a
      // lone '%' at the end is kept too.
      out += format.substr(i, j - i);
      i = j - 1;
      continue;
    }
    const char conversion = format[j] == 'f' ? 'f' : 'd';
    const c_format_arg* a = next < args.size() ? &args[next] : nullptr;
    ++next;
    std::string text = number_text(a, conversion, precision);
    if (static_cast<int>(text.size()) < width) {
      size_t pad = width - text.size();
      if (left) {
        text.append(pad, ' ');
      } else if (zero && precision < 0 && text[0] != 'n' && text[0] != 'i') {
        // Zeros go between sign and digits: "%05d" with -42 has a pad of 2 and gives "-0042".
        size_t at = text[0] == '-' ? 1 : 0;
        text.insert(at, pad, '0');
      } else {
        text.insert(0, pad, ' ');
      }
    }
    out += text;
    i = j;
  }
  return out;
}

// Without a catalogue entry wxGetTranslation hands back the text itself, so the English format is
// used.
std::string translated(const char* text) { return wxGetTranslation(text).utf8_string(); }

std::string header_info_text(const header_data& header) {
  const vector3d d = header.bbox_max - header.bbox_min;
  return c_format(translated("H: %0.2f, W: %0.2f, D: %0.2f"),
                  {std::fabs(d.y), std::fabs(d.x), std::fabs(d.z)});
}

// Own polygons, box, radius and parent come from `r`, but the child count is taken from `model` at
// `index`, so the two must describe the same subobject.
std::string subobject_info_text(const hfg_file& model, int index, const hfg_sobj& r) {
  const int poly = static_cast<int>(r.polygons.size());
  const int child = model.count_child_polygons(index);
  const vector3d d = r.bbox_max - r.bbox_min;
  std::string text = c_format(
      translated("Poly Count:       %i\nChild Poly Count: %i\nTotal:            %i\n"
                 "Boundingbox Min:  %0.2f, %0.2f, %0.2f\nBoundingbox Max:  %0.2f, %0.2f, %0.2f\n"),
      {poly, child, poly + child, r.bbox_min.x, r.bbox_min.y, r.bbox_min.z, r.bbox_max.x,
       r.bbox_max.y, r.bbox_max.z});
  text += c_format(translated("H: %0.2f, W: %0.2f, D: %0.2f\nRadius:           %f\nParent submodel:  "),
                   {std::fabs(d.y), std::fabs(d.x), std::fabs(d.z), r.radius});
  // The negative test comes first so that a top-level subobject does not read as invalid; the name
  // is looked up only once the index is known to be valid.
  if (r.parent < 0)
    text += translated("*NONE*");
  else if (!model.valid_subobject(r.parent))
    text += translated("*INVALID*");
  else
    text += model.subobjects[r.parent].name;
  text += translated("\n");
  return text;
}

std::string shield_info_text(size_t triangle_count) {
  // The cast picks a constructor: c_format_arg has none for size_t, and the call would be
  // ambiguous.
  return c_format(translated("Editing of shield data is currently unavailable\nshield has %d faces"),
                  {static_cast<long long>(triangle_count)});
}
