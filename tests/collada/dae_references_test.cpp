// References inside a document: ids as the XML holds them, whatever
// characters they use, and a warning naming every reference that finds
// nothing. Documents that are not well-formed XML are refused up front.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dae_test_util.h"
#include "model/dae_result.h"

namespace {

// A box of six quads whose geometry, float array and every reference use
// the ids given (already escaped for XML).
std::string box_document(const std::string& geometry_id, const std::string& array_id) {
  const std::string positions = "0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1";
  std::string lib = "<library_geometries><geometry id=\"" + geometry_id + "\"><mesh><source id=\"pos\"><float_array id=\"" +
                    array_id + "\" count=\"24\">" + positions +
                    "</float_array><technique_common><accessor source=\"#" + array_id +
                    "\" count=\"8\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                    "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>"
                    "<vertices id=\"vtx\"><input semantic=\"POSITION\" source=\"#pos\"/></vertices>"
                    "<polylist count=\"6\"><input semantic=\"VERTEX\" source=\"#vtx\" offset=\"0\"/>"
                    "<vcount>4 4 4 4 4 4</vcount><p>0 3 2 1 4 5 6 7 0 1 5 4 2 3 7 6 1 2 6 5 0 4 7 3</p></polylist>"
                    "</mesh></geometry></library_geometries>";
  std::string node = "<node id=\"detail0\" name=\"detail0\"><instance_geometry url=\"#" + geometry_id + "\"/></node>";
  return dae_document(node, lib);
}

struct id_case {
  const char* name;
  std::string geometry_id;
  std::string array_id;
};

void PrintTo(const id_case& c, std::ostream* os) { *os << c.name; }

class dae_id_test : public ::testing::TestWithParam<id_case> {};

TEST_P(dae_id_test, finds_the_six_faces) {
  const id_case& c = GetParam();
  dae_import r = import_dae_text(box_document(c.geometry_id, c.array_id));
  ASSERT_EQ(r.result, dae_import_ok);
  ASSERT_EQ(r.model.get_subobject_count(), 1);
  EXPECT_EQ(r.model.subobjects[0].polygons.size(), 6u);
  for (const std::string& w : r.warnings) ADD_FAILURE() << "warning: " << w;
}

INSTANTIATE_TEST_SUITE_P(
    ids, dae_id_test,
    ::testing::Values(id_case{"Plain", "box-lib", "box-arr"},
                      id_case{"Escaped", "&amp;&lt;box-lib&gt;&amp;", "box-arr"},
                      id_case{"Quote", "box&quot;lib", "box-arr"},
                      id_case{"Blank", "box lib", "box-arr"},
                      id_case{"Hash", "box#lib", "box-arr"},
                      id_case{"Accent", "box-lib\xc3\xa9", "box-arr"},
                      id_case{"AccentOnTheArrayAlone", "box-lib", "box-arr\xc3\xa9"},
                      id_case{"Ampersand", "box&amp;lib", "box-arr"},
                      id_case{"LiteralPercent20", "box%20lib", "box-arr"},
                      id_case{"Percent", "box%lib", "box%arr"}),
    [](const ::testing::TestParamInfo<id_case>& i) { return std::string(i.param.name); });

struct missing_case {
  const char* name;
  std::string text;
  const char* reference;  // the reference the warning must name
};

std::vector<missing_case> missing_cases() {
  std::string good = box_document("box", "arr");
  auto with = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  return {
      {"Geometry", with("<instance_geometry url=\"#box\"", "<instance_geometry url=\"#nobox\""), "#nobox"},
      {"VertexSource", with("source=\"#vtx\"", "source=\"#novtx\""), "#novtx"},
      {"PositionSource", with("source=\"#pos\"", "source=\"#nopos\""), "#nopos"},
      {"FloatArray", with("accessor source=\"#arr\"", "accessor source=\"#noarr\""), "#noarr"},
  };
}

TEST(DaeReferences, EveryGeometryReferenceThatFindsNothingIsNamed) {
  for (const missing_case& c : missing_cases()) {
    dae_import r = import_dae_text(c.text);
    EXPECT_EQ(r.result, dae_import_ok) << c.name;
    EXPECT_TRUE(has_warning(r, c.reference)) << c.name;
  }
  // A geometry that is there but holds no polygons is named too.
  std::string empty = box_document("box", "arr");
  size_t from = empty.find("<polylist"), to = empty.find("</polylist>");
  empty.erase(from, to + 11 - from);
  dae_import r = import_dae_text(empty);
  EXPECT_EQ(r.result, dae_import_ok);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].find("\"#box\" of subobject detail0"), std::string::npos) << r.warnings[0];
}

