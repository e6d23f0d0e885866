/*
 * Checks how preference values are read from the open settings, edited and written back. Each
 * table row stores an ini text, opens it, hands the values to a callback that checks and changes
 * them, then writes, saves and compares the keys found on disk. The open settings are shared by
 * the whole process, so the tests close them at their end. Writing changes only the settings in
 * memory; the file changes at the save.
 */
#include "app/core/preferences_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/core/settings.h"
#include "app/app_test_support.h"
#include "support/numeric_locale_scope.h"
#include "support/temp_dir.h"

namespace {

// Covers the half-open range from `from` up to but not including `to`: numbered("path", 0, 2)
// gives "path0=/old/0" and "path1=/old/1", each ending in a newline.
std::string numbered(const char* prefix, int from, int to) {
  std::string out;
  for (int i = from; i < to; ++i) out += prefix + std::to_string(i) + "=/old/" + std::to_string(i) + "\n";
  return out;
}

// Opens a settings file holding `ini`; returns its path.
std::string open_ini(const temp_dir& dir, const std::string& ini) {
  settings_location where;
  where.user_path = dir.file("config/hfg2.ini");
  std::filesystem::create_directories(dir.file("config"));
  // The text goes to disk byte for byte, which lets a later test compare the whole file with the
  // string it started from.
  write_bytes(where.user_path, std::vector<std::uint8_t>(ini.begin(), ini.end()));
  // An EXPECT is used because the ASSERT macros return without a value and cannot stand in a
  // function that returns a string.
  EXPECT_TRUE(open_settings(where));
  return where.user_path;
}

// The callback runs between the read and the write: its checks see what the file held, and its
// edits are what gets stored.
struct store_case {
  const char* what;
  std::string ini;                            // the stored file
  std::function<void(preferences_values&)> check_and_edit;  // sees what was read, changes it
  std::map<std::string, std::string> keys;    // expected afterwards (a subset)
  std::vector<std::string> absent;            // keys that must be gone
};

TEST(PreferencesStore, ReadThenWriteTable) {
  const std::vector<store_case> cases = {
      {"cobscale 20 shows 20.00 and is stored as shown",
       "[convoptions]\ncobscale=20\n",
       [](preferences_values& v) { EXPECT_EQ(v.cob_scale, "20.00"); },
       {{"/convoptions/cobscale", "20.00"}, {"/convoptions/use_geometry_filter", "1"}},
       {}},
      {"cobscale 0.1 shows 0.10", "[convoptions]\ncobscale=0.1\n",
       [](preferences_values& v) { EXPECT_EQ(v.cob_scale, "0.10"); }, {}, {}},
      {"absent cobscale shows 1.00; an empty field keeps what is stored", "[convoptions]\nuse_geometry_filter=0\n",
       [](preferences_values& v) {
         EXPECT_EQ(v.cob_scale, "1.00");
         EXPECT_FALSE(v.geometry_filter);
         v.cob_scale.clear();
       },
       {{"/convoptions/use_geometry_filter", "0"}},
       {"/convoptions/cobscale"}},
      {"a typed factor is stored exactly as typed", "[convoptions]\ncobscale=20\n",
       [](preferences_values& v) { v.cob_scale = "2.500"; }, {{"/convoptions/cobscale", "2.500"}}, {}},
      {"boxes tick only for 1: mirror_y 2 is written 0",
       "[collada_options]\nmirror_x=1\nmirror_y=2\nexport_helpers=7\n[gr_options]\nuse_vertex_buffer_objects=1\n",
       [](preferences_values& v) {
         // The boxes are stricter than read_conversion_options, which turns mirroring on for
         // anything but 0. A stored mirror_y of 2 shows as unticked here, and writing the
         // preferences then makes it 0.
         EXPECT_TRUE(v.mirror_x);
         EXPECT_FALSE(v.mirror_y);
         EXPECT_FALSE(v.export_helpers);
         EXPECT_TRUE(v.vertex_buffers);
       },
       {{"/collada_options/mirror_x", "1"}, {"/collada_options/mirror_y", "0"}, {"/collada_options/mirror_z", "0"},
        {"/collada_options/export_helpers", "0"}, {"/collada_options/export_properties_as_helpers", "0"},
        {"/gr_options/use_vertex_buffer_objects", "1"}},
       {}},
      {"light colours keep the low byte; absent ones are the defaults",
       "[gr_options/ambient]\nR=300\nG=0\nB=255\n",
       [](preferences_values& v) {
         // The red value 300 keeps its low byte, 300 - 256 = 44, and 44 is also what is written
         // back. Alpha comes out as 255 although the ini text names none.
         EXPECT_EQ(v.ambient, (color_rgba{44, 0, 255, 255}));
         EXPECT_EQ(v.diffuse, (color_rgba{230, 230, 230, 255}));
         v.diffuse = color_rgba{1, 2, 3, 255};
       },
       {{"/gr_options/ambient/R", "44"}, {"/gr_options/diffuse/R", "1"}, {"/gr_options/diffuse/B", "3"}},
       {}},
      {"numpaths 2 with path0-path4: only the old two go, three are written",
       "[tpaths]\nnumpaths=2\n" + numbered("path", 0, 5),
       [](preferences_values& v) {
         // The stored count decides what is read, so path2 to path4 are ignored. On writing, path0
         // and path1 are removed and three new paths stored; path2 is overwritten, while path3 and
         // path4 stay.
         EXPECT_EQ(v.folders, (std::vector<wxString>{"/old/0", "/old/1"}));
         v.folders = {"/new/a", "/new/b", wxString::FromUTF8("/new/\xC3\x9C")};
       },
       {{"/tpaths/numpaths", "3"}, {"/tpaths/path0", "/new/a"}, {"/tpaths/path1", "/new/b"},
        {"/tpaths/path2", "/new/\xC3\x9C"}, {"/tpaths/path3", "/old/3"}, {"/tpaths/path4", "/old/4"}},
       {}},
      {"a negative count reads as none and deletes nothing", "[tpaths]\nnumpaths=-3\n" + numbered("path", 0, 2),
       [](preferences_values& v) {
         // The negative count gives no folders to remove, so path1 survives and path0 changes only
         // because the new single folder takes its number.
         EXPECT_TRUE(v.folders.empty());
         v.folders = {"/one"};
       },
       {{"/tpaths/numpaths", "1"}, {"/tpaths/path0", "/one"}, {"/tpaths/path1", "/old/1"}},
       {}},
      {"a huge count reads and deletes 256", "[tpaths]\nnumpaths=1000000\n" + numbered("path", 0, 260),
       [](preferences_values& v) {
         // The cap of 256 covers path0 to path255 and applies to reading and deleting alike. Of
         // the 260 stored paths, path256 to path259 are therefore still there afterwards.
         EXPECT_EQ(v.folders.size(), 256u);
         v.folders.clear();
       },
       {{"/tpaths/numpaths", "0"}, {"/tpaths/path256", "/old/256"}, {"/tpaths/path259", "/old/259"}},
       {"/tpaths/path0", "/tpaths/path255"}},
  };
  // Each row gets a folder of its own, so keys left by one row cannot satisfy the checks of the
  // next.
  for (const store_case& c : cases) {
    temp_dir dir;
    const std::string path = open_ini(dir, c.ini);
    preferences_values v = read_preferences();
    c.check_and_edit(v);
    write_preferences(v);
    // The keys are read back from the file at `path`, so without this save the checks would still
    // see the old text.
    ASSERT_TRUE(save_settings()) << c.what;
    const std::map<std::string, std::string> keys = keys_of(path);
    for (const auto& [key, value] : c.keys) {
      // Looking the key up first tells a missing key apart from one with a wrong value, and the
      // map is const, so it has no operator[].
      auto it = keys.find(key);
      ASSERT_NE(it, keys.end()) << c.what << ": " << key;
      EXPECT_EQ(it->second, value) << c.what << ": " << key;
    }
    for (const std::string& key : c.absent) EXPECT_EQ(keys.count(key), 0u) << c.what << ": " << key;
    close_settings();
  }
}

// Keeping the write apart from the save lets the caller decide when the file is touched: after the
// write alone the bytes on disk are still those of the original text.
TEST(PreferencesStore, WritingDoesNotSaveTheFile) {
  temp_dir dir;
  const std::string ini = "[convoptions]\ncobscale=3\n";
  const std::string path = open_ini(dir, ini);
  preferences_values v = read_preferences();
  v.cob_scale = "9";
  write_preferences(v);
  EXPECT_EQ(read_bytes(path), std::vector<std::uint8_t>(ini.begin(), ini.end()));
  close_settings();
}

TEST(PreferencesStore, TheFactorShowsWithAPointUnderAnyLocale) {
  temp_dir dir;
  open_ini(dir, "[convoptions]\ncobscale=20\n");
  {
    // The scope changes the numeric locale for this block only, and the settings are closed after
    // it has ended.
    numeric_locale_scope german;
    EXPECT_EQ(read_preferences().cob_scale, "20.00");
  }
  close_settings();
}

// The whole text has to be one number, which rules out "2,5" and "12abc". "inf" and "nan" fail for
// not being finite, and "-0" fails because it is not above zero.
TEST(PreferencesStore, CobScaleMustBeAFiniteNumberAboveZero) {
  for (const char* good : {"20", "2.5", "0.001", "1e3"})
    EXPECT_TRUE(valid_cob_scale(good)) << good;
  for (const char* bad : {"abc", "2,5", "0", "-1", "inf", "nan", "", "12abc", "-0"})
    EXPECT_FALSE(valid_cob_scale(bad)) << bad;
}

}  // namespace
