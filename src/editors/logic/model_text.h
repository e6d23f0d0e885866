// Model strings (8-bit, as stored in the files) and the Unicode text a field
// shows. Files hold UTF-8 from newer tools and Latin-1 from older ones, and
// every focus loss commits a field's text, so a field must give back exactly
// the bytes it was given unless the user changed the text.
//
//   decoded d = decode_model_text(bytes);   // d.utf8 goes into the widget
//   model_text_memory memo;
//   std::string shown = memo.remember(bytes);         // text to show (UTF-8)
//   memo.set_read_back(widget_text_utf8);             // what the widget holds now
//   std::string out = memo.bytes_for(widget_text_utf8_later);
//
// Unchanged text gives the original bytes (line ends, NULs and all); changed
// text is written in the original encoding, or in UTF-8 when the original was
// Latin-1 and a character no longer fits it.
#pragma once

#include <string>

enum class model_text_encoding { utf8, latin1 };

struct decoded_model_text {
  std::string utf8;
  model_text_encoding encoding = model_text_encoding::utf8;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(const std::string& bytes);

// Valid UTF-8 is shown as it is; anything else is read as Latin-1.
decoded_model_text decode_model_text(const std::string& bytes);

// `text` (UTF-8) as bytes of `encoding`; Latin-1 falls back to UTF-8 when a
// character lies above U+00FF. Invalid UTF-8 in `text` is kept as it is.
std::string encode_model_text(const std::string& text, model_text_encoding encoding);

// What one widget was given, so that its read-back can be mapped to bytes.
class model_text_memory {
 public:
  // Stores the bytes and returns the UTF-8 text to show for them. Until
  // set_read_back is called, the shown text itself counts as the read-back.
  const std::string& remember(const std::string& bytes);
  // The widget's text right after it was set (the toolkit may change line
  // ends or drop what follows a NUL).
  void set_read_back(const std::string& utf8) { read_back_ = utf8; }
  // The bytes for the widget's current text.
  std::string bytes_for(const std::string& current_utf8) const;

  const std::string& bytes() const { return bytes_; }
  model_text_encoding encoding() const { return encoding_; }

 private:
  std::string bytes_;
  std::string shown_;
  std::string read_back_;
  model_text_encoding encoding_ = model_text_encoding::utf8;
};