std::string textured(const std::string& material_target, const std::string& effect_url, const std::string& image_id) {
  std::string lib =
      "<library_images><image id=\"img\"><init_from>hull.tga</init_from></image></library_images>"
      "<library_effects><effect id=\"fx\"><profile_COMMON><newparam sid=\"surf\"><surface type=\"2D\"><init_from>" +
      image_id +
      "</init_from></surface></newparam><technique sid=\"t\"><phong/></technique></profile_COMMON></effect>"
      "</library_effects>"
      "<library_materials><material id=\"mat\"><instance_effect url=\"" +
      effect_url + "\"/></material></library_materials>" +
      "<library_geometries>" +
      dae_geometry("tri", "1 2 3 4 5 6 7 8 9", 9,
                   "<triangles count=\"1\" material=\"m\"><input semantic=\"VERTEX\" source=\"#tri-vtx\" "
                   "offset=\"0\"/><p>0 1 2</p></triangles>") +
      "</library_geometries>";
  std::string node =
      "<node id=\"detail0\" name=\"detail0\"><instance_geometry url=\"#tri\"><bind_material><technique_common>"
      "<instance_material symbol=\"m\" target=\"" +
      material_target + "\"/></technique_common></bind_material></instance_geometry></node>";
  return dae_document(node, lib);
}

TEST(DaeReferences, MaterialAndImageReferencesThatFindNothingAreNamed) {
  dae_import good = import_dae_text(textured("#mat", "#fx", "img"));
  ASSERT_EQ(good.result, dae_import_ok);
  EXPECT_EQ(good.model.textures, (std::vector<std::string>{"hull"}));
  EXPECT_TRUE(good.warnings.empty());

  struct {
    std::string text;
    const char* reference;
  } cases[] = {
      {textured("#nomat", "#fx", "img"), "#nomat"},
      {textured("#mat", "#nofx", "img"), "#nofx"},
      {textured("#mat", "#fx", "noimg"), "noimg"},
  };
  for (auto& c : cases) {
    dae_import r = import_dae_text(c.text);
    ASSERT_EQ(r.result, dae_import_ok) << c.reference;
    ASSERT_EQ(r.model.get_subobject_count(), 1);
    EXPECT_EQ(r.model.subobjects[0].polygons.size(), 1u);
    EXPECT_EQ(r.model.subobjects[0].polygons[0].texture, -1);
    EXPECT_TRUE(has_warning(r, c.reference)) << c.reference;
  }
}

// ---- documents that are not well-formed -----------------------------------

TEST(DaeWellFormed, UnclosedTagsAreRefusedWithTheParsersLineAndMessage) {
  dae_import r = import_dae_text(read_text(std::string(HFG2_TEST_DATA) + "/collada/unclosed_tags.dae"));
  EXPECT_EQ(r.result, dae_import_cannot_open);
  ASSERT_EQ(r.warnings.size(), 1u);
  // The cut is found at the end of the text, on its second line.
  EXPECT_EQ(r.warnings[0], "Could not open file: not well-formed XML at line 2: Premature end of data in tag "
                           "library_images line 1");
  EXPECT_EQ(r.model.get_subobject_count(), 0);
}

TEST(DaeWellFormed, AStrayTagInsideNumbersIsRefusedWithItsLine) {
  const std::string good = dae_document(dae_node("detail0", "tri"), one_triangle_library());
  struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"<p>0 1 2</p>", "<p>0 1 <b> 2</p>"},
      {"1 2 3 4 5 6 7 8 9</float_array>", "1 2 3\n<x> 4 5 6 7 8 9</float_array>"},
      {"</COLLADA>", ""},
  };
  for (auto& c : cases) {
    std::string t = good;
    size_t at = t.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    t.replace(at, std::string(c.from).size(), c.to);
    dae_import r = import_dae_text(t);
    EXPECT_EQ(r.result, dae_import_cannot_open) << c.to;
    ASSERT_EQ(r.warnings.size(), 1u) << c.to;
    EXPECT_EQ(r.warnings[0].rfind("Could not open file: not well-formed XML at line ", 0), 0u) << r.warnings[0];
  }
}

}  // namespace

// ---- the clean-up filter ----------------------------------------------------

