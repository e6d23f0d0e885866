/*
 * Tests how the editor color sets are loaded, stored and labelled. Each fixture test starts on an
 * empty settings file in its own temporary directory, calls load_editor_colors and then checks the
 * global tables editor_colors and default_editor_colors, or the keys written. The plain tests at
 * the end need no settings file.
 */
#include "app/core/color_sets.h"

#include <gtest/gtest.h>

#include "app/core/settings.h"
#include "support/temp_dir.h"

namespace {

// The casts are needed because braces do not allow an int variable to narrow to a byte.
color_rgba rgb(int r, int g, int b) {
  return color_rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}

class color_sets_test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings are shared by the whole process, so whatever an earlier test left open is
    // closed first.
    close_settings();
    settings_location where;
    where.user_path = dir.file("hfg2.ini");
    write_bytes(where.user_path, {});
    ASSERT_TRUE(open_settings(where));
  }
  // Runs before `dir` is destroyed, so the settings are closed while their directory object still
  // exists.
  void TearDown() override { close_settings(); }
  temp_dir dir;
};

TEST_F(color_sets_test, without_keys_every_set_is_its_compiled_in_default) {
  load_editor_colors();
  EXPECT_TRUE(default_editor_colors_saved);
  const color_options& fuel = editor_colors[COLOR_FUEL];
  EXPECT_EQ(fuel.unselected, rgb(64, 64, 92));
  EXPECT_EQ(fuel.selected_list, rgb(64, 64, 192));
  EXPECT_EQ(fuel.selected_item, rgb(192, 192, 255));
  EXPECT_EQ(editor_colors[COLOR_GPNT].selected_item, rgb(255, 192, 192));
  EXPECT_EQ(editor_colors[COLOR_PATH].unselected, rgb(1, 0, 0));
  EXPECT_EQ(editor_colors[COLOR_EYE].selected_item, rgb(225, 225, 255));
  EXPECT_EQ(editor_colors[COLOR_OVERLAY].unselected, rgb(255, 255, 255));
  EXPECT_EQ(editor_colors[COLOR_OVERLAY].selected_list, rgb(255, 200, 200));
  EXPECT_EQ(editor_colors[COLOR_OVERLAY].selected_item, rgb(64, 64, 0));
  // Compares the two tables only with each other; the literal colors above pin down the actual
  // values.
  for (int i = 0; i < color_set_count; ++i) EXPECT_EQ(editor_colors[i], default_editor_colors[i]) << i;
}

TEST_F(color_sets_test, stored_values_keep_their_low_byte_and_alpha_is_opaque) {
  load_editor_colors();
  {
    // The block ends this access before the sets are loaded again.
    settings_access s;
    // 300 is 256 + 44, so 44 is kept; the low byte of -1 is 255.
    s.write("/gr_options/editor_colors/FUEL/unselected/", "R", 300L);
    s.write("/gr_options/editor_colors/FUEL/selected/item/", "B", -1L);
    s.write("/gr_options/editor_colors/OVERLAY/selected/list/", "G", wxString("green"));
  }
  load_editor_colors();
  EXPECT_EQ(editor_colors[COLOR_FUEL].unselected, rgb(44, 64, 92));
  EXPECT_EQ(editor_colors[COLOR_FUEL].selected_item, rgb(192, 192, 255));
  EXPECT_EQ(editor_colors[COLOR_OVERLAY].selected_list, rgb(255, 200, 200));  // not a number: default
  // The defaults are taken once: a second load does not adopt loaded values.
  EXPECT_EQ(default_editor_colors[COLOR_FUEL].unselected, rgb(64, 64, 92));
}

TEST_F(color_sets_test, writing_all_sets_stores_99_keys_and_the_live_sets_follow) {
  load_editor_colors();
  color_options sets[color_set_count];
  for (int i = 0; i < color_set_count; ++i) sets[i] = default_editor_colors[i];
  sets[COLOR_DOCK].selected_item = rgb(1, 2, 3);
  write_editor_colors(sets);
  // No load in between: write_editor_colors itself must update the live table.
  EXPECT_EQ(editor_colors[COLOR_DOCK].selected_item, rgb(1, 2, 3));
  ASSERT_TRUE(save_settings());

  settings_access s;
  int count = 0;
  for (int i = 0; i < color_set_count; ++i) {
    for (const char* slot : {"unselected/", "selected/list/", "selected/item/"}) {
      for (const char* c : {"R", "G", "B"}) {
        // The keys and slots end in a slash, so they join into a full group path such as
        // /gr_options/editor_colors/EYE/unselected/.
        wxString group = wxString("/gr_options/editor_colors/") + color_set_keys[i] + slot;
        s->SetPath(group);
        if (s->HasEntry(c)) ++count;
      }
    }
  }
  // 11 sets x 3 slots x 3 channels, so a single missing key fails the test.
  EXPECT_EQ(count, 99);
  // G of rgb(1, 2, 3); the fallback -1 cannot pass for a stored channel.
  EXPECT_EQ(s.read_long("/gr_options/editor_colors/DOCK/selected/item/", "G", -1), 2);
  EXPECT_EQ(s.read_long("/gr_options/editor_colors/GPNT/selected/list/", "R", -1), 128);
}

TEST(color_sets, labels_keys_and_contrast) {
  EXPECT_EQ(color_set_label(COLOR_GPNT), "Gun Points");
  EXPECT_EQ(color_set_label(COLOR_OVERLAY), "Wireframe Overlays");
  EXPECT_EQ(color_set_label(11), "");
  EXPECT_STREQ(color_set_keys[COLOR_EYE], "EYE/");
  EXPECT_EQ(color_button_label(COLOR_FUEL, 1), "Selected List");
  EXPECT_EQ(color_button_label(COLOR_OVERLAY, 2), "Shields");
  // The expected channels fit (c + 128) mod 255: 200 gives 328 - 255 = 73, 10 gives 138 and 127
  // gives 0. The alpha of 9 is not carried over.
  EXPECT_EQ(contrast_color(color_rgba{200, 10, 127, 9}), rgb(73, 138, 0));
  EXPECT_EQ(contrast_color(rgb(127, 127, 127)), rgb(0, 0, 0));
}

TEST(color_sets, a_set_index_outside_the_table_changes_nothing) {
  color_rgba a = rgb(1, 1, 1), b = a, c = a;
  // 11 is the first index past the table and -1 the one just before it.
  load_color_set(&a, &b, &c, 11);
  load_color_set(&a, &b, &c, -1);
  EXPECT_EQ(a, rgb(1, 1, 1));
}

}  // namespace
