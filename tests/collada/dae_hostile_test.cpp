// Damaged and hostile documents: every one gives warnings and a defined
// result, never a crash, a hang or a non-number in the model.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "dae_test_util.h"
#include "support/model_fixtures.h"

namespace {

// One NaN or infinite component fails the whole vector, because isfinite rejects both.
bool finite(const vector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Every number of the model is finite and every box is the right way round.
void expect_sane(const hfg_file& m) {
  EXPECT_TRUE(finite(m.get_bbox_min()) && finite(m.get_bbox_max()));
  EXPECT_TRUE(std::isfinite(m.get_max_radius()));
  EXPECT_TRUE(std::isfinite(m.get_mass()));
  for (const hfg_sobj& s : m.subobjects) {
    EXPECT_TRUE(finite(s.offset) && finite(s.bbox_min) && finite(s.bbox_max));
    EXPECT_LE(s.bbox_min.x, s.bbox_max.x);
    // A parent of -1 stands for none; otherwise it must index the subobject list, so in a model of
    // two subobjects -1, 0 and 1 pass.
    EXPECT_TRUE(s.parent >= -1 && s.parent < m.get_subobject_count());
    for (const hfg_polygon& p : s.polygons) {
      EXPECT_GE(p.verts.size(), 3u);
      EXPECT_TRUE(finite(p.normal));
      for (const hfg_polygon_vertex& v : p.verts) {
        EXPECT_TRUE(finite(v.point) && finite(v.normal));
        EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.v));
      }
    }
  }
  for (const hfg_turret& t : m.turrets) EXPECT_TRUE(finite(t.normal));
  for (const hfg_thruster& t : m.thrusters)
    for (const hfg_thrust_glow& g : t.points) EXPECT_TRUE(finite(g.normal) && finite(g.position));
  // Both lists hold subobject indices, so an entry left behind for a subobject that was not stored
  // fails here.
  for (int d : m.header.detail_levels) EXPECT_TRUE(m.valid_subobject(d));
  for (int d : m.header.debris) EXPECT_TRUE(m.valid_subobject(d));
}

// Count and stride are strings of their own, so a case can make them contradict the values. The
// accessor names X, Y and Z whatever the stride is; a stride of "2" therefore leaves less room
// than its three parameters need.
std::string source(const std::string& id, const std::string& values, const std::string& count,
                   const std::string& stride = "3") {
  return "<source id=\"" + id + "\"><float_array id=\"" + id + "-a\" count=\"" + count + "\">" + values +
         "</float_array><technique_common><accessor source=\"#" + id + "-a\" stride=\"" + stride +
         "\"><param name=\"X\"/><param name=\"Y\"/><param name=\"Z\"/></accessor></technique_common></source>";
}

// The ids are wired by hand: positions are read from "#s", so a source passed in must have the id
// s to be found, and the primitive must refer to the vertices as "#v".
std::string mesh(const std::string& sources, const std::string& primitive) {
  return "<library_geometries><geometry id=\"g\"><mesh>" + sources +
         "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#s\"/></vertices>" + primitive +
         "</mesh></geometry></library_geometries>";
}

// The triangle count is written independently of the indices in p: "2000000000" with "0 1 2"
// promises 6000000000 indices, more than 32 bits can count, and supplies three.
std::string tri(const std::string& count, const std::string& p, const std::string& offset = "0") {
  return "<triangles count=\"" + count + "\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"" + offset +
         "\"/><p>" + p + "</p></triangles>";
}

struct hostile_case {
  const char* name;
  // A std::string because the NotXmlAtAll text begins with a NUL byte. That text is built with an
  // explicit length of 10, three control bytes and seven letters, since a plain literal would end
  // at once.
  std::string text;
  int result;
  const char* warning;  // a part of one expected warning, or ""
};

