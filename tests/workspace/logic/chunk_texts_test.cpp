/*
 * Checks the texts shown for a model's header, subobjects and shield, and the number formatting in
 * c_format. The expected strings are compared down to their blanks and line ends, so a change in
 * the layout has to be made here as well. A small tree of three subobjects supplies the polygon
 * counts.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "workspace/logic/chunk_texts.h"

namespace {

// barrel hangs on arm and arm on hull, so a count of the whole subtree differs from one of direct
// children: hull must show 5 + 3 = 8. Parents are added first, which gives the indices 0, 1 and 2.
hfg_file info_model() {
  hfg_file m;
  hfg_polygon poly;
  auto add = [&](const char* name, int parent, int polygons) {
    hfg_sobj s;
    s.name = name;
    s.parent = parent;
    s.polygons.assign(polygons, poly);
    m.add_subobject(&s);
  };
  add("hull", -1, 12);
  add("arm", 0, 5);
  add("barrel", 1, 3);
  m.subobjects[0].bbox_min = make_vector(-1, -2, -3);
  m.subobjects[0].bbox_max = make_vector(1, 2, 3);
  m.subobjects[0].radius = 3.741657f;
  return m;
}

}  // namespace

TEST(ChunkTexts, HeaderInfo) {
  header_data h;
  h.bbox_min = make_vector(-1, -2, -3);
  h.bbox_max = make_vector(1, 2, 3);
  EXPECT_EQ(header_info_text(h), "H: 4.00, W: 2.00, D: 6.00");
  h.bbox_min = make_vector(5, 5, 5);
  // This box is inverted, and sizes come out without a sign: 4 - 5 gives 1.00, and 2.004 - 5 =
  // -2.996 gives 3.00.
  h.bbox_max = make_vector(4, 2.004f, 5);
  EXPECT_EQ(header_info_text(h), "H: 3.00, W: 1.00, D: 0.00");
}

TEST(ChunkTexts, SubobjectInfoExactly) {
  const hfg_file m = info_model();
  EXPECT_EQ(subobject_info_text(m, 0, m.subobjects[0]),
            "Poly Count:       12\nChild Poly Count: 8\nTotal:            20\n"
            "Boundingbox Min:  -1.00, -2.00, -3.00\nBoundingbox Max:  1.00, 2.00, 3.00\n"
            "H: 4.00, W: 2.00, D: 6.00\nRadius:           3.741657\nParent submodel:  *NONE*\n");
  const std::string arm = subobject_info_text(m, 1, m.subobjects[1]);
  EXPECT_NE(arm.find("Child Poly Count: 3\n"), std::string::npos) << arm;
  // 23 is the 18 characters of label and blanks, 4 for the name and the line end. It must follow a
  // change of either.
  EXPECT_EQ(arm.substr(arm.size() - 23), "Parent submodel:  hull\n");
  const std::string barrel = subobject_info_text(m, 2, m.subobjects[2]);
  const std::string head = "Poly Count:       3\nChild Poly Count: 0\nTotal:            3\n";
  EXPECT_EQ(barrel.substr(0, head.size()), head);

  hfg_sobj broken = m.subobjects[2];
  // The model has indices 0 to 2, so 3 is the first one past the list.
  broken.parent = 3;
  const std::string invalid = subobject_info_text(m, 2, broken);
  EXPECT_EQ(invalid.substr(invalid.size() - 28), "Parent submodel:  *INVALID*\n");
  broken.parent = -7;
  const std::string none = subobject_info_text(m, 2, broken);
  EXPECT_EQ(none.substr(none.size() - 25), "Parent submodel:  *NONE*\n");
}

TEST(ChunkTexts, ShieldInfo) {
  EXPECT_EQ(shield_info_text(0), "Editing of shield data is currently unavailable\nshield has 0 faces");
  EXPECT_EQ(shield_info_text(1234), "Editing of shield data is currently unavailable\nshield has 1234 faces");
}

// Missing arguments read as 0, and conversions that c_format does not know are copied as they
// stand without using up an argument.
TEST(ChunkTexts, NumbersAreWrittenAsInTheCLocale) {
  struct row {
    const char* format;
    std::vector<c_format_arg> args;
    const char* text;
  };
  const std::vector<row> rows = {
      {"%0.2f|%f|%i|%d", {1.005, 2.5, 7, -3}, "1.00|2.500000|7|-3"},
      {"$path%0.2d", {3}, "$path03"},
      {"$path%0.2d", {123}, "$path123"},
      {"%5d|%-4d|%05d|%%", {42, 7, -42}, "   42|7   |-0042|%"},
      {"%f %d", {}, "0.000000 0"},
      {"%s %x %f", {1.5}, "%s %x 1.500000"},
      {"%0.2f", {std::nan("")}, "nan"},
  };
  for (const row& r : rows) EXPECT_EQ(c_format(r.format, r.args), r.text) << r.format;
  // The same under a comma locale, where one is installed.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    EXPECT_EQ(c_format("%0.2f", {1.25}), "1.25");
    // Reached even if the check above fails, since EXPECT does not return. Later tests thus run in
    // the C locale again.
    std::setlocale(LC_ALL, "C");
  }
}
