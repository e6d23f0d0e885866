// Files made by other tools. None names a detail node, so each is refused
// as it comes; copies whose geometry node is renamed "detail0" import with
// the counts an independent reader sees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/dae_result.h"
#include "dae_test_util.h"

namespace {

const std::string corpus = std::string(HFG2_TEST_DATA) + "/corpus/dae/";

struct corpus_case {
  const char* file;
  // Only the first match in the file is replaced, so the text has to reach the wanted node before
  // it matches anything else.
  const char* geometry_node;  // the text to replace with name="detail0"
  int polygons;
  int corners;
  const char* texture;  // "" for none
};

class DaeCorpus : public ::testing::TestWithParam<corpus_case> {};

TEST_P(DaeCorpus, AsItComesNoDetailLevel) {
  const corpus_case& c = GetParam();
  hfg_file m;
  collecting_warning_sink sink;
  EXPECT_EQ(m.load_dae(corpus + c.file, nullptr, false, false, false, &sink), dae_import_no_detail_level);
}

TEST_P(DaeCorpus, WithTheGeometryNodeNamedDetail0) {
  const corpus_case& c = GetParam();
  std::string text = read_text(corpus + c.file);
  size_t at = text.find(c.geometry_node);
  // Stops here when the text is missing, since replace() at npos would throw std::out_of_range.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::strlen(c.geometry_node), "name=\"detail0\"");
  dae_import r = import_dae_text(text);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_detail_level_count(), 1);
  // A detail level holds an index into subobjects, so the geometry is looked up through it rather
  // than taken to be subobject 0.
  const hfg_sobj& s = r.model.subobjects[r.model.header.detail_levels[0]];
  EXPECT_EQ(s.name, "detail0");
  // Both totals together show that polygons keep their corner counts: a cube of quads gives 6 and
  // 24, the triangulated one 12 and 36.
  int corners = 0;
  for (const hfg_polygon& p : s.polygons) corners += static_cast<int>(p.verts.size());
  EXPECT_EQ(static_cast<int>(s.polygons.size()), c.polygons);
  EXPECT_EQ(corners, c.corners);
  // An empty string starts with its terminator, so cases listed with "" skip the texture checks.
  if (*c.texture) {
    ASSERT_EQ(r.model.get_texture_count(), 1);
    EXPECT_EQ(r.model.textures[0], c.texture);
    for (const hfg_polygon& p : s.polygons) EXPECT_EQ(p.texture, 0);
  }
  // No non-number and no inverted box reaches the model.
  for (const hfg_polygon& p : s.polygons)
    for (const hfg_polygon_vertex& v : p.verts) ASSERT_TRUE(std::isfinite(v.point.x + v.point.y + v.point.z));
  EXPECT_LE(s.bbox_min.x, s.bbox_max.x);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DaeCorpus,
    ::testing::Values(corpus_case{"duck.dae", "name=\"LOD3sp\"", 2144, 8500, "duckCM"},
                      corpus_case{"sphere.dae", "name=\"pSphere1\"", 400, 1560, ""},
                      corpus_case{"cube_triangulate.dae", "name=\"Box\"", 12, 36, ""},
                      corpus_case{"cube_emptyTags.dae", "name=\"Box\"", 6, 24, ""},
                      corpus_case{"cube_UTF8BOM.dae", "name=\"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\"", 6, 24, ""}),
    [](const ::testing::TestParamInfo<corpus_case>& i) {
      // gtest accepts only letters, digits and underscores in these names, and they must differ
      // within the suite. The extension and other characters are dropped, so "cube_UTF8BOM.dae"
      // becomes "cubeUTF8BOM".
      std::string n = i.param.file;
      std::string out;
      for (char ch : n.substr(0, n.find('.')))
        if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
      return out;
    });

TEST(DaeCorpusTristrips, AsItComesAndAsADetailLevelWithoutPolygons) {
  hfg_file m;
  collecting_warning_sink sink;
  EXPECT_EQ(m.load_dae(corpus + "cube_tristrips.dae", nullptr, false, false, false, &sink), dae_import_no_detail_level);
  // The top-level node named detail0, instancing the cube's tristrips.
  std::string text = read_text(corpus + "cube_tristrips.dae");
  size_t at = text.find("<node id=\"sceneRoot\">");
  ASSERT_NE(at, std::string::npos);
  // Besides the name, the node gains its own instance of the geometry as first child, so the
  // detail level itself refers to the tristrips.
  text.replace(at, std::strlen("<node id=\"sceneRoot\">"),
               "<node id=\"sceneRoot\" name=\"detail0\"><instance_geometry url=\"#BlueSG\"/>");
  dae_import r = import_dae_text(text);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.model.get_subobject_count(), 1);
  EXPECT_TRUE(r.model.subobjects[0].polygons.empty());
  EXPECT_TRUE(has_warning(r, "tristrips"));
  // With no points to measure, the box has to collapse to zero instead of keeping inverted start
  // values.
  EXPECT_EQ(r.model.subobjects[0].bbox_min.x, 0);
  EXPECT_EQ(r.model.subobjects[0].bbox_max.x, 0);
}

TEST(DaeCorpusDriver, ConvertPrintsTheImportWarnings) {
  temp_dir dir;
  std::string text = read_text(corpus + "cube_tristrips.dae");
  std::string from = "<node id=\"sceneRoot\">";
  text.replace(text.find(from), from.size(), "<node id=\"sceneRoot\" name=\"detail0\"><instance_geometry url=\"#BlueSG\"/>");
  write_text(dir.file("in.dae"), text);
  // popen() reads only standard output, so 2>&1 is needed to catch warnings written to standard
  // error. The quotes keep each path one shell word.
  std::string cmd = std::string(HFG2_CONVERT) + " '" + dir.file("in.dae") + "' '" + dir.file("out.dae") + "' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose() gives the wait status, which is 0 only when the command exited normally with code 0.
  EXPECT_EQ(::pclose(p), 0) << out;
  EXPECT_NE(out.find("warning: The tristrips element"), std::string::npos) << out;
  EXPECT_NE(out.find("saved"), std::string::npos) << out;
}

}  // namespace