// Wherever 0 is expected the document keeps a node named detail0, since the import needs a detail
// level to succeed; the damage sits in or around it.
std::vector<hostile_case> hostile_cases() {
  const std::string good = source("s", "0 0 0 1 0 0 0 1 0", "9");
  const std::string detail = dae_node("detail0", "g");
  std::string deep;
  // Three hundred nested nodes, each drawing the same geometry; the outermost is named detail0.
  // The closing tags follow in a second loop, which is what nests the nodes instead of placing
  // them side by side.
  for (int i = 0; i < 300; ++i)
    deep += "<node id=\"n" + std::to_string(i) + "\" name=\"" + (i ? "n" : "detail0") + "\"><instance_geometry url=\"#g\"/>";
  for (int i = 0; i < 300; ++i) deep += "</node>";
  // A value such as 3e38 fits a float, whose limit is about 3.4e38, but no longer does once scaled
  // by 1e38, so the overflow arises in the transforms and not in reading. The self-referring cases
  // point an instance at its own node or an ancestor, so the import has to end that walk itself.
  return {
      {"HugeArrayCount", dae_document(detail, mesh(source("s", "0 0 0 1 0 0 0 1 0", "2000000000"), tri("1", "0 1 2"))),
       0, "expected 2000000000"},
      {"HugePrimitiveCount", dae_document(detail, mesh(good, tri("2000000000", "0 1 2"))), 0,
       "more indices than its p list holds"},
      {"IndexPastTheSource", dae_document(detail, mesh(good, tri("1", "0 1 99"))), 0, "outside its source"},
      {"NegativeIndex", dae_document(detail, mesh(good, tri("1", "0 -1 2"))), 0, ""},
      {"StrideZero", dae_document(detail, mesh(source("s", "0 0 0 1 0 0 0 1 0", "9", "0"), tri("1", "0 1 2"))), 0,
       "stride 0"},
      {"StrideTooSmallForItsParameters",
       dae_document(detail, mesh(source("s", "0 0 0 1 0 0 0 1 0", "9", "2"), tri("1", "0 1 2"))), 0, "parameters"},
      {"HugeOffset", dae_document(detail, mesh(good, tri("1", "0 1 2", "99999999"))), 0, "unusable offset"},
      {"HugeVcount",
       dae_document(detail, mesh(good, "<polylist count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                       "<vcount>4000000000</vcount><p>0 1 2</p></polylist>")),
       0, "more indices"},
      {"ShortVcount",
       dae_document(detail, mesh(good, "<polylist count=\"5\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                                       "<vcount>3</vcount><p>0 1 2</p></polylist>")),
       0, "expected 5"},
      {"MissingSources",
       dae_document(detail, "<library_geometries><geometry id=\"g\"><mesh><triangles count=\"1\"><input "
                            "semantic=\"VERTEX\" source=\"#nothing\" offset=\"0\"/><p>0 1 2</p></triangles>"
                            "</mesh></geometry></library_geometries>"),
       0, ""},
      {"NotANumber", dae_document(detail, mesh(source("s", "nan 0 0 1 inf 0 0 1 0", "9"), tri("1", "0 1 2"))), 0, ""},
      {"ZeroBankAndEyeNumbers",
       dae_document(detail + "<node id=\"a\" name=\"gunbank00\"/><node id=\"b\" name=\"eyepoint00\"/>"
                             "<node id=\"c\" name=\"missilebankxx\"/><node id=\"d\" name=\"gunbank99999\"/>",
                    mesh(good, tri("1", "0 1 2"))),
       0, "gunbank00"},
      {"DetailWithoutGeometry", dae_document("<node id=\"detail0\" name=\"detail0\"/>"), 2,
       "instance_geometry not found for subobject detail0"},
      {"GeometryReferenceToItself",
       dae_document("<node id=\"detail0\" name=\"detail0\"><instance_geometry url=\"#detail0\"/>"
                    "<node id=\"x\" name=\"x\"><instance_node url=\"#detail0\"/><instance_geometry url=\"#x\"/></node></node>"),
       0, ""},
      {"CompanionIsTheNodeItself",
       dae_document("<node id=\"a-trans\" name=\"detail0\"><instance_geometry url=\"#g\"/></node>",
                    mesh(good, tri("1", "0 1 2"))),
       0, ""},
      {"ReferenceIntoAnotherFile",
       dae_document("<node id=\"detail0\" name=\"detail0\"><instance_geometry url=\"other.dae#g\"/></node>"), 0,
       "does not point into this document"},
      {"ShortMomentOfInertia",
       dae_document(detail + "<node id=\"m\" name=\"moi\"><node id=\"v\" name=\"1,2,3\"/></node>",
                    mesh(good, tri("1", "0 1 2"))),
       0, "nine numbers"},
      {"MassNotANumber",
       dae_document(detail + "<node id=\"m\" name=\"mass\"><node id=\"v\" name=\"heavy\"/></node>",
                    mesh(good, tri("1", "0 1 2"))),
       0, ""},
      {"TurretWithoutFirePoints",
       dae_document(dae_node("detail0", "g", "<node id=\"h\" name=\"helper\"><node id=\"f\" name=\"firepoints0\"/>"
                                              "<node id=\"t\" name=\"thrusters\"><node id=\"t1\" name=\"thruster\">"
                                              "<scale>0 0 0</scale></node></node></node>"),
                    mesh(good, tri("1", "0 1 2"))),
       0, ""},
      {"DeepNodeTree", dae_document(deep, mesh(good, tri("1", "0 1 2"))), 0, ""},
      {"NumbersThatOverflow",
       dae_document(dae_node("detail0", "g", "<scale>1e38 1e38 1e38</scale><translate>3e38 3e38 3e38</translate>") +
                        "<node id=\"s\" name=\"subsystemx\"><scale>1e38 1e38 1e38</scale></node>",
                    mesh(source("s", "3e38 3e38 3e38 -3e38 0 0 0 3e38 0", "9"), tri("1", "0 1 2"))),
       0, "overflowed"},
      {"MalformedXml", "<?xml version=\"1.0\"?><COLLADA version=\"1.4.1\"><library_geometries>", 1, ""},
      {"NotXmlAtAll", std::string("\x00\x01\x02garbage", 10), 1, ""},
      {"EmptyFile", "", 1, ""},
  };
}

class DaeHostile : public ::testing::TestWithParam<hostile_case> {};

// A wrong result code does not stop the test. The model is checked even when 1 or 2 is expected,
// so a refused document must leave finite values behind too.
TEST_P(DaeHostile, WarnsAndGivesADefinedResult) {
  const hostile_case& c = GetParam();
  dae_import r = import_dae_text(c.text);
  EXPECT_EQ(r.result, c.result);
  if (std::getenv("HFG2_SHOW_WARNINGS"))
    for (const std::string& w : r.warnings) std::printf("  %s: %s\n", c.name, w.c_str());
  // An empty warning has NUL as its first character, which means that no particular warning is
  // demanded.
  if (*c.warning) {
    EXPECT_TRUE(has_warning(r, c.warning)) << (r.warnings.empty() ? "no warnings" : r.warnings[0]);
  }
  expect_sane(r.model);
}

INSTANTIATE_TEST_SUITE_P(Documents, DaeHostile, ::testing::ValuesIn(hostile_cases()),
                         [](const ::testing::TestParamInfo<hostile_case>& i) { return std::string(i.param.name); });

TEST(DaeHostileSweep, SeededMutationsOfAnExportNeverCrash) {
  temp_dir dir;
  hfg_file m = make_rich_model();
  m.subobjects[2].parent = -1;
  // This has to be an ASSERT: with no exported text to damage, the modulo by the text's size below
  // would divide by zero.
  ASSERT_EQ(m.save_dae(dir.file("base.dae"), nullptr, 1, 0), 0);
  const std::string base = read_text(dir.file("base.dae"));
  // The standard fixes the output of mt19937 for a seed, and plain modulo is used instead of a
  // distribution, whose results vary between libraries. The generator runs on from one mutation to
  // the next, so mutation 57 can be rebuilt only by running the ones before it.
  std::mt19937 rng(20260807);
  const char* replacements[] = {"-1", "2000000000", "0", "99999", "nan", "1e39", "", "#", "detail0", " ", "<"};
  for (int runs = 0; runs < 300; ++runs) {
    // A run starts from the undamaged export, so damage does not add up beyond its own one to four
    // edits.
    std::string t = base;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % t.size();
      // Prefer numbers and attribute values, where the damage is interesting.
      size_t digit = t.find_first_of("0123456789", at);
      // This takes the next digit at or after the random position in about two of three edits;
      // past the last digit the random position stands.
      if (digit != std::string::npos && rng() % 3 != 0) at = digit;
      size_t len = 1 + rng() % 6;
      t.replace(at, std::min(len, t.size() - at), replacements[rng() % (sizeof replacements / sizeof *replacements)]);
    }
    dae_import r = import_dae_text(t);
    EXPECT_TRUE(r.result == 0 || r.result == 1 || r.result == 2) << r.result;
    expect_sane(r.model);
    // The first failing run ends the test, so the saved document is the one that failed and no
    // later run overwrites it.
    if (::testing::Test::HasFailure()) {
      write_text("/tmp/hfg2-dae-sweep-failure.dae", t);
      FAIL() << "mutation " << runs << " failed; the document is in /tmp/hfg2-dae-sweep-failure.dae";
    }
  }
}

}  // namespace
