/*
 * Pins down the text rules of the COLLADA code by calling free functions on short literals and
 * comparing exact results. The cases cover numbered names, whitespace, property lines, number
 * lists, image paths and 8-bit text. No file or model is involved, and the tests share no state,
 * so their order does not matter.
 */
#include <gtest/gtest.h>

#include "collada/dae_text.h"

TEST(DaeNames, OrdinalsLevelCodesAndNumbers) {
  EXPECT_EQ(dae_ordinal(1), "01");
  EXPECT_EQ(dae_ordinal(99), "99");
  EXPECT_EQ(dae_ordinal(100), "100");
  EXPECT_EQ(dae_level_code(0), "0");
  // The code is one character counted up from '0': 48 + 10 is 58, the colon, so levels above 9
  // still take a single character.
  EXPECT_EQ(dae_level_code(10), ":");
  EXPECT_EQ(dae_level_code(11), ";");
  EXPECT_EQ(dae_two_char_number(1), "01");
  EXPECT_EQ(dae_two_char_number(42), "42");
  // Every leading digit counts, so the 100th bank is not read as the 10th.
  EXPECT_EQ(dae_number_after("gunbank100", 7), 100);
  // The second argument is the length of the prefix: "eyepoint" has 8 letters, so reading starts
  // at "123".
  EXPECT_EQ(dae_number_after("eyepoint123", 8), 123);
  EXPECT_EQ(dae_number_after("EyePoint03", 8), 3);
  EXPECT_EQ(dae_number_after("gunbank00", 7), 0);
  // No digit, no text at all and a number too large each give -1, which keeps the 0 of "00" a real
  // number.
  EXPECT_EQ(dae_number_after("missilebankxx", 11), -1);
  EXPECT_EQ(dae_number_after("gunbank", 7), -1);
  EXPECT_EQ(dae_number_after("gunbank99999999999999", 7), -1);
  EXPECT_TRUE(dae_name_starts("GUNBANK01", "gunbank"));
  EXPECT_FALSE(dae_name_starts("gun", "gunbank"));
}

TEST(DaeText, NormaliseWhitespace) {
  std::string t = "  a \t b\r\n  c  ";
  normalise_whitespace(t);
  EXPECT_EQ(t, "a b\nc");
  std::string blank = " \t\n ";
  normalise_whitespace(blank);
  EXPECT_EQ(blank, "");
}

TEST(DaeText, EraseFirstPropertyLine) {
  std::string t = "$special=subsystem\n$rotate=2.5\n$fov=180";
  erase_property_line(t, "$rotate");
  EXPECT_EQ(t, "$special=subsystem\n$fov=180");
  // A line is removed with its own line end. The last line has none, so the line end before it
  // stays.
  std::string last = "$a=1\r\n$rotate=3";
  erase_property_line(last, "$rotate");
  EXPECT_EQ(last, "$a=1\r\n");
  std::string crlf = "$rotate=3\r\n$b";
  erase_property_line(crlf, "$rotate");
  EXPECT_EQ(crlf, "$b");
}

TEST(DaeText, FloatTextIsShortSixDigitsAndKeepsNegativeZero) {
  EXPECT_EQ(dae_float_text(-0.0f), "-0");
  EXPECT_EQ(dae_float_text(2.5f), "2.5");
  EXPECT_EQ(dae_float_text(1.0f / 3.0f), "0.333333");
  EXPECT_EQ(dae_float_text(123456789.0f), "1.23457e+08");
  EXPECT_EQ(dae_float_text(1e-5f), "1e-05");
  // Every number is followed by a space, the last one too.
  EXPECT_EQ(join_floats({1, -0.0f}), "1 -0 ");
  EXPECT_EQ(join_ints({0, 1, 2}), "0 1 2 ");
  EXPECT_EQ(dae_general_text(-2), "-2");
  EXPECT_EQ(dae_general_text(0.5), "0.5");
}

TEST(DaeText, NumberListsStopAtTheFirstNonNumber) {
  EXPECT_EQ(dae_parse_float_list("1 2 3 "), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(dae_parse_float_list("1 x 3"), (std::vector<double>{1}));
  EXPECT_EQ(dae_parse_float_list("1 2 3", 2), (std::vector<double>{1, 2}));
  EXPECT_EQ(dae_parse_float_list("1e3 -2.5e-1 +4"), (std::vector<double>{1000, -0.25, 4}));
  // Values a model cannot hold are no numbers.
  EXPECT_EQ(dae_parse_float_list("1 nan 3"), (std::vector<double>{1}));
  EXPECT_EQ(dae_parse_float_list("1 inf"), (std::vector<double>{1}));
  EXPECT_EQ(dae_parse_float_list("1 1e999"), (std::vector<double>{1}));
  // A comma spoils the whole word, so "1,5" does not count as 1. In the same way "3x" below is
  // dropped, not read as 3.
  EXPECT_EQ(dae_parse_float_list("1,5 2"), (std::vector<double>{}));
  EXPECT_EQ(dae_parse_int_list("0 1 -2 3x 4"), (std::vector<long long>{0, 1, -2}));
}

TEST(DaeText, TextureNamesFromImagePaths) {
  EXPECT_EQ(strip_path_and_extension("textures/Hull01.TGA"), "Hull01");
  EXPECT_EQ(strip_path_and_extension("C:\\maps\\a.b.dds"), "a.b");
  EXPECT_EQ(strip_path_and_extension("./duckCM.tga"), "duckCM");
  EXPECT_EQ(strip_path_and_extension("maps/"), "");
  EXPECT_EQ(strip_path_and_extension(""), "");
}

TEST(DaeText, EightBitTextTravelsAsUtf8) {
  std::string latin1 = "caf\xe9";
  EXPECT_EQ(dae_to_utf8(latin1), "caf\xc3\xa9");
  EXPECT_EQ(dae_from_utf8("caf\xc3\xa9"), latin1);
  // Text that is already valid UTF-8 passes unchanged in both directions, since these characters
  // have no 8-bit form.
  std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac";
  EXPECT_EQ(dae_to_utf8(japanese), japanese);
  EXPECT_EQ(dae_from_utf8(japanese), japanese);
  // XML 1.0 does not allow this control character, so a question mark takes its place.
  EXPECT_EQ(dae_to_utf8(std::string("a\x01z")), "a?z");
  EXPECT_EQ(dae_name_text("Gun Turret"), "Gun_Turret");
  EXPECT_EQ(dae_id_text("$special=subsystem"), "_special_subsystem");
  // An XML id may not begin with a digit, so an underscore is put in front, and the commas become
  // underscores as well.
  EXPECT_EQ(dae_id_text("1,0,"), "_1_0_");
}
