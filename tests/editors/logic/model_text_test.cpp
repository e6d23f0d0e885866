// Model strings through a field: what is shown, and which bytes come back.
#include <gtest/gtest.h>

#include "editors/logic/model_text.h"

namespace {

// The bytes are as the model stores them; the shown text is the UTF-8 a field gets, and the
// encoding is what decoding must report.
struct text_case {
  const char* name;
  std::string bytes;
  std::string shown;
  model_text_encoding encoding;
};

// One malformed sequence turns the whole text into Latin-1, where each byte becomes one character.
// In "caf\xE9" the E9 starts a sequence that never ends, so it is read as U+00E9 and shown as C3
// A9. Overlong forms and surrogates count as malformed too: C0 AF becomes two characters, not a
// slash.
const text_case cases[] = {
    {"ascii", "detail0", "detail0", model_text_encoding::utf8},
    {"utf-8", "\xC3\x9C" "ber", "\xC3\x9C" "ber", model_text_encoding::utf8},
    {"latin-1", "caf\xE9", "caf\xC3\xA9", model_text_encoding::latin1},
    {"cut utf-8", "ab\xC3", "ab\xC3\x83", model_text_encoding::latin1},
    {"ampersand", "A&B", "A&B", model_text_encoding::utf8},
    {"crlf", "a\r\nb", "a\r\nb", model_text_encoding::utf8},
    {"empty", "", "", model_text_encoding::utf8},
    {"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF", model_text_encoding::latin1},
    {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", model_text_encoding::latin1},
};

TEST(model_text, decodes_utf8_else_latin1) {
  for (const text_case& c : cases) {
    const decoded_model_text d = decode_model_text(c.bytes);
    EXPECT_EQ(d.utf8, c.shown) << c.name;
    EXPECT_EQ(d.encoding, c.encoding) << c.name;
    // Whatever the source bytes were, the text for the widget has to be valid UTF-8.
    EXPECT_TRUE(is_valid_utf8(d.utf8)) << c.name;
  }
}

TEST(model_text, unchanged_text_gives_the_original_bytes) {
  for (const text_case& c : cases) {
    model_text_memory memo;
    EXPECT_EQ(memo.remember(c.bytes), c.shown) << c.name;
    EXPECT_EQ(memo.bytes_for(c.shown), c.bytes) << c.name;
    // A widget that turned "\r\n" into "\n" or cut at a NUL still gives the bytes back.
    memo.set_read_back("changed by the widget");
    EXPECT_EQ(memo.bytes_for("changed by the widget"), c.bytes) << c.name;
  }
}

TEST(model_text, changed_text_keeps_the_original_encoding) {
  // The stored bytes depend on the original's encoding as well as on the typed text.
  struct edit {
    const char* name;
    std::string original;
    std::string typed;  // UTF-8, as the widget reports it
    std::string stored;
  };
  // Latin-1 is kept only while every character fits one byte. U+00DC fits and is stored as DC; the
  // euro sign does not, so the whole text goes to UTF-8 and its e-acute changes from E9 to C3 A9.
  // An empty original counts as UTF-8.
  const edit edits[] = {
      {"appended to latin-1", "caf\xE9", "caf\xC3\xA9s", "caf\xE9s"},
      {"appended to utf-8", "\xC3\x9C", "\xC3\x9C!", "\xC3\x9C!"},
      {"euro into latin-1", "caf\xE9", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"u-umlaut into latin-1", "x\xFF", "\xC3\x9C", "\xDC"},
      {"ascii stays ascii", "abc", "abcd", "abcd"},
      {"never set", "", "\xC3\xA9", "\xC3\xA9"},
  };
  for (const edit& e : edits) {
    model_text_memory memo;
    memo.remember(e.original);
    EXPECT_EQ(memo.bytes_for(e.typed), e.stored) << e.name;
  }
}

TEST(model_text, five_commits_change_nothing) {
  for (const text_case& c : cases) {
    std::string bytes = c.bytes;
    // Each round starts with a new memory, as a reopened field would. Bytes that grew on the way,
    // such as E9 coming back as C3 A9, would feed into the next round and show at the end.
    for (int i = 0; i < 5; ++i) {
      model_text_memory memo;
      const std::string shown = memo.remember(bytes);
      bytes = memo.bytes_for(shown);
    }
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
}

TEST(model_text, encode_round_trips_every_latin1_byte) {
  std::string all;
  // An int counter can reach 256 and end the loop, which an 8-bit one could not. Byte 0 is left
  // out.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const decoded_model_text d = decode_model_text(all);
  // The lone bytes from 0x80 up are not valid UTF-8, so the text must fall back to Latin-1;
  // encoding it back below relies on that.
  ASSERT_EQ(d.encoding, model_text_encoding::latin1);
  EXPECT_EQ(encode_model_text(d.utf8, model_text_encoding::latin1), all);
}

}  // namespace
