/*
 * Exercises the helpers that turn a requested name into a file on disk. Matching works in two
 * layers: wildcard_match compares exactly, while file_list does the case folding around it, so the
 * pattern tests feed raw text and the list tests feed mixed case. The folder tests write real
 * files into a temporary directory, fill a list from it and then step through the list by index.
 * Path joining is checked both as plain text and against folders that exist under another
 * spelling.
 */
#include "view/files/file_search.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

struct match_case {
  const char* pattern;
  const char* text;
  bool expected;
};

// GoogleTest finds this by overload lookup and prints the pair instead of the raw bytes of the
// struct when a case fails.
void PrintTo(const match_case& c, std::ostream* os) { *os << '"' << c.pattern << "\" vs \"" << c.text << '"'; }

class wildcard_match_test : public ::testing::TestWithParam<match_case> {};

TEST_P(wildcard_match_test, matches_as_expected) {
  const match_case& c = GetParam();
  EXPECT_EQ(wildcard_match(c.pattern, c.text), c.expected) << c.pattern << " vs " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    cases, wildcard_match_test,
    ::testing::Values(match_case{"a*c", "abxc", true}, match_case{"a?c", "abc", true},
                      match_case{"a*c", "abcd", false}, match_case{"*", "", true},
                      match_case{"", "", true}, match_case{"", "a", false},
                      match_case{"?", "", false}, match_case{"hull01.*", "hull01.dds", true},
                      match_case{"hull01.*", "hull01", false}, match_case{"*b*", "aaab", true},
                      match_case{"a**", "a", true}, match_case{"*.vp", "tex.vp", true},
                      match_case{"*.vp", "tex.vpx", false}, match_case{"a*b*c", "aXbYbZc", true},
                      match_case{"a*b?c", "abbbc", true}, match_case{"*a", "bab", false},
                      // Exact: callers fold case first.
                      match_case{"hull01.*", "HULL01.DDS", false}),
    [](const ::testing::TestParamInfo<match_case>& i) { return "case" + std::to_string(i.index); });

TEST(wildcard_match, null_is_the_empty_text) {
  EXPECT_TRUE(wildcard_match(nullptr, nullptr));
  EXPECT_TRUE(wildcard_match("*", nullptr));
  EXPECT_FALSE(wildcard_match(nullptr, "a"));
}

TEST(wildcard_match, long_runs_of_stars_stay_fast) {
  // No 'b' occurs in the text, so the match must fail; a matcher that retries each star separately
  // would branch without practical end here.
  std::string pattern(200, '*');
  pattern += "b";
  std::string text(5000, 'a');
  EXPECT_FALSE(wildcard_match(pattern, text));
}

TEST(lower_copy, sets_bit_0x20_of_every_byte) {
  // Setting the bit also changes punctuation: '_' 0x5F becomes 0x7F and '\\' 0x5C becomes '|'
  // 0x7C. The literal is split so that the digits 01 are not swallowed by the hex escape.
  EXPECT_EQ(lower_copy("HULL_01\\X"), std::string("hull\x7f" "01|x"));
  EXPECT_EQ(lower_copy("a-b .Z9"), "a-b .z9");
  EXPECT_EQ(lower_copy(""), "");
}

TEST(join_path, inserts_one_separator) {
  std::string out = "unchanged";
  EXPECT_TRUE(join_path(&out, "hull01.pcx", "/maps"));
  EXPECT_EQ(out, "/maps/hull01.pcx");
  EXPECT_TRUE(join_path(&out, "hull01.pcx", "/maps/"));
  EXPECT_EQ(out, "/maps/hull01.pcx");
  out = "unchanged";
  // An empty folder is a failure, and the output keeps its old value.
  EXPECT_FALSE(join_path(&out, "x", ""));
  EXPECT_EQ(out, "unchanged");
}

class file_list_test : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"hull01.tga", "HULL01.DDS", "notes.txt", "TEX.VP", "b.vp"})
      write_bytes(dir.file(n), {1, 2, 3});
    // The folder's name matches *.vp, so only a check of the entry's type can keep it out of the
    // list.
    std::filesystem::create_directory(dir.file("folder.vp"));
  }
  temp_dir dir;
};

TEST_F(file_list_test, pattern_ignores_case_and_skips_folders) {
  file_list l;
  l.fill(dir.path().string(), "*.vp");
  EXPECT_EQ(l.names, (std::vector<std::string>{"TEX.VP", "b.vp"}));
  EXPECT_EQ(l.dir, dir.path().string());
}

TEST_F(file_list_test, star_lists_every_file_in_a_stable_order) {
  file_list l;
  l.fill(dir.path().string(), "*");
  // The order is by byte value, so capitals come before small letters: 'T' is 0x54 and 'b' is
  // 0x62.
  EXPECT_EQ(l.names, (std::vector<std::string>{"HULL01.DDS", "TEX.VP", "b.vp", "hull01.tga", "notes.txt"}));
}

TEST_F(file_list_test, find_next_walks_the_matches_case_folded) {
  file_list l;
  l.fill(dir.path().string(), "*");
  // The search begins after the given index, so -1 means from the start and each hit can be passed
  // back in to get the next.
  int a = l.find_next(-1, "hull01.*");
  ASSERT_EQ(a, 0);
  int b = l.find_next(a, "HULL01.*");
  ASSERT_EQ(b, 3);
  EXPECT_EQ(l.find_next(b, "hull01.*"), -1);
  // Starts below -1 act like -1, and a start past the end finds nothing.
  EXPECT_EQ(l.find_next(-7, "hull01.*"), 0);
  EXPECT_EQ(l.find_next(100, "*"), -1);
}

TEST(file_list, missing_or_empty_folder_gives_an_empty_list) {
  file_list l;
  // The old name shows that fill clears the list even when the folder cannot be read, while dir
  // still takes the requested path.
  l.names = {"stale"};
  l.fill("/no/such/folder/anywhere", "*");
  EXPECT_TRUE(l.names.empty());
  EXPECT_EQ(l.dir, "/no/such/folder/anywhere");
  l.fill("", "*");
  EXPECT_TRUE(l.names.empty());
  EXPECT_EQ(l.find_next(-1, "*"), -1);
}

TEST(join_path_nocase, finds_folders_in_any_letter_case) {
  temp_dir dir;
  std::filesystem::create_directories(dir.path() / "Data" / "MAPS");
  std::string root = dir.path().string();
  EXPECT_EQ(join_path_nocase(root, "data/maps/"), root + "/Data/MAPS/");
  EXPECT_EQ(join_path_nocase(root + "/", "data/maps"), root + "/Data/MAPS");
  // The part that exists takes the spelling on disk; the missing part keeps the caller's spelling,
  // and so does the trailing slash.
  EXPECT_EQ(join_path_nocase(root, "data/other/"), root + "/Data/other/");
}

}  // namespace
