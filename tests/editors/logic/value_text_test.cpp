// Field texts to values and back, under "C" and under a locale whose decimal
// separator is ",".
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "editors/logic/value_text.h"
#include "support/numeric_locale_scope.h"

namespace {

struct vector_case {
  const char* text;
  vector3d expected;
};

// Parts are split at ":" and a missing or unreadable part is 0, so "1:2" gives {1, 2, 0}. A fourth
// part is ignored. A comma is no separator: "1,2,3" stops after the 1 and leaves y and z at 0.
const vector_case vector_cases[] = {
    {"1:2:3", {1, 2, 3}},   {"1", {1, 0, 0}},       {"1:2", {1, 2, 0}},
    {"abc", {0, 0, 0}},     {"", {0, 0, 0}},        {":5:6", {0, 5, 6}},
    {"1 : 2 : 3", {1, 2, 3}}, {"1:2:3:4", {1, 2, 3}}, {"1,2,3", {1, 0, 0}},
    {"-1.5e1:+2:.25", {-15, 2, 0.25f}}, {"nan:inf:-inf", {0, 0, 0}},
};

struct float_case {
  const char* text;
  float expected;
};

// The longest leading decimal number counts and the rest is ignored, so "0x10" is the 0 before the
// x. Values too large are held at plus or minus FLT_MAX, even "1e999", which overflows a double as
// well; nan and inf read as 0.
const float_case float_cases[] = {
    {"2.5e3", 2500}, {"12abc", 12},     {"", 0},           {"0x10", 0},          {"nan", 0},
    {"inf", 0},      {"-nan", 0},       {"1e99", FLT_MAX}, {"-1e99", -FLT_MAX},  {"1e999", FLT_MAX},
    {"1e-999", 0},   {"  +7.25", 7.25f}, {"++1", 0},        {"-", 0},             {".5", 0.5f},
    {"1,5", 1},      {"99999999999", 99999999999.0f}, {"+-1", 0},
};

struct int_case {
  const char* text;
  int expected;
};

// Only a sign and digits are read: "2.5e3" gives 2 and "1e99" gives 1, unlike the float parser.
// Numbers outside the int range stop at INT_MIN or INT_MAX.
const int_case int_cases[] = {
    {"7.9", 7},      {"-3", -3},     {"0x10", 0},         {"", 0},           {"12abc", 12},
    {"nan", 0},      {"inf", 0},     {"2.5e3", 2},        {" +42", 42},      {"99999999999", INT_MAX},
    {"-99999999999", INT_MIN},       {"1e99", 1},         {"+-1", 0},
};

// Kept apart from the tests so that the same tables can run again under another locale.
void check_parsers() {
  for (const vector_case& c : vector_cases) {
    const vector3d v = parse_vector(c.text);
    // Compares the components exactly, since the vector's own equality tolerates small
    // differences.
    EXPECT_EQ(v.x, c.expected.x) << '"' << c.text << '"';
    EXPECT_EQ(v.y, c.expected.y) << '"' << c.text << '"';
    EXPECT_EQ(v.z, c.expected.z) << '"' << c.text << '"';
  }
  for (const float_case& c : float_cases) EXPECT_EQ(parse_float(c.text), c.expected) << '"' << c.text << '"';
  for (const int_case& c : int_cases) EXPECT_EQ(parse_int(c.text), c.expected) << '"' << c.text << '"';
}

void check_formats() {
  EXPECT_EQ(format_vector({1, 2.5f, -3}), "1.000000:2.500000:-3.000000");
  EXPECT_EQ(format_float(0.0000004f), "0.000000");
  // Six decimals are all that is kept, so 0.0000004 is written as zero and comes back as zero.
  EXPECT_EQ(parse_float(format_float(0.0000004f)), 0.0f);
  EXPECT_EQ(format_float(1.23456789f), "1.234568");
  EXPECT_EQ(parse_float(format_float(1.23456789f)), 1.234568f);
  // Large values are written out in full, never with an exponent; the digits are those of the
  // float nearest to -1e30.
  EXPECT_EQ(format_float(-1e30f), "-1000000015047466219876688855040.000000");
  EXPECT_EQ(format_int(-7), "-7");
  EXPECT_EQ(format_int(INT_MIN), "-2147483648");
  const tolvar::matrix identity;
  EXPECT_EQ(format_matrix_row(identity, 0), "1.000000e+00:0.000000e+00:0.000000e+00");
  EXPECT_EQ(format_matrix_row(identity, 1), "0.000000e+00:1.000000e+00:0.000000e+00");
  EXPECT_EQ(format_matrix_row(identity, 2), "0.000000e+00:0.000000e+00:1.000000e+00");
  // Matrix rows use exponents, so 1e-7 survives here although the fixed form used for vectors
  // would show it as 0.000000.
  EXPECT_EQ(format_matrix_row(-2.5f, 1e-7f, 123456.0f), "-2.500000e+00:1.000000e-07:1.234560e+05");
}

TEST(value_text, texts_to_values) { check_parsers(); }

TEST(value_text, values_to_texts) { check_formats(); }

TEST(value_text, the_same_under_a_comma_locale) {
  numeric_locale_scope german;
  // The locale may be missing on a machine; without it the checks would only repeat the tests
  // above.
  if (!german.active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  // A parser that followed the locale would read "1,5" as 1.5 and stop at the point in "2.5e3".
  check_parsers();
  check_formats();
}

TEST(value_text, every_vector_text_reads_back_as_shown) {
  const vector3d values[] = {{0, 0, 0}, {1, -2, 3}, {1e-7f, 123456.5f, -0.5f}, {FLT_MAX, -FLT_MAX, 1}};
  for (const vector3d& v : values) {
    const std::string text = format_vector(v);
    // Compares texts and not values, because formatting drops digits: 1e-7 is shown as 0.000000,
    // reads back as 0 and gives the same text again. FLT_MAX must come through its long digit
    // string unchanged too.
    EXPECT_EQ(format_vector(parse_vector(text)), text);
  }
}

}  // namespace
