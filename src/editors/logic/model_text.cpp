/*
 * Converts model strings between their stored bytes and UTF-8. decode_model_text takes bytes that
 * pass is_valid_utf8 as they are and widens the rest from Latin-1; encode_model_text goes the
 * other way. model_text_memory ties the two together: remember keeps the bytes beside the decoded
 * text, and bytes_for encodes only text that matches neither remembered form.
 */
#include "editors/logic/model_text.h"

#include <cstddef>

bool is_valid_utf8(const std::string& bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    unsigned int cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;  // a continuation byte, an overlong lead or above U+10FFFF
    }
    // The lead byte and its extra bytes must all fit: for E2 82 at the end, n - i and extra are
    // both 2, so the sequence is cut short.
    if (n - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Two-byte forms need no check, as leads C0 and C1 were refused above; E0 80 80 gives 0 and F4
    // 90 80 80 gives 0x110000, both rejected.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

decoded_model_text decode_model_text(const std::string& bytes) {
  decoded_model_text d;
  if (is_valid_utf8(bytes)) {
    d.utf8 = bytes;
    d.encoding = model_text_encoding::utf8;
    return d;
  }
  d.encoding = model_text_encoding::latin1;
  d.utf8.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      d.utf8 += static_cast<char>(c);
    } else {
      // The top two bits go here and the low six into the next byte: E9 becomes C3 A9.
      d.utf8 += static_cast<char>(0xC0 | (c >> 6));
      d.utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return d;
}

std::string encode_model_text(const std::string& text, model_text_encoding encoding) {
  // Validity guarantees that a C2 or C3 lead below is followed by its continuation byte.
  if (encoding == model_text_encoding::utf8 || !is_valid_utf8(text)) return text;
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
      out += static_cast<char>(((c & 0x03) << 6) | (s[i + 1] & 0x3F));
      ++i;
    } else {
      return text;  // a character outside Latin-1: keep the whole text in UTF-8
    }
  }
  return out;
}

const std::string& model_text_memory::remember(const std::string& bytes) {
  decoded_model_text d = decode_model_text(bytes);
  bytes_ = bytes;
  encoding_ = d.encoding;
  shown_ = std::move(d.utf8);
  read_back_ = shown_;
  return shown_;
}

std::string model_text_memory::bytes_for(const std::string& current_utf8) const {
  // If the widget turned CR LF into LF, its text equals read_back_ and the CR LF bytes still come
  // back.
  if (current_utf8 == read_back_ || current_utf8 == shown_) return bytes_;
  return encode_model_text(current_utf8, encoding_);
}