namespace {

// A star of 66 corners in one plane: every second corner lies further out,
// so half of its corners are concave.
std::string star_document() {
  std::string positions, p;
  const int n = 66;
  for (int i = 0; i < n; ++i) {
    double a = 2 * 3.14159265358979 * i / n;
    double r = i % 2 ? 1.0 : 2.0;
    positions += std::to_string(r * std::cos(a)) + " " + std::to_string(r * std::sin(a)) + " 0 ";
    p += std::to_string(i) + " ";
  }
  std::string polylist = "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#star-vtx\" offset=\"0\"/><vcount>" +
                         std::to_string(n) + "</vcount><p>" + p + "</p></polylist>";
  return dae_document(dae_node("detail0", "star"),
                      "<library_geometries>" + dae_geometry("star", positions, 3 * n, polylist) + "</library_geometries>");
}

dae_import import_filtered(const std::string& text, bool filter) {
  temp_dir dir;
  write_text(dir.file("in.dae"), text);
  dae_import r;
  collecting_warning_sink sink;
  r.result = r.model.load_dae(dir.file("in.dae"), nullptr, false, false, false, &sink, filter);
  r.warnings = sink.items();
  return r;
}

}  // namespace

TEST(DaeFilter, AConcavePolygonIsSplitWhenTheFilterIsOn) {
  const std::string text = star_document();
  dae_import off = import_filtered(text, false);
  ASSERT_EQ(off.result, dae_import_ok);
  ASSERT_EQ(off.model.subobjects.size(), 1u);
  ASSERT_EQ(off.model.subobjects[0].polygons.size(), 1u);
  EXPECT_EQ(off.model.subobjects[0].polygons[0].verts.size(), 66u);

  dae_import on = import_filtered(text, true);
  ASSERT_EQ(on.result, dae_import_ok);
  const std::vector<hfg_polygon>& pieces = on.model.subobjects[0].polygons;
  ASSERT_GT(pieces.size(), 1u);
  std::size_t corners = 0;
  for (const hfg_polygon& poly : pieces) {
    EXPECT_LE(poly.verts.size(), 20u);
    corners += poly.verts.size();
    // Every piece is convex: all its corners turn the same way as its normal.
    const std::size_t k = poly.verts.size();
    for (std::size_t i = 0; i < k; ++i) {
      vector3d a = poly.verts[(i + k - 1) % k].point, b = poly.verts[i].point, c = poly.verts[(i + 1) % k].point;
      vector3d turn = cross(c - b, a - b);
      EXPECT_LE(dot(turn, poly.normal), 1e-4f) << "a concave corner is left";
    }
    // The centre is that of the piece.
    vector3d centre = make_vector(0, 0, 0);
    for (const hfg_polygon_vertex& v : poly.verts) centre += v.point;
    centre = centre / static_cast<float>(k);
    EXPECT_NEAR(poly.centre.x, centre.x, 1e-4f);
    EXPECT_NEAR(poly.centre.y, centre.y, 1e-4f);
  }
  // Splitting along diagonals adds two corners per cut.
  EXPECT_EQ(corners, 66u + 2 * (pieces.size() - 1));
  for (const std::string& w : on.warnings) ADD_FAILURE() << "warning: " << w;
}

TEST(DaeWellFormed, EntitiesThatExpandWithoutEndAreRefused) {
  std::string dtd = "<!DOCTYPE COLLADA [<!ENTITY a0 \"xxxxxxxxxx\">";
  for (int i = 1; i < 12; ++i) {
    std::string prev = "&a" + std::to_string(i - 1) + ";";
    dtd += "<!ENTITY a" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) dtd += prev;
    dtd += "\">";
  }
  dtd += "]>";
  std::string text = dae_document(dae_node("detail0", "tri"), one_triangle_library());
  size_t at = text.find("<COLLADA");
  text.insert(at, dtd);
  text.replace(text.find("name=\"detail0\""), 14, "name=\"detail0&a11;\"");
  dae_import r = import_dae_text(text);
  EXPECT_EQ(r.result, dae_import_cannot_open);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0].rfind("Could not open file: not well-formed XML at line ", 0), 0u) << r.warnings[0];
}

TEST(DaeFromText, GivesWhatTheFileGives) {
  const std::string texts[] = {box_document("box&amp;lib", "arr"), textured("#mat", "#fx", "img"),
                               read_text(std::string(HFG2_TEST_DATA) + "/collada/unclosed_tags.dae"), ""};
  for (const std::string& text : texts) {
    dae_import file = import_dae_text(text);
    hfg_file model;
    collecting_warning_sink sink;
    int code = model.load_dae_text(text, nullptr, false, false, false, &sink);
    EXPECT_EQ(code, file.result);
    EXPECT_EQ(sink.items(), file.warnings);
    ASSERT_EQ(model.subobjects.size(), file.model.subobjects.size());
    for (size_t i = 0; i < model.subobjects.size(); ++i)
      EXPECT_EQ(model.subobjects[i].polygons.size(), file.model.subobjects[i].polygons.size());
    EXPECT_EQ(model.textures, file.model.textures);
  }
}
